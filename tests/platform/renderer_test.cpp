/*
 * Renders a TextScreen to terminal bytes with renderFrame and judges them, either by playing them
 * into TerminalModel and comparing it with the screen, or by looking for exact sequences. The
 * TerminalView passed from frame to frame is what lets later frames send only changes. Screen,
 * view and model therefore belong together for a whole test, and every frame's bytes must reach
 * the model in order. The tests clear out between frames so that it holds one frame at a time.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.h"

namespace formulon::platform {
namespace {

// A small terminal that understands exactly what the renderer may send (cursor moves, colours,
// clearing, cursor visibility and style, UTF-8 text) and fails on anything else, above all on a
// control byte that is not part of such a sequence.
class TerminalModel {
 public:
  struct Cell {
    std::string glyph = " ";
    std::uint32_t foreground = 0, background = 0;
  };

  // Position, colours and cells persist between calls, so successive frames build on each other.
  // Nothing is carried over from a half-sent character or sequence: each call has to end on a
  // whole one.
  void apply(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = sequence(bytes, i);
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b) << " reached the terminal";
        ASSERT_NE(b, 0x7f);
        // The lead byte tells the length of the UTF-8 character: ☺ starts with 0xE2 and so takes
        // three bytes, which fill one cell together.
        std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  // Rows and columns count from 1, as in the cursor sequences; row 25, column 80 is index 1999,
  // the last cell.
  const Cell& at(int r, int c) const {
    return cells_[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
  }
  bool cursorShown = true;
  int row = 1, column = 1, style = 0;

 private:
  void put(const std::string& glyph) {
    ASSERT_TRUE(row >= 1 && row <= 25 && column >= 1 && column <= 80) << row << "," << column;
    cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)] =
        Cell{glyph, foreground_, background_};
    // At column 80 the cursor stays put, so a further glyph would overwrite that cell rather than
    // start the next row. The renderer has to move the cursor itself.
    if (column < 80) ++column;  // autowrap is off
  }

  // Takes the index of the Esc byte and returns the index just past the final byte, where apply()
  // goes on.
  std::size_t sequence(std::string_view bytes, std::size_t i) {
    EXPECT_EQ(bytes[i + 1], '[');
    std::size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    std::string body(bytes.substr(i + 2, end - i - 2));
    char final = bytes[end];
    std::vector<int> p;
    std::string number;
    bool isPrivate = !body.empty() && body[0] == '?';
    // The added semicolon flushes the last number: "5;10" gives 5 and 10, and an empty body gives
    // a single 0, so p[0] exists in every branch below. Spaces are skipped, which lets the "3 q"
    // of a cursor style read as 3.
    for (char c : (isPrivate ? body.substr(1) : body) + ";") {
      if (c == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (c != ' ') {
        number += c;
      }
    }
    if (isPrivate && p == std::vector<int>{25}) {
      EXPECT_TRUE(final == 'l' || final == 'h');
      cursorShown = final == 'h';
    } else if (final == 'H') {
      // A missing or zero coordinate means 1, so a bare H goes home and "2H" goes to row 2, column
      // 1.
      row = p[0] ? p[0] : 1;
      column = p.size() > 1 && p[1] ? p[1] : 1;
    } else if (final == 'J') {
      EXPECT_EQ(p[0], 2);
      // Clearing fills with the colours now in force, so the renderer must choose them before it
      // clears. The cursor does not move.
      for (Cell& c : cells_) c = Cell{" ", foreground_, background_};
    } else if (final == 'q') {
      style = p[0];
    } else if (final == 'm') {
      colours(p);
    } else {
      ADD_FAILURE() << "unexpected sequence " << body << final;
    }
    return end + 1;
  }

  void colours(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] == 0) {
        // This value lies outside the 24-bit colours built below. A glyph drawn after a reset
        // without both colours being set again therefore fails the comparison.
        foreground_ = background_ = 0xFFFFFFFF;
      } else if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 2) {
        // Red, green and blue are packed into one number: 85, 85, 255 becomes 0x5555FF.
        std::uint32_t rgb = static_cast<std::uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
        (p[k] == 38 ? foreground_ : background_) = rgb;
        // Together with the loop's own step this passes all five numbers of the colour, so a
        // second colour may follow in the same sequence.
        k += 4;
      } else {
        ADD_FAILURE() << "colour form " << p[k] << " in a true-colour test";
      }
    }
  }

  std::array<Cell, 2000> cells_{};
  std::uint32_t foreground_ = 0, background_ = 0;
};

// Compares what a viewer would see, with attributes resolved through the palette: 0x1E means
// foreground register 14 on background register 1, and bit 7 is ignored. The cursor's place counts
// only while it is visible. A fatal check leaves just this function, so callers that loop test
// HasFatalFailure().
void expectShows(const TerminalModel& terminal, const TextScreen& screen) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.cell(screen.visiblePage(), row, column);
      const TerminalModel::Cell& shown = terminal.at(row, column);
      ASSERT_EQ(shown.glyph, glyphUtf8(cell.ch)) << row << "," << column;
      ASSERT_EQ(shown.foreground, egaRgb(screen.paletteRegister(cell.attr & 15)))
          << row << "," << column;
      ASSERT_EQ(shown.background, egaRgb(screen.paletteRegister((cell.attr >> 4) & 7)))
          << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.cursorShown, screen.cursorVisible());
  if (screen.cursorVisible()) {
    EXPECT_EQ(terminal.row, screen.row());
    EXPECT_EQ(terminal.column, screen.column());
  }
}

// A screen with every byte value in it, several colours and a visible cursor.
void fillBusyScreen(TextScreen& screen) {
  // Cell 100, for example, is row 2, column 21, with byte 100 and attribute 0x1E. Backgrounds stay
  // within 0 to 7, which keeps bit 7 clear.
  for (int i = 0; i < 2000; ++i) {
    screen.putChar(0, i / 80 + 1, i % 80 + 1, static_cast<std::uint8_t>(i % 256),
                   static_cast<std::uint8_t>((i / 80) % 8 << 4 | (i / 7) % 16));
  }
  screen.locate(5, 10);
  screen.showCursor(true);
}

TEST(Renderer, FramesKeepTheTerminalEqualToTheScreen) {
  TextScreen screen;
  fillBusyScreen(screen);
  TerminalView view;
  TerminalModel terminal;
  std::string out;
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  terminal.apply(out);
  expectShows(terminal, screen);

  // The fixed seed repeats the same steps on every run of one build. Another compiler may evaluate
  // the arguments below in a different order and so draw other screens.
  std::mt19937 random(7);
  for (int step = 0; step < 200; ++step) {
    int changes = static_cast<int>(random() % 12);
    for (int c = 0; c < changes; ++c) {
      screen.putChar(0, static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1,
                     static_cast<std::uint8_t>(random()),
                     static_cast<std::uint8_t>(random() % 128));
    }
    // A new palette value recolours cells whose byte and attribute are unchanged, so comparing
    // cells alone would miss it.
    if (random() % 10 == 0)
      screen.setPaletteRegister(static_cast<int>(random() % 16), static_cast<int>(random() % 64));
    if (random() % 5 == 0)
      screen.locate(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
    if (random() % 7 == 0) screen.showCursor(!screen.cursorVisible());
    // The model has no border; the check is that a border change leaves cells and cursor right.
    if (random() % 40 == 0) screen.setBorder(static_cast<int>(random() % 64));
    out.clear();
    renderFrame(screen, ColourDepth::TrueColour, view, out);
    terminal.apply(out);
    expectShows(terminal, screen);
    if (HasFatalFailure()) return;
  }
}

TEST(Renderer, AnUnchangedScreenSendsNothing) {
  TextScreen screen;
  fillBusyScreen(screen);
  TerminalView view;
  std::string out;
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  out.clear();
  // Same screen, same view: even a repeated cursor move or colour would fail here.
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  EXPECT_EQ(out, "");
}

// Typing as the editor does it: the character goes in at the cursor, the cursor moves on and
// the status line shows the new column, in its own colours.
TEST(Renderer, TypingOneCharacterSendsFewBytes) {
  TextScreen screen;
  fillBusyScreen(screen);
  const std::uint8_t text = TextScreen::makeAttribute(0, 7);
  const std::uint8_t status = TextScreen::makeAttribute(14, 5);
  std::string statusLine = " Line 4  Col 2";
  statusLine.resize(80, ' ');
  screen.putText(0, 25, 1, statusLine, status);
  screen.locate(5, 2);
  TerminalView view;
  TerminalModel terminal;
  std::string out;
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  EXPECT_EQ(out.substr(0, 6), "\x1b[?25l") << "a full repaint is drawn with the cursor hidden";
  terminal.apply(out);
  for (int column = 2; column <= 40; ++column) {
    screen.putChar(0, 5, column, static_cast<std::uint8_t>('a' + column % 26), text);
    // Column 14 of the status line is where the 2 of "Col 2" stands, so the new number overwrites
    // it.
    screen.putText(0, 25, 14, std::to_string(column + 1) + " ", status);
    screen.locate(5, column + 1);
    out.clear();
    renderFrame(screen, ColourDepth::TrueColour, view, out);
    // The limit has to cover the typed character, the changed digits, the colour changes between
    // them and the cursor's return.
    EXPECT_LE(out.size(), 64u) << "column " << column << ": " << testing::PrintToString(out);
    terminal.apply(out);
    expectShows(terminal, screen);
    if (HasFatalFailure()) return;
  }
}

TEST(Renderer, PaletteRegistersChooseTheColourAtEachDepth) {
  struct Case {
    ColourDepth depth;
    int ega;
    std::string_view foreground;
  };
  // The six bits of an EGA colour are three strong primaries (170) below three weak ones (85). 20
  // is strong red plus weak green, hence 170, 85, 0; 56 is the three weak ones alone, a dark grey.
  const Case cases[] = {
      {ColourDepth::TrueColour, 57, "\x1b[38;2;85;85;255m"},  // light blue
      {ColourDepth::TrueColour, 20, "\x1b[38;2;170;85;0m"},   // brown
      {ColourDepth::TrueColour, 63, "\x1b[38;2;255;255;255m"},
      {ColourDepth::Palette256, 57, "\x1b[38;5;63m"},
      {ColourDepth::Palette256, 3, "\x1b[38;5;37m"},
      {ColourDepth::Palette256, 56, "\x1b[38;5;240m"},  // dark grey is a grey, not a cube colour
      {ColourDepth::Basic16, 57, "\x1b[94m"},
      {ColourDepth::Basic16, 4, "\x1b[22;31m"},  // bold off: the Linux console's 9x turned it on
      {ColourDepth::Basic16, 20, "\x1b[22;33m"},
      {ColourDepth::Basic16, 62, "\x1b[93m"},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.setPaletteRegister(1, c.ega);
    TerminalView view;
    std::string out;
    renderFrame(screen, c.depth, view, out);
    // The blank first frame has gone out already, so this frame holds one changed cell, and its
    // colour must come directly before the A.
    screen.putChar(0, 3, 3, 'A', TextScreen::makeAttribute(1, 0));
    out.clear();
    renderFrame(screen, c.depth, view, out);
    EXPECT_NE(out.find(std::string(c.foreground) + "A"), std::string::npos)
        << c.ega << " " << testing::PrintToString(out);
  }
}

// A first argument naming true colour decides alone; null or empty leaves the choice to the
// terminal name.
TEST(Renderer, ColourDepthFromTheEnvironment) {
  EXPECT_EQ(colourDepthFor("truecolor", "xterm-256color"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor("24bit", nullptr), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor(nullptr, "tmux-256color"), ColourDepth::Palette256);
  EXPECT_EQ(colourDepthFor("", "xterm"), ColourDepth::Basic16);
  EXPECT_EQ(colourDepthFor(nullptr, "linux"), ColourDepth::Basic16);
}

TEST(Renderer, CursorShapeAndHiding) {
  TextScreen screen;
  TerminalView view;
  std::string out;
  screen.showCursor(true);
  screen.locate(7, 12);
  screen.setCursorShape(10, 13);
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  // One string fixes the order too: position and style are set before the cursor is shown.
  EXPECT_NE(out.find("\x1b[7;12H\x1b[3 q\x1b[?25h"), std::string::npos);
  out.clear();
  screen.setCursorShape(0, 13);
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  EXPECT_EQ(out, "\x1b[1 q");
  out.clear();
  screen.showCursor(false);
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(Renderer, SizeNoticeFitsTheSmallTerminalAndForcesARepaint) {
  TerminalView view;
  std::string out;
  TextScreen screen;
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  out.clear();
  renderSizeNotice(40, 10, view, out);
  EXPECT_NE(out.find("80 x 25"), std::string::npos);
  EXPECT_NE(out.find("40 x 10"), std::string::npos);
  EXPECT_NE(out.find("\x1b[2H"), std::string::npos);  // wrapped at 40 columns
  // The notice has overwritten the terminal, so the view no longer describes it. The next frame
  // must clear and repaint although the screen itself has not changed.
  EXPECT_FALSE(view.valid);
  out.clear();
  renderFrame(screen, ColourDepth::TrueColour, view, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace formulon::platform
