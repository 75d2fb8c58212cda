#!/usr/bin/env bash
# F1 stops an endless loop also when another key was typed before it: F1 is found wherever it
# stands among the waiting keys.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

start "'$binary' WORK.FML"
wait_for " Line 1  Col 1"
for line in 1 2 3 4; do
  tmux_ send-keys -t session Enter
  wait_for " Line $((line + 1))  Col 1"
done
tmux_ send-keys -t session -l "(x+1)>x0+£5"
wait_for " Line 5  Col 12"
tmux_ send-keys -t session Enter
sleep 0.3
tmux_ send-keys -t session -l "a"
sleep 0.2
tmux_ send-keys -t session F1
wait_for " Line 6  Col"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
