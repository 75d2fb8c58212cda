#!/usr/bin/env bash
# The factor helper is a guest: a copy of the program with a broken helper beside it (one that
# stops itself, one that closes its output and sleeps, one that writes without end, one that
# starts a child of its own and waits for it) factors a number no method splits soon. Escape still answers at once, SIGTERM still saves and ends the
# program, and the time limit of the shell still stops the line; each time every helper process
# is gone (killed, also when stopped, and reaped) and so is its folder.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

# Two primes of 50 digits.
n=387298334620741688517926539978239961083292170534621239369775245031807611212018510243471032
n+=089090909
mkdir -p "$work/bin" "$work/tmp"
cp "$binary" "$work/bin/formulon"
binary="$work/bin/formulon"
export TMPDIR="$work/tmp"

# The helper runs as "formulon-factor FOLDER N" in FOLDER ($work/tmp/formulon-XXXXXX), with no
# environment: it notes its process id two folders up, in $work; a helper that starts a child
# notes the child's id beside it.
helper() {
  printf '#!/bin/sh\necho $$ >> "$1/../../helper.pids"\n%s\n' "$1" > "$work/bin/formulon-factor"
  chmod 700 "$work/bin/formulon-factor"
  rm -f "$work/helper.pids" "$work/children.pids"
}

# Whether the process runs: a zombie has ended, and one the program did not start is reaped by
# whoever adopts it, not by the program.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# No helper process is left, not even as a zombie, no child of one still runs, and no folder of
# one is left.
no_guests_left() {
  local pid
  [ -s "$work/helper.pids" ] || fail "the helper never ran ($1)"
  for _ in $(seq 50); do
    [ -z "$(ls -A "$work/tmp")" ] && break
    sleep 0.02
  done
  while read -r pid; do
    ! kill -0 "$pid" 2>/dev/null || fail "helper $pid is still there ($1)"
  done < "$work/helper.pids"
  if [ -f "$work/children.pids" ]; then
    while read -r pid; do
      ! running "$pid" || fail "the helper's child $pid is still running ($1)"
    done < "$work/children.pids"
  fi
  [ -z "$(ls -A "$work/tmp")" ] || fail "a helper's folder is left ($1): $(ls "$work/tmp")"
}

sheet() {
  printf '%s\r\nf%s\r\n' "$settings" "$n" > "$work/WORK.FML"
}

# Ctrl+Enter on line 1; waits until the search counts with the helper started.
search() {
  sheet
  start "$(program WORK.FML)"
  wait_for " Line 1  Col 1"
  tmux_ send-keys -t session C-j
  wait_for "19679896712654304185392272042815234577730980899446>"
  for _ in $(seq 100); do
    [ -s "$work/helper.pids" ] && return 0
    sleep 0.05
  done
  fail "the helper never ran"
}

cases=(
  "kill -STOP \$\$"
  "exec >&-; exec sleep 600"
  "exec yes 7"
  "sleep 600 & echo \$! >> \"\$1/../../children.pids\"; wait"
)
names=(stopped "closed output" "endless output" "child of its own")

for i in "${!cases[@]}"; do
  name=${names[$i]}
  helper "${cases[$i]}"
  search
  tmux_ send-keys -t session Escape
  wait_for "  ${n:0:50}"  # the answer line, N and the last value tested
  no_guests_left "$name, Escape"
  tmux_ send-keys -t session F10
  wait_for "exited with 0"
  grep -q "'Last value tested" "$work/WORK.FML" || fail "Escape did not answer ($name)"

  helper "${cases[$i]}"
  search
  kill -TERM "$(cat "$work/pid")"
  wait_ended
  grep -q "'Last value tested" "$work/WORK.FML" || fail "the sheet was not saved ($name, SIGTERM)"
  no_guests_left "$name, SIGTERM"

  helper "${cases[$i]}"
  start_ns=$(date +%s%N)
  status=0
  (cd "$work" && "$binary" -b "f$n" --time-limit 1 >out.txt 2>err.txt) || status=$?
  ms=$((($(date +%s%N) - start_ns) / 1000000))
  [ "$status" -eq 1 ] || fail "the time limit did not stop the line ($name): status $status"
  [ "$ms" -lt 5000 ] || fail "the time limit of 1 s stopped the line after $ms ms ($name)"
  grep -q "stopped by the time limit" "$work/err.txt" || fail "no time-limit note ($name)"
  no_guests_left "$name, time limit"
done

# A helper that fails twice leaves the trial division alone, and the status line says so.
helper "exec yes 7"
search
wait_for "Helper failed: trial division"
tmux_ send-keys -t session Escape
wait_for "  ${n:0:50}"
[ "$(wc -l < "$work/helper.pids")" -eq 2 ] || fail "the failed helper was not started once more"
no_guests_left "failed twice"
echo "ok"
