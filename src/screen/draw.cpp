/*
 * Small drawing helpers that work through the print position and colour held by the screen.
 */
#include "screen/draw.h"

#include <algorithm>

namespace formulon::screen {

bool printAt(App& app, int row, int column, std::string_view text) {
  if (!app.screen().locate(row, column)) return false;
  return app.screen().print(text);
}

void padTo(App& app, int column) {
  platform::TextScreen& screen = app.screen();
  // A full row leaves the position at 81, so a larger target such as 100 stops there.
  const int last = std::min(column, platform::TextScreen::Columns + 1);
  while (screen.column() < last) {
    if (!screen.printChar(' ')) return;
  }
}

int bandBackground(const ProgramState& state, int lineIndex) {
  // The second modulo keeps negative indexes in 0..5: -1 becomes 5.
  const int band = ((lineIndex % 6) + 6) % 6;
  return band >= 3 ? state.bandColor1 : state.bandColor2;
}

}  // namespace formulon::screen
