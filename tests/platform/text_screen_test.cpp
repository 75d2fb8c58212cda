/*
 * Checks the limits of the text screen and the independence of its active and visible pages,
 * reading back cells by page, row and column, the latter two counted from 1.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace formulon::platform {
namespace {

TEST(TextScreen, WritesOutsideTheScreenFailAndWriteNothing) {
  TextScreen screen;
  screen.setColour(14, 5);
  EXPECT_FALSE(screen.locate(0, 1));
  EXPECT_FALSE(screen.locate(26, 1));
  EXPECT_FALSE(screen.locate(1, 81));
  ASSERT_TRUE(screen.locate(25, 78));
  // Returns false for the lost "d", yet "a" to "c" stay written in columns 78 to 80.
  EXPECT_FALSE(screen.print("abcd"));  // cut at column 80
  EXPECT_EQ(screen.cell(0, 25, 78).ch, 'a');
  EXPECT_EQ(screen.cell(0, 25, 80).ch, 'c');
  // Background 5 in the high digit, foreground 14 in the low.
  EXPECT_EQ(screen.cell(0, 25, 80).attr, 0x5E);
  EXPECT_FALSE(screen.putChar(3, 1, 1, 'x', 7));
  EXPECT_FALSE(screen.setPaletteRegister(16, 1));
  EXPECT_FALSE(screen.setPaletteRegister(1, 64));
}

TEST(TextScreen, OnePageIsWrittenWhileAnotherIsShown) {
  TextScreen screen;
  screen.setActivePage(1);
  screen.setVisiblePage(0);
  screen.setColour(11, 0);
  screen.clearPage();
  screen.locate(2, 3);
  screen.print("help");
  EXPECT_EQ(screen.cell(1, 2, 3).ch, 'h');
  EXPECT_EQ(screen.cell(0, 2, 3).ch, ' ');
  EXPECT_EQ(screen.visiblePage(), 0);
  // 11 & 7 = 3, so 3 * 16 + 15 = 0x3F.
  EXPECT_EQ(TextScreen::makeAttribute(15, 11), 0x3F);  // background 11 shows as 3
}

}  // namespace
}  // namespace formulon::platform
