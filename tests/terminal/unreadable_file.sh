#!/usr/bin/env bash
# A working file that is there but cannot be read is never written over: mode 000 and 200 to a
# normal user (the test drops to nobody when it runs as root), and a read error after the first
# block (injected with the read_faults library, $2, in front of the program's copy on the shared C
# library, $3). The sheet says so, F10 shows the disk error and the sheet goes to a private rescue
# file; standard error tells. One that can be read but not written (mode 444) is kept the same
# way, told as read-only.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"
faults=$(realpath "$2")
shared_libc=$(realpath "$3")  # the program on the shared C library, which LD_PRELOAD reaches
chmod 777 "$work"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  # nobody may not reach the build folder (a checkout under /root): a copy runs from the scratch
  # folder.
  cp "$binary" "$work/formulon"
  binary="$work/formulon"
fi

check_kept() {
  local name=$1 notice=$2 data=$3 told=${4:-"could not be read, so it was not written"}
  wait_for "$notice"
  wait_for "At the end this sheet is saved to a rescue file."
  exit_unsaved "$told"
  cmp -s "$work/$name" "$work/before" || fail "$name was written over"
  ls "$data"/formulon/"${name%.FML}"-*.FML > /dev/null 2>&1 || fail "no rescue file for $name"
  no_stray_files
}

for mode in 000 200 444; do
  name="MODE$mode.FML"
  printf "ZQA=0\r\n'precious\r\n" > "$work/$name"
  cp "$work/$name" "$work/before"
  chown 65534:65534 "$work/$name" 2>/dev/null || true
  chmod "$mode" "$work/$name"
  start "$as_user env XDG_DATA_HOME='$work/data' HOME='$work' '$binary' $name"
  if [ "$mode" = 444 ]; then
    check_kept "$name" "It is there but read-only: it stays as it is." "$work/data" \
      "$name is read-only, so it was not written over"
  else
    check_kept "$name" "It is there but cannot be read: it stays as it is." "$work/data"
  fi
  chmod 600 "$work/$name"
done

{ printf '%s\r\n' "$settings"; for i in $(seq 300); do printf "'line %03d of the sheet\r\n" "$i"; done; } \
  > "$work/EIO.FML"
cp "$work/EIO.FML" "$work/before"
start "env LD_PRELOAD='$faults' FORMULON_FAIL_READ=/EIO.FML FORMULON_FAIL_AFTER=1100 \
  XDG_DATA_HOME='$work/own' '$shared_libc' EIO.FML"
check_kept EIO.FML "The working file could not be read whole: it is kept." "$work/own"
echo "ok"
