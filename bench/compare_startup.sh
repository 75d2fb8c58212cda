#!/usr/bin/env bash
# The program's start-up against bc's, interleaved in one run with /bin/true: an empty run (start,
# load a small working file, end when the key script runs out) beside bc starting and ending on
# empty input, and a formula from the shell (formulon -e 1) beside bc printing 1 from a file. Each
# command is started the same way (posix_spawn, standard streams on /dev/null) and timed around
# its whole run; the median of each is printed with the ratio to bc, gross for the empty run
# (target: at most 1.3) and net of /bin/true for the formula (target: at most 1.5).
# Usage: compare_startup.sh <build-dir with formulon>
set -euo pipefail
source "$(dirname "$0")/peer_checks.sh"
build=${1:-build/bench}
binary="$build/formulon"
needs_program "$binary"
needs_peer bc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
binary=$(realpath "$binary")
bc=$(command -v bc)
cd "$work"
: >empty.keys
printf '1+1\r\n' >TALLY.FML
printf '1\n' >one.bc
runs=${STARTUP_RUNS:-500}

python3 - "$binary" "$bc" "$runs" <<'PY'
import os, statistics, sys, time
binary, bc, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
commands = {
    "empty": [binary, "--keys", "empty.keys"],
    "bc": [bc, "-q"],
    "formula": [binary, "-e", "1"],
    "bc formula": [bc, "-q", "one.bc"],
    "true": ["/bin/true"],
}
null = os.open(os.devnull, os.O_RDWR)
streams = [(os.POSIX_SPAWN_DUP2, null, fd) for fd in (0, 1, 2)]
times = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        start = time.perf_counter()
        os.waitpid(os.posix_spawn(command[0], command, os.environ, file_actions=streams), 0)
        times[name].append((time.perf_counter() - start) * 1e6)
median = {name: statistics.median(values) for name, values in times.items()}
floor = median["true"]
print(f"{'work':<34} {'ours us':>9} {'bc us':>9} {'true us':>9} {'ours/bc':>8}")
ratio = median["empty"] / median["bc"]
verdict = "ok" if ratio <= 1.3 else "MISSED"
print(f"{'empty run (start, load, end)':<34} {median['empty']:9.0f} {median['bc']:9.0f}"
      f" {floor:9.0f} {ratio:7.2f}x  <= 1.3x {verdict}")
ours, peer = median["formula"] - floor, median["bc formula"] - floor
ratio = ours / peer
verdict = "ok" if ratio <= 1.5 else "MISSED"
print(f"{'formulon -e 1, net of /bin/true':<34} {ours:9.0f} {peer:9.0f} {'':>9} {ratio:7.2f}x"
      f"  <= 1.5x {verdict}")
PY
