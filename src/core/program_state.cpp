/*
 * Edits the sheet in place and measures the memory its texts use. lineText and lineValue are
 * parallel arrays, so every insertion, deletion and swap must treat both alike, and lastLine marks
 * the end of the lines in use.
 */
#include "core/program_state.h"

#include <algorithm>

#include "core/recovery.h"
#include "screen/layout.h"

namespace formulon {

std::int64_t freeTextMemory(const App& app) {
  std::int64_t used = 0;
  for (const Text& line : app.sheet.lineText) used += static_cast<std::int64_t>(line.size());
  used += static_cast<std::int64_t>(app.state.findText.size() + app.state.findPrevious.size());
  return TextPoolCapacity - used;
}

void insertLine(App& app) {
  // Tested before anything moves, so the recovery meets an unchanged sheet.
  if (freeTextMemory(app) < 3500) memoryFullRecovery(app);
  ProgramState& state = app.state;
  // lastLine grows first because the block move ends at it: for lines A, B, C and current 1, last
  // becomes 3 and B and C go to 2 and 3.
  if (state.lastLine < LastLineIndex) ++state.lastLine;
  const int current = state.currentLine;
  const int last = state.lastLine;
  if (current < 0 || current >= SheetSlots) return;
  auto& text = app.sheet.lineText;
  auto& value = app.sheet.lineValue;
  // One block move from the end backwards; at capacity the line at index 2000 is lost.
  if (current < last) {
    std::move_backward(text.begin() + current, text.begin() + last, text.begin() + last + 1);
    std::move_backward(value.begin() + current, value.begin() + last, value.begin() + last + 1);
  }
  text[static_cast<std::size_t>(current)].clear();
  value[static_cast<std::size_t>(current)] = 0;
}

void deleteLine(App& app) {
  ProgramState& state = app.state;
  const int current = state.currentLine;
  const int last = state.lastLine;
  auto& text = app.sheet.lineText;
  auto& value = app.sheet.lineValue;
  if (current >= 0 && current < SheetSlots) text[static_cast<std::size_t>(current)].clear();
  if (current >= 0 && current < last && last < SheetSlots) {
    std::move(text.begin() + current + 1, text.begin() + last + 1, text.begin() + current);
    std::move(value.begin() + current + 1, value.begin() + last + 1, value.begin() + current);
  }
  // After the shift the old last slot is left over, so its text and value are reset.
  if (last >= 0 && last < SheetSlots) {
    text[static_cast<std::size_t>(last)].clear();
    value[static_cast<std::size_t>(last)] = 0;
  }
  --state.lastLine;
  // Deleting the last line leaves the cursor past the end, so cursor and view step up. A sheet
  // with one line gives -1 for each, which keepInBounds sets to 0.
  if (state.lastLine < state.currentLine) {
    --state.currentLine;
    --state.topLine;
  }
}

void swapWithPrevious(App& app) {
  ProgramState& state = app.state;
  const int current = state.currentLine;
  if (state.moveMode > 0 && current > 0 && current < LastLineIndex) {
    const auto i = static_cast<std::size_t>(current);
    std::swap(app.sheet.lineText[i], app.sheet.lineText[i - 1]);
    std::swap(app.sheet.lineValue[i], app.sheet.lineValue[i - 1]);
  }
  // Set even when nothing was exchanged.
  state.redrawMark = state.currentLine;
}

void resetRegisters(App& app) {
  // The range covers indexes 0 to 30, so the unnamed registers 32 and 33 keep their values too.
  std::fill(app.registers.upperRegs.begin(), app.registers.upperRegs.begin() + 31, EmptyValue);
  screen::rebuildScreen(app);
}

}  // namespace formulon
