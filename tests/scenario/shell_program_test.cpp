// The calculator from the shell as a built program: what reaches standard output, the exit
// status, and the refusals of bad usage, none of which touches a working file.
#include <gtest/gtest.h>

#include <sstream>

#include "cp437_text.h"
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
  const std::string sheet = cp437("ZQA=0\r\n'total\r\n2\r\n3\r\n£2+£3\r\n");
  folder.write("TALLY.FML", sheet);
  const CommandResult run = runShellCommand(folder.root(), "formulon --print TALLY.FML; ls");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "'total\n2\t2\n3\t3\n\u00A32+\u00A33\t5\nTALLY.FML\n");
  EXPECT_EQ(folder.read("TALLY.FML"), sheet);
}

// Output that cannot be written ends the run with status 1: a full disk or a closed stream with a
// note on standard error, a reader that has gone quietly. The usage text and the version too.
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
    {"formulon --help > /dev/full",
     "formulon: cannot write to standard output: No space left on device\n"},
    {"formulon --version >&-", "formulon: cannot write to standard output: Bad file descriptor\n"},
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

// --factor writes what factor(1) writes, byte for byte, for every number factor handles: small
// ones, prime powers, the edges of 64 bits, numbers of 40 digits, and the forms factor reads
// ("+12", "012").
const char* const FactorTable =
    "0 1 2 3 4 5 6 7 8 9 10 12 97 100 +12 012 00 "
    "1024 3486784401 3909821048582988049 "  // 2^10, 3^20, 7^22
    "4294967295 4294967296 4294967297 9223372036854775807 9223372036854775808 "
    "18446744073709551557 18446744073709551615 18446744073709551616 18446744073709551617 "
    "170141183460469231731687303715884105727 170141183460469231731687303715884105728 "
    "12157665459056928801 "                      // 3^40
    "1000000000000000000000000000000000000001 "  // 40 digits, factors of up to 12
    "5444517870735015415413993718908291383296";  // 2^132

// factor(1) is asked one number at a time: given many, it may write its lines out of their order.
TEST(ShellProgram, FactorWritesWhatFactorWrites) {
  ScratchDir folder;
  if (runShellCommand(folder.root(), "factor 12").status != 0) {
    GTEST_SKIP() << "no factor(1) to compare with";
  }
  std::string expected;
  std::istringstream numbers(FactorTable);
  for (std::string number; numbers >> number;) {
    expected += runShellCommand(folder.root(), "factor " + number).out;
  }
  const CommandResult ours =
      runShellCommand(folder.root(), std::string("formulon --factor ") + FactorTable);
  EXPECT_EQ(ours.status, 0) << ours.err;
  EXPECT_EQ(ours.out, expected);
  EXPECT_EQ(ours.err, "");
  // The numbers of standard input are its words, between blanks, tabs and line breaks; a
  // carriage return belongs to its word, which is then no number.
  const std::string input = "12\n\n 13 14\t15\r\n+16\n17";
  const CommandResult fromInput = runShellCommand(folder.root(), "formulon --factor", input);
  EXPECT_EQ(fromInput.out, runShellCommand(folder.root(), "factor", input).out);
  EXPECT_EQ(fromInput.status, 1);
}

// A balanced product of two primes of 20 digits each, which factor(1) does not finish within
// minutes.
TEST(ShellProgram, FactorTakesNumbersBeyondTheReachOfFactor) {
  ScratchDir folder;
  const CommandResult run =
      runShellCommand(folder.root(), "formulon --factor 3269002749337920307712761645366131956033");
  EXPECT_EQ(
      run.out,
      "3269002749337920307712761645366131956033: 36264961331429618747 90142182131731266739\n");
  EXPECT_EQ(run.status, 0);
}

// The helper picks PARI's sieve on one or two cores and FLINT's on more: the answers are the same.
TEST(ShellProgram, FactorGivesTheSameAnswerOnOneCoreAndOnEvery) {
  ScratchDir folder;
  if (runShellCommand(folder.root(), "taskset -c 0 true").status != 0) {
    GTEST_SKIP() << "no taskset to keep the program to one core";
  }
  // Two primes of 23 digits, within the sieve's range.
  const std::string command = "formulon --factor 2069366812508587945540551705951376259352442859";
  const std::string answer =
      "2069366812508587945540551705951376259352442859: 35561259554753352107893 "
      "58191606214689961719263\n";
  for (const char* cores : {"taskset -c 0 ", "taskset -c 0,1 ", ""}) {
    const CommandResult run = runShellCommand(folder.root(), std::string(cores) + command);
    EXPECT_EQ(run.out, answer) << cores;
    EXPECT_EQ(run.status, 0) << cores;
  }
}

// Reads the JSON lines of standard input back and writes each object's fields as a parser gives
// them: line | text | value | sounds | notes | ok, the lists joined by "; ", null as None.
constexpr const char* JsonReader =
    "import json, sys\n"
    "for line in sys.stdin:\n"
    "    o = json.loads(line)\n"
    "    assert sorted(o) == ['line', 'notes', 'ok', 'sounds', 'text', 'value'], o\n"
    "    print(o['line'], o['text'], o['value'], '; '.join(o['sounds']), '; '.join(o['notes']),\n"
    "          o['ok'], sep=' | ')\n";

struct JsonCase {
  const char* command;
  const char* input;
  const char* objects;  // as JsonReader writes them
};
const JsonCase JsonCases[] = {
    {"formulon --format json -e 2+3 -e '2+&3' -e \"$(printf '1\\t+2')\" -e \"3 'a \\\"b\\\" \\\\\" "
     "-e - -b q2",
     "\xff\n\n",
     "1 | 2+3 | 5 |  |  | True\n"
     "2 | 2+&3 | 5 | beep | line 2, column 3: '&' cannot be used here: 2+&3 | False\n"
     "3 | 1\t+2 | 3 | beep | line 3, column 2: '\\t' cannot be used here: 1\\t+2 | False\n"
     "4 | 3 'a \"b\" \\ | 3 |  |  | True\n"
     "5 | \\xff | None |  | line 5, byte 1: not UTF-8 | False\n"
     "6 |  | None |  |  | True\n"
     "7 | q2 | =1.4 | tone 2400 0.3 |  | True\n"},
    {"formulon --format json --factor 12 x", "",
     "1 | 12 | 12: 2 2 3 |  |  | True\n"
     "2 | x | None |  | number 2: 'x' is not a whole number of digits to factorise | False\n"},
    {"printf 'ZQA=0\\r\\n\\234' > s.fml && printf '1+1\\r\\n' >> s.fml && "
     "formulon --format json --print s.fml",
     "", "1 | \u00A31+1 | 2 |  |  | True\n"},
};

TEST(ShellProgram, JsonLinesReadBackWithAParser) {
  ScratchDir folder;
  folder.write("read.py", JsonReader);
  if (runShellCommand(folder.root(), "python3 -c 1").status != 0) GTEST_SKIP() << "no python3";
  for (const JsonCase& entry : JsonCases) {
    const CommandResult run = runShellCommand(
        folder.root(), std::string(entry.command) + " | python3 read.py", entry.input);
    EXPECT_EQ(run.out, entry.objects) << entry.command;
    EXPECT_EQ(run.err, "") << entry.command;
  }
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
      "-e 1 --screen-state s.txt",
      "-e 1 TALLY.FML",
      "-x",
      "--factor 12 -e 1",
      "--factor --ext 12",
      "--factor --digits 3 12",
      "--factor --keys keys.txt",
      "-e 1 --format xml",
      "--format json",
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
