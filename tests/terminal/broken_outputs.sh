#!/usr/bin/env bash
# Writes that a signal would stop fail instead: a --sounds FIFO whose reader has gone only
# silences the sounds (no SIGPIPE), and a save beyond the file size limit (no SIGXFSZ) shows the
# disk error, keeps the old file and tells on standard error.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"
export XDG_DATA_HOME="$work/data"

mkfifo "$work/sounds"
cat "$work/sounds" > "$work/heard" &
reader=$!
start "$(program --sounds sounds WORK.FML)"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "'a"
wait_for " Line 1  Col 3"
tmux_ send-keys -t session C-j  # Ctrl+Enter on a comment: the big-number help and a tone
wait_for "Line 2"
for _ in $(seq 50); do [ -s "$work/heard" ] && break; sleep 0.05; done
[ -s "$work/heard" ] || fail "the sound never reached the reader"
kill "$reader"
wait "$reader" 2>/dev/null || true
tmux_ send-keys -t session Up
tmux_ send-keys -t session C-j
sleep 0.3
tmux_ send-keys -t session C-j
sleep 0.3
tmux_ send-keys -t session F10
wait_for "exited with 0"

{ printf 'ZQA=0\r\n'; for i in $(seq 20); do printf "'old %0500d\r\n" "$i"; done; } > "$work/BIG.FML"
cp "$work/BIG.FML" "$work/before"
start "ulimit -f 4; $(program BIG.FML)"
wait_for " Line 1  Col 1"
exit_unsaved "could not save the working file BIG.FML"
cmp -s "$work/BIG.FML" "$work/before" || fail "the old working file changed"
no_stray_files
echo "ok"
