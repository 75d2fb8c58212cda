#!/usr/bin/env bash
# The big-number functions against MPFR called directly from C, mpmath, gp and bc -l on the same
# computations, in one run, each figure beside its peer's and the ratio. Targets: every function
# (ln, e^x, sin, cos, tan, arc sine, arc cosine, arc tangent) at 1000 and 10,000 characters
# within 2 times the C program's time (bench/mpfr_functions.c: the same text in, MPFR's function
# at the answer's precision, the text out); 998! and 3000! exact within 1.5 times GMP's
# mpz_fac_ui and its text, in the same process; ln 2, e^1 and sin 31 at 1000 characters within 2
# times mpmath's; sin 31 degrees and arcsin 0.3 at 1000 and 2000 characters 20 times faster than
# bc, ln 2, e^1 and sin 31 at 300 characters 10 times, ln 2 at 1000 five times; arcsin 0.3 at
# 100 characters within 100 ms. gp's figures are shown beside them, without a target.
# Every call starts with empty caches: ours (the factorial's, MPFR's constants), the C program's
# (MPFR's constants) and mpmath's constants (bench/mpmath_functions.py); gp keeps pi and ln 2 from
# call to call, and bc's start-up, its library and pi for the degrees are not counted. A missed
# target is reported; only a comparison that cannot run fails.
# Usage: compare_functions.sh <build-dir with bench_bignum_functions>
set -euo pipefail
here=$(dirname "$0")
source "$here/bc_timing.sh"
source "$here/benchmark_csv.sh"
build=${1:-build/bench}
bench="$build/bench_bignum_functions"
for tool in bc cc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "compare_functions: $tool is not installed, the comparison cannot run" >&2
    exit 1
  fi
done
if ! python3 -c 'import mpmath' 2>/dev/null; then
  echo "compare_functions: python3 with mpmath is not installed, the comparison cannot run" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/mpfr_functions" "$here/mpfr_functions.c" -lmpfr -lgmp
functions="BM_Ln2 BM_Exp1 BM_Sin31 BM_Cos31 BM_Tan31 BM_ArcSin BM_ArcCos BM_ArcTan"
requests=()
for name in $functions; do requests+=("$name/1000" "$name/10000"); done
"$bench" --benchmark_format=csv >"$work/functions.csv" 2>/dev/null
"$work/mpfr_functions" "${requests[@]}" >"$work/mpfr.txt"
python3 "$here/mpmath_functions.py" "${requests[@]}" >"$work/mpmath.txt"

# Milliseconds per call of one of our benchmarks, of the C program and of mpmath.
ours_ms() { benchmark_ms "$1" "$work/functions.csv"; }
peer_ms() { grep "^$1 " "$2" | cut -d' ' -f2; }

# gp on the same computation: milliseconds per call, the argument a number of the precision.
gp_ms() {
  local name=$1 length=$2 expression
  case $name in
    BM_Ln2) expression="log(2.)" ;;
    BM_Exp1) expression="exp(1.)" ;;
    BM_Sin31) expression="sin(31. * Pi / 180)" ;;
    BM_Cos31) expression="cos(31. * Pi / 180)" ;;
    BM_Tan31) expression="tan(31. * Pi / 180)" ;;
    BM_ArcSin) expression="asin(.3) * 180 / Pi" ;;
    BM_ArcCos) expression="acos(.3) * 180 / Pi" ;;
    BM_ArcTan) expression="atan(2.) * 180 / Pi" ;;
  esac
  gp -q -s 1G 2>/dev/null <<GP
default(realprecision, $length);
n = 1; while (1, t = getabstime(); for (i = 1, n, s = Str($expression)); t = getabstime() - t; \
  if (t >= 100, break); n *= 2);
printf("%.4f\n", t / n);
GP
}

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
# or ours/peer ("within" targets: at most limit, "shown": no target), or ours alone against a
# limit in ms.
row() {
  local label=$1 benchmark=$2 peer=$3 peerTime=$4 kind=$5 limit=${6:-}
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
    shown)
      ratio=$(echo "scale=2; $ours / $peerTime" | bc)
      printf '%-24s %10.3f %-7s %10.3f %8.2fx  (ours/peer)\n' \
        "$label" "$ours" "$peer" "$peerTime" "$ratio" ;;
    time)
      ratio=$(echo "scale=2; $peerTime / $ours" | bc)
      if [ "$(echo "$ours > $limit" | bc)" = 1 ]; then verdict=MISSED; fi
      printf '%-24s %10.3f %-7s %10.3f %8.2fx  ours <= %s ms %s\n' \
        "$label" "$ours" "$peer" "$peerTime" "$ratio" "$limit" "$verdict" ;;
  esac
}

label() { echo "${1#BM_} $2 chars"; }
for name in $functions; do
  for length in 1000 10000; do
    row "$(label "$name" "$length")" "$name/$length" "MPFR C" \
      "$(peer_ms "$name/$length" "$work/mpfr.txt")" within 2
  done
done
for n in 998 3000; do
  row "$n! exact" "BM_Factorial/$n" GMP "$(ours_ms "BM_GmpFactorial/$n")" within 1.5
done
for name in BM_Ln2 BM_Exp1 BM_Sin31; do
  row "$(label "$name" 1000)" "$name/1000" mpmath "$(peer_ms "$name/1000" "$work/mpmath.txt")" \
    within 2
done
for name in $functions; do
  row "$(label "$name" 10000)" "$name/10000" mpmath \
    "$(peer_ms "$name/10000" "$work/mpmath.txt")" shown
done
for name in $functions; do
  for length in 1000 10000; do
    row "$(label "$name" "$length")" "$name/$length" gp "$(gp_ms "$name" "$length")" shown
  done
done

degrees="p=4*a(1)"
arcsin="a(.3/sqrt(.91))*180/p"
row "Sin31 1000 chars" BM_Sin31/1000 bc "$(bc_ms "scale=1000; $degrees" "s(31*p/180)" 2)" faster 20
row "Sin31 2000 chars" BM_Sin31/2000 bc "$(bc_ms "scale=2000; $degrees" "s(31*p/180)" 1)" faster 20
row "ArcSin 1000 chars" BM_ArcSin/1000 bc "$(bc_ms "scale=1000; $degrees" "$arcsin" 2)" faster 20
row "ArcSin 2000 chars" BM_ArcSin/2000 bc "$(bc_ms "scale=2000; $degrees" "$arcsin" 1)" faster 20
row "Ln2 300 chars" BM_Ln2/300 bc "$(bc_ms "scale=300" "l(2)" 20)" faster 10
row "Exp1 300 chars" BM_Exp1/300 bc "$(bc_ms "scale=300" "e(1)" 20)" faster 10
row "Sin31 300 chars" BM_Sin31/300 bc "$(bc_ms "scale=300; $degrees" "s(31*p/180)" 10)" faster 10
row "Ln2 1000 chars" BM_Ln2/1000 bc "$(bc_ms "scale=1000" "l(2)" 3)" faster 5
row "ArcSin 100 chars" BM_ArcSin/100 bc "$(bc_ms "scale=100; $degrees" "$arcsin" 20)" time 100
