#include "core/main_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/big_commands.h"
#include "core/find.h"
#include "eval/evaluator.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/line_editor.h"
#include "screen/sheet_view.h"
#include "workfile/rescue_file.h"
#include "workfile/working_file.h"

namespace formulon {
namespace {

enum class Flow { Continue, Exit };

constexpr int JoinLimit = LineCapacity;  // characters in a joined line

Text& currentText(App& app) {
  return app.sheet.lineText[static_cast<std::size_t>(app.state.currentLine)];
}

std::int64_t lengthOf(const Text& text) {
  return static_cast<std::int64_t>(text.size());
}

}  // namespace

void keepInBounds(ProgramState& state) {
  if (state.topLine > state.currentLine) {
    assignField(state.topLine, state.topLine - 1);
    assignField(state.redrawMark, -state.sheetWidth);
  }
  if (state.bottomLine < state.currentLine) {
    assignField(state.topLine, state.topLine + 1);
    assignField(state.redrawMark, state.redrawMark - 1);
  }
  if (state.currentLine > LastLineIndex) {
    state.currentLine = LastLineIndex;
    assignField(state.topLine, LastLineIndex + 1 - state.viewSpan);
    state.redrawMark = 0;
  }
  if (state.currentLine < 0) state.currentLine = 0;
  if (state.topLine < 0) state.topLine = 0;
  if (state.currentLine > state.lastLine) state.lastLine = state.currentLine;
}

void placeAtBottom(ProgramState& state) {
  assignField(state.topLine, state.currentLine - state.viewSpan + 2);
  state.bottomLine = state.currentLine;
}

namespace {

// The current line stays on its screen row; bottomLine is set so that the next pass does not
// scroll once more.
void keepScreenRow(ProgramState& state) {
  assignField(state.topLine, state.currentLine - state.editRow + 2);
  state.bottomLine = state.currentLine;
}

void moveBy(ProgramState& state, int lines) {
  assignField(state.currentLine, state.currentLine + lines);
}

Flow evaluateLine(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  app.screen().locate(state.editRow, state.resultColumn);
  const auto line = static_cast<std::size_t>(state.currentLine);
  eval::evaluateFormula(app, app.sheet.lineText[line], app.sheet.lineValue[line],
                        app.registers.regX, app.registers.regY);
  if (state.lastKey == Text(1, static_cast<char>(platform::keycode::CtrlL))) {
    findNext(app);  // the formula asked for a jump to a label
  } else {
    moveBy(state, 1);
    screen::drawRegisterPanel(app);
  }
  return Flow::Continue;
}

Flow findNextCommand(App& app, std::uint8_t) {
  findNext(app);
  return Flow::Continue;
}

Flow findPromptCommand(App& app, std::uint8_t) {
  findPrompt(app);
  return app.exitRequested ? Flow::Exit : Flow::Continue;
}

Flow insertLineCommand(App& app, std::uint8_t) {
  insertLine(app);
  return Flow::Continue;
}

Flow deleteLineCommand(App& app, std::uint8_t) {
  deleteLine(app);
  return Flow::Continue;
}

Flow toEndOfPreviousLine(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  if (state.currentLine > 0) {
    moveBy(state, -1);
    assignField(state.cursorColumn, lengthOf(currentText(app)));
  }
  return Flow::Continue;
}

// The line below is appended to the line above; the joined line takes the upper index and the
// cursor sits at the joint. Refused with a beep when it would exceed 2000 characters.
Flow joinWithLineAbove(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  if (state.currentLine == 0) return Flow::Continue;
  moveBy(state, -1);
  Text& upper = currentText(app);
  Text& lower = app.sheet.lineText[static_cast<std::size_t>(state.currentLine) + 1];
  assignField(state.cursorColumn, lengthOf(upper));
  if (lengthOf(upper) + lengthOf(lower) > JoinLimit) {
    app.sound().beep();
    return Flow::Continue;
  }
  lower.insert(0, upper);
  deleteLine(app);
  return Flow::Continue;
}

Flow toggleMoveMode(App& app, std::uint8_t) {
  app.state.moveMode = static_cast<std::int16_t>(1 - app.state.moveMode);
  return Flow::Continue;
}

void redrawLayout(App& app) {
  screen::rebuildScreen(app);
  screen::drawRegisterPanel(app);
}

Flow toggleExtendedView(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  state.extraRows = static_cast<std::int16_t>(6 - state.extraRows);
  state.viewSpan = 16;
  state.sheetWidth = state.extraRows == 0 ? 58 : 51;
  redrawLayout(app);
  return Flow::Continue;
}

Flow narrowSheet(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  state.extraRows = 0;
  assignField(state.sheetWidth, state.sheetWidth - 4);
  if (state.sheetWidth < 22) {
    state.sheetWidth = 22;
    state.viewSpan = 12;
  }
  redrawLayout(app);
  return Flow::Continue;
}

Flow lineUp(App& app, std::uint8_t) {
  swapWithPrevious(app);
  moveBy(app.state, -1);
  return Flow::Continue;
}

Flow lineDown(App& app, std::uint8_t) {
  moveBy(app.state, 1);
  swapWithPrevious(app);
  return Flow::Continue;
}

Flow scrollUp(App& app, std::uint8_t) {
  assignField(app.state.topLine, app.state.topLine - 1);
  moveBy(app.state, -1);
  return Flow::Continue;
}

Flow scrollDown(App& app, std::uint8_t) {
  assignField(app.state.topLine, app.state.topLine + 1);
  moveBy(app.state, 1);
  return Flow::Continue;
}

Flow pageUp(App& app, std::uint8_t) {
  moveBy(app.state, -app.state.viewSpan);
  keepScreenRow(app.state);
  return Flow::Continue;
}

Flow pageDown(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  assignField(state.currentLine, std::min(state.currentLine + state.viewSpan, state.lastLine + 1));
  keepScreenRow(state);
  return Flow::Continue;
}

Flow halfwayUp(App& app, std::uint8_t) {
  app.state.currentLine = static_cast<std::int16_t>(app.state.currentLine / 2);
  keepScreenRow(app.state);
  return Flow::Continue;
}

// Halfway to the last line; a half is rounded to the even line (the default rounding mode).
Flow halfwayDown(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  const double middle = (static_cast<double>(state.lastLine) + state.currentLine) / 2;
  assignField(state.currentLine, std::lrint(middle));
  keepScreenRow(state);
  return Flow::Continue;
}

Flow toFirstLine(App& app, std::uint8_t) {
  app.state.currentLine = 0;
  keepScreenRow(app.state);
  return Flow::Continue;
}

Flow toLastLine(App& app, std::uint8_t) {
  app.state.currentLine = app.state.lastLine;
  placeAtBottom(app.state);
  return Flow::Continue;
}

// The first k characters go to a new line above; the value stays with the lower part.
Flow splitLine(App& app, std::uint8_t) {
  ProgramState& state = app.state;
  const int k = state.scrollOffset + state.cursorColumn - 1;
  insertLine(app);
  const auto line = static_cast<std::size_t>(state.currentLine);
  if (k >= 0 && line + 1 < SheetSlots) {
    Text& lower = app.sheet.lineText[line + 1];
    const std::size_t cut = std::min(static_cast<std::size_t>(k), lower.size());
    app.sheet.lineText[line] = lower.substr(0, cut);
    lower.erase(0, cut);
  }
  state.cursorColumn = 0;
  moveBy(state, 1);
  return Flow::Continue;
}

Flow duplicateLine(App& app, std::uint8_t) {
  insertLine(app);
  const auto line = static_cast<std::size_t>(app.state.currentLine);
  if (line + 1 < SheetSlots) {
    app.sheet.lineText[line] = app.sheet.lineText[line + 1];
    app.sheet.lineValue[line] = app.sheet.lineValue[line + 1];
  }
  moveBy(app.state, 1);
  return Flow::Continue;
}

Flow exitCommand(App&, std::uint8_t) {
  return Flow::Exit;
}

Flow bigNumber(App& app, std::uint8_t code) {
  bigNumberCommand(app, static_cast<char>(code));
  return Flow::Continue;
}

struct Command {
  std::uint8_t code;  // the character the line editor hands back in lastKey
  Flow (*run)(App&, std::uint8_t);
};

// The command table: the editor hands back a key's own code, or an extended key's scan code as a
// character, so any extended key whose scan code is listed here acts as that entry.
constexpr auto Commands = std::to_array<Command>({
    {platform::keycode::Enter, evaluateLine},
    {platform::keycode::CtrlL, findNextCommand},
    {platform::scan::AltI, insertLineCommand},
    {'K', toEndOfPreviousLine},
    {platform::keycode::Backspace, joinWithLineAbove},
    {' ', deleteLineCommand},
    {'=', toggleMoveMode},
    {'C', toggleExtendedView},
    {'1', narrowSheet},
    {'!', findPromptCommand},
    {'H', lineUp},
    {'P', lineDown},
    {'W', scrollUp},
    {'t', scrollDown},
    {'I', pageUp},
    {'Q', pageDown},
    {platform::scan::CtrlPgUp, halfwayUp},
    {'v', halfwayDown},
    {'w', toFirstLine},
    {'u', toLastLine},
    {',', splitLine},
    {'0', splitLine},
    {'.', duplicateLine},
    {'D', exitCommand},
    // The operators of the big-number line commands (Ctrl+Enter on a line beginning with one).
    {'+', bigNumber},
    {'-', bigNumber},
    {'*', bigNumber},
    {'/', bigNumber},
    {'q', bigNumber},
    {'k', bigNumber},
    {'f', bigNumber},
    {'p', bigNumber},
    {'s', bigNumber},
    {'c', bigNumber},
    {'T', bigNumber},
    {'a', bigNumber},
    {'?', bigNumber},
    {0x9C, bigNumber},  // £
    {'%', bigNumber},
    {'n', bigNumber},
    {'e', bigNumber},
});

Flow carryOut(App& app) {
  const Text& key = app.state.lastKey;
  const std::uint8_t code =
      key.empty() ? platform::keycode::Enter : static_cast<std::uint8_t>(key.front());
  const auto entry = std::find_if(Commands.begin(), Commands.end(),
                                  [code](const Command& command) { return command.code == code; });
  return entry == Commands.end() ? Flow::Continue : entry->run(app, code);
}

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
  return finishSave(app, workfile::saveWorkingFile(app));
}

}  // namespace

bool carryOutCommand(App& app) {
  return carryOut(app) == Flow::Exit;
}

ExitOutcome saveAtEnd(App& app) {
  return finishSave(app, workfile::writeWorkingFile(app, app.state.workFilePath));
}

ExitOutcome mainLoop(App& app) {
  ProgramState& state = app.state;
  for (;;) {
    keepInBounds(state);
    screen::drawStatusLine(app);
    screen::drawSheet(app);
    screen::editLine(app, state.editRow, 3, state.editWidth, currentText(app), state.lastKey);
    if (carryOutCommand(app)) return exitProgram(app);
  }
}

}  // namespace formulon
