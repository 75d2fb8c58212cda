/*
 * Sets up a TextScreen and checks its dumps as plain strings: glyphs, attributes in hex, and a
 * summary of page and cursor. The helper line() picks one row out of a dump, counting from 1.
 */
#include "platform/screen_dump.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace formulon::platform {
namespace {

// Relies on a line break after every row, the last included.
std::string line(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

TEST(ScreenDump, TextShowsEveryCellAsItsGlyph) {
  TextScreen screen;
  screen.putText(0, 1, 1,
                 "\x9C"
                 "1=\x01",
                 0x1E);
  // Byte 0x0A must come out as ◙; as a real line break it would spoil the count of 25.
  screen.putChar(0, 25, 80, 0x0A, 0x07);
  screen.putChar(0, 3, 1, 0x00, 0x07);
  screen.putText(1, 1, 1, "help", 0x0B);
  std::string dump = screenText(screen, 0);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_EQ(line(dump, 1), "£1=☺" + std::string(76, ' '));
  EXPECT_EQ(line(dump, 25), std::string(79, ' ') + "◙");
  EXPECT_EQ(line(dump, 3), std::string(80, ' '));
  EXPECT_EQ(line(screenText(screen, 1), 1).substr(0, 4), "help");
  EXPECT_EQ(screenText(screen, 3), "");
}

TEST(ScreenDump, AttributesAreBackgroundThenForegroundInHex) {
  TextScreen screen;
  screen.setColour(14, 5);
  screen.locate(25, 79);
  screen.print("ab");
  // Background 15 is cut to 7, so the cell reads 70.
  screen.putChar(0, 1, 1, 'x', TextScreen::makeAttribute(0, 15));
  std::string dump = screenAttributes(screen, 0);
  std::string greyOnBlack;
  for (int i = 0; i < 79; ++i) greyOnBlack += "07";
  EXPECT_EQ(line(dump, 1), "70" + greyOnBlack);
  // Each cell takes two digits, so offset 154 is column 78: one untouched 07, then the two printed
  // cells.
  EXPECT_EQ(line(dump, 25).substr(154), "075E5E");
  EXPECT_EQ(line(dump, 2).size(), 160u);
}

TEST(ScreenDump, StateNamesThePageShownAndTheCursor) {
  TextScreen screen;
  screen.locate(14, 67);
  screen.setCursorShape(0, 13);
  screen.showCursor(true);
  EXPECT_EQ(screenState(screen), "page 0\ncursor 14 67 shape 0 13 visible\n");
  screen.setVisiblePage(2);
  screen.showCursor(false);
  EXPECT_EQ(screenState(screen), "page 2\ncursor 14 67 shape 0 13 hidden\n");
}

}  // namespace
}  // namespace formulon::platform
