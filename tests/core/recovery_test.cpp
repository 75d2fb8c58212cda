#include "core/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "core/main_loop.h"
#include "scratch_dir.h"
#include "test_app.h"
#include "workfile/working_file.h"

namespace formulon {
namespace {

using formulon::testing::ScratchDir;
using formulon::testing::TestApp;

void fillSheet(App& app) {
  app.state.lastLine = 2;
  app.state.currentLine = 2;
  app.state.cursorColumn = 4;
  app.sheet.line(0) = "1+2";
  app.sheet.line(1) = "' note";
  app.sheet.line(2) = "x>A";
  app.sheet.value(0) = 3;
}

TEST(Recovery, BackupNameEndsInAnUnderscore) {
  // The last character is replaced, not appended to. A name that already ends in an underscore
  // stays the same, so its backup path is the file itself.
  EXPECT_EQ(backupPath("TALLY.FML"), "TALLY.FM_");
  EXPECT_EQ(backupPath("/home/u/a.fm_"), "/home/u/a.fm_");
}

TEST(Recovery, SavesTheBackupClearsTheTextsAndOpensTheBackup) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", "working file\r\n");
  TestApp test;
  fillSheet(test.app);
  test.app.state.workFilePath = scratch.path("TALLY.FML");
  test.keys().append(
      platform::Key::plain(platform::keycode::Escape));  // ends the memory-full screen
  std::optional<platform::ByteFile> backup = recoverFromMemoryFull(test.app);
  ASSERT_TRUE(backup);
  EXPECT_EQ(test.app.state.workFilePath, scratch.path("TALLY.FML"));
  const std::string settings(workfile::settingsRecord(test.app.state));
  EXPECT_EQ(scratch.read("TALLY.FM_"), settings + "\r\n1+2\r\n' note\r\nx>A\r\n");
  EXPECT_EQ(scratch.read("TALLY.FML"), "working file\r\n");
  for (const Text& line : test.app.sheet.texts()) EXPECT_TRUE(line.empty());
  EXPECT_EQ(test.app.sheet.value(0), 3);  // values stay with their lines
  ASSERT_FALSE(test.sounds().empty());
  EXPECT_EQ(test.sounds().front(), "beep");
  // One byte more than is read, and zeroed, so the three characters form a terminated string. They
  // begin the settings record, which shows that the file is handed back positioned at its start.
  char first[4] = {};
  EXPECT_EQ(backup->read(first, 3), 3u);
  EXPECT_EQ(std::string(first), "ZQA");
}

TEST(Recovery, BackupThatCannotBeWrittenKeepsTheSheet) {
  ScratchDir scratch;
  TestApp test;
  fillSheet(test.app);
  test.app.state.workFilePath = scratch.path("missing/TALLY.FML");
  test.keys().type("k");  // for the disk-error message
  test.keys().append(platform::Key::plain(platform::keycode::Escape));
  EXPECT_FALSE(recoverFromMemoryFull(test.app));
  EXPECT_EQ(test.app.state.workFilePath, scratch.path("missing/TALLY.FML"));
  EXPECT_EQ(test.app.sheet.line(0), "1+2");
  EXPECT_EQ(test.app.sheet.line(2), "x>A");
}

// A signal that ends the program while a key is awaited: the terminal runs its save hook there
// (the save at the end), and the program ends.
class SignalAtKeyWait : public platform::HeadlessKeyboard {
 public:
  std::function<void()> endSignal;
  void waitKey() override {
    if (endSignal) {
      std::exchange(endSignal, nullptr)();
      throw platform::InputEnded();
    }
    HeadlessKeyboard::waitKey();
  }
};

// The backup cannot be written (a folder has its name), so the disk-error message waits; the
// signal then saves the sheet under the working file's name, not the backup's.
TEST(Recovery, AnEndSignalAtTheBackupsDiskErrorSavesTheWorkingFile) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", "\r\n'old\r\n");
  std::filesystem::create_directory(scratch.path("TALLY.FM_"));
  platform::HeadlessPlatform headless;
  SignalAtKeyWait keyboard;
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app(platform);
  fillSheet(app);
  app.state.workFilePath = scratch.path("TALLY.FML");
  ExitOutcome outcome;
  keyboard.endSignal = [&] { outcome = saveAtEnd(app); };
  EXPECT_THROW(recoverFromMemoryFull(app), platform::InputEnded);
  EXPECT_TRUE(outcome.saved);
  EXPECT_EQ(outcome.rescuePath, "");
  const std::string settings(workfile::settingsRecord(app.state));
  EXPECT_EQ(scratch.read("TALLY.FML"), settings + "\r\n1+2\r\n' note\r\nx>A\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path("TALLY.FM_")));
}

}  // namespace
}  // namespace formulon
