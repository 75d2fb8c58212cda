#!/usr/bin/env bash
# A sine of 1,000,000 characters computes aside, in a child process of the program. F1 shows the
# help page at once (the test allows 2 s and prints what it took), the key that closes it ends
# the sine with 'Counting interrupted and no child is left. SIGTERM and then SIGHUP during the
# sine save the working file and leave no child either; SIGKILL, which nothing can catch, takes
# the child with it. From the shell, the time limit stops the sine as F1 does.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

# Line 1: the sine of 31.xxx... with random digits, 1,000,000 characters.
sheet() {
  {
    printf '%s\r\n' "$settings"
    printf 's31.'
    awk 'BEGIN { srand(29); for (i = 0; i < 999996; i++) printf "%d", int(rand() * 10) }'
    printf '\r\n'
  } > "$work/WORK.FML"
}

children_of() {
  cat /proc/"$1"/task/*/children 2>/dev/null || true
}

# Ctrl+Enter on line 1; waits until the child that computes the sine is there, and prints it.
start_sine() {
  sheet
  start "$(program WORK.FML)"
  wait_for " Line 1  Col 1"
  tmux_ send-keys -t session C-j
  wait_for "= ... "
  local child
  for _ in $(seq 200); do
    child=$(children_of "$(cat "$work/pid")")
    if [ -n "$child" ]; then
      echo "$child"
      return 0
    fi
    sleep 0.02
  done
  fail "no child computes the sine"
}

child=$(start_sine)
pressed=$(date +%s%N)
tmux_ send-keys -t session F1
for _ in $(seq 400); do
  tmux_ capture-pane -p -t session | grep -qF "Free memory:" && break
  sleep 0.005
done
ms=$((($(date +%s%N) - pressed) / 1000000))
tmux_ capture-pane -p -t session | grep -qF "Free memory:" || fail "F1 showed no help page"
[ "$ms" -lt 2000 ] || fail "the help page came $ms ms after F1"
echo "help page $ms ms after F1"
tmux_ send-keys -t session Home
wait_for "= 'Counting interrupted"
[ -z "$(children_of "$(cat "$work/pid")")" ] || fail "a child is left after F1"
! kill -0 "$child" 2>/dev/null || fail "the child $child is still there after F1"
tmux_ send-keys -t session F10
wait_for "exited with 0"
grep -q "^= 'Counting interrupted" "$work/WORK.FML" || fail "the answer was not saved"

child=$(start_sine)
kill -TERM "$(cat "$work/pid")"
kill -HUP "$(cat "$work/pid")" 2>/dev/null || true
wait_ended
grep -q "^= \.\.\. " "$work/WORK.FML" || fail "SIGTERM did not save the sheet"
grep -q "^s31\." "$work/WORK.FML" || fail "SIGTERM lost the command line"
! kill -0 "$child" 2>/dev/null || fail "the child $child is still there after SIGTERM"

sheet
sed -n 2p "$work/WORK.FML" | tr -d '\r' > "$work/sine.txt"
start_ns=$(date +%s%N)
status=0
(cd "$work" && "$binary" -b - --time-limit 0.2 < sine.txt > out.txt 2> err.txt) || status=$?
ms=$((($(date +%s%N) - start_ns) / 1000000))
[ "$status" -eq 1 ] || fail "the time limit did not stop the sine: status $status"
grep -qF "= 'Counting interrupted" "$work/out.txt" || fail "the stopped sine answered $(head -c 80 "$work/out.txt")"
grep -q "stopped by the time limit" "$work/err.txt" || fail "no time-limit note"
[ "$ms" -lt 2000 ] || fail "the time limit of 0.2 s stopped the sine after $ms ms"
echo "time limit of 0.2 s: $ms ms"

# The kernel ends the child once the program has gone.
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.02
  done
  return 1
}
child=$(start_sine)
kill -KILL "$(cat "$work/pid")"
wait_ended
gone "$child" || fail "the child $child is still there after SIGKILL"
echo "ok"
