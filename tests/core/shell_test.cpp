#include "core/shell.h"

#include <gtest/gtest.h>

#include <sstream>

#include "scratch_dir.h"

namespace formulon {
namespace {

using Kind = ShellLine::Kind;

struct ShellRun {
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ShellRun runWith(const CommandLine& options, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  ShellRun run;
  run.status = runShell(options, in, out, err);
  run.out = linesOf(out.str());
  run.err = linesOf(err.str());
  return run;
}

CommandLine linesOfKind(Kind kind, const std::vector<std::string>& texts, double seconds = 10) {
  CommandLine options;
  for (const std::string& text : texts) options.shellLines.push_back(ShellLine{kind, text});
  options.timeLimit = seconds;
  return options;
}

// True when err holds a note on this line.
bool noted(const ShellRun& run, const std::string& line) {
  const std::string start = "formulon: " + line + ": ";
  for (const std::string& note : run.err) {
    if (note.starts_with(start)) return true;
  }
  return false;
}

struct FormulaCase {
  const char* formula;
  const char* printed;
  bool fails = false;
};

// One session, in this order: registers and lines carry from one formula to the next.
const FormulaCase Session[] = {
    {"2+3", "5"},
    {"x=4", "4"},
    {"2+3x", "14"},
    {"#", "4"},      // the fourth formula stands on line 4
    {"£3*2", "28"},  // line 3 is evaluated afresh
    {"3-3", "0"},    // a zero is stored as 1e-99
    {"-1/20", "-5E-002"},
    {"255?h", "FF"},  // the show commands print what they wrote after "'= ", sign blank off
    {"-255?h", "-FF"},
    {"0.5?h", ".8"},
    {"5?b", "101"},
    {"0.01?b", ""},  // below 2^-4.5 only the sign is written
    {"1.36753333?g", "1\u00B022'03.1200\""},
    {"-0.5?g", "-0\u00B030'00.0000\""},
    {"2+3?", "5"},
    {"255?h'=  FF", "FF"},   // a line the show command wrote before
    {"5 'what?h'= 7", "5"},  // a "?" in a comment shows nothing
    {"", "0"},
    {"q-9", "3", true},                        // the warning tune: the root of the magnitude
    {"2+&3", "5", true},                       // a character of no class beeps and is skipped
    {"((2+3", "5", true},                      // brackets left open
    {"e300", "2.099062256753063E+100", true},  // the exponent is held at 231
    {"$nowhere:", "0", true},                  // a jump to a label has no value
    {"\u20AC", "", true},                      // no code page 437 form
    {"2\xFF", "", true},                       // no UTF-8
    {"x", "4"},                                // the failures changed nothing
};

TEST(Shell, FormulasPrintTheirValuesAndFailuresAreNoted) {
  std::vector<std::string> formulas;
  std::vector<std::string> printed;
  for (const FormulaCase& entry : Session) {
    formulas.emplace_back(entry.formula);
    printed.emplace_back(entry.printed);
  }
  const ShellRun run = runWith(linesOfKind(Kind::Formula, formulas));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, printed);
  for (const FormulaCase& entry : Session) {
    const std::string formula = entry.formula;
    if (formula == "\u20AC" || formula == "2\xFF") continue;  // not written back in a note
    EXPECT_EQ(noted(run, formula), entry.fails) << formula;
  }
  for (const char* note : {"formulon: a line holds U+20AC, which code page 437 lacks",
                           "formulon: a line is not UTF-8"}) {
    EXPECT_NE(std::find(run.err.begin(), run.err.end(), note), run.err.end()) << note;
  }
}

TEST(Shell, SucceedsWhenNoLineFails) {
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"x=3", "xx"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, (std::vector<std::string>{"3", "9"}));
  EXPECT_TRUE(run.err.empty());
}

TEST(Shell, AFormulaLongerThanALineHoldsIsRefused) {
  const std::string longest = std::string(1999, ' ') + "5";
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {longest, " " + longest}));
  EXPECT_EQ(run.out, (std::vector<std::string>{"5", ""}));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(noted(run, " " + longest));
}

// Lines 1 to 2001 take the first 2001 formulas; there is no line for one more.
TEST(Shell, AFullSheetTakesNoMoreFormulas) {
  std::string input;
  for (int k = 0; k < 2002; ++k) input += "7\n";
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"-"}), input);
  ASSERT_EQ(run.out.size(), 2002u);
  EXPECT_EQ(run.out[2000], "7");
  EXPECT_EQ(run.out[2001], "");
  EXPECT_EQ(run.err, (std::vector<std::string>{"formulon: 7: the sheet is full"}));
  EXPECT_EQ(run.status, 1);
}

// "-" stands for the lines of standard input, in its turn among the others.
TEST(Shell, StandardInputTakesItsTurn) {
  CommandLine options = linesOfKind(Kind::Formula, {"x=1", "-", "x"});
  const ShellRun run = runWith(options, "x=2\r\n3x\n");
  EXPECT_EQ(run.out, (std::vector<std::string>{"1", "2", "6", "2"}));
  EXPECT_EQ(run.status, 0);
}

struct BigCase {
  const char* command;
  const char* printed;  // nullptr: a number line, which prints nothing
  bool fails = false;
};

// Each answer is the line above the next command.
const BigCase Chain[] = {
    {"q2.0000000000", "=1.41421356237"},
    {"*3", "=4.24264068711"},
    {"12", nullptr},
    {"/5", "=2 :2"},
    {"   *7", "=14"},  // the leading blanks go, as Ctrl+Enter removes them
    {"f12", "f6*2*1"},
    {"f6*2*1", "f3*2*2*1"},
    {"/0", "='ERROR", true},
    {"f12.5", " Remove decimal point", true},
    {"\u00A32", "=1.41421356237"},  // the fetch prints the line fetched
    {"!2.5", "=  3.323350970447842"},
};

TEST(Shell, BigNumberCommandsChainDownTheSheet) {
  std::vector<std::string> commands;
  std::vector<std::string> printed;
  for (const BigCase& entry : Chain) {
    commands.emplace_back(entry.command);
    if (entry.printed != nullptr) printed.emplace_back(entry.printed);
  }
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, commands));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, printed);
  for (const BigCase& entry : Chain) {
    EXPECT_EQ(noted(run, entry.command), entry.fails) << entry.command;
  }
}

TEST(Shell, AnArithmeticCommandOnTheFirstLineHasNoLineAbove) {
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, {"+3"}));
  EXPECT_EQ(run.out, (std::vector<std::string>{"' No line above"}));
  EXPECT_EQ(run.status, 1);
}

// The loop on line 2 never ends; the time limit stops it as F1 would, and the next formula runs
// as usual.
TEST(Shell, TheTimeLimitStopsAnEndlessLoopAndTheNextLineRuns) {
  const ShellRun run =
      runWith(linesOfKind(Kind::Formula, {"'count", "(z+1)>z0+\u00A32", "2+3"}, 0.1));
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.out.size(), 3u);
  EXPECT_EQ(run.out[2], "5");
  EXPECT_EQ(run.err, (std::vector<std::string>{
                         "formulon: (z+1)>z0+\u00A32: stopped by the time limit of 0.1 s, as F1 "
                         "stops a calculation"}));
}

// F1 does not stop the factor finder; the time limit stops it as Escape does.
TEST(Shell, TheTimeLimitStopsTheFactorFinder) {
  // A product of two primes of 50 digits: no method factors it within the limit.
  const std::string number =
      "1522605027922533360535618378132637429718068114961380688657908494580122963258952897654000"
      "350692006139";
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, {"f" + number, "f12"}, 0.1));
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.out.size(), 2u);
  EXPECT_TRUE(run.out[0].starts_with(number + "*")) << run.out[0];
  EXPECT_TRUE(run.out[0].ends_with(" 'Last value tested")) << run.out[0];
  EXPECT_EQ(run.out[1], "f6*2*1");
  EXPECT_EQ(run.err.size(), 1u);
}

TEST(Shell, PrintEvaluatesEveryLineOfAWorkingFileAndLeavesItAsItWas) {
  testing::ScratchDir scratch;
  const std::string sheet =
      "ZQA=0 B=3\r\n'Sheet\r\n12.5\r\n7.25\r\n\x9C"
      "2+\x9C"
      "3\r\n255?h\r\n\r\n(z+1)>z0+\x9C"
      "7\r\n2+&3\r\n$end:\r\n'end :end\r\n";
  scratch.write("SHEET.FML", sheet);
  CommandLine options;
  options.printFile = scratch.path("SHEET.FML");
  options.timeLimit = 0.1;
  const ShellRun run = runWith(options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "'Sheet",
                         "12.5\t12.5",
                         "7.25\t7.25",
                         "\u00A32+\u00A33\t19.75",
                         "255?h'=  FF\t255",
                         "",
                         "(z+1)>z0+\u00A37\t1",
                         "2+&3\t5",
                         "$end:\t0",
                         "'end :end",
                     }));
  ASSERT_EQ(run.err.size(), 3u);
  EXPECT_TRUE(run.err[0].starts_with("formulon: line 7: stopped by the time limit")) << run.err[0];
  EXPECT_TRUE(run.err[1].starts_with("formulon: line 8: beeped")) << run.err[1];
  EXPECT_TRUE(run.err[2].starts_with("formulon: line 9: asks for a jump")) << run.err[2];
  EXPECT_EQ(scratch.read("SHEET.FML"), sheet);
}

TEST(Shell, PrintOfAFileThatCannotBeReadIsBadUsage) {
  testing::ScratchDir scratch;
  for (const std::string& path : {scratch.path("missing.fml"), scratch.root()}) {
    CommandLine options;
    options.printFile = path;
    const ShellRun run = runWith(options);
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_EQ(run.err, (std::vector<std::string>{"formulon: cannot read " + path}));
  }
}

}  // namespace
}  // namespace formulon
