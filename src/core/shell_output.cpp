/*
 * Turns line reports into plain text or JSON lines and sends them out. Results collect in one
 * buffer that is written when it is full, before a note, or on a flush; notes go straight to the
 * error output. Both paths end in one write step, which drops everything once the run has ended.
 */
#include "core/shell_output.h"

#include <cstdio>

namespace formulon {

namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      // Bytes from 0x80 up pass unchanged, so UTF-8 text stays UTF-8 inside the JSON string.
      out += c;
    }
  }
  out += '"';
}

void appendJsonList(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, texts[i]);
  }
  out += ']';
}

std::string jsonLine(const LineReport& report) {
  std::string out = "{\"line\":" + std::to_string(report.line) + ",\"text\":";
  appendJsonString(out, report.text);
  out += ",\"value\":";
  if (report.value) {
    appendJsonString(out, *report.value);
  } else {
    out += "null";
  }
  out += ",\"sounds\":";
  appendJsonList(out, report.sounds);
  out += ",\"notes\":";
  appendJsonList(out, report.notes);
  out += report.notes.empty() ? ",\"ok\":true}" : ",\"ok\":false}";
  return out;
}

}  // namespace

void ShellWriter::report(const LineReport& report) {
  if (format_ == ShellFormat::Json) {
    // In this format the notes travel inside the object and nothing goes to the error output.
    result(jsonLine(report));
    return;
  }
  if (report.printed) result(*report.printed);
  for (const std::string& text : report.notes) note(text);
}

void ShellWriter::note(std::string_view text) {
  // If this write fails the run has ended, and the note below is dropped as well.
  flush();
  std::string bytes = "formulon: ";
  bytes.append(text).push_back('\n');
  write(err_, bytes);
}

void ShellWriter::flush() {
  if (gathered_.empty()) return;
  write(out_, gathered_);
  gathered_.clear();
}

void ShellWriter::flushBeforeWaiting(std::istream& in) {
  // Zero or a negative count means no input is known to be ready, so the next read could block.
  if (in.rdbuf()->in_avail() <= 0) flush();
}

void ShellWriter::result(std::string_view line) {
  constexpr std::size_t Block = 64 * 1024;
  gathered_.append(line).push_back('\n');
  if (gathered_.size() >= Block) flush();
}

void ShellWriter::write(platform::Output& output, std::string_view bytes) {
  if (ended_) return;
  const platform::WriteOutcome outcome = output.write(bytes);
  if (outcome == platform::WriteOutcome::Written) return;
  ended_ = true;
  // A failure of the error output itself cannot be reported anywhere.
  if (outcome == platform::WriteOutcome::ReaderGone || &output == &err_) return;
  // Written to err_ directly, because write() does nothing now that ended_ is set.
  err_.write("formulon: cannot write to standard output: " + output.failure() + "; stopped\n");
}

}  // namespace formulon
