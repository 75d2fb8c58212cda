#include "core/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "scratch_dir.h"
#include "settings_text.h"
#include "test_app.h"

namespace formulon {
namespace {

using formulon::testing::DefaultSettings;
using formulon::testing::ScratchDir;
using formulon::testing::TestApp;

// Runs the test inside a scratch directory, which is the current directory meanwhile.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(scratch.path("").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

  ScratchDir scratch;

 private:
  char saved_[4096] = {};
};

TEST_F(StartUpTest, WorkingFilePathFollowsTheArgumentAndWhereTheFileIs) {
  std::filesystem::create_directory(scratch.path("program"));
  const std::string program = scratch.path("program") + "/";
  scratch.write("program/ONLY.FML", "x");
  scratch.write("program/BOTH.FML", "x");
  scratch.write("BOTH.FML", "x");
  const struct {
    const char* argument;
    std::string path;
  } cases[] = {
      {"", "TALLY.FML"},
      {"abc", "TALLY.FML"},     // three characters are not enough
      {"   abc", "TALLY.FML"},  // leading blanks do not count
      {"  abcd", "abcd"},
      {"ONLY.FML", program + "ONLY.FML"},
      {"BOTH.FML", "BOTH.FML"},  // the current directory comes first
      {"NEW.FML", "NEW.FML"},    // a new working file is made where the user is
      {"/nowhere/X.FML", "/nowhere/X.FML"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseWorkFilePath(c.argument, program), c.path) << c.argument;
}

TEST_F(StartUpTest, NoWorkingFileStartsAnEmptySheetAndF10CreatesIt) {
  TestApp test;
  test.keys().append(platform::Key::extended(platform::scan::F10));
  const ExitOutcome outcome = startUp(test.app, "");
  EXPECT_TRUE(outcome.saved);
  EXPECT_EQ(test.app.state.workFilePath, "TALLY.FML");
  EXPECT_EQ(scratch.read("TALLY.FML"), DefaultSettings + "\r\n\r\n");
  EXPECT_EQ(test.app.state.currentLine, 0);
  EXPECT_EQ(test.app.state.cursorColumn, 0);
  EXPECT_EQ(test.screen().visiblePage(), 2);
  for (std::size_t i = 0; i <= 30; ++i) EXPECT_EQ(test.app.registers.upperRegs[i], EmptyValue) << i;
  EXPECT_EQ(test.app.registers.regX, EmptyValue);
  EXPECT_EQ(test.app.registers.regF, EmptyValue);
}

// The open fails: two comment lines and a beep; the save at the end fails as well, and after the
// disk-error message the sheet goes to a rescue file.
TEST_F(StartUpTest, WorkingFileThatCannotBeOpened) {
  setenv("XDG_DATA_HOME", scratch.path("data").c_str(), 1);
  TestApp test;
  test.keys().append(platform::Key::extended(platform::scan::F10));
  test.keys().type(" ");
  const ExitOutcome outcome = startUp(test.app, scratch.path("missing/WORK.FML"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(test.app.sheet.line(1), "' Could'nt open a working file.");
  EXPECT_EQ(test.app.sheet.line(2), "' Check that it is not write protected.");
  ASSERT_FALSE(test.sounds().empty());
  EXPECT_EQ(test.sounds().front(), "beep");
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.rescuePath.rfind(scratch.path("data/formulon/WORK-"), 0), 0u)
      << outcome.rescuePath;
  EXPECT_FALSE(scratch.exists("missing"));
  // The message stands on page 2, the page shown at the end.
  EXPECT_EQ(test.screen().visiblePage(), 2);
  std::string message;
  for (int column = 14; column < 24; ++column)
    message += static_cast<char>(test.screen().cell(2, 14, column).ch);
  EXPECT_EQ(message, "DISK ERROR");
}

// A working file that can be read but not written (mode 0444 to a normal user) is told as
// read-only, and kept as one that cannot be read is: F10 leaves it, the sheet goes to a rescue
// file.
TEST_F(StartUpTest, WorkingFileThatCanOnlyBeReadIsToldAsReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  setenv("XDG_DATA_HOME", scratch.path("data").c_str(), 1);
  scratch.write("READONLY.FML", "ZQA=0\r\n'kept\r\n");
  ASSERT_EQ(chmod(scratch.path("READONLY.FML").c_str(), 0444), 0);
  TestApp test;
  test.keys().append(platform::Key::extended(platform::scan::F10));
  test.keys().type(" ");
  const ExitOutcome outcome = startUp(test.app, scratch.path("READONLY.FML"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(test.app.sheet.line(3), "' It is there but read-only: it stays as it is.");
  EXPECT_TRUE(test.app.readOnlyWorkFile);
  EXPECT_FALSE(outcome.saved);
  EXPECT_FALSE(outcome.rescuePath.empty());
  EXPECT_EQ(scratch.read("READONLY.FML"), "ZQA=0\r\n'kept\r\n");
}

// Something is there that cannot be read as the working file (a file of mode 000 to a normal
// user; a FIFO, a folder, a link that leads nowhere to anyone): the sheet says so, F10 leaves it
// as it was and the sheet goes to a rescue file.
TEST_F(StartUpTest, WorkingFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
  setenv("XDG_DATA_HOME", scratch.path("data").c_str(), 1);
  ASSERT_EQ(mkfifo(scratch.path("FIFO.FML").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(scratch.path("FOLDER.FML").c_str(), 0700), 0);
  ASSERT_EQ(symlink("nowhere/X.FML", scratch.path("LINK.FML").c_str()), 0);
  std::vector<std::string> names = {"FIFO.FML", "FOLDER.FML", "LINK.FML"};
  if (geteuid() != 0) {
    scratch.write("LOCKED.FML", "ZQA=0\r\n'kept\r\n");
    ASSERT_EQ(chmod(scratch.path("LOCKED.FML").c_str(), 0200), 0);
    names.push_back("LOCKED.FML");
  }
  for (const std::string& name : names) {
    TestApp test;
    test.keys().type("'typed");
    test.keys().append(platform::Key::extended(platform::scan::F10));
    test.keys().type(" ");
    const ExitOutcome outcome = startUp(test.app, scratch.path(name));
    EXPECT_EQ(test.app.sheet.line(1), "' Could'nt open a working file.") << name;
    EXPECT_EQ(test.app.sheet.line(3), "' It is there but cannot be read: it stays as it is.");
    EXPECT_EQ(test.app.sheet.line(4), "' At the end this sheet is saved to a rescue file.");
    EXPECT_FALSE(outcome.saved) << name;
    ASSERT_FALSE(outcome.rescuePath.empty()) << name;
    EXPECT_NE(scratch.read(outcome.rescuePath.substr(scratch.path("").size())).find("'typed"),
              std::string::npos);
    struct stat info {};
    ASSERT_EQ(lstat(scratch.path(name).c_str(), &info), 0) << name;
    EXPECT_FALSE(S_ISREG(info.st_mode) && name != "LOCKED.FML") << name;
  }
  unsetenv("XDG_DATA_HOME");
  if (geteuid() != 0) {
    chmod(scratch.path("LOCKED.FML").c_str(), 0600);
    EXPECT_EQ(scratch.read("LOCKED.FML"), "ZQA=0\r\n'kept\r\n");
  }
}

}  // namespace
}  // namespace formulon
