#!/usr/bin/env bash
# The factor finder's whole command ("f" N on a headless sheet) on balanced products of two primes
# of 19 to 60 digits, side by side with the system's factor command (coreutils, Pollard rho) on
# the same numbers, in the same run. factor gets a time cap (FACTOR_CAP seconds, default 30) so
# that the large ones do not run for hours; beyond it the table says "> cap".
# Goals: within 1.5x of factor up to 25 digits, faster from 31 digits on, 40 digits under 0.2 s,
# 60 digits under 10 s on one core.
# Then the finder's trial division alone against a plain 64-bit loop over the same wheel, on
# 1000000016000000063 = 1000000007 * 1000000009 (target: within 1.3 times its time).
# Usage: compare_factor.sh <build-dir with bench_factor>
set -euo pipefail
source "$(dirname "$0")/bc_timing.sh"
build=${1:-build/bench}
bench="$build/bench_factor"
cap=${FACTOR_CAP:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_format=csv --benchmark_report_aggregates_only=true >"$work/bench.csv" \
  2>/dev/null
# Median milliseconds of one benchmark.
median_ms() { grep "^\"$1/.*_median\"" "$work/bench.csv" | cut -d, -f3; }

# Milliseconds of one run of factor on the numbers given.
run_ms() {
  local start end
  start=$(now_ns)
  factor "$@" >/dev/null
  end=$(now_ns)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }'
}
# The best of three runs, or "cap" when a run does not finish within the cap.
factor_ms() {
  local best ms
  timeout "$cap" factor "$@" >/dev/null || {
    echo cap
    return
  }
  best=$(run_ms "$@")
  for _ in 1 2; do
    ms=$(run_ms "$@")
    best=$(awk -v a="$best" -v b="$ms" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

have_factor=1
command -v factor >/dev/null 2>&1 || have_factor=0
# factor's own start-up, taken off its times so that the finder (timed inside the program) is set
# against factor's work alone.
startup=0
[ "$have_factor" = 1 ] && startup=$(factor_ms 1)
echo "milliseconds per number, the mean over the products of each size; factor's start-up" \
  "($startup ms) taken off"
printf "%-7s %9s %14s %16s %14s  %s\n" digits products "finder ms" "factor ms" "factor/finder" goal
"$bench" --semiprimes | cut -d' ' -f1 | uniq | while read -r digits; do
  mapfile -t numbers < <("$bench" --semiprimes | awk -v d="$digits" '$1 == d { print $2 }')
  count=${#numbers[@]}
  finder=$(median_ms "semiprime/$digits")
  peer=n/a
  [ "$have_factor" = 1 ] && peer=$(factor_ms "${numbers[@]}")
  awk -v d="$digits" -v k="$count" -v f="$finder" -v p="$peer" -v s="$startup" -v cap="$cap" '
  BEGIN {
    f /= k
    if (p == "cap") { shown = sprintf("> %d000", cap); ratio = sprintf("> %.0f", cap * 1000 / f) }
    else if (p == "n/a") { shown = "n/a"; ratio = "n/a" }
    else { p = (p - s) / k; shown = sprintf("%.3f", p); ratio = sprintf("%.2f", p / f) }
    if (d <= 25) { goal = "within 1.5x of factor"; ok = (p == "cap" || p == "n/a" || f <= 1.5 * p) }
    else { goal = "faster than factor"; ok = (p == "cap" || p == "n/a" || f < p) }
    if (d == 40) { goal = goal ", under 200 ms"; ok = ok && f < 200 }
    if (d == 60) { goal = goal ", under 10 s"; ok = ok && f < 10000 }
    printf "%-7d %9d %14.3f %16s %14s  %s: %s\n", d, k, f, shown, ratio, goal, ok ? "met" : "MISSED"
  }'
done

trial=$(median_ms trialDivision)
plain=$(median_ms plainWheelLoop)
awk -v t="$trial" -v p="$plain" 'BEGIN {
  printf "trial division     %9.1f ms\n", t
  printf "plain wheel loop   %9.1f ms\n", p
  printf "trial / plain loop  %.3f (target 1.3 or less)\n", t / p
}'
