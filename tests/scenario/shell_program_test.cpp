// The calculator from the shell as a built program: what reaches standard output, the exit
// status, and the refusals of bad usage, none of which touches a working file.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "shell_command.h"

namespace formulon::testing {
namespace {

// Counts newlines, not the texts between them, so a message without a final newline counts as 0.
int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ShellProgram, PrintsOnlyTheResultsAndLeavesNoWorkingFile) {
  ScratchDir folder;
  // The quotes keep sh from taking the ? as a file name pattern.
  const CommandResult run = runShellCommand(folder.root(), "formulon -e 2+3 -b q2.0000 -e '255?h'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5\n=1.41421\nFF\n");  // no control sequence of a terminal
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(folder.exists("TALLY.FML"));
}

TEST(ShellProgram, ReadsStandardInputAndFailsWithStatusOne) {
  ScratchDir folder;
  // The second line still prints its 5, but its stray & costs one message and the exit status.
  const CommandResult run = runShellCommand(folder.root(), "formulon -e -", "2+3\n2+&3\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "5\n5\n");
  EXPECT_EQ(lineCount(run.err), 1) << run.err;
}

TEST(ShellProgram, PrintLeavesTheWorkingFileAndItsFolderAsTheyWere) {
  ScratchDir folder;
  // The literal breaks off after \x9C because a digit behind it would be read as part of the hex
  // escape.
  const std::string sheet =
      "ZQA=0\r\n'total\r\n2\r\n3\r\n\x9C"
      "2+\x9C"
      "3\r\n";
  folder.write("TALLY.FML", sheet);
  // The ls shows any file the print left beside TALLY.FML.
  const CommandResult run = runShellCommand(folder.root(), "formulon --print TALLY.FML; ls");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "'total\n2\t2\n3\t3\n\u00A32+\u00A33\t5\nTALLY.FML\n");
  EXPECT_EQ(folder.read("TALLY.FML"), sheet);
}

TEST(ShellProgram, BadUsageIsStatusTwoWithAOneLineMessage) {
  ScratchDir folder;
  const std::string before = "ZQA=0\r\n'kept\r\n";
  folder.write("TALLY.FML", before);
  // The script file exists, so --keys is not refused merely because it is missing.
  folder.write("keys.txt", "<F10>");
  const char* refusals[] = {
      "-e",
      "-b",
      "-e 1 --time-limit 0",
      "-e 1 --time-limit -2",
      "-e 1 --time-limit ten",
      "--time-limit 5",
      "--print",
      "--print missing.fml",
      "--print .",
      "-e 1 --print TALLY.FML",
      "-e 1 --keys keys.txt",
      "-b f12 --screen s.txt",
      "-e 1 TALLY.FML",
      "-x",
  };
  for (const char* arguments : refusals) {
    const CommandResult run = runShellCommand(folder.root(), std::string("formulon ") + arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_EQ(lineCount(run.err), 1) << arguments << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("formulon: ")) << run.err;
    EXPECT_EQ(folder.read("TALLY.FML"), before) << arguments;
  }
  // The refused --screen run must not have created its output file.
  EXPECT_FALSE(folder.exists("s.txt"));
}

}  // namespace
}  // namespace formulon::testing
