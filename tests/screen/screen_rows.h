#pragma once

#include <string>

#include "platform/text_screen.h"

namespace formulon::testing {

// The CP437 bytes of a stretch of one row of a page.
inline std::string rowText(const platform::TextScreen& screen, int page, int row, int column = 1,
                           int length = platform::TextScreen::Columns) {
  std::string text;
  for (int c = column; c < column + length && c <= platform::TextScreen::Columns; ++c) {
    text += static_cast<char>(screen.cell(page, row, c).ch);
  }
  return text;
}

inline int attributeAt(const platform::TextScreen& screen, int page, int row, int column) {
  return screen.cell(page, row, column).attr;
}

// The attribute of foreground on background as the screen stores it.
inline int colours(int foreground, int background) {
  return platform::TextScreen::makeAttribute(foreground, background);
}

}  // namespace formulon::testing
