/*
 * Applies line edits at the cursor to Sheet and updates the line numbers in ProgramState to match;
 * it also resets the registers.
 */
#include <algorithm>

#include "state/app.h"

namespace formulon {

void unwindToMemoryFullRecovery() {
  throw MemoryFullRestart{};
}

void insertLine(App& app) {
  // Checked before anything changes, so the recovery finds the sheet whole.
  if (freeTextMemory() < EditMemoryReserve) unwindToMemoryFullRecovery();
  ProgramState& state = app.state;
  if (state.lastLine < LastLineIndex) {
    ++state.lastLine;
  } else if (Sheet::holds(state.lastLine) && state.currentLine <= state.lastLine) {
    // The sheet is full: its last line is moved over; it is kept beyond the sheet.
    Text& last = app.sheet.line(state.lastLine);
    // Taken out before the shift below overwrites this slot; the front place keeps pushed-off
    // lines in sheet order.
    if (!last.empty()) app.beyond.pushedOff.push_front(std::move(last));
  }
  if (Sheet::holds(state.currentLine)) {
    // With the cursor past lastLine, max makes this a one-slot insert that moves nothing.
    app.sheet.insert(state.currentLine, std::max(state.lastLine, state.currentLine));
  }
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
  state.redrawMark = state.currentLine;
}

void resetRegisters(App& app) {
  std::fill(app.registers.upperRegs.begin(), app.registers.upperRegs.begin() + 31, EmptyValue);
  if (app.evalHooks.rebuildScreen) app.evalHooks.rebuildScreen();
}

}  // namespace formulon
