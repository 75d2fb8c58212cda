// Alt+W and Alt+L through whole-program runs: what goes on the clipboard, what the status line
// says about it, and when nothing is copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_runner.h"

namespace formulon::testing {
namespace {

using Texts = std::vector<std::string>;

std::string statusLine(const ScenarioResult& result) {
  std::string row = result.rows[24];
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The value as the show command writes it, and the text in UTF-8; the note stays until the next
// key.
TEST(Copy, ValueAndTextOfTheLine) {
  const std::string keys = "'two thirds<Enter>2<Enter>£2/3<Enter><Up><A-w><A-l>";
  const ScenarioResult copied = runScenario({std::nullopt, keys, {}});
  EXPECT_EQ(copied.clipboard, (Texts{".6666666666666666", "£2/3"}));
  EXPECT_EQ(statusLine(copied), " Copied the text of line 3: £2/3");
  EXPECT_TRUE(copied.sounds.empty());
  const ScenarioResult after = runScenario({std::nullopt, keys + "<Right>", {}});
  EXPECT_EQ(statusLine(after).substr(0, 15), " Line 3  Col 2 ");
}

// An answer line of a big-number command gives its number in full; the note shows as much of it
// as fits, and its length.
TEST(Copy, BigNumberAnswerInFull) {
  const std::string keys = "q2." + std::string(60, '0') + "<C-Enter><A-w>";
  const ScenarioResult result = runScenario({std::nullopt, keys, {}});
  ASSERT_EQ(result.clipboard.size(), 1u);
  const std::string& answer = result.clipboard[0];
  EXPECT_EQ(answer.substr(0, 42), "1.4142135623730950488016887242096980785696");
  EXPECT_EQ(answer.find_first_not_of("0123456789", 2), std::string::npos);
  const std::string head = " Copied the value of line 2: ";
  const std::string tail = "... (" + std::to_string(answer.size()) + " characters)";
  EXPECT_EQ(statusLine(result), head + answer.substr(0, 80 - head.size() - tail.size()) + tail);
}

// A comment has no value and an empty line no text: a beep, and the note says so; without a
// clipboard (the Linux console) nothing is copied either.
TEST(Copy, NothingToCopyOrNowhereToPutIt) {
  const ScenarioResult comment = runScenario({std::nullopt, "'note<A-w>", {}});
  EXPECT_TRUE(comment.clipboard.empty());
  EXPECT_EQ(comment.sounds, (Texts{"beep"}));
  EXPECT_EQ(statusLine(comment), " Line 1 is a comment: it has no value");

  const ScenarioResult empty = runScenario({std::nullopt, "<A-l>", {}});
  EXPECT_TRUE(empty.clipboard.empty());
  EXPECT_EQ(statusLine(empty), " Line 1 is empty");

  const auto noClipboard = [](App& app) { app.platform.clipboard = nullptr; };
  const ScenarioResult console = runScenario({std::nullopt, "12<A-w>", noClipboard});
  EXPECT_EQ(console.sounds, (Texts{"beep"}));
  EXPECT_EQ(statusLine(console),
            " This terminal has no clipboard (the Linux console): nothing copied");
}

}  // namespace
}  // namespace formulon::testing
