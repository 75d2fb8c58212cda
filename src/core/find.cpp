#include "core/find.h"

#include <cstdint>
#include <string_view>

#include "core/main_loop.h"
#include "platform/cp437.h"
#include "screen/layout.h"
#include "screen/line_editor.h"

namespace formulon {

namespace {

constexpr int PromptRow = 25;
constexpr int PromptEditColumn = 7;
constexpr int PromptEditWidth = 14;
constexpr std::string_view PromptLabel = "Find:                ";  // blanks up to column 21

// 1-based position of needle in haystack, both compared in lower case; 0 when it does not occur.
// An empty needle occurs at position 1 of every non-empty line.
std::size_t foldedPosition(std::string_view haystack, std::string_view needle) {
  if (haystack.empty()) return 0;
  if (needle.size() > haystack.size()) return 0;
  const std::size_t lastStart = haystack.size() - needle.size();
  for (std::size_t start = 0; start <= lastStart; ++start) {
    std::size_t k = 0;
    while (k < needle.size() &&
           platform::lowerCase(static_cast<std::uint8_t>(haystack[start + k])) ==
               platform::lowerCase(static_cast<std::uint8_t>(needle[k]))) {
      ++k;
    }
    if (k == needle.size()) return start + 1;
  }
  return 0;
}

}  // namespace

void findPrompt(App& app) {
  ProgramState& state = app.state;
  for (;;) {
    app.screen().locate(PromptRow, 1);
    app.screen().print(PromptLabel);
    const std::int16_t savedColumn = state.cursorColumn;
    state.cursorColumn = static_cast<std::int16_t>(state.findText.size());
    const EditorExit exit =
        screen::editLine(app, PromptRow, PromptEditColumn, PromptEditWidth, state.findText);
    state.cursorColumn = savedColumn;
    if (app.exitRequested) return;
    switch (exit.command) {
      case Command::Evaluate:
        findNext(app);
        return;
      case Command::Escape:
        return;
      case Command::LineUp:
        if (!state.findText.empty()) {
          state.findPrevious = state.findText;
          state.findText.clear();
        }
        break;
      case Command::LineDown:
        state.findText = state.findPrevious;
        break;
      case Command::PageUp:
      case Command::PageDown:
        state.findText.clear();
        break;
      default:
        break;
    }
  }
}

// Runs downwards from the line after the cursor, wraps once to the top with a tone and ends at
// the start line, so every line is examined at most once and the start line last.
void findNext(App& app) {
  ProgramState& state = app.state;
  const int start = state.currentLine;
  int next = start + 1;
  int passEnd = state.lastLine;
  bool wrapped = false;
  if (state.lastLine <= start) {
    next = 0;
    passEnd = start;
    wrapped = true;
  }
  for (;;) {
    for (int i = next; i <= passEnd; ++i) {
      const std::size_t p = foldedPosition(app.sheet.line(i), state.findText);
      if (p > 0) {
        state.currentLine = static_cast<std::int16_t>(i);
        state.cursorColumn = static_cast<std::int16_t>(p + state.findText.size() - 1);
        placeAtBottom(state);
        return;
      }
      if (i == start) break;
    }
    // The second pass ends at the start line; a start outside the sheet ends it just the same.
    if (wrapped) break;
    screen::endTone(app);
    next = 0;
    passEnd = start;
    wrapped = true;
  }
  state.currentLine = static_cast<std::int16_t>(start);
  state.cursorColumn = 0;
  placeAtBottom(state);
}

}  // namespace formulon
