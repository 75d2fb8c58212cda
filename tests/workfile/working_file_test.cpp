/*
 * Checks loading, saving and rescuing of the working file against real files in a scratch folder,
 * with the app on a headless platform. Loading is tested by writing raw bytes, running them
 * through loadWorkingFile and comparing the lines from 0 to lastLine. Saving is tested by
 * comparing the file's exact bytes, or by loading it again into a second app. The failure tests
 * provoke real system errors and then check that the old file or the sheet is unchanged. Tests
 * that alter process-wide settings, such as a resource limit or an environment variable, put them
 * back before checking results.
 */
#include "workfile/working_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>

#include <random>
#include <string>
#include <vector>

#include "cp437_text.h"
#include "headless_app.h"
#include "scratch_dir.h"
#include "settings_text.h"
#include "workfile/rescue_file.h"

namespace formulon::workfile {
namespace {

using formulon::testing::cp437;
using formulon::testing::cp437Text;
using formulon::testing::DefaultSettings;
using formulon::testing::HeadlessApp;
using formulon::testing::ScratchDir;

// Loads bytes as a working file into the sheet of test.
void loadBytes(HeadlessApp& test, const ScratchDir& scratch, const std::string& bytes) {
  scratch.write("TALLY.FML", bytes);
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate(scratch.path("TALLY.FML"));
  // A failed ASSERT leaves only this helper; the calling test runs on with the sheet not loaded.
  ASSERT_TRUE(file);
  loadWorkingFile(test.app, std::move(file));
}

// lastLine is an index and is included, so a sheet with lastLine 0 gives one line, even if empty.
std::vector<std::string> sheetLines(const App& app) {
  std::vector<std::string> lines;
  for (int i = 0; i <= app.state.lastLine; ++i) lines.emplace_back(app.sheet.line(i));
  return lines;
}

struct RecordCase {
  const char* name;
  std::string bytes;  // the whole file; its first record is not a settings record and is dropped
  std::vector<std::string> lines;
};

std::string repeat(char c, std::size_t count) {
  return std::string(count, c);
}

// The lengths place line ends exactly on the loader's read borders. "h\r\n" takes 3 bytes, so
// 262140 more put the CR at byte 262144, and 1096 more put it at byte 1100. In RecordAcrossABlock
// the second record starts after 262005 bytes, leaving 139 of its 1000 characters in the first
// block. The NUL case gives its length, 8, because a plain literal would end at the NUL. A change
// of block size in the loader means new lengths here.
std::vector<RecordCase> recordCases() {
  return {
      {"EmptyFileGivesOneEmptyLine", "", {""}},
      {"CrLfRecords", "h\r\na\r\n\r\nb\r\n", {"a", "", "b"}},
      {"LastRecordWithoutLineEnd", "h\r\na\r\nb", {"a", "b"}},
      // The program writes lines of any length (chained big-number answers) and reads them back.
      {"LongRecordIsOneLine", "h\r\n" + repeat('x', 4500) + "\r\nz\r\n", {repeat('x', 4500), "z"}},
      {"RecordOfExactly2000EndsCleanly",
       "h\r\n" + repeat('x', 2000) + "\r\nz\r\n",
       {repeat('x', 2000), "z"}},
      {"RecordOf2001IsOneLine",
       "h\r\n" + repeat('x', 2001) + "\r\nz\r\n",
       {repeat('x', 2001), "z"}},
      // The loader reads blocks of 262144 bytes: here the CR is the last byte of the first one.
      {"CrLfAcrossABlock", "h\r\n" + repeat('y', 262140) + "\r\nz\r\n", {repeat('y', 262140), "z"}},
      {"BareCrAtTheEndOfABlock",
       "h\r\n" + repeat('y', 262140) + "\rz\r\n",
       {repeat('y', 262140), "z"}},
      // A record that runs on past the block is moved to its front and read on; one longer than
      // the block is taken in pieces.
      {"RecordAcrossABlock",
       "h\r\n" + repeat('a', 262000) + "\r\n" + repeat('b', 1000) + "\r\nz",
       {repeat('a', 262000), repeat('b', 1000), "z"}},
      {"RecordLongerThanTwoBlocks",
       "h\r\na\r\n" + repeat('c', 600000) + "\r\nz\r\n",
       {"a", repeat('c', 600000), "z"}},
      {"BareLfEndsARecord", "h\na\n\nb\n", {"a", "", "b"}},
      {"BareCrEndsARecordWithoutEatingTheNextByte", "h\rab\rcd\r", {"ab", "cd"}},
      {"CrCrLfIsABareCrThenCrLf", "h\r\r\na\r\r\n", {"", "a", ""}},
      {"MixedLineEnds", "h\r\na\nb\rc\r\nd", {"a", "b", "c", "d"}},
      // The CR is the last of the first 1100 bytes read; its LF, still in the file, is dropped.
      {"CrLfAcrossTheFirstRead",
       "h\r\n" + repeat('y', 1096) + "\r\nz\r\n",
       {repeat('y', 1096), "z"}},
      {"NulBytesAreText", std::string("h\r\na\0b\r\n", 8), {std::string("a\0b", 3)}},
      {"Cp437BytesAreKept", "h\r\n" + cp437("£1+Σ") + "\r\n", {cp437("£1+Σ")}},
  };
}

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, LoadsTheLines) {
  ScratchDir scratch;
  HeadlessApp test;
  loadBytes(test, scratch, GetParam().bytes);
  EXPECT_EQ(sheetLines(test.app), GetParam().lines);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(WorkingFile, RecordTest, ::testing::ValuesIn(recordCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// After the dropped first record come 2100 records; L0 to L2001 fill the sheet and the last 98 are
// ignored.
TEST(WorkingFile, LoadsAtMostLines0To2001) {
  ScratchDir scratch;
  HeadlessApp test;
  std::string bytes = "first\r\n";
  for (int i = 0; i < 2100; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  loadBytes(test, scratch, bytes);
  EXPECT_EQ(test.app.state.lastLine, 2001);
  EXPECT_EQ(test.app.sheet.line(0), "L0");
  EXPECT_EQ(test.app.sheet.line(2001), "L2001");
  EXPECT_EQ(test.app.sheet.line(2002), "");
}

TEST(WorkingFile, FileThatCouldNotBeOpenedLeavesTheSheet) {
  HeadlessApp test;
  test.app.sheet.line(1) = "' Could'nt open a working file.";
  loadWorkingFile(test.app, std::nullopt);
  EXPECT_EQ(test.app.state.lastLine, 0);
  EXPECT_EQ(test.app.sheet.line(1), "' Could'nt open a working file.");
}

// Random bytes, with line ends and NULs mixed in more often than chance would: every line stays
// within 2000 characters and the sheet within lines 0..2001.
TEST(WorkingFile, RandomBytesLoadIntoTheSheet) {
  ScratchDir scratch;
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(random() % 9000, '\0');
    for (char& byte : bytes) {
      const unsigned pick = random() % 16;
      byte = pick == 0 ? '\r' : pick == 1 ? '\n' : pick == 2 ? '\0' : static_cast<char>(random());
    }
    // A new app for each round keeps lines of an earlier, longer file out of the checks.
    HeadlessApp test;
    loadBytes(test, scratch, bytes);
    ASSERT_GE(test.app.state.lastLine, 0);
    ASSERT_LE(test.app.state.lastLine, 2001);
    std::size_t total = 0;
    for (const std::string& line : sheetLines(test.app)) {
      // The loader itself keeps longer records whole, as the cases above show. The bound holds for
      // this input because about one byte in eight ends a record.
      ASSERT_LE(line.size(), 2000u);
      total += line.size();
    }
    // Line ends and the first record are dropped and nothing is added, so the lines cannot hold
    // more than the file.
    EXPECT_LE(total, bytes.size());
  }
}

TEST(WorkingFile, SettingsRecordOfTheDefaults) {
  EXPECT_EQ(settingsRecord(ProgramState{}), DefaultSettings);
  ProgramState state;
  state.currentLine = 1234;
  state.cursorColumn = -7;
  state.palette[16] = 5;
  // Only B, E and W differ from the defaults: they carry currentLine, cursorColumn and
  // palette[16].
  EXPECT_EQ(settingsRecord(state),
            "ZQA=0 B=1234 C=0 D=0 E=-7 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 "
            "R=59 S=-1 T=1 U=62 V=55 W=5");
}

TEST(WorkingFile, SavesTheSettingsAndEveryLineWithCrLf) {
  ScratchDir scratch;
  HeadlessApp test;
  test.app.state.workFilePath = scratch.path("TALLY.FML");
  test.app.state.lastLine = 0;
  ASSERT_TRUE(saveWorkingFile(test.app, test.app.state.workFilePath));
  // Even a sheet of one empty line is written as a record, hence the second CR LF.
  EXPECT_EQ(scratch.read("TALLY.FML"), DefaultSettings + "\r\n\r\n");

  test.app.state.lastLine = 3;
  test.app.sheet.line(0) = cp437Text("2x^3+£1");
  test.app.sheet.line(2) = "' note";
  test.app.sheet.line(3) = repeat('9', 2000);
  test.app.sheet.line(4) = "beyond the last line";
  ASSERT_TRUE(saveWorkingFile(test.app, test.app.state.workFilePath));
  EXPECT_EQ(scratch.read("TALLY.FML"),
            DefaultSettings + cp437("\r\n2x^3+£1\r\n\r\n' note\r\n") + repeat('9', 2000) + "\r\n");
  EXPECT_TRUE(test.sounds().empty());
}

TEST(WorkingFile, FullSheetSurvivesASaveAndALoad) {
  ScratchDir scratch;
  HeadlessApp saving;
  saving.app.state.workFilePath = scratch.path("TALLY.FML");
  saving.app.state.lastLine = 2000;
  for (int i = 0; i <= 2000; ++i) {
    saving.app.sheet.line(i) =
        repeat(static_cast<char>('a' + i % 26), static_cast<std::size_t>(1 + (i * 37) % 2000));
  }
  ASSERT_TRUE(saveWorkingFile(saving.app, saving.app.state.workFilePath));
  HeadlessApp loading;
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate(scratch.path("TALLY.FML"));
  ASSERT_TRUE(file);
  loadWorkingFile(loading.app, std::move(file));
  ASSERT_EQ(loading.app.state.lastLine, 2000);
  EXPECT_EQ(sheetLines(loading.app), sheetLines(saving.app));
}

TEST(WorkingFile, FailedOpenShowsTheDiskErrorAndTakesOneKey) {
  ScratchDir scratch;
  HeadlessApp test;
  // The folder "missing" does not exist, so the file cannot be created.
  test.app.state.workFilePath = scratch.path("missing/TALLY.FML");
  test.app.state.lastLine = 0;
  test.app.sheet.line(0) = "kept";
  test.keys().type("xy");
  EXPECT_FALSE(saveWorkingFile(test.app, test.app.state.workFilePath));
  EXPECT_NE(test.app.state.errorCode, 0);
  std::string row;
  // The message is 53 characters long and starts at column 14 of row 14.
  for (int column = 14; column < 14 + 53; ++column)
    row += static_cast<char>(test.screen().cell(0, 14, column).ch);
  EXPECT_EQ(row, "DISK ERROR or THE WORKING FILE MAY BE WRITE PROTECTED");
  EXPECT_FALSE(test.screen().cursorVisible());
  EXPECT_EQ(test.keys().readKey(), std::nullopt);  // x was taken
  // The second scripted key arrives only after this wait; getting y shows that the save took one
  // key and no more.
  test.keys().waitKey();
  EXPECT_EQ(test.keys().readKey(), platform::Key::plain('y'));
  EXPECT_EQ(test.app.sheet.line(0), "kept");
}

// A write that fails part way (here: the file-size limit) leaves the old file as it was.
TEST(WorkingFile, FailedWriteKeepsTheOldFile) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", "old content\r\n");
  HeadlessApp test;
  test.app.state.workFilePath = scratch.path("TALLY.FML");
  test.app.state.lastLine = 10;
  for (int i = 0; i <= 10; ++i) test.app.sheet.line(i) = repeat('n', 1500);
  // Eleven lines of 1500 characters need over 16000 bytes, so the limit of 4096 is hit in the
  // middle of the write.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered, since an ordinary user could not raise a lowered hard limit
  // again.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool written = writeWorkingFile(test.app, test.app.state.workFilePath);
  // The limit holds for the whole process, so it is lifted before any check can fail and leave the
  // test.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(scratch.read("TALLY.FML"), "old content\r\n");
  EXPECT_EQ(test.app.sheet.line(10), repeat('n', 1500));
}

TEST(WorkingFile, WriteProtectedFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "write protection does not hold for root";
  ScratchDir scratch;
  scratch.write("TALLY.FML", "protected\r\n");
  // The folder stays writable, so renaming a new file over this one would succeed despite its
  // mode; the content check below would notice.
  ASSERT_EQ(chmod(scratch.path("TALLY.FML").c_str(), 0444), 0);
  HeadlessApp test;
  test.app.state.lastLine = 0;
  EXPECT_FALSE(writeWorkingFile(test.app, scratch.path("TALLY.FML")));
  EXPECT_EQ(scratch.read("TALLY.FML"), "protected\r\n");
}

TEST(WorkingFile, RescueFileGoesToTheDataFolder) {
  ScratchDir scratch;
  const char* saved = getenv("XDG_DATA_HOME");
  // The value is copied because setenv may invalidate the string getenv returned; afterwards the
  // pointer only tells whether the variable was set.
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", scratch.path("data").c_str(), 1);
  HeadlessApp test;
  test.app.state.workFilePath = "/nowhere/TALLY.FML";
  test.app.state.lastLine = 1;
  test.app.sheet.line(0) = "1+1";
  const std::string first = writeRescueFile(test.app);
  const std::string second = writeRescueFile(test.app);
  // Restored before the assertions, as a failed ASSERT would return at once and leave later tests
  // with the scratch folder.
  if (saved) {
    setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.rfind(scratch.path("data/formulon/TALLY-"), 0), 0u) << first;
  EXPECT_TRUE(first.ends_with(".FML")) << first;
  const auto folder = std::filesystem::status(scratch.path("data/formulon")).permissions();
  // The folder must be open to its owner alone, mode 0700, since the rescue file holds the user's
  // sheet.
  EXPECT_EQ(folder & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  EXPECT_NE(first, second);  // a second rescue never overwrites the first
  std::ifstream in(first, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, DefaultSettings + "\r\n1+1\r\n\r\n");
}

}  // namespace
}  // namespace formulon::workfile
