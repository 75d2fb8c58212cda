# Shared by the real-terminal tests: the built program ($1) runs in a tmux pane of 80 x 25 on a
# tmux server of the test's own, in a scratch folder ($work) removed at the end.
binary=$(realpath "$1")
work=$(mktemp -d)
chmod 755 "$work"
server="formulon-test-$$"
tmux_() { tmux -L "$server" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  # A program that saves on its way out must be done before its folder goes.
  if [ -f "$work/pid" ]; then
    for _ in $(seq 100); do
      kill -0 "$(cat "$work/pid")" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $1"
  echo "--- pane:"
  tmux_ capture-pane -p -t session 2>/dev/null || true
  exit 1
}

# Waits until the pane shows the text (a fixed string).
wait_for() {
  for _ in $(seq 100); do
    if tmux_ capture-pane -p -t session 2>/dev/null | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the pane never showed: $1"
}

# Runs the shell command in a new pane; when it ends the pane tells its exit status and stays.
start() {
  tmux_ kill-session -t session 2>/dev/null || true
  tmux_ new-session -d -s session -x 80 -y 25 -c "$work" "$1; echo \"exited with \$?\"; sleep 60"
  tmux_ set -s escape-time 10
}

# The program as a pane command that writes its process id to $work/pid first.
program() {
  echo "sh -c 'echo \$\$ > \"$work/pid\"; exec \"\$0\" \"\$@\"' '$binary' $*"
}

# Waits until the process whose id is in $work/pid has ended.
wait_ended() {
  local pid
  pid=$(cat "$work/pid")
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "the program did not end"
}

# Starts the program on a new WORK.FML and types, on line 5, a loop that never ends once entered.
start_with_endless_loop() {
  start "'$binary' WORK.FML"
  wait_for " Line 1  Col 1"
  for line in 1 2 3 4; do
    tmux_ send-keys -t session Enter
    wait_for " Line $((line + 1))  Col 1"
  done
  tmux_ send-keys -t session -l "(x+1)>x0+£5"
  wait_for " Line 5  Col 12"
}

# The settings record of the default settings.
settings="ZQA=0 B=0 C=0 D=0 E=0 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 S=-1"
settings+=" T=1 U=62 V=55 W=0"

# A working file of many long lines, so that its save takes a while.
full_sheet() {
  { printf '%s\r\n' "$settings"; for i in $(seq 2000); do printf "'%04d%01980d\r\n" "$i" 0; done; } > "$1"
}

# No temporary file of a save may be left beside the working file.
no_stray_files() {
  local stray
  stray=$(find "$work" -maxdepth 1 -name '.*.FML.*')
  [ -z "$stray" ] || fail "a save left $stray"
}

# F10 on a sheet that cannot be saved: the disk-error message takes a key, then the program ends
# with status 1 and says on standard error why (the text given).
exit_unsaved() {
  tmux_ send-keys -t session F10
  wait_for "DISK ERROR or THE WORKING FILE MAY BE WRITE PROTECTED"
  tmux_ send-keys -t session Enter
  wait_for "exited with 1"
  wait_for "$1"
}
