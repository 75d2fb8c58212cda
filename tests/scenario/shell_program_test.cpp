// The calculator from the shell as a built program: what reaches standard output, the exit
// status, and the refusals of bad usage, none of which touches a working file.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "shell_command.h"

namespace formulon::testing {
namespace {

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ShellProgram, PrintsOnlyTheResultsAndLeavesNoWorkingFile) {
  ScratchDir folder;
  const CommandResult run = runShellCommand(folder.root(), "formulon -e 2+3 -b q2.0000 -e '255?h'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5\n=1.41421\nFF\n");  // no control sequence of a terminal
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(folder.exists("TALLY.FML"));
}

TEST(ShellProgram, ReadsStandardInputAndFailsWithStatusOne) {
  ScratchDir folder;
  const CommandResult run = runShellCommand(folder.root(), "formulon -e -", "2+3\n2+&3\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "5\n5\n");
  EXPECT_EQ(lineCount(run.err), 1) << run.err;
}

TEST(ShellProgram, PrintLeavesTheWorkingFileAndItsFolderAsTheyWere) {
  ScratchDir folder;
  const std::string sheet =
      "ZQA=0\r\n'total\r\n2\r\n3\r\n\x9C"
      "2+\x9C"
      "3\r\n";
  folder.write("TALLY.FML", sheet);
  const CommandResult run = runShellCommand(folder.root(), "formulon --print TALLY.FML; ls");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "'total\n2\t2\n3\t3\n\u00A32+\u00A33\t5\nTALLY.FML\n");
  EXPECT_EQ(folder.read("TALLY.FML"), sheet);
}

// Output that cannot be written ends the run with status 1: a full disk or a closed stream with a
// note on standard error, a reader that has gone quietly.
struct OutputFault {
  const char* command;
  const char* err;
};
const OutputFault OutputFaults[] = {
    {"formulon -e 1 -e 2 > /dev/full",
     "formulon: cannot write to standard output: No space left on device; stopped\n"},
    {"formulon -e 1 -e 2 >&-",
     "formulon: cannot write to standard output: Bad file descriptor; "
     "stopped\n"},
    {"formulon -b q2.0000 > /dev/full",
     "formulon: cannot write to standard output: No space left on device; stopped\n"},
    {"printf 'ZQA=0\\r\\n1\\r\\n' > p.fml; formulon --print p.fml > /dev/full",
     "formulon: cannot write to standard output: No space left on device; stopped\n"},
    {"formulon -e 2+3 -e '2+&3' 2> /dev/full", ""},  // the note cannot be written either
    {"formulon -e 2+3 -e '2+&3' 2>&- 1>/dev/null", ""},
};

TEST(ShellProgram, OutputThatCannotBeWrittenEndsTheRunWithStatusOne) {
  for (const OutputFault& fault : OutputFaults) {
    ScratchDir folder;
    const CommandResult run = runShellCommand(folder.root(), fault.command);
    EXPECT_EQ(run.status, 1) << fault.command;
    EXPECT_EQ(run.err, fault.err) << fault.command;
  }
}

TEST(ShellProgram, AReaderThatHasGoneEndsTheRunAtOnceAndQuietly) {
  const CommandResult intoOutput = runIntoClosedPipe({"-e", "1", "-e", "2"}, 1);
  EXPECT_EQ(intoOutput.status, 1);
  EXPECT_EQ(intoOutput.err, "");
  const CommandResult intoErrors = runIntoClosedPipe({"-e", "2+&3", "-e", "1"}, 2);
  EXPECT_EQ(intoErrors.status, 1);
  EXPECT_EQ(intoErrors.out, "5\n");  // the run ended at the note
}

// A reader that takes one line and goes: the run ends at the next line it writes rather than
// reading all of its input.
TEST(ShellProgram, ALongInputEndsWhenItsReaderHasGone) {
  ScratchDir folder;
  const CommandResult run = runShellCommand(
      folder.root(),
      "{ yes 1+1 | head -c 100000000 | formulon -e -; echo $? > status; } | head -1; cat status");
  EXPECT_EQ(run.out, "2\n1\n");
}

TEST(ShellProgram, AFileNameInAMessageIsEscaped) {
  ScratchDir folder;
  const CommandResult run =
      runShellCommand(folder.root(), "formulon --print \"$(printf '/none/\\033]0;pwned\\007')\"");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "formulon: cannot read /none/\\x1b]0;pwned\\x07\n");
}

TEST(ShellProgram, BadUsageIsStatusTwoWithAOneLineMessage) {
  ScratchDir folder;
  const std::string before = "ZQA=0\r\n'kept\r\n";
  folder.write("TALLY.FML", before);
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
  EXPECT_FALSE(folder.exists("s.txt"));
}

}  // namespace
}  // namespace formulon::testing
