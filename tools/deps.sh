#!/usr/bin/env bash
# Installs the Debian packages of debian-packages.txt that the given uses need and this machine
# lacks: deps.sh build [package] [test]. Quiet when nothing is missing. Installs with apt-get as
# root, or through sudo; without either it stops with the list and the command that installs it.
set -euo pipefail
list="$(dirname "$0")/../debian-packages.txt"
(($#)) || set -- build package test

wanted=()
for use in "$@"; do
  mapfile -t -O "${#wanted[@]}" wanted < <(awk -v use="$use" '!/^#/ && $1 == use { print $2 }' "$list")
done
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

install_command="apt-get install -y --no-install-recommends ${missing[*]}"
# stop REASON [HOW]: the list of what is missing, and how to install it where that is known.
stop() {
  echo "formulon: $1; install these Debian packages (or your system's equivalents):" >&2
  echo "  ${missing[*]}" >&2
  [ -z "${2:-}" ] || echo "$2" >&2
  echo "then run make again (where they are installed by other means, make DEPS=no skips this check)." >&2
  exit 1
}
command -v apt-get >/dev/null || stop "this system has no apt-get"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null ||
    stop "installing needs root, and there is no sudo" "As root: apt-get update && $install_command"
  as_root=(sudo)
fi
echo "formulon: installing the Debian packages the build needs: ${missing[*]}" >&2
"${as_root[@]}" apt-get update
# Through env, since sudo does not pass the environment on.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive $install_command
