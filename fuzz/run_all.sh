#!/usr/bin/env bash
# Replays the kept findings of every fuzz target, then fuzzes each for a short time.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
for program in "$build"/fuzz_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  corpus="$here/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name (${seconds}s)"
  "$program" -max_total_time="$seconds" -timeout=10 "$corpus"
done
