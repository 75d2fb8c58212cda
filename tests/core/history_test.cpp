// The steps the history keeps: what a change did, found by comparing the sheet with the copy it
// kept, and put back.
#include "state/history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "text_memory.h"

namespace formulon {
namespace {

// A sheet of `count` lines "line 0", "line 1", ...
std::unique_ptr<Sheet> numberedSheet(int count) {
  auto sheet = std::make_unique<Sheet>();
  for (int i = 0; i < count; ++i) sheet->line(i) = toText("line " + std::to_string(i));
  return sheet;
}

// An empty line inserted into a long sheet is a step of that one line, not of every line it
// moved; undone, the lines below move back up and lastLine with them.
TEST(HistoryStep, AnInsertedLineIsOneLineOfTheStep) {
  const std::unique_ptr<Sheet> sheet = numberedSheet(1000);
  History history;
  history.restart(*sheet);
  sheet->insert(500, 1000);
  history.noteChanges(*sheet, CursorPlace{500, 0, 490}, CursorPlace{500, 0, 490});
  EXPECT_LT(history.bytes(), 400);
  std::int16_t lastLine = 1000;
  EXPECT_EQ(history.undo(*sheet, lastLine), (CursorPlace{500, 0, 490}));
  EXPECT_EQ(lastLine, 999);
  EXPECT_EQ(sheet->line(500), std::string("line 500"));
  EXPECT_EQ(sheet->line(999), std::string("line 999"));
  EXPECT_EQ(sheet->line(1000), std::string());
  history.redo(*sheet, lastLine);
  EXPECT_EQ(lastLine, 1000);
  EXPECT_EQ(sheet->line(500), std::string());
  EXPECT_EQ(sheet->line(1000), std::string("line 999"));
}

// A line deleted from a long sheet comes back with its value, the lines below moving down.
TEST(HistoryStep, ADeletedLineComesBackWithItsValue) {
  const std::unique_ptr<Sheet> sheet = numberedSheet(1000);
  sheet->value(10) = 2.5;
  sheet->value(11) = 7;
  History history;
  history.restart(*sheet);
  sheet->remove(10, 999);
  history.noteChanges(*sheet, CursorPlace{10, 3, 0}, CursorPlace{10, 0, 0});
  EXPECT_LT(history.bytes(), 400);
  std::int16_t lastLine = 998;
  history.undo(*sheet, lastLine);
  EXPECT_EQ(lastLine, 999);
  EXPECT_EQ(sheet->line(10), std::string("line 10"));
  EXPECT_EQ(sheet->value(10), 2.5);
  EXPECT_EQ(sheet->line(11), std::string("line 11"));
  EXPECT_EQ(sheet->value(11), 7);
}

}  // namespace
}  // namespace formulon
