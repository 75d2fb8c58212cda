// Undo with too little text memory for the lines it would bring back.
#include "core/edit_history.h"

#include <gtest/gtest.h>

#include <string>

#include "core/main_loop.h"
#include "test_app.h"

namespace formulon {
namespace {

using testing::TestApp;

// A deleted line of 1900 characters does not come back while fewer than the editing reserve
// would be left: a beep and a note, and the sheet as it is; with the room back, it comes back.
TEST(Undo, WaitsForTheTextMemoryOfTheLinesItBringsBack) {
  const testing::ScopedTextMemory pool(1 << 20);
  TestApp test;
  App& app = test.app;
  testing::loadSheet(app, {Text(1900, 'a'), toText("b")});
  startHistory(app);
  const EditorExit deletion = exitWithCode(platform::scan::AltD);
  ChangeRecord record(app, deletion);
  carryOutCommand(app, deletion);
  record.finish();
  ASSERT_EQ(app.sheet.line(0), std::string("b"));

  Text filler;
  testing::leaveFreeTextMemory(filler, EditMemoryReserve + 1000);
  undoChange(app);
  EXPECT_EQ(app.sheet.line(0), std::string("b"));
  EXPECT_EQ(test.sounds(), (std::vector<std::string>{"beep"}));
  EXPECT_EQ(app.statusNote, " Too little text memory to bring those lines back");

  releaseText(filler);
  undoChange(app);
  EXPECT_EQ(app.sheet.line(0), std::string(1900, 'a'));
  EXPECT_EQ(app.sheet.line(1), std::string("b"));
}

}  // namespace
}  // namespace formulon
