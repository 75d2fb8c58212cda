#!/usr/bin/env bash
# A session in a real terminal: the built program runs in a tmux pane of 80 x 25; a few lines are
# typed, F10 ends it, and the pane and the saved working file are checked.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

start "'$binary' WORK.FML"

wait_for "F10=Exit"
wait_for " Line 1  Col 1"
# Each editing visit starts by dropping keys typed ahead, so every line waits for the editor to be
# back on the next line before it is typed.
tmux_ send-keys -t session -l "'first line"
wait_for " Line 1  Col 12"
tmux_ send-keys -t session Enter
wait_for " Line 2  Col 1"
tmux_ send-keys -t session -l "'second"
wait_for " Line 2  Col 8"
tmux_ send-keys -t session Enter
wait_for " Line 3  Col 1"
tmux_ send-keys -t session -l "'third"
wait_for " Line 3  Col 7"
tmux_ send-keys -t session Up
wait_for " Line 2  Col 7"

pane=$(tmux_ capture-pane -p -t session)
grep -qF "  'first line" <<<"$pane" || fail "line 1 is not shown"
grep -qF "  'second" <<<"$pane" || fail "line 2 is not shown"
grep -qF "  'third" <<<"$pane" || fail "line 3 is not shown"

tmux_ send-keys -t session F10
wait_for "exited with 0"

[ -f "$work/WORK.FML" ] || fail "no working file was saved"
expected=$(printf "'first line\r\n'second\r\n'third\r\n")
saved=$(tail -n +2 "$work/WORK.FML")
[ "$saved" = "$expected" ] || fail "saved lines differ: $(od -c "$work/WORK.FML" | head -20)"
head -c 4 "$work/WORK.FML" | grep -q "ZQA=" || fail "no settings record"
grep -q "B=1 C=0 D=0 E=6 " "$work/WORK.FML" || fail "cursor not saved: $(head -1 "$work/WORK.FML")"
echo "ok"
