#include "core/shell_output.h"

#include <string>

namespace formulon {

void ShellWriter::result(std::string_view line) {
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line).push_back('\n');
  write(out_, bytes);
}

void ShellWriter::note(std::string_view text) {
  std::string bytes = "formulon: ";
  bytes.append(text).push_back('\n');
  write(err_, bytes);
}

void ShellWriter::write(platform::Output& output, std::string_view bytes) {
  if (ended_) return;
  const platform::WriteOutcome outcome = output.write(bytes);
  if (outcome == platform::WriteOutcome::Written) return;
  ended_ = true;
  if (outcome == platform::WriteOutcome::ReaderGone || &output == &err_) return;
  err_.write("formulon: cannot write to standard output: " + output.failure() + "; stopped\n");
}

}  // namespace formulon
