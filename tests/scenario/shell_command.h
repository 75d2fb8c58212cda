#pragma once

#include <string>
#include <vector>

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

// Runs the built program with the arguments given, its standard output (stream 1) or standard
// error (stream 2) the write end of a pipe whose reader has already gone, and the other stream
// captured. Standard input is empty.
CommandResult runIntoClosedPipe(const std::vector<std::string>& arguments, int stream);

}  // namespace formulon::testing
