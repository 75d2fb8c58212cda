/*
 * Looks names up with findLabel in one small sheet, checking the line number returned and whether
 * the search beeps.
 */
#include "eval/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_app.h"

namespace formulon::eval {
namespace {

using testing::HeadlessApp;
using testing::loadSheet;

TEST(FindLabel, FindsTheLineNumberOfALabel) {
  struct Case {
    const char* name;
    Text label;
    // Counted from 1 in the order loaded, so "2+2:sum", the second text, gives 2; 0 means not
    // found.
    double line;
  };
  HeadlessApp t;
  loadSheet(t.app, {"1:top", "2+2:sum", "5 ' no:hidden", "x:suma", "7: tail", "3:last"});
  const std::vector<Case> cases = {
      {"LabelAfterTheColon", "sum", 2},
      {"NameIsAPrefixOfTheLabelText", "sum", 2},
      {"LongerNameOfALaterLabel", "suma", 4},
      {"LabelOnTheFirstLineIsNeverFound", "top", 0},
      {"LabelAfterAnApostropheIsNotALabel", "hidden", 0},
      {"LabelOnTheLastLine", "last", 6},
      {"TrailingBlanksMatchTheEndOfTheLine", "last  ", 6},
      {"OnlyTheTextDirectlyAfterTheColon", "tail", 0},
      {"Unknown", "nothing", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findLabel(t.app, c.label), c.line);
  }
  // Even the failed searches above must be silent, so the single beep expected below can only come
  // from the empty name.
  EXPECT_TRUE(t.sounds().empty());
  EXPECT_EQ(findLabel(t.app, ""), 0);
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"beep"});
}
}  // namespace
}  // namespace formulon::eval
