#include "core/command_line.h"

#include <gtest/gtest.h>

namespace formulon {
namespace {

TEST(CommandLine, TakesOptionsInBothFormsAndOneWorkingFile) {
  CommandLine options;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--keys", "k.txt", "--screen=s.txt", "--screen-attrs", "a.txt",
                                "--sounds=n.txt", "--quiet", "WORK.FML"},
                               options, error))
      << error;
  EXPECT_EQ(options.keysFile, "k.txt");
  EXPECT_EQ(options.screenFile, "s.txt");
  EXPECT_EQ(options.screenAttrsFile, "a.txt");
  EXPECT_EQ(options.soundsFile, "n.txt");
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.workFile, "WORK.FML");

  CommandLine afterDashes;
  ASSERT_TRUE(parseCommandLine({"--", "--keys"}, afterDashes, error));
  EXPECT_EQ(afterDashes.workFile, "--keys");
  EXPECT_TRUE(afterDashes.keysFile.empty());
}

TEST(CommandLine, RefusesWithAOneLineMessage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--keys"}, {"--keys="}, {"--screenx", "f"}, {"a.fml", "b.fml"}, {"-x"},
  };
  for (const auto& arguments : bad) {
    CommandLine options;
    std::string error;
    EXPECT_FALSE(parseCommandLine(arguments, options, error)) << arguments.front();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace formulon
