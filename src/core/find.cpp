#include "core/find.h"

#include <cstdint>
#include <string_view>

#include "screen/line_editor.h"
#include "screen/shortcuts.h"

namespace formulon {

namespace {

// Key codes the prompt's editor hands back (extended keys arrive as their scan code).
constexpr char EnterCode = 13;
constexpr char EscapeCode = 27;
constexpr char UpCode = 72;
constexpr char DownCode = 80;
constexpr char PgUpCode = 73;
constexpr char PgDnCode = 81;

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
    while (k < needle.size() && screen::lowerCase(static_cast<std::uint8_t>(haystack[start + k])) ==
                                    screen::lowerCase(static_cast<std::uint8_t>(needle[k]))) {
      ++k;
    }
    if (k == needle.size()) return start + 1;
  }
  return 0;
}

// Shows the current line with two more lines of the normal view below it.
void placeAtBottom(ProgramState& state) {
  state.topLine = static_cast<std::int16_t>(state.currentLine - state.viewSpan + 2);
  state.bottomLine = state.currentLine;
}

}  // namespace

void findPrompt(App& app) {
  ProgramState& state = app.state;
  for (;;) {
    app.screen().locate(PromptRow, 1);
    app.screen().print(PromptLabel);
    const std::int16_t savedColumn = state.cursorColumn;
    state.cursorColumn = static_cast<std::int16_t>(state.findText.size());
    Text key;
    screen::editLine(app, PromptRow, PromptEditColumn, PromptEditWidth, state.findText, key);
    state.cursorColumn = savedColumn;
    if (app.exitRequested) return;
    const char code = key.empty() ? '\0' : key[0];
    switch (code) {
      case EnterCode:
        findNext(app);
        return;
      case EscapeCode:
        return;
      case UpCode:
        if (!state.findText.empty()) {
          state.findPrevious = state.findText;
          state.findText.clear();
        }
        break;
      case DownCode:
        state.findText = state.findPrevious;
        break;
      case PgUpCode:
      case PgDnCode:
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
      const std::size_t p =
          foldedPosition(app.sheet.lineText[static_cast<std::size_t>(i)], state.findText);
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
    app.sound().tone(3000, 0.2);
    next = 0;
    passEnd = start;
    wrapped = true;
  }
  state.currentLine = static_cast<std::int16_t>(start);
  state.cursorColumn = 0;
  placeAtBottom(state);
}

}  // namespace formulon
