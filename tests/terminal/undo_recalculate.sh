#!/usr/bin/env bash
# Alt+A, Alt+U and Alt+Y in a real terminal, as tmux sends them: the sheet is recalculated, a
# deleted line comes back with undo, goes again with redo and comes back once more, and the
# working file saved at the end holds it. Then a recalculation that runs into an endless loop
# shows the line it is on, and F1 stops it.
set -euo pipefail
source "$(dirname "$0")/lib/session.bash"

printf '%s\r\n' "$settings" "'total" "10" $'\x9c2*3' > "$work/WORK.FML"
start "'$binary' WORK.FML"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session M-a
wait_for "Recalculated: 2 lines evaluated"
wait_for "=  30.0000000000"

tmux_ send-keys -t session Down
wait_for " Line 2  Col 1"
tmux_ send-keys -t session M-d
wait_for " Line 2  Col 1"
pane=$(tmux_ capture-pane -p -t session)
grep -qF "  10 " <<<"$pane" && fail "Alt+D left the line"
tmux_ send-keys -t session M-u
wait_for "Undone. Left to undo: 0 (Alt+U), to redo: 1 (Alt+Y)"
wait_for "  10                                                          =  10.0000000000"
tmux_ send-keys -t session M-y
wait_for "Redone. Left to undo: 1 (Alt+U), to redo: 0 (Alt+Y)"
tmux_ send-keys -t session M-u
wait_for "Undone. Left to undo: 0 (Alt+U), to redo: 1 (Alt+Y)"
tmux_ send-keys -t session F10
wait_for "exited with 0"

expected=$(printf "'total\r\n10\r\n\x9c2*3\r\n")
saved=$(tail -n +2 "$work/WORK.FML")
[ "$saved" = "$expected" ] || fail "saved lines differ: $(od -c "$work/WORK.FML" | tail -5)"
printf '%s\r\n' "$settings" "'count" $'(z+1)>z0+\x9c2' "2+3" > "$work/LOOP.FML"
start "'$binary' LOOP.FML"
wait_for " Line 1  Col 1"
tmux_ send-keys -t session M-a
wait_for "Recalculating: line 2 of 3    F1 stops"
tmux_ send-keys -t session F1
wait_for "F1 = Help+exit from a loop"
tmux_ send-keys -t session Escape
wait_for "Recalculation stopped by F1 at line 2, 1 line evaluated"
tmux_ send-keys -t session F10
wait_for "exited with 0"
echo "ok"
