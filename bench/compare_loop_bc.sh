#!/usr/bin/env bash
# The self-referencing count loop of a sheet line to 1,000,000 against the same count loop in bc
# and in Python (a loop inside a function, timed in its own process, start-up not counted), in
# interleaved rounds of one run: prints the best time of each and the formula line's time over
# bc's (goal: at most 0.5) and over Python's (goal: at most 1). Fails only when a comparison
# cannot run.
# Usage: compare_loop_bc.sh <build-dir with bench_eval>
set -euo pipefail
source "$(dirname "$0")/bc_timing.sh"
build=${1:-build/bench}
bench="$build/bench_eval"
count=1000000
rounds=5

fail() {
  echo "compare_loop_bc: $*" >&2
  exit 1
}
[ -x "$bench" ] || fail "no $bench"
command -v bc >/dev/null 2>&1 || fail "bc is not installed"
command -v python3 >/dev/null 2>&1 || fail "python3 is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "x = 0" >"$work/base.bc"
echo "x = 0; while (x < $count) x = x + 1; x" >"$work/loop.bc"

# Milliseconds of one pass of BM_CountLoop (CSV: name,iterations,real_time,cpu_time,time_unit,...).
formula_ms() {
  "$bench" --benchmark_filter='BM_CountLoop' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_CountLoop/ { print $3 }'
}

python_ms() {
  python3 -c "import timeit
def count():
    x = 0
    while x < $count:
        x += 1
print(min(timeit.repeat(count, number=1, repeat=3)) * 1000)"
}

lower() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

best_formula="" best_bc="" best_python=""
for _ in $(seq "$rounds"); do
  ours=$(formula_ms)
  [ -n "$ours" ] || fail "bench_eval printed no time for BM_CountLoop"
  best_formula=$(lower "$best_formula" "$ours")
  best_bc=$(lower "$best_bc" "$(bc_work_ms -q "$work/base.bc" "$work/loop.bc" 1)")
  best_python=$(lower "$best_python" "$(python_ms)")
done

ratio() { echo "scale=2; $1 / $2" | bc; }
verdict() { if [ "$(echo "$1 <= $2" | bc)" = 1 ]; then echo ok; else echo MISSED; fi; }
to_bc=$(ratio "$best_formula" "$best_bc")
to_python=$(ratio "$best_formula" "$best_python")
echo "count loop to $count, best of $rounds interleaved rounds:"
printf '  %-13s %9.1f ms\n' "formula line" "$best_formula"
printf '  %-13s %9.1f ms   formula/bc     %5.2f (goal <= 0.5) %s\n' bc "$best_bc" "$to_bc" \
  "$(verdict "$to_bc" 0.5)"
printf '  %-13s %9.1f ms   formula/python %5.2f (goal <= 1)   %s\n' "python3" "$best_python" \
  "$to_python" "$(verdict "$to_python" 1)"
