#include "platform/renderer.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/cp437.h"

namespace formulon::platform {

namespace {

constexpr std::uint32_t rgbOf(int ega) {
  auto channel = [ega](int primaryBit, int secondaryBit) {
    return static_cast<std::uint32_t>(((ega >> primaryBit) & 1) * 0xAA +
                                      ((ega >> secondaryBit) & 1) * 0x55);
  };
  return (channel(2, 5) << 16) | (channel(1, 4) << 8) | channel(0, 3);
}

constexpr int distance(std::uint32_t a, std::uint32_t b) {
  int total = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    total += d * d;
  }
  return total;
}

// The colours 16..255 of the 256-colour palette: a 6 x 6 x 6 cube, then 24 greys. The first
// 16 are left out because every terminal theme changes them.
constexpr std::uint32_t palette256(int index) {
  constexpr int CubeLevels[] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return (grey << 16) | (grey << 8) | grey;
  }
  int i = index - 16;
  return (static_cast<std::uint32_t>(CubeLevels[i / 36]) << 16) |
         (static_cast<std::uint32_t>(CubeLevels[(i / 6) % 6]) << 8) |
         static_cast<std::uint32_t>(CubeLevels[i % 6]);
}

// Per EGA colour, the nearest entry of the 256-colour palette.
constexpr std::array<std::uint8_t, 64> Nearest256 = [] {
  std::array<std::uint8_t, 64> table{};
  for (int ega = 0; ega < 64; ++ega) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
      if (distance(rgbOf(ega), palette256(index)) < distance(rgbOf(ega), palette256(best)))
        best = index;
    }
    table[static_cast<std::size_t>(ega)] = static_cast<std::uint8_t>(best);
  }
  return table;
}();

// Per EGA colour, the nearest of the 16 text colours, as an ANSI colour number (0..7 normal,
// 8..15 bright). The text colours are the default palette; ANSI orders red, green, blue where
// the PC orders blue, green, red.
constexpr std::array<std::uint8_t, 64> Nearest16 = [] {
  std::array<std::uint8_t, 64> table{};
  for (int ega = 0; ega < 64; ++ega) {
    int best = 0;
    for (int pc = 1; pc < 16; ++pc) {
      if (distance(rgbOf(ega), rgbOf(DefaultEgaPalette[static_cast<std::size_t>(pc)])) <
          distance(rgbOf(ega), rgbOf(DefaultEgaPalette[static_cast<std::size_t>(best)]))) {
        best = pc;
      }
    }
    int ansi = (best & 8) | ((best & 1) << 2) | (best & 2) | ((best & 4) >> 2);
    table[static_cast<std::size_t>(ega)] = static_cast<std::uint8_t>(ansi);
  }
  return table;
}();

void appendNumber(std::string& out, unsigned value) {
  char buffer[12];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// The SGR parameters of one colour, foreground or background.
void appendColour(std::string& out, ColourDepth depth, int ega, bool background) {
  switch (depth) {
    case ColourDepth::TrueColour: {
      std::uint32_t rgb = rgbOf(ega);
      out += background ? "48;2;" : "38;2;";
      appendNumber(out, (rgb >> 16) & 0xFF);
      out += ';';
      appendNumber(out, (rgb >> 8) & 0xFF);
      out += ';';
      appendNumber(out, rgb & 0xFF);
      break;
    }
    case ColourDepth::Palette256:
      out += background ? "48;5;" : "38;5;";
      appendNumber(out, Nearest256[static_cast<std::size_t>(ega)]);
      break;
    case ColourDepth::Basic16: {
      unsigned ansi = Nearest16[static_cast<std::size_t>(ega)];
      // The Linux console shows 90..97 by turning bold on, and 30..37 leave it on.
      if (!background && (ansi & 8) == 0) out += "22;";
      unsigned base = (ansi & 8) ? (background ? 100u : 90u) : (background ? 40u : 30u);
      appendNumber(out, base + (ansi & 7));
      break;
    }
  }
}

void setColours(std::string& out, ColourDepth depth, TerminalView& view, int foreground,
                int background) {
  if (foreground == view.foreground && background == view.background) return;
  out += "\x1b[";
  bool both = foreground != view.foreground && background != view.background;
  if (foreground != view.foreground) appendColour(out, depth, foreground, false);
  if (both) out += ';';
  if (background != view.background) appendColour(out, depth, background, true);
  out += 'm';
  view.foreground = foreground;
  view.background = background;
}

void moveTo(std::string& out, TerminalView& view, int row, int column) {
  if (view.row == row && view.column == column) return;
  out += "\x1b[";
  appendNumber(out, static_cast<unsigned>(row));
  if (column > 1) {
    out += ';';
    appendNumber(out, static_cast<unsigned>(column));
  }
  out += 'H';
  view.row = row;
  view.column = column;
}

// Writes one cell at the terminal's cursor, which then moves on; past column 80 (autowrap is
// off) its place is no longer known.
void drawCell(std::string& out, ColourDepth depth, TerminalView& view, int index,
              const TerminalView::ShownCell& cell) {
  setColours(out, depth, view, cell.foreground, cell.background);
  out += glyphUtf8(cell.ch);
  view.cells[static_cast<std::size_t>(index)] = cell;
  if (++view.column > TextScreen::Columns) view.row = view.column = 0;
}

bool sameCell(const TerminalView::ShownCell& a, const TerminalView::ShownCell& b) {
  return a.ch == b.ch && a.foreground == b.foreground && a.background == b.background;
}

// Cursor styles: a blinking block for a tall cursor, a blinking underline for a low one.
int cursorStyleOf(const TextScreen& screen) {
  return screen.cursorEnd() - screen.cursorStart() >= 6 ? 1 : 3;
}

// A short run of unchanged cells is cheaper to write again than to jump over.
constexpr int GapLimit = 4;

// A frame this small reaches the terminal in one piece and is drawn with the cursor left on; a
// larger one hides the cursor while it is drawn, so that the cursor is not seen running over
// the screen.
constexpr std::size_t SmallFrameBytes = 128;

using Cells = std::array<TerminalView::ShownCell, TextScreen::Rows * TextScreen::Columns>;

// Draws, in reading order, the cells of wanted that pass the filter and that the terminal does
// not show yet (every one of them when everything is set).
template <typename Filter>
void drawChangedCells(const Cells& wanted, bool everything, ColourDepth depth, TerminalView& view,
                      std::string& out, Filter passes) {
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    int base = (row - 1) * TextScreen::Columns;
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      int index = base + column - 1;
      const TerminalView::ShownCell& cell = wanted[static_cast<std::size_t>(index)];
      if (!everything && sameCell(cell, view.cells[static_cast<std::size_t>(index)])) continue;
      if (!passes(cell)) continue;
      if (view.row == row && view.column < column && column - view.column <= GapLimit) {
        bool gapInColours = true;
        for (int c = view.column; c < column; ++c) {
          const TerminalView::ShownCell& gap = wanted[static_cast<std::size_t>(base + c - 1)];
          gapInColours = gapInColours && gap.foreground == view.foreground &&
                         gap.background == view.background;
        }
        if (gapInColours) {
          while (view.column < column)
            drawCell(out, depth, view, base + view.column - 1,
                     wanted[static_cast<std::size_t>(base + view.column - 1)]);
        }
      }
      moveTo(out, view, row, column);
      drawCell(out, depth, view, index, cell);
    }
  }
}

}  // namespace

ColourDepth colourDepthFor(const char* colorterm, const char* term) {
  std::string_view colours = colorterm ? colorterm : "";
  std::string_view name = term ? term : "";
  if (colours == "truecolor" || colours == "24bit") return ColourDepth::TrueColour;
  if (name.find("256") != std::string_view::npos || name.find("direct") != std::string_view::npos) {
    return ColourDepth::Palette256;
  }
  return ColourDepth::Basic16;
}

std::uint32_t egaRgb(int egaColour) {
  return rgbOf(egaColour & 63);
}

void renderFrame(const TextScreen& screen, ColourDepth depth, TerminalView& view,
                 std::string& out) {
  Cells wanted;
  const TextScreen::Page& page = screen.page(screen.visiblePage());
  for (std::size_t i = 0; i < page.size(); ++i) {
    wanted[i] = TerminalView::ShownCell{
        page[i].ch, static_cast<std::uint8_t>(screen.paletteRegister(page[i].attr & 15)),
        static_cast<std::uint8_t>(screen.paletteRegister((page[i].attr >> 4) & 7))};
  }
  std::string frame;
  bool everything = !view.valid || view.border != screen.border();
  if (everything) {
    // The terminal beyond 80 x 25 shows the border colour.
    view.invalidate();
    frame += "\x1b[0m";
    setColours(frame, depth, view, 7, screen.border());
    frame += "\x1b[2J";
    view.valid = true;
    view.border = screen.border();
  }
  if (!everything) {
    // The changed cells in the colours already set go first. When the same cells change frame
    // after frame in two colours (a typed character and the column number of the status line),
    // each frame then begins in the colours the last one ended in and changes colour only once.
    const int foreground = view.foreground, background = view.background;
    drawChangedCells(wanted, false, depth, view, frame,
                     [foreground, background](const TerminalView::ShownCell& cell) {
                       return cell.foreground == foreground && cell.background == background;
                     });
  }
  drawChangedCells(wanted, everything, depth, view, frame,
                   [](const TerminalView::ShownCell&) { return true; });

  bool visible = screen.cursorVisible();
  std::string cursor;
  if (visible) {
    TerminalView placed = view;
    moveTo(cursor, placed, screen.row(), screen.column());
    view.row = placed.row;
    view.column = placed.column;
    if (int style = cursorStyleOf(screen); style != view.cursorStyle) {
      cursor += "\x1b[";
      appendNumber(cursor, static_cast<unsigned>(style));
      cursor += " q";
      view.cursorStyle = style;
    }
  }
  const bool hideFirst = view.cursorShown != 0 && (!visible || frame.size() > SmallFrameBytes);
  if (hideFirst) out += "\x1b[?25l";
  out += frame;
  out += cursor;
  if (visible && (hideFirst || view.cursorShown != 1)) out += "\x1b[?25h";
  view.cursorShown = visible ? 1 : 0;
}

void renderSizeNotice(int columns, int rows, TerminalView& view, std::string& out) {
  view.invalidate();
  // Pieces that a line break may not split, so that the sizes stay readable.
  const std::string pieces[] = {"Formulon",
                                "needs",
                                "a",
                                "terminal",
                                "of",
                                "at",
                                "least",
                                "80 x 25",
                                "characters;",
                                "this",
                                "one",
                                "is",
                                std::to_string(columns) + " x " + std::to_string(rows) + ".",
                                "Please",
                                "make",
                                "it",
                                "larger."};
  out += "\x1b[?25l\x1b[0m\x1b[2J";
  std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
  int row = 0;
  std::string line;
  auto flush = [&] {
    if (!line.empty() && row < std::max(rows, 1)) {
      out += "\x1b[";
      appendNumber(out, static_cast<unsigned>(++row));
      out += 'H';
      out += line.substr(0, width);
    }
    line.clear();
  };
  for (const std::string& word : pieces) {
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    line += (line.empty() ? "" : " ") + word;
  }
  flush();
  view.cursorShown = 0;
}

}  // namespace formulon::platform
