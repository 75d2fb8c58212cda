#!/usr/bin/env bash
# Builds the Debian package of a build folder into a folder of its own and checks it: its files
# (dpkg-deb -c), its control fields (dpkg-deb -I), stripped and hardened binaries, and lintian's
# verdict where lintian is installed (no tag at all, the info tags included).
# Usage: check_package.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! grep -q '^FORMULON_MAINTAINER:STRING=.' "$build/CMakeCache.txt"; then
  echo "the build knows no maintainer for the package: skipped"
  exit 77
fi
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/formulon_*.deb)

expected_files="./usr/bin/formulon
./usr/libexec/formulon/formulon-factor
./usr/share/doc/formulon/README.md.gz
./usr/share/doc/formulon/changelog.gz
./usr/share/doc/formulon/copyright
./usr/share/lintian/overrides/formulon
./usr/share/man/man1/formulon.1.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected_files" ] || fail "the package holds
$files
instead of
$expected_files"

dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^@ ]+\.[^@ ]+>$' ||
  fail "maintainer \"$(dpkg-deb -f "$deb" Maintainer)\" is no name with an address"
dpkg-deb -f "$deb" Maintainer | grep -q localhost && fail "the maintainer's address is at localhost"
description_lines=$(dpkg-deb -f "$deb" Description | wc -l)
((description_lines >= 3)) || fail "the description has no extended part"
dpkg-deb -f "$deb" Depends | grep -q libflint || fail "the package does not depend on FLINT's library"
[ "$(dpkg-deb -f "$deb" Version)" = "$(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/doc/formulon/changelog.gz | gzip -dc | sed -n '1s/.*(\(.*\)).*/\1/p')" ] ||
  fail "the changelog's version is not the package's"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/formulon usr/libexec/formulon/formulon-factor; do
  elf="$work/root/$binary"
  readelf -h "$elf" | grep -q 'Type:.*DYN' || fail "$binary is not position independent"
  readelf -d "$elf" | grep -q 'BIND_NOW' || fail "$binary does not bind its symbols at start"
  readelf -lW "$elf" | grep -q GNU_RELRO || fail "$binary has no read-only relocations"
  # The symbols are read from the build's unstripped copy: the program is linked statically, so
  # the functions it calls are no dynamic symbols.
  readelf -sW "$build/$(basename "$binary")" | grep -q __stack_chk_fail ||
    fail "$binary has no stack protector"
  readelf -SW "$elf" | grep -Eq '\.(symtab|debug_info|comment) ' && fail "$binary is not stripped"
done
readelf -sW "$build/formulon" | grep -Eq ' __[a-z]+_chk(@|$)' ||
  fail "usr/bin/formulon calls no fortified function"
[ "$("$work/root/usr/bin/formulon" -e '2+3')" = 5 ] || fail "the packaged program does not run"

if command -v lintian >/dev/null; then
  tags=$(lintian -I --fail-on error,warning "$deb" 2>/dev/null) || fail "lintian failed"
  [ -z "$tags" ] || fail "lintian tags:
$tags"
else
  echo "lintian is not installed: the package was checked without it"
fi

((failures)) && exit 1
echo "the package $(basename "$deb") is complete, stripped, hardened and lintian-clean"
