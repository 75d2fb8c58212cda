#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace formulon::platform {

// One character cell of the text screen: a code page 437 byte and its attribute
// (background in bits 4-6, foreground in bits 0-3).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The 80 x 25 colour text screen: three pages of cells (0 the work page, 1 the help page, 2 the
// page shown at exit), one written to while another is shown, a print position that doubles as
// the text cursor, the colour in force, and 16 palette registers holding 6-bit EGA colours
// (bit 5 secondary red, 4 secondary green, 3 secondary blue, 2 red, 1 green, 0 blue).
// Every backend shares this one model, so tests see exactly what a terminal shows.
// A step that would reach outside the screen fails: it writes nothing there and returns false.
class TextScreen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int PageCount = 3;
  using Page = std::array<Cell, Rows * Columns>;

  TextScreen();

  bool setActivePage(int page);
  int activePage() const { return active_; }
  bool setVisiblePage(int page);
  int visiblePage() const { return visible_; }

  // Colour numbers 0..15; a background above 7 shows as its low three bits.
  void setColour(int foreground, int background);
  std::uint8_t attribute() const { return attr_; }
  static std::uint8_t makeAttribute(int foreground, int background);

  // The print position, 1-based. locate() fails outside the screen and then leaves it unchanged.
  bool locate(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }
  // Writes at the print position in the colour in force and moves the position on. Text that
  // would run past column 80 is cut there, and the call fails.
  bool print(std::string_view text);
  bool printChar(std::uint8_t ch);
  // Moves the print position to column 1 of the next row (it stays on row 25 at the bottom).
  void newLine();
  // Fills the written page with blanks in the colour in force; the print position goes to 1,1.
  void clearPage();

  // Direct access, independent of the print position and the colour in force.
  bool putChar(int page, int row, int column, std::uint8_t ch, std::uint8_t attr);
  bool putText(int page, int row, int column, std::string_view text, std::uint8_t attr);
  const Cell& cell(int page, int row, int column) const;
  const Page& page(int page) const { return pages_[static_cast<std::size_t>(page)]; }

  void showCursor(bool visible) {
    cursorVisible_ = visible;
    ++generation_;
  }
  bool cursorVisible() const { return cursorVisible_; }
  // The scan lines of the character cell the cursor covers (0..13 on this display).
  void setCursorShape(int startLine, int endLine);
  int cursorStart() const { return cursorStart_; }
  int cursorEnd() const { return cursorEnd_; }

  bool setPaletteRegister(int attribute, int egaColour);
  int paletteRegister(int attribute) const {
    return palette_[static_cast<std::size_t>(attribute & 15)];
  }
  bool setBorder(int egaColour);
  int border() const { return border_; }

  // Grows on every change, so a renderer can tell that nothing has changed since its last frame.
  std::uint64_t generation() const { return generation_; }

 private:
  std::array<Page, PageCount> pages_{};
  std::array<int, 16> palette_{};
  int active_ = 0;
  int visible_ = 0;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attr_ = 0x07;
  bool cursorVisible_ = false;
  int cursorStart_ = 10;
  int cursorEnd_ = 13;
  int border_ = 0;
  std::uint64_t generation_ = 0;
};

// The default EGA palette: attribute i shows as this 6-bit colour.
inline constexpr std::array<int, 16> DefaultEgaPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace formulon::platform
