#!/usr/bin/env bash
# The factor finder on 1000000016000000063 = 1000000007 * 1000000009 against, in the same run:
# a plain loop doing one 64-bit remainder per candidate of the same 2-3-5 wheel (target: the
# factor finder within 1.3 times its time), the same trial division in bc (the first 10^6
# candidates, extrapolated to all of them), and coreutils factor (another method altogether).
# Usage: compare_factor.sh <build-dir with bench_factor>
set -euo pipefail
source "$(dirname "$0")/bc_timing.sh"
build=${1:-build/bench}
bench="$build/bench_factor"
number=1000000016000000063
divisions=266666668  # candidates prime to 30 from 7 up to 1000000007
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_format=csv --benchmark_report_aggregates_only=true >"$work/bench.csv" \
  2>/dev/null
# Median milliseconds of one benchmark.
median_ms() { grep "^\"$1/.*_median\"" "$work/bench.csv" | cut -d, -f3; }
finder=$(median_ms factorFinder)
plain=$(median_ms plainWheelLoop)


awk -v f="$finder" -v p="$plain" -v d="$divisions" 'BEGIN {
  printf "factor finder      %9.1f ms  %6.1f M candidates/s\n", f, d / f / 1000
  printf "plain wheel loop   %9.1f ms  %6.1f M candidates/s\n", p, d / p / 1000
  printf "finder / plain loop  %.3f (target 1.3 or less)\n", f / p
}'

if command -v bc >/dev/null 2>&1; then
  sample=1000000
  cat >"$work/trial.bc" <<EOF
n = $number
c = 7
g[0] = 4; g[1] = 2; g[2] = 4; g[3] = 2; g[4] = 4; g[5] = 6; g[6] = 2; g[7] = 6
for (i = 0; i < $sample; i++) { if (n % c == 0) break; c = c + g[i % 8] }
c
EOF
  start=$(now_ns)
  bc -q "$work/trial.bc" </dev/null >/dev/null
  end=$(now_ns)
  awk -v ns=$((end - start)) -v s="$sample" -v d="$divisions" -v f="$finder" 'BEGIN {
    total = ns / 1e6 * d / s
    printf "bc trial division  %9.1f ms for %d candidates, %.0f ms extrapolated (%.2f M/s), %.0fx the finder\n",
      ns / 1e6, s, total, s / (ns / 1e3), total / f
  }'
else
  echo "bc is not installed: no bc comparison"
fi

if command -v factor >/dev/null 2>&1; then
  start=$(now_ns)
  factor "$number" >"$work/factor.out"
  end=$(now_ns)
  awk -v ns=$((end - start)) -v out="$(cat "$work/factor.out")" 'BEGIN {
    printf "coreutils factor   %9.3f ms  (%s)\n", ns / 1e6, out
  }'
fi
