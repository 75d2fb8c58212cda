#!/usr/bin/env bash
# A paste of 1 MB with 50,000 line breaks into an empty sheet through a real terminal (tmux's
# bracketed paste-buffer), then F10: the time from the paste until the program has saved and
# ended (target: within 2 s), beside the time tmux takes to hand the same bytes to a program that
# only reads them (head -c), the floor any program pays. The median of a few runs of each.
# Usage: compare_paste.sh <build-dir with formulon>
set -euo pipefail
source "$(dirname "$0")/peer_checks.sh"
build=${1:-build/bench}
binary="$build/formulon"
needs_program "$binary"
needs_peer tmux
binary=$(realpath "$binary")
work=$(mktemp -d)
server="formulon-paste-$$"
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
runs=${PASTE_RUNS:-3}

# Lines of 19 characters, 20 bytes with their line break; none after the last.
python3 - "$work/paste.txt" <<'PY'
import sys
lines = [(str(i) + "*2+1-1+1-1+1").ljust(19, "0") for i in range(50000)]
open(sys.argv[1], "w").write("\n".join(lines))
PY
bytes=$(stat -c %s "$work/paste.txt")

now() { date +%s.%N; }

# Seconds from the paste until the pane's command has written $work/done.
time_paste() {
  local command=$1 ready=$2 after=$3 start
  rm -f "$work/done" "$work/PASTE.FML" "$work/out"
  tmux_ kill-session -t paste 2>/dev/null || true
  tmux_ new-session -d -s paste -x 80 -y 25 -c "$work" "$command; touch done; sleep 60"
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t paste | grep -qF -- "$ready" && break
    sleep 0.05
  done
  tmux_ load-buffer "$work/paste.txt"
  start=$(now)
  tmux_ paste-buffer -p -t paste
  [ -z "$after" ] || tmux_ send-keys -t paste "$after"
  for _ in $(seq 1200); do
    [ -f "$work/done" ] && break
    sleep 0.01
  done
  echo "$(now) - $start" | bc
}

ours=()
floor=()
saved=0
for _ in $(seq "$runs"); do
  ours+=("$(time_paste "'$binary' PASTE.FML" " Line 1 " F10)")
  [ -f "$work/PASTE.FML" ] && saved=$(($(wc -l < "$work/PASTE.FML") - 1))
  floor+=("$(time_paste "echo reading; stty raw -echo; head -c $bytes > out" "reading" "")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
python3 - "$(median "${ours[@]}")" "$(median "${floor[@]}")" "$saved" <<'PY'
import sys
ours, floor, saved = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
verdict = "ok" if ours <= 2 and saved == 50000 else "MISSED"
print(f"{'work':<44} {'ours s':>7} {'head -c s':>9}")
print(f"{'1 MB paste, 50,000 line breaks, then F10':<44} {ours:7.2f} {floor:9.2f}"
      f"  <= 2 s {verdict} ({saved} lines saved)")
PY
