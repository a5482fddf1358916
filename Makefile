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
# Where `make install` puts the files, GNU's way: $(DESTDIR)$(bindir)/sndconv and so on, each
# directory under the prefix unless given (PREFIX works as well as prefix).
prefix      ?= /usr/local
PREFIX      ?= $(prefix)
exec_prefix ?= $(PREFIX)
bindir      ?= $(exec_prefix)/bin
datarootdir ?= $(PREFIX)/share
mandir      ?= $(datarootdir)/man
docdir      ?= $(datarootdir)/doc/sndconv
DESTDIR     ?=
# The compiler's and linker's flags (a distribution's, say): they reach every build, which is
# configured again when they change.
CXXFLAGS ?=
CPPFLAGS ?=
LDFLAGS  ?=
# The time stamps in the .deb: the date of the changelog's latest entry, which is the same in
# a clone, a tarball or anywhere else the sources are, so that two packages of the same
# sources have the same bytes.
CHANGELOG_DATE    := $(shell sed -n '/^ -- /{s/^ -- .*>  //p;q}' packaging/changelog)
SOURCE_DATE_EPOCH ?= $(if $(CHANGELOG_DATE),$(shell date -d '$(CHANGELOG_DATE)' +%s 2>/dev/null))
VERSION := $(shell sed -n 's/^project.sndconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST    := sndconv-$(VERSION)

# What the program needs to build, and what the tests need on top (the fuzz build's clang++
# and its runtime, the terminal tests' tmux, the completion's bash-completion, the .deb's and
# the manual page's checks). Each Debian package is looked for first (scripts/require_packages);
# only `make run` and `make test` install what is missing (as root, with apt-get): the other
# targets name it and stop, so that a build never changes the system it runs on.
PROGRAM_PACKAGES := cmake g++ pkg-config libsndfile1-dev libflac-dev libsoxr-dev libavformat-dev libavcodec-dev \
                    libavutil-dev nlohmann-json3-dev
PACKAGE_PACKAGES := dpkg-dev
TEST_PACKAGES    := libgtest-dev tmux clang libclang-rt-dev lintian mandoc git bash-completion \
  $(PACKAGE_PACKAGES)
REQUIRE          := scripts/require_packages
REQUIRE_FLAGS    :=
run test: REQUIRE_FLAGS := --install
# What `make install` installed, for `make uninstall`: the files of CMake's install manifest
# (which leaves DESTDIR out), then the directories the install made; kept apart from the
# manifest, which the tests' and the package's installs from the same build directory write
# again. Each install's block names its tree and the variables that placed it
# (scripts/install_record): `make uninstall` removes only the installs made with the variables
# it is given, and refuses when the record holds only others.
INSTALLED         = $(BUILD)/installed.txt
RECORD            = scripts/install_record
# Without that record (after make clean, or from another clone): the files an install with
# the same directories makes.
INSTALLED_FILES   = $(bindir)/sndconv $(mandir)/man1/sndconv.1.gz \
  $(addprefix $(docdir)/,copyright changelog.gz README.md.gz NEWS.gz) \
  $(datarootdir)/bash-completion/completions/sndconv

program_werror = $(or $(WERROR),OFF)
test_werror    = $(or $(WERROR),ON)

# The install directories as CMake's GNUInstallDirs takes them: relative to the prefix where
# they are under it, so that `cmake --install --prefix` (the package's, the tests') still
# moves them. The package has the usual ones whatever was given.
under_prefix = $(patsubst $(PREFIX)/%,%,$(1))
install_dirs = -DCMAKE_INSTALL_PREFIX='$(PREFIX)' \
  -DCMAKE_INSTALL_BINDIR='$(call under_prefix,$(bindir))' \
  -DCMAKE_INSTALL_DATAROOTDIR='$(call under_prefix,$(datarootdir))' \
  -DCMAKE_INSTALL_MANDIR='$(call under_prefix,$(mandir))' \
  -DCMAKE_INSTALL_DOCDIR='$(call under_prefix,$(docdir))'
# One install's tree and the key of every variable that places its files.
install install-strip uninstall: export SNDCONV_INSTALL_ROOT = $(DESTDIR)$(PREFIX)
install install-strip uninstall: export SNDCONV_INSTALL_KEY = DESTDIR=$(DESTDIR) $(install_dirs)
package: install_dirs = -DCMAKE_INSTALL_BINDIR=bin -DCMAKE_INSTALL_DATAROOTDIR=share \
  -DCMAKE_INSTALL_MANDIR=share/man -DCMAKE_INSTALL_DOCDIR=share/doc/sndconv
given_flags = '-DCMAKE_CXX_FLAGS=$(CXXFLAGS)' '-DSNDCONV_CPPFLAGS=$(CPPFLAGS)' \
  '-DCMAKE_EXE_LINKER_FLAGS=$(LDFLAGS)'

# Configures $(1) with the options $(2), every time (it is quick), so that the options of the
# command at hand hold when run and test share a build directory. A configure that fails on a
# fresh directory removes the cache it made, so the next try starts clean.
define configure
	@fresh=$$([ -f $(1)/CMakeCache.txt ] || echo yes); \
	cmake -S . -B $(1) $(given_flags) $(2) || { [ -z "$$fresh" ] || rm -f $(1)/CMakeCache.txt; exit 1; }
endef

# Installs $(BUILD) with the cmake --install options $(1), and records what it installed.
define install_build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)' $(1)
	@{ awk -v destdir='$(DESTDIR)' '{ print destdir $$0 }' $(BUILD)/install_manifest.txt; \
	   cat $(BUILD)/install_directories.txt; } | $(RECORD) add $(INSTALLED)
endef

.PHONY: all run test check configure build test-build install install-strip uninstall package
.PHONY: dist bench clean clean-fuzz distclean program-packages test-packages fuzz-build

all: build

program-packages:
	@$(REQUIRE) $(REQUIRE_FLAGS) $(PROGRAM_PACKAGES)

test-packages:
	@$(REQUIRE) $(REQUIRE_FLAGS) $(PROGRAM_PACKAGES) $(TEST_PACKAGES)

# The program alone: no test framework needed. `make configure` stops before the build.
configure: program-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DSNDCONV_WERROR=$(program_werror) $(install_dirs))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The dialogue left by the user's break (Ctrl-C: status 130) is how it ends, not a failure.
run: build
	$(BUILD)/sndconv || { status=$$?; [ $$status -eq 130 ] || exit $$status; }

install: build
	$(call install_build,)

# The same with the program stripped of its symbols.
install-strip: build
	$(call install_build,--strip)

# The files of every `make install` from $(BUILD) with the same DESTDIR, prefix and
# directories, then the directories they made, once empty; the record's other installs stay
# (and are named when there is none of these). Without a record, the files that the
# directories given now would hold.
uninstall:
	@status=0; $(RECORD) remove $(INSTALLED) || status=$$?; \
	if [ $$status != 3 ]; then \
	  exit $$status; \
	else \
	  found=; \
	  for path in $(addprefix '$(DESTDIR),$(addsuffix ',$(INSTALLED_FILES))); do \
	    if [ -e "$$path" ] || [ -L "$$path" ]; then echo "removing $$path"; rm -f "$$path"; found=yes; fi; \
	  done; \
	  [ ! -d '$(DESTDIR)$(docdir)' ] || rmdir --ignore-fail-on-non-empty '$(DESTDIR)$(docdir)'; \
	  [ -n "$$found" ] || echo "no file of sndconv's under $(DESTDIR)$(PREFIX)"; \
	fi

# A .deb of the Release build, in $(BUILD)/, its files' modes the same whatever the umask.
package: build
	@$(REQUIRE) $(PACKAGE_PACKAGES)
	@[ -n '$(SOURCE_DATE_EPOCH)' ] || { echo "no date in packaging/changelog's latest entry" >&2; exit 2; }
	cd $(BUILD) && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB

# $(DIST).tar.gz of the last commit (git archive: what is committed, nothing else).
dist:
	@[ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$$(pwd -P)" ] || { \
	  echo "make dist needs the sources' own git work tree (git archive)" >&2; exit 2; }
	@[ -z "$$(git status --porcelain --untracked-files=no)" ] || \
	  echo "note: changes not committed are not in $(DIST).tar.gz"
	git archive --format=tar --prefix=$(DIST)/ HEAD | gzip -9n >$(DIST).tar.gz

# The libFuzzer targets of tests/fuzz, built with clang++ in a directory of their own.
fuzz-build: test-packages
	$(call configure,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DSNDCONV_FUZZ=ON -DBUILD_TESTING=OFF -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-build: test-packages
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
	  -DSNDCONV_WERROR=$(test_werror) $(install_dirs))
	cmake --build $(BUILD) -j $(JOBS)
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DSNDCONV_SANITIZE=ON \
	  -DBUILD_TESTING=ON -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	# ThreadSanitizer's build: the program, the unit tests and the end-to-end tests, for the
	# batch's and the host table's threads.
	$(call configure,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DSNDCONV_TSAN=ON \
	  -DBUILD_TESTING=ON -DSNDCONV_WERROR=$(test_werror))
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sndconv sndconv_e2e sndconv_tests

# Each build's tests; a build that found no test (no GoogleTest) fails here.
test: test-build fuzz-build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	# Under ThreadSanitizer: every unit test (the host table's replacements, the segments'
	# and the batch runner's threads, the shared stop), then the batches done at once.
	cd $(TSAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L unit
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

# Everything the Makefile makes, the dist tarball too.
distclean: clean
	rm -f $(DIST).tar.gz
