#!/usr/bin/env bash
# A signal while the memory-full recovery's backup shows its disk-error message (a folder has the
# backup's name, so it cannot be written): the sheet is saved under the working file's own name,
# with every typed line, both with a rescue folder and without a usable one.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

long_line="'$(printf 'long%.0s' $(seq 300))"

# Types lines in a small text memory until the recovery's backup fails, then ends the program
# with SIGHUP while the disk-error message waits for its key.
signal_at_backup_disk_error() {
  printf "\r\n'old\r\n" > "$work/TALLY.FML"
  rm -rf "$work/TALLY.FM_" "$work/data"
  mkdir "$work/TALLY.FM_"
  start "env $1 $(program --text-memory 16384) 2> '$work/stderr'"
  wait_for " Line 1  Col 1"
  for i in 1 2 3; do
    tmux_ send-keys -t session -l "'typed $i"
    tmux_ send-keys -t session Enter
    wait_for " Line $((i + 1))  Col 1"
  done
  tmux_ send-keys -t session -l "$long_line"
  wait_for "Col 1202"
  # Each Alt+C copies the long line, one key at a time, until the text memory runs short.
  for _ in $(seq 20); do
    tmux_ send-keys -t session M-c
    sleep 0.2
    if tmux_ capture-pane -p -t session | grep -qF "DISK ERROR"; then break; fi
  done
  wait_for "DISK ERROR or THE WORKING FILE MAY BE WRITE PROTECTED"
  kill -HUP "$(cat "$work/pid")"
  wait_ended
}

expect_saved_whole() {
  for i in 1 2 3; do
    grep -qF "'typed $i" "$work/TALLY.FML" || fail "line $i is not in TALLY.FML ($1)"
  done
  [ "$(grep -cF "$long_line" "$work/TALLY.FML")" -ge 2 ] || fail "the copies are not in TALLY.FML ($1)"
  grep -qF "'old" "$work/TALLY.FML" || fail "the old line is not in TALLY.FML ($1)"
  [ -z "$(ls -A "$work/TALLY.FM_")" ] || fail "something was written into the backup's folder ($1)"
  [ ! -s "$work/stderr" ] || fail "standard error says: $(cat "$work/stderr") ($1)"
  no_stray_files
}

signal_at_backup_disk_error "XDG_DATA_HOME=$work/data"
expect_saved_whole "with a rescue folder"
[ ! -e "$work/data/formulon" ] || fail "a rescue file was written although the working file could be"

signal_at_backup_disk_error "XDG_DATA_HOME=/dev/null/none HOME=/dev/null"
expect_saved_whole "without a rescue folder"
echo "ok"
