#include "state/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "headless_app.h"

namespace formulon {
namespace {

using formulon::testing::HeadlessApp;

// Text and value both carry the index, so after a move each entry still tells where it came from.
void fillSheet(App& app, int last) {
  app.state.lastLine = static_cast<std::int16_t>(last);
  for (int i = 0; i <= last; ++i) {
    app.sheet.line(i) = "L" + std::to_string(i);
    app.sheet.value(i) = i;
  }
}

TEST(ProgramState, InsertJustBeyondTheEndMovesNoText) {
  HeadlessApp test;
  fillSheet(test.app, 2);
  test.app.state.currentLine = 3;
  insertLine(test.app);
  EXPECT_EQ(test.app.state.lastLine, 3);
  EXPECT_EQ(test.app.sheet.line(2), "L2");
  EXPECT_EQ(test.app.sheet.line(3), "");
}

TEST(ProgramState, InsertAtCapacityMovesTheLastLineBeyondTheSheet) {
  HeadlessApp test;
  fillSheet(test.app, 2000);
  test.app.state.currentLine = 5;
  insertLine(test.app);
  EXPECT_EQ(test.app.state.lastLine, 2000);
  EXPECT_EQ(test.app.sheet.line(5), "");
  EXPECT_EQ(test.app.sheet.value(5), 0);
  EXPECT_EQ(test.app.sheet.line(6), "L5");
  EXPECT_EQ(test.app.sheet.line(2000), "L1999");
  EXPECT_EQ(test.app.sheet.line(2001), "");
  std::vector<Text> beyond;
  test.app.beyond.forEachLine([&beyond](const Text& line) { beyond.push_back(line); });
  EXPECT_EQ(beyond, std::vector<Text>{"L2000"});
}

// A big-number command on line index 2000 inserts its answer line at 2001.
TEST(ProgramState, InsertBelowTheLastReachableLineOnlyClearsTheSpareSlot) {
  HeadlessApp test;
  fillSheet(test.app, 2000);
  test.app.sheet.line(2001) = "spare";
  test.app.state.currentLine = 2001;
  insertLine(test.app);
  EXPECT_EQ(test.app.state.lastLine, 2000);
  EXPECT_EQ(test.app.sheet.line(2000), "L2000");
  EXPECT_EQ(test.app.sheet.line(2001), "");
}

// Lines pushed off the end, and lines a paste types beyond it, read in the order a sheet with
// room would hold them, however the two come in turn.
TEST(ProgramState, LinesBeyondTheSheetKeepTheOrderOfASheetWithRoom) {
  LinesBeyond beyond;
  beyond.pushFront("old");
  // The typed line goes in front of "old". Inserting b gives "bY", and the break at column 1
  // splits it into "b" and "Y".
  beyond.startTyping("Y", 0);
  beyond.typingLine().insert(0, "b");
  beyond.setTypingColumn(1);
  beyond.breakTypingLine();  // b, then Y with the typing point at its start
  beyond.stopTyping();
  // The store now reads a, b, Y, old. Z is then put in front, and breaking it at column 0 leaves
  // an empty line ahead of it, with Z as the typing line.
  beyond.pushFront("a");
  beyond.startTyping("Z", 0);
  beyond.breakTypingLine();
  std::vector<Text> lines;
  beyond.forEachLine([&lines](const Text& line) { lines.push_back(line); });
  EXPECT_EQ(lines, (std::vector<Text>{"", "Z", "a", "b", "Y", "old"}));
  EXPECT_EQ(beyond.typingLine(), "Z");
  EXPECT_TRUE(beyond.lineMoved());
}

TEST(ProgramState, InsertWithTextMemoryShortStartsTheRecovery) {
  // Declared before the app so that the small pool outlives the texts of the app.
  formulon::testing::ScopedTextMemory pool(1 << 20);
  HeadlessApp test;
  fillSheet(test.app, 3);
  // The last slot of the sheet serves as filler, away from the lines under test.
  formulon::testing::leaveFreeTextMemory(test.app.sheet.line(Sheet::Slots - 1), 3499);
  test.app.state.currentLine = 1;
  EXPECT_THROW(insertLine(test.app), MemoryFullRestart);
  // The exception must come before any change: count and text are still those from before the
  // call.
  EXPECT_EQ(test.app.state.lastLine, 3);
  EXPECT_EQ(test.app.sheet.line(1), "L1");
}

TEST(ProgramState, DeleteMovesBothArraysUp) {
  HeadlessApp test;
  fillSheet(test.app, 3);
  test.app.state.currentLine = 1;
  deleteLine(test.app);
  EXPECT_EQ(test.app.state.lastLine, 2);
  EXPECT_EQ(test.app.sheet.line(1), "L2");
  EXPECT_EQ(test.app.sheet.value(1), 2);
  // The place freed at the end is emptied in both arrays, so no copy of the old last line stays
  // behind.
  EXPECT_EQ(test.app.sheet.line(3), "");
  EXPECT_EQ(test.app.sheet.value(3), 0);
}

TEST(ProgramState, SwapStaysWithinLines0To2000) {
  HeadlessApp test;
  fillSheet(test.app, 2000);
  test.app.state.moveMode = 1;
  test.app.state.currentLine = 2000;
  swapWithPrevious(test.app);
  EXPECT_EQ(test.app.sheet.line(2000), "L2000");
  EXPECT_EQ(test.app.state.redrawMark, 2000);
  test.app.state.currentLine = 1999;
  swapWithPrevious(test.app);
  EXPECT_EQ(test.app.sheet.line(1999), "L1998");
  EXPECT_EQ(test.app.sheet.value(1998), 1999);
  test.app.state.moveMode = 0;
  test.app.state.currentLine = 5;
  swapWithPrevious(test.app);
  // Outside move mode the text stays put and just the redraw mark follows the current line.
  EXPECT_EQ(test.app.sheet.line(5), "L5");
  EXPECT_EQ(test.app.state.redrawMark, 5);
}

TEST(ProgramState, ResetEmptiesTheNamedRegistersButNotTheLastOne) {
  HeadlessApp test;
  test.app.registers.upperRegs.fill(7);
  resetRegisters(test.app);
  for (std::size_t i = 0; i <= 30; ++i) EXPECT_EQ(test.app.registers.upperRegs[i], EmptyValue) << i;
  // Index 31 lies past the registers that the reset empties and keeps its 7.
  EXPECT_EQ(test.app.registers.upperRegs[31], 7);
}

TEST(ProgramState, FieldsTakeOnly16BitValues) {
  std::int16_t field = 5;
  EXPECT_TRUE(assignIfFits(field, -32768));
  EXPECT_EQ(field, -32768);
  EXPECT_FALSE(assignIfFits(field, 32768));
  EXPECT_FALSE(assignIfFits(field, -32769));
  // A refused value leaves the field as it was.
  EXPECT_EQ(field, -32768);
  EXPECT_EQ(saturatedField(40000), 32767);
  EXPECT_EQ(saturatedField(-40000), -32768);
  // Rounded to the nearest, halves to the even one; what does not fit or is not finite is refused.
  EXPECT_TRUE(assignRoundedIfFits(field, 2.5));
  EXPECT_EQ(field, 2);
  EXPECT_TRUE(assignRoundedIfFits(field, -32768.4));
  EXPECT_EQ(field, -32768);
  // The tie goes to the even neighbour 32768, one more than 16 bits can hold. By the same rounding
  // -32768.4 above still fits, as it becomes -32768.
  EXPECT_FALSE(assignRoundedIfFits(field, 32767.5));
  EXPECT_FALSE(assignRoundedIfFits(field, std::nan("")));
  EXPECT_EQ(field, -32768);
}

}  // namespace
}  // namespace formulon
