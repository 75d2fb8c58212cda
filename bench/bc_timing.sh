# Shared by the comparison scripts: timing bc on the same work as a benchmark. Source it.

now_ns() { date +%s%N; }

# Milliseconds bc (run with the given options) spends on one repeat of the work in the file
# `full` beyond the file `base` (the same setup alone): bc's start-up, its library and the
# parsing of the operands are not counted.
bc_work_ms() {
  local options=$1 base=$2 full=$3 repeats=$4 start middle end
  start=$(now_ns)
  BC_LINE_LENGTH=0 bc $options "$base" </dev/null >/dev/null
  middle=$(now_ns)
  BC_LINE_LENGTH=0 bc $options "$full" </dev/null >/dev/null
  end=$(now_ns)
  echo "scale=3; ($end - $middle - ($middle - $start)) / $repeats / 1000000" | bc
}
