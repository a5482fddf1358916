# Thin front end over CMake: `make run` and `make test` are the two commands of the README.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_BUILD ?= build-fuzz
# Warnings stop the build; `make run WERROR=OFF` for a compiler newer than the code.
WERROR     ?= ON

# What the program needs to build, and what the tests need on top (the fuzz build's clang++
# and its runtime, the terminal tests' tmux, the .deb's checks). Each Debian package is
# installed with apt-get when it is missing and make runs as root (scripts/require_packages).
PROGRAM_PACKAGES := cmake g++ pkg-config libsndfile1-dev libsoxr-dev
PACKAGE_PACKAGES := dpkg-dev
TEST_PACKAGES    := libgtest-dev tmux clang libclang-rt-dev lintian $(PACKAGE_PACKAGES)
REQUIRE          := scripts/require_packages

# Configures $(1) with the options $(2), every time (it is quick), so that the options of the
# command at hand hold when run and test share a build directory. A configure that fails on a
# fresh directory removes the cache it made, so the next try starts clean.
define configure
	@fresh=$$([ -f $(1)/CMakeCache.txt ] || echo yes); \
	cmake -S . -B $(1) -DSNDCONV_WERROR=$(WERROR) $(2) || \
	  { [ -z "$$fresh" ] || rm -f $(1)/CMakeCache.txt; exit 1; }
endef

.PHONY: run test build test-build install package bench clean clean-fuzz
.PHONY: program-packages test-packages fuzz-build

program-packages:
	@$(REQUIRE) $(PROGRAM_PACKAGES)

test-packages:
	@$(REQUIRE) $(PROGRAM_PACKAGES) $(TEST_PACKAGES)

# The program alone: no test framework needed.
build: program-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DSNDCONV_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/sndconv

install: build
	cmake --install $(BUILD)

# A .deb of the Release build, in $(BUILD)/.
package: build
	@$(REQUIRE) $(PACKAGE_PACKAGES)
	cd $(BUILD) && cpack -G DEB

# The libFuzzer targets of tests/fuzz, built with clang++ in a directory of their own.
fuzz-build: test-packages
	$(call configure,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DSNDCONV_FUZZ=ON -DSNDCONV_TESTS=OFF)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-build: test-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DSNDCONV_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DSNDCONV_SANITIZE=ON \
	  -DSNDCONV_TESTS=ON)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: test-build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	# A few seconds of each fuzz target on its seeds.
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bench/run_all

clean: clean-fuzz
	rm -rf $(BUILD) $(ASAN_BUILD)

clean-fuzz:
	rm -rf $(FUZZ_BUILD)
