#include "core/main_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/big_commands.h"
#include "core/clipboard_copy.h"
#include "core/edit_history.h"
#include "core/find.h"
#include "core/recalculation.h"
#include "eval/evaluator.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/line_editor.h"
#include "screen/sheet_view.h"
#include "workfile/rescue_file.h"
#include "workfile/working_file.h"

namespace formulon {
namespace {

// Whether the loop goes on after a command.
enum class LoopFlow { Continue, Exit };

constexpr int JoinLimit = LineCapacity;  // characters in a joined line

Text& currentText(App& app) {
  return app.sheet.line(app.state.currentLine);
}

std::int64_t lengthOf(const Text& text) {
  return static_cast<std::int64_t>(text.size());
}

}  // namespace

void keepInBounds(ProgramState& state) {
  if (state.topLine > state.currentLine) {
    assignIfFits(state.topLine, state.topLine - 1);
    assignIfFits(state.redrawMark, -state.sheetWidth);
  }
  if (state.bottomLine < state.currentLine) {
    assignIfFits(state.topLine, state.topLine + 1);
    assignIfFits(state.redrawMark, state.redrawMark - 1);
  }
  if (state.currentLine > LastLineIndex) {
    state.currentLine = LastLineIndex;
    assignIfFits(state.topLine, LastLineIndex + 1 - state.viewSpan);
    state.redrawMark = 0;
  }
  if (state.currentLine < 0) state.currentLine = 0;
  if (state.topLine < 0) state.topLine = 0;
  if (state.currentLine > state.lastLine) state.lastLine = state.currentLine;
}

void placeAtBottom(ProgramState& state) {
  assignIfFits(state.topLine, state.currentLine - state.viewSpan + 2);
  state.bottomLine = state.currentLine;
}

namespace {

// The current line stays on its screen row; bottomLine is set so that the next pass does not
// scroll once more.
void keepScreenRow(ProgramState& state) {
  // The current line lies editRow - 2 lines below topLine: with editRow 10 and currentLine 100,
  // topLine becomes 92.
  assignIfFits(state.topLine, state.currentLine - state.editRow + 2);
  state.bottomLine = state.currentLine;
}

void moveBy(ProgramState& state, int lines) {
  assignIfFits(state.currentLine, state.currentLine + lines);
}

// A command that carries out an action and goes on with the loop.
template <void (*action)(App&)>
LoopFlow continuing(App& app, const EditorExit&) {
  action(app);
  return LoopFlow::Continue;
}

LoopFlow evaluateLine(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  app.screen().locate(state.editRow, state.resultColumn);
  const int line = state.currentLine;
  const eval::Completion completion = eval::evaluateFormula(
      app, app.sheet.line(line), app.sheet.value(line), app.registers.regX, app.registers.regY);
  // After a label jump findNext chooses the new line by searching for findText. Otherwise the
  // cursor steps down one line, and a step past lastLine makes the next pass lengthen the sheet.
  if (completion == eval::Completion::LabelJump) {
    findNext(app);
  } else {
    moveBy(state, 1);
    screen::drawRegisterPanel(app);
  }
  return LoopFlow::Continue;
}

LoopFlow findPromptCommand(App& app, const EditorExit&) {
  findPrompt(app);
  // An exit asked for inside the prompt only sets the flag; it is turned into Exit here so that
  // the main loop saves.
  return app.exitRequested ? LoopFlow::Exit : LoopFlow::Continue;
}

LoopFlow toEndOfPreviousLine(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  if (state.currentLine > 0) {
    moveBy(state, -1);
    // Measured after the move, so this is the length of the upper line.
    assignIfFits(state.cursorColumn, lengthOf(currentText(app)));
  }
  return LoopFlow::Continue;
}

// The line below is appended to the line above; the joined line takes the upper index and the
// cursor sits at the joint. Refused with a beep when it would exceed 2000 characters.
LoopFlow joinWithLineAbove(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  if (state.currentLine == 0) return LoopFlow::Continue;
  // The step up comes first because deleteLine works on currentLine, which must be the upper line
  // by then. A refused join therefore still leaves the cursor at the end of the upper line.
  moveBy(state, -1);
  Text& upper = currentText(app);
  Text& lower = app.sheet.line(state.currentLine + 1);
  assignIfFits(state.cursorColumn, lengthOf(upper));
  if (lengthOf(upper) + lengthOf(lower) > JoinLimit) {
    app.sound().beep();
    return LoopFlow::Continue;
  }
  // The joined text is built in the lower slot, and deleting the upper one moves it up: "ab" above
  // "cd" makes the lower line "abcd", which then takes the upper index. The value kept is thus
  // that of the lower line.
  lower.insert(0, upper);
  deleteLine(app);
  return LoopFlow::Continue;
}

LoopFlow toggleMoveMode(App& app, const EditorExit&) {
  app.state.moveMode = static_cast<std::int16_t>(1 - app.state.moveMode);
  return LoopFlow::Continue;
}

void redrawLayout(App& app) {
  screen::rebuildScreen(app);
  screen::drawRegisterPanel(app);
}

LoopFlow toggleExtendedView(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  // The subtraction flips extraRows between 0 and RegisterListRows; the width below is chosen from
  // the new value.
  state.extraRows = static_cast<std::int16_t>(RegisterListRows - state.extraRows);
  state.viewSpan = NormalViewSpan;
  state.sheetWidth = state.extraRows == 0 ? FullSheetWidth : RegisterListSheetWidth;
  redrawLayout(app);
  return LoopFlow::Continue;
}

LoopFlow narrowSheet(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  state.extraRows = 0;
  assignIfFits(state.sheetWidth, state.sheetWidth - NarrowingStep);
  // Below the minimum the width stays at NarrowSheetWidth and the view becomes compact;
  // toggleExtendedView brings back the normal span.
  if (state.sheetWidth < NarrowSheetWidth) {
    state.sheetWidth = NarrowSheetWidth;
    state.viewSpan = CompactViewSpan;
  }
  redrawLayout(app);
  return LoopFlow::Continue;
}

LoopFlow lineUp(App& app, const EditorExit&) {
  // The swap must precede the move, so that the cursor follows its text upwards. Outside move mode
  // no text is exchanged and only the cursor moves.
  swapWithPrevious(app);
  moveBy(app.state, -1);
  return LoopFlow::Continue;
}

LoopFlow lineDown(App& app, const EditorExit&) {
  // Here the move comes first: swapWithPrevious then exchanges the line below with the one just
  // left, and the text travels down with the cursor.
  moveBy(app.state, 1);
  swapWithPrevious(app);
  return LoopFlow::Continue;
}

LoopFlow scrollUp(App& app, const EditorExit&) {
  // topLine and currentLine shift together, which keeps the cursor on its screen row.
  assignIfFits(app.state.topLine, app.state.topLine - 1);
  moveBy(app.state, -1);
  return LoopFlow::Continue;
}

LoopFlow scrollDown(App& app, const EditorExit&) {
  assignIfFits(app.state.topLine, app.state.topLine + 1);
  moveBy(app.state, 1);
  return LoopFlow::Continue;
}

LoopFlow pageUp(App& app, const EditorExit&) {
  moveBy(app.state, -app.state.viewSpan);
  keepScreenRow(app.state);
  return LoopFlow::Continue;
}

LoopFlow pageDown(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  // The target may be one past the last line, which adds an empty line on the next pass: with
  // lastLine 10, currentLine 5 and viewSpan 16 it is 11.
  assignIfFits(state.currentLine, std::min(state.currentLine + state.viewSpan, state.lastLine + 1));
  keepScreenRow(state);
  return LoopFlow::Continue;
}

LoopFlow halfwayUp(App& app, const EditorExit&) {
  app.state.currentLine = static_cast<std::int16_t>(app.state.currentLine / 2);
  keepScreenRow(app.state);
  return LoopFlow::Continue;
}

// Halfway to the last line; a half is rounded to the even line (the default rounding mode).
LoopFlow halfwayDown(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  const double middle = (static_cast<double>(state.lastLine) + state.currentLine) / 2;
  assignIfFits(state.currentLine, std::lrint(middle));
  keepScreenRow(state);
  return LoopFlow::Continue;
}

LoopFlow toFirstLine(App& app, const EditorExit&) {
  app.state.currentLine = 0;
  keepScreenRow(app.state);
  return LoopFlow::Continue;
}

LoopFlow toLastLine(App& app, const EditorExit&) {
  app.state.currentLine = app.state.lastLine;
  placeAtBottom(app.state);
  return LoopFlow::Continue;
}

// The first k characters go to a new line above; the value stays with the lower part.
LoopFlow splitLine(App& app, const EditorExit&) {
  ProgramState& state = app.state;
  const int k = state.scrollOffset + state.cursorColumn - 1;
  if (atFullSheetEnd(state)) {
    breakLineAtSheetEnd(app, static_cast<std::size_t>(std::max(k, 0)));
  } else {
    insertLine(app);
    const int line = state.currentLine;
    if (k >= 0 && Sheet::holds(line + 1)) {
      Text& lower = app.sheet.line(line + 1);
      const std::size_t cut = std::min(static_cast<std::size_t>(k), lower.size());
      app.sheet.line(line) = lower.substr(0, cut);
      lower.erase(0, cut);
    }
  }
  state.cursorColumn = 0;
  moveBy(state, 1);
  return LoopFlow::Continue;
}

LoopFlow duplicateLine(App& app, const EditorExit&) {
  if (atFullSheetEnd(app.state)) {
    copyLineAtSheetEnd(app);
    moveBy(app.state, 1);
    return LoopFlow::Continue;
  }
  insertLine(app);
  const int line = app.state.currentLine;
  if (Sheet::holds(line + 1)) {
    app.sheet.line(line) = app.sheet.line(line + 1);
    app.sheet.value(line) = app.sheet.value(line + 1);
  }
  moveBy(app.state, 1);
  return LoopFlow::Continue;
}

LoopFlow doNothing(App&, const EditorExit&) {
  return LoopFlow::Continue;
}

LoopFlow exitCommand(App&, const EditorExit&) {
  return LoopFlow::Exit;
}

LoopFlow bigNumber(App& app, const EditorExit& exit) {
  bigNumberCommand(app, static_cast<char>(exit.code));
  return LoopFlow::Continue;
}

// What a command can change: the cursor and the view, or the sheet's lines too (the history
// compares the sheet with its copy only after these). Up and Down carry a line in move mode, but
// the history holds those moves back as one step until they end.
enum class Reach { View, Lines };

struct CommandEntry {
  Command command;
  LoopFlow (*run)(App&, const EditorExit&);
  Reach reach;
};

// The command table, in the order of Command (checked below).
constexpr auto Commands = std::to_array<CommandEntry>({
    {Command::None, doNothing, Reach::View},
    {Command::Escape, doNothing, Reach::View},
    {Command::Evaluate, evaluateLine, Reach::Lines},
    {Command::BlankCommandLine, evaluateLine, Reach::Lines},
    {Command::FindNext, continuing<findNext>, Reach::View},
    {Command::InsertLine, continuing<insertLine>, Reach::Lines},
    {Command::ToEndOfPreviousLine, toEndOfPreviousLine, Reach::View},
    {Command::JoinWithLineAbove, joinWithLineAbove, Reach::Lines},
    {Command::DeleteLine, continuing<deleteLine>, Reach::Lines},
    {Command::ToggleMoveMode, toggleMoveMode, Reach::View},
    {Command::ToggleExtendedView, toggleExtendedView, Reach::View},
    {Command::NarrowSheet, narrowSheet, Reach::View},
    {Command::FindPrompt, findPromptCommand, Reach::View},
    {Command::LineUp, lineUp, Reach::View},
    {Command::LineDown, lineDown, Reach::View},
    {Command::ScrollUp, scrollUp, Reach::View},
    {Command::ScrollDown, scrollDown, Reach::View},
    {Command::PageUp, pageUp, Reach::View},
    {Command::PageDown, pageDown, Reach::View},
    {Command::HalfwayUp, halfwayUp, Reach::View},
    {Command::HalfwayDown, halfwayDown, Reach::View},
    {Command::FirstLine, toFirstLine, Reach::View},
    {Command::LastLine, toLastLine, Reach::View},
    {Command::SplitLine, splitLine, Reach::Lines},
    {Command::DuplicateLine, duplicateLine, Reach::Lines},
    {Command::Undo, continuing<undoChange>, Reach::View},  // the history changes the lines itself
    {Command::Redo, continuing<redoChange>, Reach::View},
    {Command::CopyValue, continuing<copyLineValue>, Reach::View},
    {Command::CopyText, continuing<copyLineText>, Reach::View},
    {Command::Recalculate, continuing<recalculateSheet>, Reach::Lines},
    {Command::Exit, exitCommand, Reach::View},
    {Command::BigNumber, bigNumber, Reach::Lines},
});

// carryOutCommand uses the enum value as an index without searching, so one entry out of place
// would run the wrong handler. The check turns that into a compile error.
constexpr bool tableFollowsEnum() {
  for (std::size_t i = 0; i < Commands.size(); ++i) {
    if (static_cast<std::size_t>(Commands[i].command) != i) return false;
  }
  // Matching indexes alone would accept a table cut short at its end, hence the test of the last
  // entry.
  return Commands.back().command == Command::BigNumber;
}
static_assert(tableFollowsEnum(), "Commands must list every Command in its order");

// rescuePath stays empty after a successful save, since a rescue file is tried only when saving
// failed.
ExitOutcome finishSave(App& app, bool saved) {
  ExitOutcome outcome;
  outcome.saved = saved;
  if (!saved) outcome.rescuePath = workfile::writeRescueFile(app);
  return outcome;
}

// F10 and Ctrl+C: page 2 is shown (and written, so that a disk-error message is seen), then the
// working file is saved.
ExitOutcome exitProgram(App& app) {
  app.exitRequested = true;
  app.screen().setActivePage(2);
  app.screen().setVisiblePage(2);
  return finishSave(app, workfile::saveWorkingFile(app, app.state.workFilePath));
}

}  // namespace

bool carryOutCommand(App& app, const EditorExit& exit) {
  return Commands[static_cast<std::size_t>(exit.command)].run(app, exit) == LoopFlow::Exit;
}

ExitOutcome saveAtEnd(App& app) {
  return finishSave(app, workfile::writeWorkingFile(app, app.state.workFilePath));
}

// Entered after every load: at start-up and after a memory-full recovery.
ExitOutcome mainLoop(App& app) {
  ProgramState& state = app.state;
  startHistory(app);
  app.statusNote.clear();  // a note from before a memory-full recovery is stale
  if (std::exchange(app.recalculateAtStart, false)) {
    const CursorPlace cursor = cursorPlaceOf(state);
    recalculateSheet(app);
    app.history.noteChanges(app.sheet, cursor, cursor);
  }
  for (;;) {
    keepInBounds(state);
    app.history.notePass(cursorPlaceOf(state));
    screen::drawStatusLine(app);
    screen::drawSheet(app);
    const EditorExit exit =
        screen::editLine(app, state.editRow, 3, state.editWidth, currentText(app));
    ChangeRecord record(app, exit);
    if (carryOutCommand(app, exit)) return exitProgram(app);
    if (Commands[static_cast<std::size_t>(exit.command)].reach == Reach::Lines) record.finish();
  }
}

}  // namespace formulon
