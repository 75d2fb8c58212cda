#!/usr/bin/env bash
# Alt+W and Alt+L in a real terminal: tmux with set-clipboard on takes the OSC 52 sequence into its
# paste buffer, so a copied value, a big-number answer and a line's text are read back from there.
# Under TERM=linux nothing is sent and the status line says there is no clipboard.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

buffer() { tmux_ show-buffer 2>/dev/null || true; }

start "'$binary' WORK.FML"
tmux_ set -s set-clipboard on
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "2/3"
wait_for " Line 1  Col 4"
tmux_ send-keys -t session Enter
wait_for " Line 2  Col 1"
tmux_ send-keys -t session Up
wait_for " Line 1  Col 1"
tmux_ send-keys -t session M-w
wait_for "Copied the value of line 1: .6666666666666666"
[ "$(buffer)" = ".6666666666666666" ] || fail "the value in the buffer is: $(buffer)"

tmux_ send-keys -t session Down
wait_for " Line 2  Col 1"
tmux_ send-keys -t session -l "!30"
wait_for " Line 2  Col 4"
tmux_ send-keys -t session C-j
wait_for "= 265252859812191058636308480000000"
tmux_ send-keys -t session M-w
wait_for "Copied the value of line 3"
[ "$(buffer)" = "265252859812191058636308480000000" ] || fail "the answer in the buffer is: $(buffer)"

tmux_ send-keys -t session M-l
wait_for "Copied the text of line 3"
[ "$(buffer)" = "= 265252859812191058636308480000000" ] || fail "the text in the buffer is: $(buffer)"
tmux_ send-keys -t session F10
wait_for "exited with 0"

start "TERM=linux '$binary' LINUX.FML"
tmux_ set -s set-clipboard on
tmux_ set-buffer "before"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "12"
wait_for " Line 1  Col 3"
tmux_ send-keys -t session M-w
wait_for "This terminal has no clipboard (the Linux console): nothing copied"
[ "$(buffer)" = "before" ] || fail "the Linux console sent a copy: $(buffer)"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
