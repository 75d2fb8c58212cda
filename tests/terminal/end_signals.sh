#!/usr/bin/env bash
# The first end signal starts a save that no later one cuts short: two signals 5 ms apart, and a
# tmux window closed under the shell that started the program (the kernel's SIGHUP, then the
# shell's own), each on a full sheet whose save takes a while. The sheet is saved whole, and no
# temporary file is left.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

# Types a new first line and waits until it is shown.
edit_first_line() {
  wait_for " Line 1  Col 1"
  tmux_ send-keys -t session -l "'$1 "
  wait_for " Line 1  Col $((${#1} + 3))"
}

expect_saved() {
  head -c 300 "$work/WORK.FML" | grep -qF "'$1 '0001" || fail "the edit of line 1 was not saved ($2)"
  [ "$(wc -l < "$work/WORK.FML")" -eq 2001 ] || fail "the saved sheet is not whole ($2)"
  no_stray_files
}

for signal in HUP TERM INT; do
  full_sheet "$work/WORK.FML"
  start "$(program WORK.FML)"
  edit_first_line "$signal"
  pid=$(cat "$work/pid")
  kill -"$signal" "$pid"
  sleep 0.005
  kill -"$signal" "$pid" 2>/dev/null || true
  wait_ended
  expect_saved "$signal" "two ${signal}s"
done

# The window closes under an interactive shell that started the program.
full_sheet "$work/WORK.FML"
tmux_ kill-session -t session 2>/dev/null || true
tmux_ new-session -d -s session -x 80 -y 25 -c "$work" "bash --norc --noprofile -i"
tmux_ set -s escape-time 10
tmux_ send-keys -t session -l "$(program WORK.FML)"
tmux_ send-keys -t session Enter
edit_first_line closed
tmux_ kill-session -t session
wait_ended
expect_saved closed "window closed"
echo "ok"
