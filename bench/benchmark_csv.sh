# Shared by the comparison scripts: reading Google Benchmark's CSV output. Source it.

# Milliseconds per iteration of the named benchmark (name as printed, e.g. Multiply/10000), the
# fastest of its rows when it ran repeatedly, whatever unit it reports in.
benchmark_ms() {
  local name=$1 csv=$2
  awk -F, -v name="\"$name\"" '$1 == name {
      ms = $3 * ($5 == "us" ? 0.001 : $5 == "ns" ? 0.000001 : $5 == "s" ? 1000 : 1)
      if (best == "" || ms < best) best = ms
    } END { if (best == "") exit 1; printf "%.6f", best }' "$csv"
}
