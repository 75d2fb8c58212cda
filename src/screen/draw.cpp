#include "screen/draw.h"

#include <algorithm>
#include <limits>

namespace formulon::screen {

bool printAt(App& app, int row, int column, std::string_view text) {
  if (!app.screen().locate(row, column)) return false;
  return app.screen().print(text);
}

void padTo(App& app, int column) {
  platform::TextScreen& screen = app.screen();
  const int last = std::min(column, platform::TextScreen::Columns + 1);
  while (screen.column() < last) {
    if (!screen.printChar(' ')) return;
  }
}

std::int16_t toField(long long value) {
  constexpr long long low = std::numeric_limits<std::int16_t>::min();
  constexpr long long high = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(std::clamp(value, low, high));
}

int bandBackground(const ProgramState& state, int lineIndex) {
  const int band = ((lineIndex % 6) + 6) % 6;
  return band >= 3 ? state.bandColor1 : state.bandColor2;
}

}  // namespace formulon::screen
