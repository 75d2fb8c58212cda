#!/usr/bin/env bash
# Esc and F1 typed together during an endless loop reach the program as Alt+F1, which stops the
# loop as F1 does: the help page shows until a key, and the cursor goes to the next line. Three
# times.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

start_with_endless_loop
for _ in 1 2 3; do
  tmux_ send-keys -t session Enter
  sleep 0.3
  tmux_ send-keys -t session Escape F1  # one write: the two within the Esc timeout
  wait_for "Free memory:"
  tmux_ send-keys -t session Space
  wait_for " Line 6  Col 2"
  tmux_ send-keys -t session Up
  wait_for " Line 5  Col 2"
done
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
