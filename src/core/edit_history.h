#pragma once

#include <cstddef>

#include "state/app.h"
#include "state/commands.h"

namespace formulon {

// Where the cursor stands now.
CursorPlace cursorPlaceOf(const ProgramState& state);

// The history takes the sheet as it stands: what a load or a recovery brought in is no change,
// and nothing before it can be undone.
void startHistory(App& app);

// What one pass of the main loop changed, noted in two parts: the line editor's change of the
// current line when it is made, then the command's. A pasted line break or a line carried along
// in move mode holds the steps back until the paste or the moving ends, so that each is one step.
// On a full sheet (a text on its last line) a command can move lines beyond the sheet, where the
// history cannot bring them back from: a command that changes lines there starts the history
// afresh.
class ChangeRecord {
 public:
  ChangeRecord(App& app, const EditorExit& exit);
  ChangeRecord(const ChangeRecord&) = delete;
  ChangeRecord& operator=(const ChangeRecord&) = delete;
  // After the command.
  void finish();

 private:
  App& app_;
  CursorPlace atCommand_;
  bool fullSheet_;
};

// Alt+U and Alt+Y: the lines of the newest step put back (or its change made again), the cursor
// where the change was made (or where it left it). A beep when there is nothing to undo or redo,
// or too little text memory for the lines it would bring back.
void undoChange(App& app);
void redoChange(App& app);

}  // namespace formulon
