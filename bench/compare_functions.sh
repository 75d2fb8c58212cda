#!/usr/bin/env bash
# The big-number functions against bc -l on the same computations, in one run: ln 2, e^1 and the
# sine of 31 degrees at 300 characters (targets: 10 times faster than bc at scale=300 or more),
# ln 2 at 1000 characters (5 times faster than bc at scale=1000), and the time limits of 998!
# (5 ms) and the arc sine of 0.5 at 100 characters (100 ms), with bc's times beside them.
# bc's start-up and its library are not counted; pi for the degrees is computed before timing.
# Usage: compare_functions_bc.sh <build-dir with bench_bignum_functions>
set -euo pipefail
source "$(dirname "$0")/bc_timing.sh"
build=${1:-build/bench}
bench="$build/bench_bignum_functions"
if ! command -v bc >/dev/null 2>&1; then
  echo "bc is not installed: nothing to compare"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_format=csv >"$work/functions.csv" 2>/dev/null

# Milliseconds per iteration of one benchmark (its unit is ms).
ours_ms() { grep "^\"$1\"" "$work/functions.csv" | cut -d, -f3; }

# Milliseconds bc -l spends on one run of the statement, measured over `repeats` runs after the
# setup line; a run of the setup alone is subtracted.
bc_ms() {
  local setup=$1 statement=$2 repeats=$3 base="$work/base.bc" full="$work/full.bc"
  echo "$setup" >"$base"
  { echo "$setup"; echo "for (i = 0; i < $repeats; i++) c = $statement"; } >"$full"
  bc_work_ms -lq "$base" "$full" "$repeats"
}

status=0
printf '%-22s %10s %10s %10s  %s\n' computation "ours ms" "bc ms" "bc/ours" target
row() {
  local label=$1 benchmark=$2 setup=$3 statement=$4 repeats=$5 kind=$6 limit=$7
  local ours bcTime ratio verdict=ok
  ours=$(ours_ms "$benchmark")
  bcTime=$(bc_ms "$setup" "$statement" "$repeats")
  ratio=$(echo "scale=1; $bcTime / $ours" | bc)
  if [ "$kind" = ratio ]; then
    if [ "$(echo "$ratio < $limit" | bc)" = 1 ]; then verdict=MISSED; status=1; fi
    printf '%-22s %10.3f %10.3f %9.1fx  >= %sx %s\n' "$label" "$ours" "$bcTime" "$ratio" "$limit" "$verdict"
  else
    if [ "$(echo "$ours > $limit" | bc)" = 1 ]; then verdict=MISSED; status=1; fi
    printf '%-22s %10.3f %10.3f %9.1fx  <= %s ms %s\n' "$label" "$ours" "$bcTime" "$ratio" "$limit" "$verdict"
  fi
}
row "ln 2, 300 chars" "BM_Ln2/300" "scale=300" "l(2)" 20 ratio 10
row "e^1, 300 chars" "BM_Exp1/300" "scale=300" "e(1)" 20 ratio 10
row "sin 31 deg, 300 chars" "BM_Sin31/300" "scale=300; p=4*a(1)" "s(31*p/180)" 10 ratio 10
row "ln 2, 1000 chars" "BM_Ln2/1000" "scale=1000" "l(2)" 3 ratio 5
row "998! exact" "BM_Factorial998" \
  $'scale=0\ndefine f(n) { auto r, i; r = 1; for (i = 2; i <= n; i++) r *= i; return r; }' \
  "f(998)" 20 time 5
row "as 0.5, 100 chars" "BM_ArcSinHalf/100" "scale=100; p=4*a(1)" "a(.5/sqrt(.75))*180/p" 20 time 100
exit $status
