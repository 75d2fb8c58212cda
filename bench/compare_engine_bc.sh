#!/usr/bin/env bash
# The engine against bc on the same operands, in one run: x of two 10,000-digit numbers,
# 20,000 / 10,000 digits, the 10,000-digit root of a 10,000-digit radicand; prints bc's time over
# the engine's (target: 50 or more), and the engine's times at 100,000 digits against their limits.
# Usage: compare_engine_bc.sh <build-dir with bench_engine>
set -euo pipefail
source "$(dirname "$0")/peer_checks.sh"
source "$(dirname "$0")/bc_timing.sh"
source "$(dirname "$0")/benchmark_csv.sh"
build=${1:-build/bench}
bench="$build/bench_engine"
needs_peer bc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-operands="$work"
"$bench" --benchmark_filter='^(Multiply|Divide|SquareRoot)/(10000|100000)$' --benchmark_format=csv \
  >"$work/engine.csv" 2>/dev/null

engine_ms() { benchmark_ms "$1/$2" "$work/engine.csv"; }

# Milliseconds bc spends on `repeats` runs of the statement, parsing of the operands not counted.
bc_ms() {
  local name=$1 digits=$2 setup=$3 statement=$4 repeats=$5 file="$work/$1_$2.bc" a b
  a=$(cat "$work/${name}_${digits}_a")
  b=$(cat "$work/${name}_${digits}_b")
  {
    echo "$setup"
    if [ -n "$a" ]; then echo "a=$a"; fi
    echo "b=$b"
  } >"$file.base"
  { cat "$file.base"; echo "for (i = 0; i < $repeats; i++) c = $statement"; } >"$file"
  bc_work_ms -q "$file.base" "$file" "$repeats"
}

status=0
printf '%-11s %8s %11s %11s %10s %s\n' operation digits "engine ms" "bc ms" "bc/engine" target
compare() {
  local label=$1 name=$2 benchmark=$3 setup=$4 statement=$5 repeats=$6
  local engine bcTime ratio verdict
  engine=$(engine_ms "$benchmark" 10000)
  bcTime=$(bc_ms "$name" 10000 "$setup" "$statement" "$repeats")
  ratio=$(echo "scale=1; $bcTime / $engine" | bc)
  verdict=ok
  if [ "$(echo "$ratio < 50" | bc)" = 1 ]; then verdict=MISSED; status=1; fi
  printf '%-11s %8s %11.3f %11.3f %9.1fx >= 50x %s\n' "$label" 10000 "$engine" "$bcTime" "$ratio" "$verdict"
}
compare multiply multiply Multiply "scale=0" "a*b" 20
compare divide divide Divide "scale=0" "a/b" 2
compare root root SquareRoot "scale=5000" "sqrt(b)" 1

limit() {
  local label=$1 benchmark=$2 limit=$3 engine verdict=ok
  engine=$(engine_ms "$benchmark" 100000)
  if [ "$(echo "$engine > $limit" | bc)" = 1 ]; then verdict=MISSED; status=1; fi
  printf '%-11s %8s %11.3f %11s %10s <= %s ms %s\n' "$label" 100000 "$engine" - - "$limit" "$verdict"
}
limit multiply Multiply 50
limit divide Divide 100
limit root SquareRoot 100
exit $status
