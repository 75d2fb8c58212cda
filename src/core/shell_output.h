#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "platform/output.h"

namespace formulon {

// What one line from the shell gave.
struct LineReport {
  long long line = 0;                  // its number among the lines of the run, from 1
  std::string text;                    // the line as given, in UTF-8 (escaped where it is not)
  std::optional<std::string> printed;  // the result line; none for a line that prints nothing
  std::optional<std::string> value;    // the value in it ("value" in JSON)
  std::vector<std::string> sounds;     // the sound cues, as --sounds writes them
  std::vector<std::string> notes;      // what went wrong, each without the "formulon: " before it
};

// The two outputs of the calculator from the shell. Results are gathered and written in blocks:
// whenever the run is about to wait for input, every 64 KiB, and at the end, so that a
// reader sees every answer before the program waits and a reader that has gone is noticed within
// a block. A note goes out after the results before it, so that the two keep their order where
// they meet (2>&1). The first write that fails ends the run: a pipe whose reader has gone quietly,
// as other tools end then; any other failure with a note on standard error, when that can take
// one.
class ShellWriter {
 public:
  ShellWriter(platform::Output& out, platform::Output& err, ShellFormat format = ShellFormat::Plain)
      : out_(out), err_(err), format_(format) {}

  // The result line and the notes, or the JSON object: {"line":1,"text":"2+&3","value":"5",
  // "sounds":["beep"],"notes":["line 1, column 3: '&' cannot be used here: 2+&3"],"ok":false}.
  void report(const LineReport& report);
  // Writes "formulon: ", text and a line break to standard error: a note about the run rather
  // than about one line.
  void note(std::string_view text);
  // Writes the results gathered so far.
  void flush();
  // Writes them when reading from in would wait.
  void flushBeforeWaiting(std::istream& in);
  // Nothing more runs or is written, and the run is to end with status 1: a write failed, or
  // the run was ended (the text memory ran out).
  bool ended() const { return ended_; }
  void end() {
    flush();
    ended_ = true;
  }

 private:
  void result(std::string_view line);
  void write(platform::Output& output, std::string_view bytes);

  std::string gathered_;
  platform::Output& out_;
  platform::Output& err_;
  ShellFormat format_;
  bool ended_ = false;
};

}  // namespace formulon
