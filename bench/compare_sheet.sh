#!/usr/bin/env bash
# A full sheet (2001 lines of 2000 characters) loaded into an empty sheet and saved, as a start and
# an F10 do, against the same bytes read whole and written by plain system calls (read, write,
# fsync, rename), in one run: the two take turns for five rounds of three repetitions and each
# keeps its fastest time, so that load on the machine and on its disk falls on both. Prints both
# and the ratio (target: at most 1.2x). Fails only when the comparison cannot run.
# Usage: compare_sheet.sh <build-dir with bench_sheet>
set -euo pipefail
source "$(dirname "$0")/benchmark_csv.sh"
build=${1:-build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in 1 2 3 4 5; do
  for name in BM_LoadAndSaveFullSheet BM_LoadAndSaveReferenceC; do
    "$build/bench_sheet" --benchmark_filter="^$name\$" --benchmark_repetitions=3 \
      --benchmark_format=csv 2>/dev/null >>"$work/sheet.csv"
  done
done
ours=$(benchmark_ms BM_LoadAndSaveFullSheet "$work/sheet.csv")
peer=$(benchmark_ms BM_LoadAndSaveReferenceC "$work/sheet.csv")
ratio=$(echo "scale=2; $ours / $peer" | bc)
verdict=ok
if [ "$(echo "$ratio > 1.2" | bc)" = 1 ]; then verdict=MISSED; fi
printf '%-34s %10s %10s %8s\n' work "ours ms" "C ms" "ours/C"
printf '%-34s %10.2f %10.2f %7sx  <= 1.2x %s\n' "full sheet load + save" "$ours" "$peer" "$ratio" \
  "$verdict"
