#!/usr/bin/env bash
# Alt+W and Alt+L in a real terminal: tmux with set-clipboard on takes the OSC 52 sequence into its
# paste buffer, so a copied value, a big-number answer and a line's text are read back from there.
# Under TERM=linux nothing is sent and the status line says there is no clipboard.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

buffer() { tmux_ show-buffer 2>/dev/null || true; }
# Sends the copy key, waits for the status line's note and checks what tmux's buffer holds.
copied() {
  tmux_ send-keys -t session "$1"
  wait_for "$2"
  [ "$(buffer)" = "$3" ] || fail "after $1 the buffer holds: $(buffer)"
}

start "'$binary' WORK.FML"
tmux_ set -s set-clipboard on
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "2/3"
wait_for " Line 1  Col 4"
tmux_ send-keys -t session Enter
wait_for " Line 2  Col 1"
tmux_ send-keys -t session Up
wait_for " Line 1  Col 1"
copied M-w "Copied the value of line 1: .6666666666666666" ".6666666666666666"

tmux_ send-keys -t session Down
wait_for " Line 2  Col 1"
tmux_ send-keys -t session -l "!30"
wait_for " Line 2  Col 4"
tmux_ send-keys -t session C-j
wait_for "= 265252859812191058636308480000000"
copied M-w "Copied the value of line 3" "265252859812191058636308480000000"
copied M-l "Copied the text of line 3" "= 265252859812191058636308480000000"
tmux_ send-keys -t session F10
wait_for "exited with 0"

start "TERM=linux '$binary' LINUX.FML"
tmux_ set -s set-clipboard on
tmux_ set-buffer "before"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "12"
wait_for " Line 1  Col 3"
copied M-w "This terminal has no clipboard (the Linux console): nothing copied" "before"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
