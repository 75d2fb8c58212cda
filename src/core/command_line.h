#pragma once

#include <string>
#include <vector>

namespace formulon {

// formulon [options] [WORKFILE]
struct CommandLine {
  std::string workFile;         // the working-file argument as given ("" when none)
  std::string keysFile;         // --keys: play the key script, no terminal
  std::string screenFile;       // --screen: page 0 as UTF-8 text at the end
  std::string screenAttrsFile;  // --screen-attrs: page 0 as hex attributes at the end
  std::string screenStateFile;  // --screen-state: the page shown and the cursor at the end
  std::string soundsFile;       // --sounds: one line per sound cue
  bool quiet = false;           // no bell
  bool help = false;
  bool version = false;
};

// Parses the arguments that follow the program name. On a bad option or a missing value returns
// false with a one-line message in error.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& options,
                      std::string& error);

// The text --help prints.
std::string usageText();

}  // namespace formulon
