#!/usr/bin/env bash
# The product of two 1,000,000-digit numbers, text in and text out, against Python's decimal
# module in one run: the engine's bigCalc (cleaning, product, result text) beside decimal's
# multiplication and str() of the product, the operands already read as Decimal values and the
# context exact (precision of both lengths together, the widest exponent range). The two take
# turns for three rounds and each side keeps its fastest mean time, so that load on the machine
# falls on both; prints both and the ratio (target: ours <= 1x). Fails only when the comparison
# cannot run.
# Usage: compare_engine_decimal.sh <build-dir with bench_engine>
set -euo pipefail
source "$(dirname "$0")/benchmark_csv.sh"
build=${1:-build/bench}
bench="$build/bench_engine"
if ! command -v python3 >/dev/null 2>&1 || ! python3 -c 'import decimal' 2>/dev/null; then
  echo "compare_engine_decimal: python3 with its decimal module is needed for this comparison" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-operands="$work"

# Milliseconds of decimal's product and its text, the fastest mean of three repetitions.
decimal_ms() {
  python3 - "$work/multiply_1000000_a" "$work/multiply_1000000_b" <<'PYTHON'
import decimal
import sys
import timeit

a_text, b_text = (open(name).read().strip() for name in sys.argv[1:3])
decimal.setcontext(decimal.Context(prec=len(a_text) + len(b_text),
                                   Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN))
a = decimal.Decimal(a_text)
b = decimal.Decimal(b_text)
product = str(a * b)
assert len(product) in (len(a_text) + len(b_text) - 1, len(a_text) + len(b_text))
runs = 5
best = min(timeit.repeat(lambda: str(a * b), number=runs, repeat=3)) / runs
print(f"{best * 1000:.3f}")
PYTHON
}

peer=
for round in 1 2 3; do
  "$bench" --benchmark_filter='^Multiply/1000000$' --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null >>"$work/engine.csv"
  time=$(decimal_ms)
  peer=$(awk -v time="$time" -v best="$peer" 'BEGIN { print (best == "" || time < best) ? time : best }')
done
ours=$(benchmark_ms Multiply/1000000 "$work/engine.csv")

printf '%-34s %10s %12s %12s  %s\n' work "ours ms" "decimal ms" "ours/peer" target
ratio=$(awk -v ours="$ours" -v peer="$peer" 'BEGIN { printf "%.2f", ours / peer }')
verdict=$(awk -v ratio="$ratio" 'BEGIN { print ratio <= 1 ? "ok" : "MISSED" }')
printf '%-34s %10.3f %12.3f %11.2fx  <= 1x %s\n' "x of two 1,000,000-digit numbers" \
  "$ours" "$peer" "$ratio" "$verdict"
