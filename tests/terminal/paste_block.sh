#!/usr/bin/env bash
# Blocks of lines pasted into a real terminal in the middle of a line: every line of a block
# becomes a sheet line and the text after the cursor follows its last line; nothing is evaluated.
# The first block, bracketed as tmux paste-buffer -p sends it (a CR for each line break), is larger
# than one read takes, and each of its line breaks starts a new editing visit; the second comes
# over several reads with pauses, a CR LF cut between two of them.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

lines=800
formula="*2+1-1+1-1+1-1+1-1+1-1+1-1+1-1+1-1+1-1+1-1+1-1+1-1"  # after the line's number
seq "$lines" | sed "s/\$/$formula/" | head -c -1 > "$work/block.txt"  # no break after the last

start "'$binary' WORK.FML"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "'ab"
tmux_ send-keys -t session Left
wait_for " Line 1  Col 3"
tmux_ load-buffer "$work/block.txt"
tmux_ paste-buffer -p -t session
wait_for " Line $lines  Col $((${#lines} + ${#formula} + 1))"
pane=$(tmux_ capture-pane -p -t session)
head -18 <<<"$pane" | grep -q "= *-*[0-9]" && fail "a pasted line was evaluated"

tmux_ send-keys -t session -H 1b 5b 32 30 30 7e
tmux_ send-keys -t session -l "x1"
tmux_ send-keys -t session -H 0d
sleep 0.3
tmux_ send-keys -t session -H 0a
tmux_ send-keys -t session -l "x2"
tmux_ send-keys -t session -H 0d 0a
sleep 0.3
tmux_ send-keys -t session -l "x3"
tmux_ send-keys -t session -H 1b 5b 32 30 31 7e
wait_for " Line $((lines + 2))  Col 3"
tmux_ send-keys -t session F10
wait_for "exited with 0"

expected=$(
  printf "'a1%s\r\n" "$formula"
  for i in $(seq 2 "$((lines - 1))"); do printf "%d%s\r\n" "$i" "$formula"; done
  printf "%d%sx1\r\nx2\r\nx3b\r\n" "$lines" "$formula"
)
saved=$(tail -n +2 "$work/WORK.FML")
[ "$saved" = "$expected" ] || fail "saved lines differ: $(diff <(echo "$expected") <(echo "$saved") | head -5)"
echo "ok"
