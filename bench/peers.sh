#!/usr/bin/env bash
# Formulon against the tools people use instead, in one run: every comparison script of bench/
# times the same work in the program and in its peer (bc, Python's decimal and mpmath, the
# system's factor, plain system calls) and prints the times, the ratio and the target. This
# prints the machine first, then each comparison's table, then a summary of the verdicts.
# Usage: bench/peers.sh [build-dir]   (default build/bench; `make peers` builds it and runs this)
set -euo pipefail
build=${1:-build/bench}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$build/formulon" ]; then
  echo "peers: no program in $build (run make peers, or make bench first)" >&2
  exit 1
fi

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo "machine: ${cpu:-unknown processor}, $(nproc) cores, $(uname -sr), $(date -u '+%Y-%m-%d %H:%M UTC')"
for peer in bc python3 factor; do
  if command -v "$peer" >/dev/null 2>&1; then
    echo "  $peer: $("$peer" --version 2>&1 | head -n 1)"
  fi
done
echo

status=0
verdicts=$(mktemp)
trap 'rm -f "$verdicts"' EXIT
for script in "$here"/compare_*.sh; do
  name=$(basename "$script" .sh)
  echo "== ${name#compare_}"
  if ! bash "$script" "$build" | tee -a "$verdicts"; then
    echo "(the comparison could not run)"
    status=1
  fi
  echo
done
met=$(grep -Eco '\b(ok|met)\b' "$verdicts" || true)
missed=$(grep -Ec '\bMISSED\b' "$verdicts" || true)
echo "targets met: $met, missed: $missed"
exit $status
