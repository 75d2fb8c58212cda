/*
 * Checks parseCommandLine, which fills a CommandLine and returns true, or returns false with a
 * message in error. Accepted lines are checked field by field, and runsFromShell must tell shell
 * runs from a default CommandLine. Refused lines need only a non-empty message without a line
 * break. The usage text is measured separately.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace formulon {
namespace {

TEST(CommandLine, TakesOptionsInBothFormsAndOneWorkingFile) {
  CommandLine options;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--keys", "k.txt", "--screen=s.txt", "--screen-attrs", "a.txt",
                                "--sounds=n.txt", "--quiet", "--recalculate", "WORK.FML"},
                               options, error))
      << error;
  EXPECT_EQ(options.keysFile, "k.txt");
  EXPECT_EQ(options.screenFile, "s.txt");
  EXPECT_EQ(options.screenAttrsFile, "a.txt");
  EXPECT_EQ(options.soundsFile, "n.txt");
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.recalculate);
  EXPECT_EQ(options.workFile, "WORK.FML");

  // A bare -- ends the options, so --keys after it is the working file and needs no value.
  CommandLine afterDashes;
  ASSERT_TRUE(parseCommandLine({"--", "--keys"}, afterDashes, error));
  EXPECT_EQ(afterDashes.workFile, "--keys");
  EXPECT_TRUE(afterDashes.keysFile.empty());
}

TEST(CommandLine, KeepsTheLinesForTheShellInOrder) {
  CommandLine options;
  std::string error;
  // The argument after -e or -b is its value even when it starts with a dash or is empty: "-e",
  // "-3" gives the formula -3.
  ASSERT_TRUE(parseCommandLine(
      {"-e", "2+3", "-b", "q2", "-e", "-", "--time-limit=0.5", "-e", "-3", "-b", ""}, options,
      error))
      << error;
  using Kind = ShellLine::Kind;
  const std::vector<std::pair<Kind, std::string>> expected = {
      {Kind::Formula, "2+3"}, {Kind::BigNumber, "q2"}, {Kind::Formula, "-"},
      {Kind::Formula, "-3"},  {Kind::BigNumber, ""},
  };
  // Stops the test on a wrong count, so the loop can't index past the end of shellLines.
  ASSERT_EQ(options.shellLines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(options.shellLines[i].kind, expected[i].first) << i;
    EXPECT_EQ(options.shellLines[i].text, expected[i].second) << i;
  }
  EXPECT_EQ(options.timeLimit, 0.5);
  EXPECT_FALSE(options.digits);
  EXPECT_TRUE(runsFromShell(options));

  CommandLine digits;
  // 100000 is the largest count accepted; 100001 is among the refused lines below.
  ASSERT_TRUE(parseCommandLine({"-b", "q2", "--digits", "100000"}, digits, error)) << error;
  EXPECT_EQ(digits.digits, 100000);

  CommandLine print;
  ASSERT_TRUE(parseCommandLine({"--print=s.fml", "--time-limit", "2", "--ext"}, print, error))
      << error;
  EXPECT_EQ(print.printFile, "s.fml");
  EXPECT_EQ(print.timeLimit, 2.0);
  EXPECT_TRUE(print.extMode);
  EXPECT_TRUE(runsFromShell(print));
  EXPECT_FALSE(runsFromShell(CommandLine{}));
}

TEST(CommandLine, RefusesWithAOneLineMessage) {
  // Where an option is refused without a shell command, the row supplies -e or -b, so that the bad
  // value itself is tested: 0 is not positive, 1e999 overflows a double and 2s has trailing text.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--keys"},
      {"--keys="},
      {"--screenx", "f"},
      {"a.fml", "b.fml"},
      {"-x"},
      {"-e"},
      {"-e2+3"},  // a short option takes its value as the next argument only
      {"-e=2"},
      {"-e", "1", "--time-limit", "0"},
      {"-e", "1", "--time-limit", "1e999"},
      {"-e", "1", "--time-limit", "2s"},
      {"--time-limit", "3"},  // only for the shell
      {"--print="},
      {"-e", "1", "--print", "s.fml"},
      {"-b", "q2", "--keys", "k.txt"},
      {"-e", "1", "--sounds", "n.txt"},
      {"-e", "1", "--screen-state", "s.txt"},
      {"--factor", "12", "--screen", "s.txt"},
      {"-e", "1", "WORK.FML"},
      {"--ext"},                     // only for the shell
      {"-e", "1", "--digits", "5"},  // only for big-number commands
      {"-b", "q2", "--digits", "-1"},
      {"-b", "q2", "--digits", "100001"},
      {"-b", "q2", "--digits", "1.5"},
      {"-b", "q2", "--digits"},
      {"--print", "s.fml", "--recalculate"},
  };
  for (const auto& arguments : bad) {
    // Fresh for every row, so a message left by an earlier row can't satisfy the check on error.
    CommandLine options;
    std::string error;
    EXPECT_FALSE(parseCommandLine(arguments, options, error)) << arguments.front();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The usage text is read on a terminal of 80 columns.
TEST(CommandLine, TheUsageTextFitsEightyColumns) {
  // The size counts bytes without the line break, which equals columns only while the text is
  // plain ASCII.
  std::istringstream usage(usageText());
  for (std::string line; std::getline(usage, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace formulon
