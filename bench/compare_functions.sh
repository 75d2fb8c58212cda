#!/usr/bin/env bash
# The big-number functions against mpmath and bc -l on the same computations, in one run, each
# figure beside its peer's and the ratio. Targets: ln 2 and e^1 at 1000 characters within 2 times
# mpmath's time, sin 31 degrees and arcsin 0.5 at 300 characters within 2 times and at 1000
# within 4 times; sin 31 and arcsin 0.5 at 1000 and 2000 characters 20 times faster than bc;
# ln 2, e^1 and sin 31 at 300 characters 10 times faster than bc, ln 2 at 1000 five times; 998!
# within 5 ms and arcsin 0.5 at 100 characters within 100 ms.
# Every call starts with empty caches: ours (pi, ln 10, the angles, MPFR's constants) and
# mpmath's constants (bench/mpmath_functions.py); bc's start-up, its library and pi for the
# degrees are not counted. A missed target is reported; only a comparison that cannot run fails.
# Usage: compare_functions.sh <build-dir with bench_bignum_functions>
set -euo pipefail
here=$(dirname "$0")
source "$here/bc_timing.sh"
build=${1:-build/bench}
bench="$build/bench_bignum_functions"
if ! command -v bc >/dev/null 2>&1; then
  echo "compare_functions: bc is not installed, the comparison cannot run" >&2
  exit 1
fi
if ! python3 -c 'import mpmath' 2>/dev/null; then
  echo "compare_functions: python3 with mpmath is not installed, the comparison cannot run" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_format=csv >"$work/functions.csv" 2>/dev/null
python3 "$here/mpmath_functions.py" BM_Ln2/1000 BM_Exp1/1000 BM_Sin31/300 BM_Sin31/1000 \
  BM_ArcSinHalf/300 BM_ArcSinHalf/1000 >"$work/mpmath.txt"

# Milliseconds per iteration of one benchmark (its unit is ms).
ours_ms() { grep "^\"$1\"" "$work/functions.csv" | cut -d, -f3; }
mpmath_ms() { grep "^$1 " "$work/mpmath.txt" | cut -d' ' -f2; }

# Milliseconds bc -l spends on one run of the statement, measured over `repeats` runs after the
# setup line; a run of the setup alone is subtracted.
bc_ms() {
  local setup=$1 statement=$2 repeats=$3 base="$work/base.bc" full="$work/full.bc"
  echo "$setup" >"$base"
  { echo "$setup"; echo "for (i = 0; i < $repeats; i++) c = $statement"; } >"$full"
  bc_work_ms -lq "$base" "$full" "$repeats"
}

printf '%-24s %10s %-7s %10s %9s  %s\n' computation "ours ms" peer "peer ms" ratio target
# A row: ours against a peer's time; the ratio is peer/ours ("faster" targets: at least limit)
# or ours/peer ("within" targets: at most limit), or ours alone against a limit in ms.
row() {
  local label=$1 benchmark=$2 peer=$3 peerTime=$4 kind=$5 limit=$6
  local ours ratio verdict=ok
  ours=$(ours_ms "$benchmark")
  case $kind in
    faster)
      ratio=$(echo "scale=2; $peerTime / $ours" | bc)
      if [ "$(echo "$ratio < $limit" | bc)" = 1 ]; then verdict=MISSED; fi
      printf '%-24s %10.3f %-7s %10.3f %8.2fx  ours >= %sx faster %s\n' \
        "$label" "$ours" "$peer" "$peerTime" "$ratio" "$limit" "$verdict" ;;
    within)
      ratio=$(echo "scale=2; $ours / $peerTime" | bc)
      if [ "$(echo "$ratio > $limit" | bc)" = 1 ]; then verdict=MISSED; fi
      printf '%-24s %10.3f %-7s %10.3f %8.2fx  ours <= %sx peer %s\n' \
        "$label" "$ours" "$peer" "$peerTime" "$ratio" "$limit" "$verdict" ;;
    time)
      ratio=$(echo "scale=2; $peerTime / $ours" | bc)
      if [ "$(echo "$ours > $limit" | bc)" = 1 ]; then verdict=MISSED; fi
      printf '%-24s %10.3f %-7s %10.3f %8.2fx  ours <= %s ms %s\n' \
        "$label" "$ours" "$peer" "$peerTime" "$ratio" "$limit" "$verdict" ;;
  esac
}

degrees="p=4*a(1)"
arcsin="a(.5/sqrt(.75))*180/p"
row "ln 2, 1000 chars" BM_Ln2/1000 mpmath "$(mpmath_ms BM_Ln2/1000)" within 2
row "e^1, 1000 chars" BM_Exp1/1000 mpmath "$(mpmath_ms BM_Exp1/1000)" within 2
row "sin 31 deg, 300 chars" BM_Sin31/300 mpmath "$(mpmath_ms BM_Sin31/300)" within 2
row "sin 31 deg, 1000 chars" BM_Sin31/1000 mpmath "$(mpmath_ms BM_Sin31/1000)" within 4
row "as 0.5, 300 chars" BM_ArcSinHalf/300 mpmath "$(mpmath_ms BM_ArcSinHalf/300)" within 2
row "as 0.5, 1000 chars" BM_ArcSinHalf/1000 mpmath "$(mpmath_ms BM_ArcSinHalf/1000)" within 4
row "sin 31 deg, 1000 chars" BM_Sin31/1000 bc "$(bc_ms "scale=1000; $degrees" "s(31*p/180)" 2)" \
  faster 20
row "sin 31 deg, 2000 chars" BM_Sin31/2000 bc "$(bc_ms "scale=2000; $degrees" "s(31*p/180)" 1)" \
  faster 20
row "as 0.5, 1000 chars" BM_ArcSinHalf/1000 bc "$(bc_ms "scale=1000; $degrees" "$arcsin" 2)" \
  faster 20
row "as 0.5, 2000 chars" BM_ArcSinHalf/2000 bc "$(bc_ms "scale=2000; $degrees" "$arcsin" 1)" \
  faster 20
row "ln 2, 300 chars" BM_Ln2/300 bc "$(bc_ms "scale=300" "l(2)" 20)" faster 10
row "e^1, 300 chars" BM_Exp1/300 bc "$(bc_ms "scale=300" "e(1)" 20)" faster 10
row "sin 31 deg, 300 chars" BM_Sin31/300 bc "$(bc_ms "scale=300; $degrees" "s(31*p/180)" 10)" \
  faster 10
row "ln 2, 1000 chars" BM_Ln2/1000 bc "$(bc_ms "scale=1000" "l(2)" 3)" faster 5
row "998! exact" BM_Factorial998 bc \
  "$(bc_ms $'scale=0\ndefine f(n) { auto r, i; r = 1; for (i = 2; i <= n; i++) r *= i; return r; }' \
    "f(998)" 20)" time 5
row "as 0.5, 100 chars" BM_ArcSinHalf/100 bc "$(bc_ms "scale=100; $degrees" "$arcsin" 20)" time 100
