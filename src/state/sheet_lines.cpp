#include <algorithm>

#include "state/app.h"

namespace formulon {

std::int64_t freeTextMemory(const App& app) {
  std::int64_t used = 0;
  for (const Text& line : app.sheet.texts()) used += static_cast<std::int64_t>(line.size());
  used += static_cast<std::int64_t>(app.state.findText.size() + app.state.findPrevious.size());
  return TextPoolCapacity - used;
}

void unwindToMemoryFullRecovery() {
  throw MemoryFullRestart{};
}

void insertLine(App& app) {
  if (freeTextMemory(app) < EditMemoryReserve) unwindToMemoryFullRecovery();
  ProgramState& state = app.state;
  if (state.lastLine < LastLineIndex) ++state.lastLine;
  // At capacity the line at index 2000 is lost.
  if (Sheet::holds(state.currentLine)) {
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
