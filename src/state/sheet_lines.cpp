/*
 * Changes the sheet's line structure at the cursor: inserting, breaking, copying, deleting and
 * swapping lines while keeping lastLine in step. Lines that no longer fit go to app.beyond instead
 * of being dropped, unless they are empty. The paths that add a line check free text memory before
 * changing anything, so the memory-full exception leaves the sheet as it was.
 */
#include <algorithm>
#include <utility>

#include "state/app.h"

namespace formulon {

void unwindToMemoryFullRecovery() {
  throw MemoryFullRestart{};
}

void insertLine(App& app) {
  if (freeTextMemory() < EditMemoryReserve) unwindToMemoryFullRecovery();
  ProgramState& state = app.state;
  if (state.lastLine < LastLineIndex) {
    ++state.lastLine;
  } else if (Sheet::holds(state.lastLine) && state.currentLine <= state.lastLine) {
    // The sheet is full: its last line is moved over; it is kept beyond the sheet.
    Text& last = app.sheet.line(state.lastLine);
    if (!last.empty()) app.beyond.pushFront(std::move(last));
  }
  if (Sheet::holds(state.currentLine)) {
    // With the cursor below lastLine the range shrinks to the cursor's own slot, which is just
    // emptied.
    app.sheet.insert(state.currentLine, std::max(state.lastLine, state.currentLine));
  }
}

bool atFullSheetEnd(const ProgramState& state) {
  return state.currentLine >= LastLineIndex && state.lastLine >= LastLineIndex;
}

namespace {

// The line after the current one, the last the cursor reaches, goes beyond the sheet with the
// typing point in it; a line the loading put past the cursor's reach follows it there.
void openLineBeyondSheet(App& app, Text line, std::size_t column) {
  if (freeTextMemory() < EditMemoryReserve) unwindToMemoryFullRecovery();
  ProgramState& state = app.state;
  // Runs from the end backwards, and before startTyping, so these lines keep their order behind
  // the typing line.
  for (; state.lastLine > LastLineIndex && Sheet::holds(state.lastLine); --state.lastLine) {
    Text& last = app.sheet.line(state.lastLine);
    if (!last.empty()) app.beyond.pushFront(std::exchange(last, Text()));
    app.sheet.value(state.lastLine) = 0;
  }
  app.beyond.startTyping(std::move(line), column);
}

}  // namespace

void breakLineAtSheetEnd(App& app, std::size_t cut) {
  Text& line = app.sheet.line(app.state.currentLine);
  cut = std::min(cut, line.size());
  // The tail is copied out before the erase: cut 3 in "abcdef" sends "def" beyond and leaves
  // "abc".
  openLineBeyondSheet(app, line.substr(cut), 0);
  line.erase(cut);
  app.sheet.value(app.state.currentLine) = 0;
}

void copyLineAtSheetEnd(App& app) {
  // A negative column would become a huge one in the unsigned cast.
  const int column = std::max<int>(app.state.cursorColumn, 0);
  openLineBeyondSheet(app, app.sheet.line(app.state.currentLine), static_cast<std::size_t>(column));
}

void deleteLine(App& app) {
  ProgramState& state = app.state;
  const int current = state.currentLine;
  const int last = state.lastLine;
  app.sheet.setLineIfHeld(current, "");
  if (Sheet::holds(current) && Sheet::holds(last) && current <= last) {
    app.sheet.remove(current, last);
  } else if (Sheet::holds(last)) {
    app.sheet.remove(last, last);
  }
  --state.lastLine;
  // Deleting the last line, say 5 of 0..5, leaves lastLine 4, so cursor and view both move up one.
  if (state.lastLine < state.currentLine) {
    --state.currentLine;
    --state.topLine;
  }
}

void swapWithPrevious(App& app) {
  ProgramState& state = app.state;
  const int current = state.currentLine;
  if (state.moveMode > 0 && current > 0 && current < LastLineIndex) {
    app.sheet.swap(current, current - 1);
  }
  // Set even when nothing was exchanged.
  state.redrawMark = state.currentLine;
}

void resetRegisters(App& app) {
  std::fill(app.registers.upperRegs.begin(), app.registers.upperRegs.begin() + 31, EmptyValue);
  if (app.evalHooks.rebuildScreen) app.evalHooks.rebuildScreen();
}

}  // namespace formulon
