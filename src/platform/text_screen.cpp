/*
 * Keeps the screen as three arrays of cells plus the shared print position, colour, palette and
 * cursor values, with no output of its own. Printing goes to the active page at the print
 * position, while putChar and putText name their page and leave position and colour alone. Changes
 * to what can be shown raise generation_; choosing the active page or the colour does not, since
 * neither alters a cell.
 */
#include "platform/text_screen.h"

namespace formulon::platform {

namespace {
bool inside(int row, int column) {
  return row >= 1 && row <= TextScreen::Rows && column >= 1 && column <= TextScreen::Columns;
}
// Row-major offset of a 1-based position: (2,1) gives 80 and (25,80) gives 1999. Callers check
// inside() first, as nothing is checked here.
std::size_t indexOf(int row, int column) {
  return static_cast<std::size_t>((row - 1) * TextScreen::Columns + (column - 1));
}
}  // namespace

TextScreen::TextScreen() : palette_(DefaultEgaPalette) {}

bool TextScreen::setActivePage(int page) {
  if (page < 0 || page >= PageCount) return false;
  active_ = page;
  return true;
}

bool TextScreen::setVisiblePage(int page) {
  if (page < 0 || page >= PageCount) return false;
  if (visible_ != page) ++generation_;
  visible_ = page;
  return true;
}

std::uint8_t TextScreen::makeAttribute(int foreground, int background) {
  // Foreground 14 on background 5 packs to 0x5E; background 15 is masked to 7, which keeps bit 7
  // clear.
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
}

void TextScreen::setColour(int foreground, int background) {
  attr_ = makeAttribute(foreground, background);
}

bool TextScreen::locate(int row, int column) {
  if (!inside(row, column)) return false;
  row_ = row;
  column_ = column;
  ++generation_;
  return true;
}

bool TextScreen::printChar(std::uint8_t ch) {
  if (!inside(row_, column_)) return false;
  pages_[static_cast<std::size_t>(active_)][indexOf(row_, column_)] = Cell{ch, attr_};
  // After column 80 the position rests at 81, where the next character is refused instead of
  // wrapping. Printing "abc" from column 79 writes "a" and "b", then fails.
  ++column_;
  ++generation_;
  return true;
}

bool TextScreen::print(std::string_view text) {
  for (char c : text) {
    if (!printChar(static_cast<std::uint8_t>(c))) return false;
  }
  return true;
}

void TextScreen::newLine() {
  // Nothing scrolls: on row 25 only the column goes back, so later text overwrites that row.
  if (row_ < Rows) ++row_;
  column_ = 1;
  ++generation_;
}

void TextScreen::clearPage() {
  pages_[static_cast<std::size_t>(active_)].fill(Cell{' ', attr_});
  row_ = 1;
  column_ = 1;
  ++generation_;
}

bool TextScreen::putChar(int page, int row, int column, std::uint8_t ch, std::uint8_t attr) {
  if (page < 0 || page >= PageCount || !inside(row, column)) return false;
  pages_[static_cast<std::size_t>(page)][indexOf(row, column)] = Cell{ch, attr};
  ++generation_;
  return true;
}

bool TextScreen::putText(int page, int row, int column, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    if (!putChar(page, row, column++, static_cast<std::uint8_t>(c), attr)) return false;
  }
  return true;
}

const Cell& TextScreen::cell(int page, int row, int column) const {
  // A position off the screen reads as a default blank, so the returned reference is valid for any
  // arguments.
  static const Cell outside{};
  if (page < 0 || page >= PageCount || !inside(row, column)) return outside;
  return pages_[static_cast<std::size_t>(page)][indexOf(row, column)];
}

void TextScreen::setCursorShape(int startLine, int endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
  ++generation_;
}

bool TextScreen::setPaletteRegister(int attribute, int egaColour) {
  if (attribute < 0 || attribute > 15 || egaColour < 0 || egaColour > 63) return false;
  palette_[static_cast<std::size_t>(attribute)] = egaColour;
  ++generation_;
  return true;
}

bool TextScreen::setBorder(int egaColour) {
  if (egaColour < 0 || egaColour > 63) return false;
  border_ = egaColour;
  ++generation_;
  return true;
}

}  // namespace formulon::platform
