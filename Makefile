# Thin front end over CMake: `make run` and `make test` are the two commands of the README.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_BUILD ?= build-fuzz

.PHONY: run test build install tools clean bench
.PHONY: package fuzz-tools fuzz-build clean-fuzz

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/sndconv

# The test tools: tmux for the terminal tests. Installed when missing and running as root.
tools:
	@if ! command -v tmux >/dev/null 2>&1; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y tmux; \
	  else \
	    echo "make test needs the package 'tmux' (apt-get install tmux)"; exit 1; \
	  fi; \
	fi

# The fuzz tools: clang++ and its fuzzer runtime. Installed like tmux.
fuzz-tools:
	@if ! tests/fuzz/have_fuzzer; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y clang libclang-rt-dev; \
	  else \
	    echo "make test needs the packages 'clang' and 'libclang-rt-dev' (apt-get install clang libclang-rt-dev)"; exit 1; \
	  fi; \
	fi

# The libFuzzer targets of tests/fuzz, built with clang++ in a directory of their own.
fuzz-build: fuzz-tools
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DSNDCONV_FUZZ=ON -DSNDCONV_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test: fuzz-build
test: tools build
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSNDCONV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	# A few seconds of each fuzz target on its seeds.
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD)

# A .deb of the Release build, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	bench/run_all

clean: clean-fuzz
	rm -rf $(BUILD) $(ASAN_BUILD)

clean-fuzz:
	rm -rf $(FUZZ_BUILD)
