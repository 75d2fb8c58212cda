#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace formulon {

// A line for the calculator from the shell: a formula evaluated as Enter evaluates it (-e), or a
// big-number command run as Ctrl+Enter runs it (-b). The text "-" stands for the lines of
// standard input, each taken the same way.
struct ShellLine {
  enum class Kind { Formula, BigNumber };
  Kind kind = Kind::Formula;
  std::string text;  // UTF-8, as given
};

// How the calculator from the shell writes what each line gave: the result line on standard
// output and the notes on standard error, or one JSON object a line on standard output.
enum class ShellFormat { Plain, Json };

inline constexpr double DefaultTimeLimit = 10;  // seconds per line from the shell
inline constexpr int MostDigits = 100000;       // --digits

// formulon [options] [WORKFILE], or formulon --factor [options] [NUMBER...]
struct CommandLine {
  std::string workFile;               // the working-file argument as given ("" when none)
  std::string keysFile;               // --keys: play the key script, no terminal
  std::string screenFile;             // --screen: page 0 as UTF-8 text at the end
  std::string screenAttrsFile;        // --screen-attrs: page 0 as hex attributes at the end
  std::string screenStateFile;        // --screen-state: the page shown and the cursor at the end
  std::string soundsFile;             // --sounds: one line per sound cue
  std::vector<ShellLine> shellLines;  // -e and -b, in the order given
  std::string printFile;              // --print: evaluate a working file and print it
  bool factor = false;                // --factor: factorise numbers as factor(1) does
  std::vector<std::string> factorNumbers;   // the numbers of --factor, as given
  std::optional<double> timeLimit;          // --time-limit: seconds a line from the shell may run
  std::optional<int> digits;                // --digits: the decimals of every -b operand
  bool extMode = false;                     // --ext: the long function names for -e, -b and --print
  ShellFormat format = ShellFormat::Plain;  // --format
  std::int64_t textMemoryBytes = TextPool::defaultCapacity();  // --text-memory
  bool quiet = false;                                          // no bell
  bool recalculate = false;  // --recalculate: the sheet evaluated from the top at start-up
  bool help = false;
  bool version = false;
};

// Whether the options ask for the calculator from the shell (-e, -b, --print or --factor) rather
// than the screen.
bool runsFromShell(const CommandLine& options);

// Parses the arguments that follow the program name. On a bad option, a missing or bad value, or
// options that do not go together, returns false with a one-line message in error.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& options,
                      std::string& error);

// The text --help prints.
std::string usageText();

}  // namespace formulon
