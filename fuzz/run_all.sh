#!/usr/bin/env bash
# Fuzzes every target for a bounded time, all at once, each from its kept inputs in
# fuzz/corpus/<target> plus the fresh inputs of earlier runs in the build folder, with the
# dictionary of its input language and a length limit that reaches whole lines of 2000
# characters and multi-line files. Fails when any target finds a crash, a leak or a hang; the
# finding is left in the build folder's artifacts/, to be kept in fuzz/corpus/<target> once fixed.
# Prints per target: executions, coverage (edges and features) and the longest input tried.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

# target: dictionaries (fuzz/dict/*.dict) and the longest input
declare -A dictionaries=(
  [fuzz_engine]="engine"
  [fuzz_evaluator]="formula"
  [fuzz_key_decoder]="key_decoder"
  [fuzz_key_script]="key_script"
  [fuzz_play]="key_script formula"
  [fuzz_workfile]="workfile formula"
)
declare -A longest=(
  [fuzz_engine]=8200
  [fuzz_evaluator]=4100
  [fuzz_key_decoder]=8192
  [fuzz_key_script]=8192
  [fuzz_play]=6000
  [fuzz_workfile]=65536
)

mkdir -p "$build/artifacts" "$build/logs"
pids=()
names=()
for program in "$build"/fuzz_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  kept="$here/corpus/$name"
  work="$build/corpus/$name"
  mkdir -p "$kept" "$work"
  dictionary="$build/$name.dict"
  : > "$dictionary"
  for d in ${dictionaries[$name]:-}; do cat "$here/dict/$d.dict" >> "$dictionary"; done
  "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len="${longest[$name]:-4096}" -dict="$dictionary" -print_final_stats=1 -len_control=0 \
    -artifact_prefix="$build/artifacts/$name-" "$work" "$kept" > "$build/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log="$build/logs/$name.log"
  if wait "${pids[$i]}"; then status=ok; else status=FINDING; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  coverage=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1 |
    grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo "cov: ?")
  length=$(find "$build/corpus/$name" "$here/corpus/$name" -type f -printf '%s\n' 2>/dev/null |
    sort -n | tail -1)
  echo "== $name: $status, $runs executions, $coverage, longest kept input ${length:-0} bytes"
  if [ "$status" != ok ]; then
    grep -E 'ERROR|SUMMARY|Test unit written|timeout' "$log" | head -20
  fi
done
exit "$failed"
