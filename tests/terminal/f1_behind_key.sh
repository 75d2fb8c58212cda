#!/usr/bin/env bash
# F1 stops an endless loop also when another key was typed before it: F1 is found wherever it
# stands among the waiting keys.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

start_with_endless_loop
tmux_ send-keys -t session Enter
sleep 0.3
tmux_ send-keys -t session -l "a"
sleep 0.2
tmux_ send-keys -t session F1
wait_for " Line 6  Col"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
