#!/usr/bin/env bash
# Signals from outside: SIGUSR1 (like every end signal) saves the sheet; SIGSEGV (like every
# crash signal) writes the copy kept ready at the last key wait to a private rescue file. Either
# way the terminal is given back and the program ends by the signal.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"
export XDG_DATA_HOME="$work/data"

type_line() {
  wait_for " Line 1  Col 1"
  tmux_ send-keys -t session -l "'$1"
  wait_for " Line 1  Col $((${#1} + 2))"
}

start "$(program WORK.FML)"
type_line saved
kill -USR1 "$(cat "$work/pid")"
wait_for "exited with $((128 + 10))"
grep -qF "'saved" "$work/WORK.FML" || fail "SIGUSR1 did not save"

start "$(program RESCUE.FML)"
type_line rescued
kill -SEGV "$(cat "$work/pid")"
wait_for "exited with $((128 + 11))"
wait_for "the last key wait was saved"
rescued=("$work"/data/formulon/RESCUE-*.FML)
[ -f "${rescued[0]}" ] || fail "no rescue file"
grep -qF "'rescued" "${rescued[0]}" || fail "the rescue file lacks the sheet"
[ "$(stat -c %a "${rescued[0]}")" = 600 ] || fail "the rescue file is not 0600"
[ "$(stat -c %a "$work/data/formulon")" = 700 ] || fail "the rescue folder is not 0700"
[ ! -s "$work/RESCUE.FML" ] || fail "the working file was written"
# The terminal was given back: the shell's output shows on the normal screen, not the alternate.
tmux_ capture-pane -p -t session | grep -qF "F10=Exit" && fail "still on the program's screen"
echo "ok"
