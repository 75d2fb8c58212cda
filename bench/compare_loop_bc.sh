#!/usr/bin/env bash
# The self-referencing count loop of a sheet line to 1,000,000 against the same count loop in bc,
# in the same run: prints both times and how many times faster the formula loop is.
set -euo pipefail
build=${1:-build/bench}
count=1000000

# real_time of BM_CountLoop in milliseconds (CSV: name,iterations,real_time,cpu_time,time_unit,...)
ours_ms=$("$build/bench_eval" --benchmark_filter='BM_CountLoop' --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_CountLoop/ { print $3 }')

start=$(date +%s%N)
echo "x = 0; while (x < $count) x = x + 1; x" | bc > /dev/null
end=$(date +%s%N)
bc_ms=$(echo "scale=3; ($end - $start) / 1000000" | bc)

echo "count loop to $count: formula line ${ours_ms} ms, bc ${bc_ms} ms"
echo "ratio (bc / formula line): $(echo "scale=2; $bc_ms / $ours_ms" | bc)"
