#pragma once

#include <string>

namespace formulon::testing {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a command line with sh in folder, the built program first on PATH (so "formulon" is it),
// with input as standard input.
CommandResult runShellCommand(const std::string& folder, const std::string& command,
                              const std::string& input = "");

}  // namespace formulon::testing
