#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace formulon::platform {

// How many colours the terminal can show: exact EGA colours as 24-bit RGB, the nearest of the
// 256-colour palette, or the nearest of the 16 basic colours.
enum class ColourDepth : std::uint8_t { TrueColour, Palette256, Basic16 };

// From the COLORTERM and TERM variables (either may be null).
ColourDepth colourDepthFor(const char* colorterm, const char* term);

// A 6-bit EGA colour (bit 5 secondary red, 4 secondary green, 3 secondary blue, 2 red, 1 green,
// 0 blue) as 0xRRGGBB.
std::uint32_t egaRgb(int egaColour);

// What the terminal shows, as far as the renderer knows; the next frame is drawn as the
// difference to it. A fresh or invalidated view makes the next frame a full repaint.
struct TerminalView {
  struct ShownCell {
    std::uint8_t ch = 0;
    std::uint8_t foreground = 0;  // EGA colours, after the palette registers
    std::uint8_t background = 0;
  };
  std::array<ShownCell, TextScreen::Rows * TextScreen::Columns> cells{};
  bool valid = false;
  int border = -1;
  int foreground = -1;  // the colours in force on the terminal, -1 when not known
  int background = -1;
  int row = 0;  // the terminal's cursor, 1-based, 0 when not known
  int column = 0;
  int cursorShown = -1;  // 0 hidden, 1 shown, -1 not known
  int cursorStyle = -1;

  void invalidate() { *this = TerminalView{}; }
};

// Appends to out the bytes that make the terminal show the visible page of screen, its cursor
// and its colours through the palette registers, and updates view to match. Nothing is appended
// when the terminal already shows it all. Every byte of the page goes out as its glyph, so no
// control byte of a text reaches the terminal; a frame of more than a few cells is drawn with the
// cursor hidden.
void renderFrame(const TextScreen& screen, ColourDepth depth, TerminalView& view, std::string& out);

// The notice shown instead of the screen while the terminal is smaller than 80 x 25.
void renderSizeNotice(int columns, int rows, TerminalView& view, std::string& out);

}  // namespace formulon::platform
