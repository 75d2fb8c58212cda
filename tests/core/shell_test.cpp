#include "core/shell.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cp437_text.h"
#include "scratch_dir.h"
#include "state/text_pool.h"
#include "text_memory.h"
#include "text_output.h"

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
  testing::TextOutput out;
  testing::TextOutput err;
  ShellRun run;
  run.status = runShell(options, in, out, err);
  run.out = linesOf(out.text);
  run.err = linesOf(err.text);
  return run;
}

CommandLine linesOfKind(Kind kind, const std::vector<std::string>& texts, double seconds = 10) {
  CommandLine options;
  for (const std::string& text : texts) options.shellLines.push_back(ShellLine{kind, text});
  options.timeLimit = seconds;
  return options;
}

struct FormulaCase {
  const char* formula;
  const char* printed;         // nullptr: nothing
  const char* note = nullptr;  // what the note says after "formulon: line N"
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
    {"0?h", "0"},  // the show command writes no digit for a zero
    {"0?o", "0"},
    {"0?b", "0"},
    {"0.01?b", "0"},  // below 2^-4.5 only the sign is written
    {"-0.01?b", "-0"},
    {"1.36753333?g", "1\u00B022'03.1200\""},
    {"-0.5?g", "-0\u00B030'00.0000\""},
    {"2+3?", "5"},
    {"255?h'=  FF", "FF"},   // a line the show command wrote before
    {"5 'what?h'= 7", "5"},  // a "?" in a comment shows nothing
    {"", "0"},
    {"q-9", "3",
     ", column 3: a negative argument was made positive, or one outside -1..1 gave 0 (the warning "
     "tune): q-9"},
    {"as2", "0",
     ", column 3: a negative argument was made positive, or one outside -1..1 gave 0 (the warning "
     "tune): as2"},
    {"2+&3", "5", ", column 3: '&' cannot be used here: 2+&3"},
    {"1\n+2", "3", ", column 2: '\\n' cannot be used here: 1\\n+2"},  // escaped, not a glyph
    {"\x1b"
     "5",
     "5", ", column 1: '\\x1b' cannot be used here: \\x1b5"},
    {"((2+3", "5", ", at the end: a bracket or an operator is left open: ((2+3"},
    {"e300", "2.099062256753063E+100",
     ", column 4: an exponent beyond -231..231 was held at the limit: e300"},
    {"10^150", "2.099062256753063E+100",
     ", column 6: an exponent beyond -231..231 was held at the limit: 10^150"},
    {"(-8)^0.5", "-2.82842712474619",
     ", column 8: a negative number to a power that is not whole: the power of its magnitude, "
     "negated: (-8)^0.5"},
    {"200!", "7.886578673646488",
     ", column 4: a factorial too large for a 64-bit value: its mantissa is given, the power of "
     "ten in f: 200!"},
    {"$nowhere+1", "1", ", column 8: no line carries the label that ends here: $nowhere+1"},
    {"$nowhere:", "0", ": asks for a jump to a label, which is not followed here: $nowhere:"},
    {"\u00A32+&", "4", ", column 4: '&' cannot be used here: \u00A32+&"},
    {"\u00A335", "4",
     ", in line 35, column 4: '&' cannot be used here: \u00A335"},  // where it arose
    {"\u20AC", nullptr, ", column 1: U+20AC has no code page 437 form"},
    {"2\xFF", nullptr, ", byte 2: not UTF-8"},
    {"(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1", "0",
     ", column 81: '(' goes beyond the 80 brackets and operators a formula holds open: "
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((\u2026 "
     "(86 characters)"},
    // The notice lines it writes below move the lines after it down.
    {"\u0192", "0", ", column 1: '\u0192' is reserved for an inverse function: \u0192"},
    {"x", "4"},  // the failures changed nothing
};

TEST(Shell, FormulasPrintTheirValuesAndFailuresAreNoted) {
  std::vector<std::string> formulas;
  std::vector<std::string> printed;
  std::vector<std::string> notes;
  for (const FormulaCase& entry : Session) {
    formulas.emplace_back(entry.formula);
    if (entry.printed != nullptr) printed.emplace_back(entry.printed);
    const std::string line = "formulon: line " + std::to_string(formulas.size());
    if (entry.note != nullptr) notes.push_back(line + entry.note);
  }
  const ShellRun run = runWith(linesOfKind(Kind::Formula, formulas));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, printed);
  EXPECT_EQ(run.err, notes);
}

// Line 3 refers to line 2, which refers to line 3, and so on to the nesting limit.
TEST(Shell, TheLoopLimitIsNotedWhereItWasReached) {
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"'a", "\u00A33", "\u00A32"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, (std::vector<std::string>{
                         "formulon: line 3, column 2: the nested loop limit was exceeded (the "
                         "loop tune): \u00A32"}));
}

TEST(Shell, SucceedsWhenNoLineFails) {
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"x=3", "xx"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, (std::vector<std::string>{"3", "9"}));
  EXPECT_TRUE(run.err.empty());
}

// A line of standard input may be longer than the 2000 characters a line can be typed with, as a
// line of a working file may; a note echoes it cut after 80 characters.
TEST(Shell, ALineOfAnyLengthIsEvaluated) {
  std::string sum;
  for (int k = 0; k < 50000; ++k) sum += "1+";
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"-"}), sum + "1\n" + sum + "&\n");
  EXPECT_EQ(run.out, (std::vector<std::string>{"50001", "50000"}));
  EXPECT_EQ(run.err, (std::vector<std::string>{"formulon: line 2, column 100001: '&' cannot be "
                                               "used here: " +
                                               sum.substr(0, 80) + "\u2026 (100001 characters)"}));
  EXPECT_EQ(run.status, 1);
}

// Lines 1 to 2001 take the first 2001 formulas; the next one starts a fresh sheet, whose
// registers are those of the old one.
TEST(Shell, FormulasGoOnOnAFreshSheetPastTheLastLine) {
  std::string input = "x=7\n";
  for (int k = 0; k < 2001; ++k) input += "#\n";
  input += "x\n";
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"-"}), input);
  ASSERT_EQ(run.out.size(), 2003u);
  EXPECT_EQ(run.out[2000], "2001");
  EXPECT_EQ(run.out[2001], "1");
  EXPECT_EQ(run.out[2002], "7");
  EXPECT_TRUE(run.err.empty());
  EXPECT_EQ(run.status, 0);
}

// A command and its answer take two lines; the fresh sheet starts with the last answer of the old
// one, so that the chain goes on.
TEST(Shell, BigNumberCommandsGoOnOnAFreshSheetWithTheirLineAbove) {
  std::string input = "0\n";
  for (int k = 0; k < 3000; ++k) input += "+1\n";
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, {"-"}), input);
  ASSERT_EQ(run.out.size(), 3000u);
  EXPECT_EQ(run.out[999], "=1000");
  EXPECT_EQ(run.out[1000], "=1001");  // the first command of the second sheet
  EXPECT_EQ(run.out[2999], "=3000");
  EXPECT_TRUE(run.err.empty());
  EXPECT_EQ(run.status, 0);
}

// Blank and comment lines of standard input print nothing; each still takes its line, so that
// "#" and £n count the input lines. As arguments they print their value.
TEST(Shell, BlankAndCommentLinesOfStandardInputPrintNothing) {
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"-", "", "'c"}),
                               "2+3\n\n   \n'a comment\n#\n\u00A35*2\n");
  EXPECT_EQ(run.out, (std::vector<std::string>{"5", "5", "10", "0", "0"}));
  EXPECT_TRUE(run.err.empty());
  EXPECT_EQ(run.status, 0);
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
  const char* printed;         // nullptr: a number line, which prints nothing
  const char* note = nullptr;  // what the note says after "formulon: line N"
};

// Each answer is the line above the next command.
const BigCase Chain[] = {
    {"q2.0000000000", "=1.41421356237"},
    {"*3", "=4.24264068711"},
    {"12", nullptr},
    {"", nullptr},  // blank and comment lines between commands are skipped
    {"'twelve", nullptr},
    {"/5", "=2 :2"},
    {"   *7", "=14"},  // the leading blanks go, as Ctrl+Enter removes them
    {"f12", "f6*2*1"},
    {"f6*2*1", "f3*2*2*1"},
    {"/0", "='ERROR", ": the answer is no number: /0"},
    {"f12.5", " Remove decimal point", ": the answer is no number: f12.5"},
    {"\u00A32", "=1.41421356237"},  // the fetch prints the line fetched
    {"!2.5", "=  3.323350970447842"},
    // What the cleaning of an operand drops is named; the answer is still given.
    {"1e3", nullptr,
     ": 'e' dropped from the number, where only digits, '-' and one point count: 1e3"},
    {"+1.5.0", "=14.50",
     ": '.' dropped from the operand, where only digits, '-' and one point count: +1.5.0"},
    {"=2 :2", nullptr},  // an answer line as a number: the "=" and what follows ":" count not
    {"+hello", "=2",
     ": 'hello' dropped from the operand, where only digits, '-' and one point count: +hello"},
    {"+007 'seven", "=9"},
};

TEST(Shell, BigNumberCommandsChainDownTheSheet) {
  std::vector<std::string> commands;
  std::vector<std::string> printed;
  std::vector<std::string> notes;
  for (const BigCase& entry : Chain) {
    commands.emplace_back(entry.command);
    if (entry.printed != nullptr) printed.emplace_back(entry.printed);
    const std::string line = "formulon: line " + std::to_string(commands.size());
    if (entry.note != nullptr) notes.push_back(line + entry.note);
  }
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, commands));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, printed);
  EXPECT_EQ(run.err, notes);
}

// A number waits for the command after it; when none comes, it is noted.
TEST(Shell, ANumberWithNoCommandAfterItIsNoted) {
  const ShellRun run = runWith(linesOfKind(Kind::BigNumber, {"q2", "l100"}));
  EXPECT_EQ(run.out, (std::vector<std::string>{"=1.4"}));
  EXPECT_EQ(run.err,
            (std::vector<std::string>{
                "formulon: line 2: 'l' dropped from the number, where only digits, '-' and one "
                "point count: l100",
                "formulon: line 2: a number for a next big-number command, but none follows: "
                "l100"}));
  EXPECT_EQ(run.status, 1);
}

// --digits writes every operand with that many decimals before the command runs; the factor
// finder, the line fetch and the factorial read theirs as given.
TEST(Shell, DigitsWriteEveryOperandWithThatManyDecimals) {
  CommandLine options = linesOfKind(
      Kind::BigNumber,
      {"q2", "1", "/3", "*2 :the answer", "2.5", "-1,25", "f12", "\u00A32", "k8", "!5", "!20"});
  options.digits = 10;
  const ShellRun run = runWith(options);
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "=1.41421356237",           // q2.0000000000
                         "=0.3333333333",            // 1.0000000000 / 3.0000000000
                         "=0.66666666660000000000",  // the decimals of both factors
                         "=1.2500000000",            // 2.5000000000 - 1,2500000000
                         "f6*2*1",
                         "=1.41421356237",
                         "=2.000000000000",  // two more than the radicand has
                         "= 120",            // a whole number stays whole, so exact
                         "= 2432902008176640000",
                     }));
  EXPECT_TRUE(run.err.empty());
  EXPECT_EQ(run.status, 0);
}

// --ext reads the long function names, as Alt+E does on the sheet.
TEST(Shell, ExtReadsTheLongFunctionNames) {
  CommandLine options = linesOfKind(Kind::Formula, {"sqr 2", "sin 30+ln 1", "abs(-3)"});
  options.extMode = true;
  EXPECT_EQ(runWith(options).out, (std::vector<std::string>{"1.414213562373095", ".5", "3"}));
  options.extMode = false;
  EXPECT_NE(runWith(options).out[0], "1.414213562373095");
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
                         "formulon: line 2: stopped by the time limit of 0.1 s, as F1 stops a "
                         "calculation: (z+1)>z0+\u00A32"}));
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

// A number that is not one is named, a number the time limit stops prints the primes found and
// the part left; the numbers after them still run.
TEST(Shell, FactorNotesBadNumbersAndNumbersItCouldNotFinish) {
  // 6 times a product of two primes of 50 digits, which no method factors within the limit.
  const std::string hard =
      "1522605027922533360535618378132637429718068114961380688657908494580122963258952897654000"
      "350692006139";
  const std::string number =
      "9135630167535200163213710268795824578308408689768284131947450967480737779553717385924002"
      "104152036834";
  CommandLine options;
  options.factor = true;
  options.factorNumbers = {"12", "1.5", number, "-3", "13"};
  options.timeLimit = 0.1;
  const ShellRun run = runWith(options);
  EXPECT_EQ(run.out, (std::vector<std::string>{"12: 2 2 3", number + ": 2 3 " + hard, "13: 13"}));
  EXPECT_EQ(run.err, (std::vector<std::string>{
                         "formulon: number 2: '1.5' is not a whole number of digits to factorise",
                         "formulon: number 3: stopped by the time limit of 0.1 s; " +
                             hard.substr(0, 80) + "\u2026 (100 characters) is left unfactorised: " +
                             number.substr(0, 80) + "\u2026 (100 characters)",
                         "formulon: number 4: '-3' is not a whole number of digits to factorise"}));
  EXPECT_EQ(run.status, 1);
}

// A line the text memory cannot hold ends the run with a note on that line; the lines before it
// have given their answers.
TEST(Shell, TheRunStopsAtTheLineTheTextMemoryCannotHold) {
  const testing::ScopedTextMemory memory(SmallestTextMemory);
  std::string sum;
  for (int k = 0; k < 20000; ++k) sum += "1+";
  const ShellRun run = runWith(linesOfKind(Kind::Formula, {"1", sum + "1", "2"}));
  EXPECT_EQ(run.out, (std::vector<std::string>{"1"}));
  EXPECT_EQ(run.err, (std::vector<std::string>{"formulon: line 2: the text memory is full; "
                                               "stopped (--text-memory gives it more)"}));
  EXPECT_EQ(run.status, 1);

  CommandLine factor;
  factor.factor = true;
  factor.factorNumbers = {"12", std::string(20000, '1'), "13"};
  const ShellRun factored = runWith(factor);
  EXPECT_EQ(factored.out, (std::vector<std::string>{"12: 2 2 3"}));
  EXPECT_EQ(factored.err, (std::vector<std::string>{"formulon: number 2: the text memory is full; "
                                                    "stopped (--text-memory gives it more)"}));
  EXPECT_EQ(factored.status, 1);
}

TEST(Shell, PrintEvaluatesEveryLineOfAWorkingFileAndLeavesItAsItWas) {
  testing::ScratchDir scratch;
  const std::string sheet = testing::cp437(
      "ZQA=0 B=3\r\n'Sheet\r\n12.5\r\n7.25\r\n£2+£3\r\n255?h\r\n\r\n(z+1)>z0+£7\r\n2+&3\r\n"
      "$end:\r\n'end :end\r\n");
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
  EXPECT_EQ(run.err[1], "formulon: line 8, column 3: '&' cannot be used here: 2+&3");
  EXPECT_TRUE(run.err[2].starts_with("formulon: line 9: asks for a jump")) << run.err[2];
  EXPECT_EQ(scratch.read("SHEET.FML"), sheet);
}

// The sheet takes 2001 lines that Enter reaches: the lines of a longer file are noted, and the
// run fails, whether the sheet loaded the next line (2002) or left it in the file.
TEST(Shell, PrintOfAFileLongerThanTheSheetNotesTheLinesLeftOut) {
  testing::ScratchDir scratch;
  for (const int lines : {2001, 2002, 2500}) {
    std::string sheet = "ZQA=0\r\n";
    for (int line = 1; line <= lines; ++line) sheet += std::to_string(line) + "\r\n";
    scratch.write("LONG.FML", sheet);
    CommandLine options;
    options.printFile = scratch.path("LONG.FML");
    const ShellRun run = runWith(options);
    ASSERT_EQ(run.out.size(), 2001u) << lines;
    EXPECT_EQ(run.out.back(), "2001\t2001");
    const std::vector<std::string> note = {
        "formulon: " + options.printFile +
        ": the lines after line 2001 did not fit the sheet and were not evaluated"};
    EXPECT_EQ(run.err, lines > 2001 ? note : std::vector<std::string>{}) << lines;
    EXPECT_EQ(run.status, lines > 2001 ? 1 : 0) << lines;
  }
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
