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

inline constexpr double DefaultTimeLimit = 10;  // seconds per line from the shell

// formulon [options] [WORKFILE]
struct CommandLine {
  std::string workFile;               // the working-file argument as given ("" when none)
  std::string keysFile;               // --keys: play the key script, no terminal
  std::string screenFile;             // --screen: page 0 as UTF-8 text at the end
  std::string screenAttrsFile;        // --screen-attrs: page 0 as hex attributes at the end
  std::string screenStateFile;        // --screen-state: the page shown and the cursor at the end
  std::string soundsFile;             // --sounds: one line per sound cue
  std::vector<ShellLine> shellLines;  // -e and -b, in the order given
  std::string printFile;              // --print: evaluate a working file and print it
  std::optional<double> timeLimit;    // --time-limit: seconds a line from the shell may run
  std::int64_t textMemoryBytes = TextPool::defaultCapacity();  // --text-memory
  bool quiet = false;                                          // no bell
  bool help = false;
  bool version = false;
};

// Whether the options ask for the calculator from the shell (-e, -b or --print) rather than the
// screen.
bool runsFromShell(const CommandLine& options);

// Parses the arguments that follow the program name. On a bad option, a missing or bad value, or
// options that do not go together, returns false with a one-line message in error.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& options,
                      std::string& error);

// The text --help prints.
std::string usageText();

}  // namespace formulon
