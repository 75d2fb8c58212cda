# Thin wrapper over CMake: the README's two commands are `make run` and `make test`. Each target
# first installs the Debian packages it needs that are missing (tools/deps.sh; DEPS=no skips it).
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
SANITIZE := build/sanitize
BENCH   := build/bench
FUZZ    := build/fuzz
FUZZ_SECONDS ?= 60
ARGS    ?=
PREFIX  ?= /usr/local
DESTDIR ?=
DEPS    ?= yes
# The builds CMake runs are make's too: without this each says which directory it enters.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test test-release test-sanitize bench bench-build peers fuzz format \
        format-check clean install uninstall package

all: build

deps_for = $(if $(filter no,$(DEPS)),@true,bash tools/deps.sh $(1))

# The program's build needs neither GoogleTest nor Google Benchmark: the tests are off unless
# `make test` turns them on (the cache keeps them on from then).
configure_release = test -f $(RELEASE)/CMakeCache.txt || cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release

# The program, its factorising helper (in libexec/formulon/) and its manual page.
PROGRAM = formulon formulon-factor formulon_docs

deps:
	bash tools/deps.sh build package test

# Once `make test` has turned the tests on in build/release, configuring it again needs their
# packages too.
release_uses = build $(if $(shell grep -s '^FORMULON_TESTS:BOOL=ON' $(RELEASE)/CMakeCache.txt),test)

build:
	$(call deps_for,$(release_uses))
	$(configure_release)
	cmake --build $(RELEASE) -j $(JOBS) --target $(PROGRAM)

# Runs in the directory make was called from, so the working file stays there (not in build/).
run: build
	./$(RELEASE)/formulon $(ARGS)

test: test-release test-sanitize

test-release:
	$(call deps_for,build package test)
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DFORMULON_TESTS=ON
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest -j $(JOBS) --output-on-failure

test-sanitize:
	$(call deps_for,build package test)
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DFORMULON_TESTS=ON -DFORMULON_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ctest -j $(JOBS) --output-on-failure

bench: bench-build
	bash bench/run_all.sh $(BENCH)

# The program against bc, Python, factor and plain system calls, one table each (README, Speed).
peers: bench-build
	bash bench/peers.sh $(BENCH)

bench-build:
	$(call deps_for,build test)
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DFORMULON_TESTS=OFF -DFORMULON_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS)

fuzz:
	$(call deps_for,build test)
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMULON_TESTS=OFF -DFORMULON_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS)
	bash fuzz/run_all.sh $(FUZZ) $(FUZZ_SECONDS)

FORMATTED = find src tests bench fuzz -name '*.cpp' -o -name '*.h'

format:
	$(FORMATTED) | xargs clang-format -i

# Fails, naming the files, when a source file is not as clang-format writes it.
format-check:
	$(FORMATTED) | xargs clang-format --dry-run --Werror

# The program, its helper, its manual page and its documents under $(DESTDIR)$(PREFIX). A leading
# ~/ is the home folder also where the shell left it (dash, zsh: make install PREFIX=~/.local).
prefix = $(patsubst ~/%,$(HOME)/%,$(PREFIX))
installed = $(DESTDIR)$(prefix)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(prefix)"

# The uncompressed page is what earlier installs left.
uninstall:
	rm -f "$(installed)/bin/formulon" "$(installed)/libexec/formulon/formulon-factor" \
	      "$(installed)/share/man/man1/formulon.1.gz" "$(installed)/share/man/man1/formulon.1" \
	      "$(installed)/share/doc/formulon/README.md.gz" "$(installed)/share/doc/formulon/changelog.gz" \
	      "$(installed)/share/doc/formulon/copyright"
	-rmdir "$(installed)/libexec/formulon" "$(installed)/share/doc/formulon" 2>/dev/null

# A Debian package of the Release build, build/release/formulon_VERSION_ARCH.deb, checked by
# lintian where it is installed. MAINTAINER="Name <address>" names its maintainer (otherwise
# DEBFULLNAME and DEBEMAIL, the git identity, or the last commit's author, when the build was first
# configured).
MAINTAINER ?=
package: build
	$(call deps_for,package)
	$(if $(MAINTAINER),cmake -DFORMULON_MAINTAINER="$(MAINTAINER)" $(RELEASE))
	@grep -q '^FORMULON_MAINTAINER:STRING=.' $(RELEASE)/CMakeCache.txt || { \
	  echo 'make package: no maintainer known; give MAINTAINER="Name <address>"' >&2; exit 1; }
	rm -f $(RELEASE)/formulon_*.deb
	cd $(RELEASE) && cpack -G DEB
	@if command -v lintian >/dev/null; then \
	  echo "lintian $(RELEASE)/formulon_*.deb"; lintian --fail-on error $(RELEASE)/formulon_*.deb; \
	else echo "lintian is not installed: the package was not checked"; fi

clean:
	rm -rf build
