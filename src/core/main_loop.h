#pragma once

#include <string>

#include "state/app.h"
#include "state/commands.h"

namespace formulon {

// How the working file fared when the program ended.
struct ExitOutcome {
  bool saved = false;      // the working file holds the sheet
  std::string rescuePath;  // when it could not be saved: where the sheet went, "" if nowhere
};

// One pass clamps the cursor and the view, draws the status line and the sheet, runs the line
// editor and carries out the command it hands back. Returns once the exit command (F10, or
// Ctrl+C in the editor) has switched to page 2 and saved.
ExitOutcome mainLoop(App& app);

// The bookkeeping that starts every pass: at most one scroll step, then currentLine kept within
// 0..2000, topLine at 0 or more, and the sheet lengthened to reach the current line.
void keepInBounds(ProgramState& state);
// Bottom placement: the current line with two more lines of the normal view below it; bottomLine
// is set so that the next pass does not scroll once more.
void placeAtBottom(ProgramState& state);
// Carries out the command the line editor handed back. Returns true for the exit command, which
// is left to the caller.
bool carryOutCommand(App& app, const EditorExit& exit);

// The save at the end of the program without a key wait (a signal, a closed terminal): the
// working file, else a rescue file.
ExitOutcome saveAtEnd(App& app);

}  // namespace formulon
