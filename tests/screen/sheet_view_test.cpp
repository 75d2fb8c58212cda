/*
 * Checks what drawSheet paints on page 0: up to 17 sheet lines in rows 2 to 18, each with its text
 * in columns 2 to 59 and its result in columns 62 to 79, and below them the register list when
 * extra rows are set. The tests fill the sheet, set the view fields in the program state, draw,
 * and read characters and attributes back. They also cover redrawMark, which can make one call
 * leave the rows alone, and view settings far outside the sheet.
 */
#include "screen/sheet_view.h"

#include <gtest/gtest.h>

#include "headless_app.h"
#include "screen/layout.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using testing::attributeAt;
using testing::colours;
using testing::rowText;

class SheetViewTest : public ::testing::Test {
 protected:
  // backColor has to be set before rebuildScreen, which paints the page with it. redrawMark comes
  // last: -58 means that no skip is armed, so the first drawSheet really paints.
  SheetViewTest() {
    state.backColor = 1;
    rebuildScreen(t.app);
    state.redrawMark = -58;
  }
  // index counts from 0, so with topLine 0 the line appears in row index + 2.
  void line(int index, std::string text, double value) {
    t.app.sheet.line(index) = std::move(text);
    t.app.sheet.value(index) = value;
  }
  // Covers the page with x so that a test can tell cells drawSheet cleared from cells it left
  // alone.
  void fillScreen() {
    for (int row = 1; row <= 25; ++row) t.screen().putText(0, row, 1, std::string(80, 'x'), 0x07);
  }

  testing::HeadlessApp t;
  // Refers into t, so it must be declared after t.
  ProgramState& state = t.app.state;
};

TEST_F(SheetViewTest, DrawsTheLinesWithTheirResultFields) {
  const std::string longLine(70, 'L');
  line(0, "1+1", 2);
  line(1, "'comment", 5);
  line(2, "", 3);
  line(3, "never evaluated", 0);
  line(4, longLine, EmptyValue);
  line(16, "last", 1);
  line(17, "below the view", 1);
  drawSheet(t.app);
  // Builds the 58 columns expected for a line: a blank, at most 56 characters, then blanks. The
  // line of 70 L's is thus cut to 56 with a blank on either side.
  const auto sheetColumns = [](const std::string& text) {
    std::string shown = " " + text.substr(0, 56);
    shown.resize(58, ' ');
    return shown;
  };
  EXPECT_EQ(rowText(t.screen(), 0, 2, 2, 58), sheetColumns("1+1"));
  // Three characters for " = " and the 15 of the number field make 18 columns.
  EXPECT_EQ(rowText(t.screen(), 0, 2, 62, 18), " =  2.00000000000 ");
  // A line starting with an apostrophe and an empty line show no result, even though values 5 and
  // 3 are stored for them.
  EXPECT_EQ(rowText(t.screen(), 0, 3, 62, 18), std::string(18, ' '));
  EXPECT_EQ(rowText(t.screen(), 0, 4, 62, 18), std::string(18, ' '));
  // Value 0 keeps the equals sign but leaves the number blank. EmptyValue, two lines further down,
  // shows as a zero.
  EXPECT_EQ(rowText(t.screen(), 0, 5, 62, 18), " = " + std::string(15, ' '));
  EXPECT_EQ(rowText(t.screen(), 0, 6, 2, 58), sheetColumns(longLine));
  EXPECT_EQ(rowText(t.screen(), 0, 6, 62, 18), " =  0.00000000000 ");
  EXPECT_EQ(rowText(t.screen(), 0, 18, 2, 5), " last");
  EXPECT_EQ(rowText(t.screen(), 0, 19, 1, 80), std::string(80, ' '));
  // Bands of three lines: bandColor2 for lines 1-3, bandColor1 (11, shown as 3) for 4-6.
  EXPECT_EQ(attributeAt(t.screen(), 0, 2, 2), colours(0, 7));
  EXPECT_EQ(attributeAt(t.screen(), 0, 4, 79), colours(0, 7));
  EXPECT_EQ(attributeAt(t.screen(), 0, 5, 2), colours(0, 3));
  EXPECT_EQ(attributeAt(t.screen(), 0, 7, 70), colours(0, 3));
  EXPECT_EQ(attributeAt(t.screen(), 0, 8, 2), colours(0, 7));
  EXPECT_EQ(attributeAt(t.screen(), 0, 2, 60), colours(14, 1));  // the gap keeps the page colour
  EXPECT_EQ(state.bottomLine, 16);
  EXPECT_EQ(state.editRow, 2);
  EXPECT_EQ(state.redrawMark, -58);
  EXPECT_FALSE(t.screen().cursorVisible());
}

TEST_F(SheetViewTest, ScrolledViewAndTheRedrawSkip) {
  for (int i = 0; i < 40; ++i) line(i, "line" + std::to_string(i + 1), i);
  state.topLine = 10;
  state.currentLine = 14;
  drawSheet(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 2, 2, 8), " line11 ");
  EXPECT_EQ(rowText(t.screen(), 0, 18, 2, 8), " line27 ");
  EXPECT_EQ(attributeAt(t.screen(), 0, 2, 2), colours(0, 3));  // index 10: 10 mod 6 = 4
  // The edit row is currentLine - topLine + 2, here 14 - 10 + 2 = 6.
  EXPECT_EQ(state.editRow, 6);

  // Moving within the window arms the skip: the rows stay as they are.
  line(10, "changed", 0);
  state.redrawMark = 14;
  drawSheet(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 2, 2, 8), " line11 ");
  EXPECT_EQ(state.redrawMark, -58);
  // The skip lasts for one call. With the mark back at -58, this call paints the new text of index
  // 10.
  drawSheet(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 2, 2, 9), " changed ");
}

TEST_F(SheetViewTest, MoveModePaintsTheWholeCurrentRowYellowOnMagenta) {
  line(1, "moved", 4);
  state.currentLine = 1;
  state.moveMode = 1;
  state.redrawMark = 5;  // move mode redraws even when the skip is armed
  drawSheet(t.app);
  // Columns 2, 30 and 59 lie in the text part, 62 and 79 in the result part.
  for (const int column : {2, 30, 59, 62, 79}) {
    EXPECT_EQ(attributeAt(t.screen(), 0, 3, column), colours(14, 5)) << column;
  }
  EXPECT_EQ(attributeAt(t.screen(), 0, 2, 2), colours(0, 7));
}

TEST_F(SheetViewTest, RegisterListShowsTheSetRegistersThreeToARow) {
  state.sheetWidth = 51;
  state.extraRows = 6;
  rebuildScreen(t.app);
  fillScreen();
  auto& regs = t.app.registers.upperRegs;
  // EmptyValue marks a register as unset, and unset registers take no cell: C follows A directly,
  // with no gap for B.
  regs.fill(EmptyValue);
  regs[1] = 1;   // A
  regs[3] = -2;  // C
  drawSheet(t.app);
  // A cell is a blank, the name and a 15-character number field, 17 columns in all, so three fill
  // the sheet width of 51. The x at either end shows that columns 1 and 53 are not touched.
  EXPECT_EQ(rowText(t.screen(), 0, 19, 1, 53),
            "x A 1.00000000000  C-2.00000000000 " + std::string(17, ' ') + "x");
  // The row after the last one used is cleared in the list colours, and the rows below that keep
  // their x.
  EXPECT_EQ(rowText(t.screen(), 0, 20, 2, 51), std::string(51, ' '));
  EXPECT_EQ(attributeAt(t.screen(), 0, 20, 2), colours(15, 4));
  EXPECT_EQ(attributeAt(t.screen(), 0, 20, 52), colours(15, 4));
  for (int row = 21; row <= 24; ++row)
    EXPECT_EQ(rowText(t.screen(), 0, row, 2, 51), std::string(51, 'x'));
}

TEST_F(SheetViewTest, RegisterListNamesAndItsEighteenCells) {
  state.sheetWidth = 51;
  state.extraRows = 6;
  auto& regs = t.app.registers.upperRegs;
  regs.fill(EmptyValue);
  // Index 1 is A and 26 is Z; 27 to 30 carry accented CP437 letters as names.
  for (int i = 27; i <= 30; ++i) regs[static_cast<std::size_t>(i)] = i;
  regs[0] = 7;   // @ is not listed
  regs[31] = 7;  // nor the registers above 30
  drawSheet(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 19, 2, 51),
            " \x86 27.0000000000  \x84 28.0000000000  \x94 29.0000000000 ");
  EXPECT_EQ(rowText(t.screen(), 0, 20, 2, 51), " \x81 30.0000000000 " + std::string(34, ' '));

  // Thirty set registers meet six rows of three cells, so the list ends with number 18, R, in row
  // 24.
  for (int i = 1; i <= 30; ++i) regs[static_cast<std::size_t>(i)] = i;
  drawSheet(t.app);
  EXPECT_EQ(rowText(t.screen(), 0, 24, 2, 51),
            " P 16.0000000000  Q 17.0000000000  R 18.0000000000 ");
}

TEST(SheetView, DamagedViewSettingsStayOnTheScreenAndInTheSheet) {
  const std::pair<int, int> views[] = {{2010, 30000}, {-5, 16}, {0, -3}, {32000, 32000}};
  for (const auto& [top, span] : views) {
    testing::HeadlessApp t;
    t.app.state.topLine = static_cast<std::int16_t>(top);
    t.app.state.viewSpan = static_cast<std::int16_t>(span);
    t.app.state.currentLine = 0;
    t.app.state.extraRows = 6;
    t.app.state.redrawMark = -100;
    // With topLine 2010, 17 rows would run on to index 2026, past this one.
    t.app.sheet.line(2017) = "last slot";
    drawTitleAndHelp(t.app);
    drawSheet(t.app);
    // currentLine is 0, so the edit row is 2 - top: -2008 for 2010, 7 for -5. It may lie far off
    // the screen but must still fit 16 bits.
    EXPECT_EQ(t.app.state.editRow, std::max(-32768, std::min(32767, 2 - top)));
  }
}

}  // namespace
}  // namespace formulon::screen
