# Thin front end over CMake: `make run` and `make test` are the two commands of the README.
# `make` (or `make all`) builds the program; `make check` is `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
# Warnings stop the test builds (make test, CI) but not a user's build (make, run, install,
# package), which a newer compiler's new warning must not stop. WERROR=ON or OFF sets both.
WERROR     ?=
# Where `make install` puts the files: $(DESTDIR)$(PREFIX)/bin/sndconv and so on (GNU's
# lowercase prefix works too).
prefix     ?= /usr/local
PREFIX     ?= $(prefix)
DESTDIR    ?=
# The time stamps in the .deb: the last commit's time, else the changelog's latest date, so
# that two packages of one commit have the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || \
  dpkg-parsechangelog -l packaging/changelog -STimestamp 2>/dev/null)

# What the program needs to build, and what the tests need on top (the fuzz build's clang++
# and its runtime, the terminal tests' tmux, the .deb's and the manual page's checks). Each
# Debian package is installed with apt-get when it is missing and make runs as root
# (scripts/require_packages).
PROGRAM_PACKAGES := cmake g++ pkg-config libsndfile1-dev libsoxr-dev
PACKAGE_PACKAGES := dpkg-dev
TEST_PACKAGES    := libgtest-dev tmux clang libclang-rt-dev lintian mandoc git $(PACKAGE_PACKAGES)
REQUIRE          := scripts/require_packages
# What `make install` installed, for `make uninstall`: the files of CMake's install manifest
# (which leaves DESTDIR out), then the directories the install made; kept apart from the
# manifest, which the tests' and the package's installs from the same build directory write
# again.
INSTALLED         = $(BUILD)/installed.txt

program_werror = $(or $(WERROR),OFF)
test_werror    = $(or $(WERROR),ON)

# Configures $(1) with the options $(2), every time (it is quick), so that the options of the
# command at hand hold when run and test share a build directory. A configure that fails on a
# fresh directory removes the cache it made, so the next try starts clean.
define configure
	@fresh=$$([ -f $(1)/CMakeCache.txt ] || echo yes); \
	cmake -S . -B $(1) $(2) || { [ -z "$$fresh" ] || rm -f $(1)/CMakeCache.txt; exit 1; }
endef

.PHONY: all run test check build test-build install uninstall package bench clean clean-fuzz
.PHONY: program-packages test-packages fuzz-build

all: build

program-packages:
	@$(REQUIRE) $(PROGRAM_PACKAGES)

test-packages:
	@$(REQUIRE) $(PROGRAM_PACKAGES) $(TEST_PACKAGES)

# The program alone: no test framework needed.
build: program-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DSNDCONV_WERROR=$(program_werror))
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/sndconv

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'
	@{ awk -v destdir='$(DESTDIR)' '{ print destdir $$0 }' $(BUILD)/install_manifest.txt; \
	   cat $(BUILD)/install_directories.txt; } >>$(INSTALLED)

# The files of every `make install` from $(BUILD), then the directories they made, once empty.
uninstall:
	@[ -f $(INSTALLED) ] || { echo "nothing was installed from $(BUILD)"; exit 0; }; \
	while IFS= read -r path; do \
	  if [ -d "$$path" ] && [ ! -L "$$path" ]; then rmdir --ignore-fail-on-non-empty "$$path"; \
	  elif [ -e "$$path" ] || [ -L "$$path" ]; then echo "removing $$path"; rm -f "$$path"; fi; \
	done <$(INSTALLED) && rm -f $(INSTALLED)

# A .deb of the Release build, in $(BUILD)/.
package: build
	@$(REQUIRE) $(PACKAGE_PACKAGES)
	cd $(BUILD) && $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) cpack -G DEB

# The libFuzzer targets of tests/fuzz, built with clang++ in a directory of their own.
fuzz-build: test-packages
	$(call configure,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DSNDCONV_FUZZ=ON -DBUILD_TESTING=OFF -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-build: test-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
	  -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(BUILD) -j $(JOBS)
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DSNDCONV_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	# ThreadSanitizer's build: only the program and the end-to-end tests, for the batch's.
	$(call configure,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DSNDCONV_TSAN=ON \
	  -DBUILD_TESTING=ON -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sndconv sndconv_e2e

# Each build's tests; a build that found no test (no GoogleTest) fails here.
test: test-build fuzz-build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	# The batches done at once, where threads meet, under ThreadSanitizer.
	cd $(TSAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -R '^Batch'
	# A few seconds of each fuzz target on its seeds.
	cd $(FUZZ_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

check: test

bench: build
	bench/run_all

clean: clean-fuzz
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)

clean-fuzz:
	rm -rf $(FUZZ_BUILD)
