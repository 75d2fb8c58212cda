#!/usr/bin/env bash
# A bracketed-paste start whose end never comes: after a second without input the keys are keys
# again, so Enter moves on and F10 ends the program.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

start "'$binary' WORK.FML"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -H 1b 5b 32 30 30 7e
tmux_ send-keys -t session -l "'pasted"
wait_for " Line 1  Col 8"
sleep 1.3
tmux_ send-keys -t session Enter
wait_for " Line 2  Col 1"
tmux_ send-keys -t session F10
wait_for "exited with 0"
grep -qF "'pasted" "$work/WORK.FML" || fail "the pasted text was not saved"
echo "ok"
