#!/usr/bin/env bash
# The long product and the long division, text in and text out, against Python's decimal module
# in one run: the engine's bigCalc (cleaning, arithmetic, result texts) with the program's default
# text memory beside decimal's multiplication, or divmod, and str() of what it gives, the operands
# already read as Decimal values and the context exact (precision of both lengths together, the
# widest exponent range). Sizes: the product of two 1,000,000-digit and two 10,000,000-digit
# numbers, and 20,000,000 digits divided by 10,000,000 (quotient and remainder). The two take
# turns for three rounds and each side keeps its fastest time, so that load on the machine falls
# on both; prints both and the ratio (target: ours <= 1x). Fails only when the comparison cannot
# run.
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

# Milliseconds of decimal's work on the operand files $2 and $3 ("multiply" or "divide" in $1),
# its fastest of `repeat` runs of `number` each.
decimal_ms() {
  python3 - "$@" <<'PYTHON'
import decimal
import sys
import timeit

operation, a_name, b_name = sys.argv[1:4]
a_text, b_text = (open(name).read().strip() for name in (a_name, b_name))
decimal.setcontext(decimal.Context(prec=len(a_text) + len(b_text),
                                   Emax=decimal.MAX_EMAX, Emin=decimal.MIN_EMIN))
a = decimal.Decimal(a_text)
b = decimal.Decimal(b_text)
if operation == "multiply":
    work = lambda: str(a * b)
else:
    work = lambda: [str(part) for part in divmod(a, b)]
number = 5 if len(a_text) < 5_000_000 else 1
best = min(timeit.repeat(work, number=number, repeat=3 if number > 1 else 1)) / number
print(f"{best * 1000:.3f}")
PYTHON
}

# work shown, benchmark, operation, operand stem
rows=(
  "x of two 1,000,000-digit numbers|Multiply/1000000|multiply|multiply_1000000"
  "x of two 10,000,000-digit numbers|Multiply/10000000|multiply|multiply_10000000"
  "/ of 20,000,000 by 10,000,000 digits|Divide/10000000|divide|divide_10000000"
)
printf '%-38s %10s %12s %12s  %s\n' work "ours ms" "decimal ms" "ours/peer" target
for row in "${rows[@]}"; do
  IFS='|' read -r shown name operation stem <<<"$row"
  peer=
  for round in 1 2 3; do
    "$bench" --benchmark_filter="^$name\$" --benchmark_repetitions=1 \
      --benchmark_format=csv 2>/dev/null >>"$work/engine.csv"
    time=$(decimal_ms "$operation" "$work/${stem}_a" "$work/${stem}_b")
    peer=$(awk -v time="$time" -v best="$peer" 'BEGIN { print (best == "" || time < best) ? time : best }')
  done
  ours=$(benchmark_ms "$name" "$work/engine.csv")
  ratio=$(awk -v ours="$ours" -v peer="$peer" 'BEGIN { printf "%.2f", ours / peer }')
  verdict=$(awk -v ratio="$ratio" 'BEGIN { print ratio <= 1 ? "ok" : "MISSED" }')
  printf '%-38s %10.1f %12.1f %11.2fx  <= 1x %s\n' "$shown" "$ours" "$peer" "$ratio" "$verdict"
done
