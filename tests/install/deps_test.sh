#!/usr/bin/env bash
# tools/deps.sh against stand-ins for dpkg-query, apt-get, sudo and id on a PATH of its own: what
# it installs, through what, and where it stops with the list instead.
set -uo pipefail
unset DEBIAN_FRONTEND
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/tools" "$work/tools" "$work/bin"
cp "$source_dir/tools/deps.sh" "$work/tree/tools/"
cat >"$work/tree/debian-packages.txt" <<'EOF'
# a comment naming build nothing
build libmpfr-dev
build cmake
package dpkg-dev
test libgtest-dev
EOF
for tool in bash awk grep dirname cat env; do ln -s "$(command -v $tool)" "$work/bin/$tool"; done
cat >"$work/tools/dpkg-query" <<'EOF'
#!/bin/sh
for p in $FAKE_INSTALLED; do [ "$p" = "$3" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
EOF
cat >"$work/tools/id" <<'EOF'
#!/bin/sh
echo "$FAKE_UID"
EOF
cat >"$work/tools/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $* [${DEBIAN_FRONTEND:-}]" >>"$LOG"
[ "$1" = install ] && exit "${FAKE_APT_STATUS:-0}"
exit 0
EOF
cat >"$work/tools/sudo" <<'EOF'
#!/bin/sh
echo sudo >>"$LOG"
exec "$@"
EOF
chmod +x "$work/tools/"*

failures=0
# case_ NAME STATUS "APT LOG" "STDERR PART" TOOLS USES...: STDERR PART "(silent)" wants nothing
# on stderr; TOOLS are the stand-ins on the PATH besides dpkg-query and id.
case_() {
  local name=$1 status=$2 want_log=$3 want_err=$4 tools=$5
  shift 5
  rm -rf "$work/path" && mkdir "$work/path" && : >"$work/log"
  for tool in dpkg-query id $tools; do ln -s "$work/tools/$tool" "$work/path/$tool"; done
  LOG="$work/log" PATH="$work/path:$work/bin" bash "$work/tree/tools/deps.sh" "$@" \
    2>"$work/err" >/dev/null
  local got=$?
  local log
  log=$(cat "$work/log")
  local err_ok=yes
  if [ "$want_err" = "(silent)" ]; then
    [ -s "$work/err" ] && err_ok=no
  elif [ -n "$want_err" ]; then
    grep -qF -- "$want_err" "$work/err" || err_ok=no
  fi
  if [ "$got" != "$status" ] || [ "$log" != "$want_log" ] || [ $err_ok = no ]; then
    echo "FAIL $name: status $got (want $status)"
    echo "  apt log: $log"
    echo "  want:    $want_log"
    echo "  stderr:  $(cat "$work/err") (want to see: $want_err)"
    failures=$((failures + 1))
  fi
}

install_line='apt-get install -y --no-install-recommends'
export FAKE_UID=0 FAKE_INSTALLED="cmake dpkg-dev"
case_ nothing_missing 0 "" "(silent)" "apt-get" package
FAKE_INSTALLED="cmake dpkg-dev libmpfr-dev libgtest-dev" case_ all_there 0 "" "(silent)" "apt-get" build package test
case_ root_installs_what_the_use_lacks 0 "apt-get update []
$install_line libmpfr-dev [noninteractive]" "installing the Debian packages the build needs: libmpfr-dev" \
  "apt-get sudo" build
case_ uses_add_up 0 "apt-get update []
$install_line libmpfr-dev libgtest-dev [noninteractive]" "libmpfr-dev libgtest-dev" "apt-get" build package test
case_ all_uses_by_default 0 "apt-get update []
$install_line libmpfr-dev libgtest-dev [noninteractive]" "" "apt-get"
FAKE_UID=1000 case_ user_goes_through_sudo 0 "sudo
apt-get update []
sudo
$install_line libmpfr-dev [noninteractive]" "" "apt-get sudo" build
FAKE_UID=1000 case_ user_without_sudo_gets_the_list 1 "" \
  "As root: apt-get update && $install_line libmpfr-dev" "apt-get" build
case_ no_apt_get_gets_the_list 1 "" "this system has no apt-get" "" build test
FAKE_APT_STATUS=100 case_ failed_install_fails 100 "apt-get update []
$install_line libmpfr-dev [noninteractive]" "" "apt-get" build

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "deps.sh: every case passed"
