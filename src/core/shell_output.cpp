#include "core/shell_output.h"

namespace formulon {

void ShellWriter::report(const LineReport& report) {
  if (report.printed) write(out_, *report.printed + "\n");
  for (const std::string& text : report.notes) note(text);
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
