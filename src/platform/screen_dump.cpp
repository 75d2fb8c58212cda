/*
 * Turns a text screen into plain strings by walking a page's cells from row 1, column 1, reading
 * the screen without changing it.
 */
#include "platform/screen_dump.h"

#include "platform/cp437.h"

namespace formulon::platform {

namespace {
// Pages count from 0; a number outside the range makes both page dumps return an empty string
// before any cell is read.
bool validPage(int page) {
  return page >= 0 && page < TextScreen::PageCount;
}
}  // namespace

std::string screenText(const TextScreen& screen, int page) {
  if (!validPage(page)) return {};
  std::string out;
  // Only an estimate: ASCII takes one byte in UTF-8 but a box-drawing glyph three, so the string
  // may still grow.
  out.reserve(TextScreen::Rows * (TextScreen::Columns + 1) * 2);
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      out += glyphUtf8(screen.cell(page, row, column).ch);
    }
    out += '\n';
  }
  return out;
}

std::string screenAttributes(const TextScreen& screen, int page) {
  if (!validPage(page)) return {};
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(TextScreen::Rows * (TextScreen::Columns * 2 + 1));
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      std::uint8_t attr = screen.cell(page, row, column).attr;
      // The attribute is an unsigned byte, so both indexes stay within 0 to 15: 0x1E gives "1",
      // then "E".
      out += Hex[attr >> 4];
      out += Hex[attr & 15];
    }
    out += '\n';
  }
  return out;
}

std::string screenState(const TextScreen& screen) {
  return "page " + std::to_string(screen.visiblePage()) + "\ncursor " +
         std::to_string(screen.row()) + " " + std::to_string(screen.column()) + " shape " +
         std::to_string(screen.cursorStart()) + " " + std::to_string(screen.cursorEnd()) +
         (screen.cursorVisible() ? " visible\n" : " hidden\n");
}

}  // namespace formulon::platform
