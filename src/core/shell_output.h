#pragma once

#include <string_view>

#include "platform/output.h"

namespace formulon {

// The two outputs of the calculator from the shell: results on standard output, notes on
// standard error. Each result line is written whole as soon as it is complete, so that a reader
// sees every answer at once and a reader that has gone is noticed at the next line; a note goes
// out after the results before it, so that the two keep their order where they meet (2>&1).
// The first write that fails ends the run: a pipe whose reader has gone quietly, as other tools
// end then; any other failure with a note on standard error, when that can take one.
class ShellWriter {
 public:
  ShellWriter(platform::Output& out, platform::Output& err) : out_(out), err_(err) {}

  // Writes line and a line break to standard output.
  void result(std::string_view line);
  // Writes "formulon: ", text and a line break to standard error.
  void note(std::string_view text);
  // A write failed: nothing more is written, and the run is to end with status 1.
  bool ended() const { return ended_; }

 private:
  void write(platform::Output& output, std::string_view bytes);

  platform::Output& out_;
  platform::Output& err_;
  bool ended_ = false;
};

}  // namespace formulon
