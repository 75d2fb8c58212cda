#include "core/edit_history.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace formulon {

namespace {

// A paste goes on over its line breaks; in move mode Up and Down carry the line along.
bool continuesHeldStep(const ProgramState& state, const EditorExit& exit) {
  if (exit.pasted) return true;
  return state.moveMode > 0 &&
         (exit.command == Command::LineUp || exit.command == Command::LineDown);
}

// Lines go beyond the sheet only from a full one: its last line pushed off by an insertion, or a
// line broken at its end.
bool sheetIsFull(const App& app) {
  const ProgramState& state = app.state;
  return state.lastLine >= LastLineIndex &&
         (!app.sheet.line(LastLineIndex).empty() || state.currentLine >= LastLineIndex);
}

// The cursor back where a step left it, the screen row as it was when the view still allows it.
void placeCursor(App& app, CursorPlace place) {
  ProgramState& state = app.state;
  state.currentLine = place.line;
  state.cursorColumn = place.column;
  const int top = std::clamp<int>(place.topLine, place.line - state.viewSpan, place.line);
  state.topLine = static_cast<std::int16_t>(std::max(top, 0));
  state.bottomLine = state.currentLine;
  state.redrawMark = saturatedField(-state.sheetWidth);
}

void refuse(App& app, std::string note) {
  app.sound().beep();
  app.statusNote = std::move(note);
}

// "Undone. Left to undo: 3 (Alt+U), to redo: 1 (Alt+Y)"
std::string stepsNote(std::string_view done, const History& history) {
  return " " + std::string(done) + ". Left to undo: " + std::to_string(history.undoSteps()) +
         " (Alt+U), to redo: " + std::to_string(history.redoSteps()) + " (Alt+Y)";
}

// Lines brought back take text memory like typed ones: not below the reserve of editing.
bool roomFor(std::int64_t bytes) {
  return freeTextMemory() - bytes >= EditMemoryReserve;
}

}  // namespace

CursorPlace cursorPlaceOf(const ProgramState& state) {
  return CursorPlace{state.currentLine, state.cursorColumn, state.topLine};
}

void startHistory(App& app) {
  app.history.restart(app.sheet);
}

ChangeRecord::ChangeRecord(App& app, const EditorExit& exit)
    : app_(app), atCommand_(cursorPlaceOf(app.state)), fullSheet_(sheetIsFull(app)) {
  History& history = app.history;
  if (continuesHeldStep(app.state, exit)) {
    history.hold();
  } else if (history.holding()) {
    history.release(app.sheet, atCommand_);
  } else {
    history.noteLineEdit(app.sheet, atCommand_);
  }
}

void ChangeRecord::finish() {
  if (fullSheet_) return startHistory(app_);
  app_.history.noteChanges(app_.sheet, atCommand_, cursorPlaceOf(app_.state));
}

namespace {

// Undo and redo, each by its members of the history.
struct Way {
  bool (History::*possible)() const;
  std::int64_t (History::*textBytes)() const;
  CursorPlace (History::*take)(Sheet&, std::int16_t&);
  std::string_view nothing;
  std::string_view done;
};
constexpr Way Back{&History::canUndo, &History::undoTextBytes, &History::undo, " Nothing to undo",
                   "Undone"};
constexpr Way Forward{&History::canRedo, &History::redoTextBytes, &History::redo,
                      " Nothing to redo", "Redone"};

void takeStep(App& app, const Way& way) {
  History& history = app.history;
  if (!(history.*way.possible)()) return refuse(app, std::string(way.nothing));
  if (!roomFor((history.*way.textBytes)())) {
    return refuse(app, " Too little text memory to bring those lines back");
  }
  placeCursor(app, (history.*way.take)(app.sheet, app.state.lastLine));
  app.statusNote = stepsNote(way.done, history);
}

}  // namespace

void undoChange(App& app) {
  takeStep(app, Back);
}

void redoChange(App& app) {
  takeStep(app, Forward);
}

}  // namespace formulon
