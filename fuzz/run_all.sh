#!/usr/bin/env bash
# Fuzzes each target for a short time, starting from the kept inputs in fuzz/corpus/<target>.
# New inputs and crash artifacts go into the build folder; a finding worth keeping as a
# regression input is copied into fuzz/corpus/<target> by hand.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
for program in "$build"/fuzz_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  kept="$here/corpus/$name"
  work="$build/corpus/$name"
  mkdir -p "$kept" "$work" "$build/artifacts"
  echo "== $name (${seconds}s)"
  "$program" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/artifacts/$name-" \
    "$work" "$kept"
done
