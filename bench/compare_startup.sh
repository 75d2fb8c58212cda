#!/usr/bin/env bash
# An empty run of the program (start, load a small working file, end when the key script runs
# out) against bc starting and ending on empty input and /bin/true, interleaved in one run: the
# median of each, and the program's median over bc's (target: at most 1.3).
# Usage: compare_startup.sh <build-dir with formulon>
set -euo pipefail
build=${1:-build/bench}
binary="$build/formulon"
if [ ! -x "$binary" ]; then
  echo "no $binary: nothing to compare" >&2
  exit 1
fi
if ! command -v bc >/dev/null 2>&1; then
  echo "bc is not installed: nothing to compare"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
binary=$(realpath "$binary")
cd "$work"
: >empty.keys
printf '1+1\r\n' >TALLY.FML
runs=${STARTUP_RUNS:-300}

# Python starts each command the same way and reads the clock around it, interleaving the three,
# so that the figures share the machine's state; the median of each is printed.
python3 - "$binary" "$runs" <<'PY'
import statistics, subprocess, sys, time
binary, runs = sys.argv[1], int(sys.argv[2])
commands = {
    "ours": [binary, "--keys", "empty.keys"],
    "bc": ["bc", "-q"],
    "true": ["/bin/true"],
}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times[name].append((time.perf_counter() - start) * 1e6)
ours, peer, floor = (statistics.median(times[name]) for name in ("ours", "bc", "true"))
ratio = ours / peer
verdict = "ok" if ratio <= 1.3 else "MISSED"
print(f"{'work':<30} {'ours us':>9} {'bc us':>9} {'true us':>9} {'ours/bc':>8}")
print(f"{'empty run (start, load, end)':<30} {ours:9.0f} {peer:9.0f} {floor:9.0f} {ratio:7.2f}x"
      f"  <= 1.3x {verdict}")
PY
