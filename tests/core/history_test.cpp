// The steps the history keeps: what a change did, found by comparing the sheet with the copy it
// kept, and put back.
#include "state/history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "text_memory.h"

namespace formulon {
namespace {

// A sheet of 1000 lines "line 0", "line 1", ... and a history that has taken it.
struct LongSheet : ::testing::Test {
  LongSheet() {
    for (int i = 0; i < 1000; ++i) sheet->line(i) = toText("line " + std::to_string(i));
  }
  // The change is one step of a few lines, whatever it moved.
  void noteChange(CursorPlace cursor) {
    history.noteChanges(*sheet, cursor, cursor);
    EXPECT_EQ(history.undoSteps(), 1u);
    EXPECT_LT(history.bytes(), 400);
  }

  std::unique_ptr<Sheet> sheet = std::make_unique<Sheet>();
  History history;
  std::int16_t lastLine = 999;
};

// An empty line inserted is a step of that one line; undone, the lines below move back up and
// lastLine with them.
TEST_F(LongSheet, AnInsertedLineIsOneLineOfTheStep) {
  history.restart(*sheet);
  sheet->insert(500, 1000);
  lastLine = 1000;
  noteChange(CursorPlace{500, 0, 490});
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

// A deleted line comes back with its value, the lines below moving down.
TEST_F(LongSheet, ADeletedLineComesBackWithItsValue) {
  sheet->value(10) = 2.5;
  sheet->value(11) = 7;
  history.restart(*sheet);
  sheet->remove(10, 999);
  lastLine = 998;
  noteChange(CursorPlace{10, 3, 0});
  history.undo(*sheet, lastLine);
  EXPECT_EQ(lastLine, 999);
  EXPECT_EQ(sheet->line(10), std::string("line 10"));
  EXPECT_EQ(sheet->value(10), 2.5);
  EXPECT_EQ(sheet->line(11), std::string("line 11"));
  EXPECT_EQ(sheet->value(11), 7);
}

}  // namespace
}  // namespace formulon
