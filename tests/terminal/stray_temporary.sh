#!/usr/bin/env bash
# A save cut short by SIGKILL leaves its temporary file beside the working file (the old file is
# intact); the next start removes it. A file of that name changed after the program started (a
# save under way elsewhere), files of other names and files of other users stay.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"
faults=$(realpath "$2")
shared_libc=$(realpath "$3")  # the program on the shared C library, which LD_PRELOAD reaches

printf "\r\n'old\r\n" > "$work/WORK.FML"
start "env LD_PRELOAD='$faults' FORMULON_SLOW_FSYNC=30 $(binary=$shared_libc program WORK.FML)"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session -l "'new "
wait_for " Line 1  Col 6"
tmux_ send-keys -t session F10
for _ in $(seq 100); do
  stray=$(find "$work" -maxdepth 1 -name '.WORK.FML.??????')
  [ -n "$stray" ] && break
  sleep 0.05
done
[ -n "$stray" ] || fail "the save made no temporary file"
kill -KILL "$(cat "$work/pid")"
wait_ended
[ -f "$stray" ] || fail "SIGKILL left no temporary file to clean"
grep -qF "'old" "$work/WORK.FML" || fail "the old working file is not intact"

touch "$work/.WORK.FML.other" "$work/.OTHER.FML.abcdef"
touch -d '+1 hour' "$work/.WORK.FML.future"
if [ "$(id -u)" -eq 0 ]; then
  touch "$work/.WORK.FML.nobody" && chown 65534 "$work/.WORK.FML.nobody"
fi
start "$(program WORK.FML)"
wait_for " Line 1  Col 1"
[ ! -e "$stray" ] || fail "the start did not remove $stray"
for kept in .WORK.FML.other .OTHER.FML.abcdef .WORK.FML.future; do
  [ -e "$work/$kept" ] || fail "the start removed $kept"
done
[ "$(id -u)" -ne 0 ] || [ -e "$work/.WORK.FML.nobody" ] || fail "the start removed another user's file"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
