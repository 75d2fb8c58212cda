/*
 * Copies either the value or the raw text of the current sheet line to the platform clipboard and
 * reports the outcome in the status note. A value is chosen from the line's text first and from
 * its stored double only when the text is neither an answer nor a plain number. Both commands end
 * in one shared copy step, and refusals beep and leave the clipboard untouched.
 */
#include "core/clipboard_copy.h"

#include <algorithm>
#include <cmath>

#include "eval/number_text.h"
#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "state/program_state.h"

namespace formulon {

namespace {

constexpr char AnswerMark = '=';
constexpr std::string_view RemainderMark = " :";

bool isCommentLine(std::string_view text) {
  return text.empty() || text.front() == '\'';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with at most one point, after an optional minus sign.
bool isPlainNumber(std::string_view text) {
  // Only one leading minus is dropped, so "-12.5" passes, while "1e5", "+5" and a lone "." do not.
  if (text.starts_with('-')) text.remove_prefix(1);
  return std::any_of(text.begin(), text.end(), isDigit) &&
         std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; }) &&
         std::count(text.begin(), text.end(), '.') <= 1;
}

// The answer after "=" and its blanks, up to the remainder mark of a division; the engine
// writes a zero as no digits at all.
std::string answerNumber(std::string_view text) {
  text.remove_prefix(1);
  // With nothing but blanks the search gives npos, which min turns into the full size, leaving an
  // empty view.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  text = text.substr(0, text.find(RemainderMark));
  // "= 12  :5" is cut to "12 " by the mark, then to "12" here; for empty text npos + 1 wraps to 0.
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  return text.empty() ? "0" : std::string(text);
}

std::string shownValue(double value) {
  if (std::fabs(value) <= EmptyValue) return "0";  // the stored form of a zero
  const Text text = eval::numberText(value);
  return std::string(text.starts_with(' ') ? std::string_view(text).substr(1) : text);
}

// "Copied the value of line 5: 3.141592653589793", the copy cut to fit the status line.
std::string copiedNote(std::string_view what, int line, std::string_view copy) {
  const std::string head =
      " Copied the " + std::string(what) + " of line " + std::to_string(line + 1) + ": ";
  const std::size_t room = platform::TextScreen::Columns - head.size();
  if (copy.size() <= room) return head + std::string(copy);
  // Only the note is shortened: with room for 40, a 200-character copy shows its first 20
  // characters before this 20-character tail.
  const std::string tail = "... (" + std::to_string(copy.size()) + " characters)";
  return head + std::string(copy.substr(0, room - tail.size())) + tail;
}

void refuse(App& app, std::string note) {
  app.sound().beep();
  app.statusNote = std::move(note);
}

void copyToClipboard(App& app, std::string_view what, std::string_view copy) {
  platform::Clipboard* clipboard = app.platform.clipboard;
  if (clipboard == nullptr || !clipboard->copy(platform::toUtf8(copy))) {
    return refuse(app, " This terminal has no clipboard (the Linux console): nothing copied");
  }
  app.statusNote = copiedNote(what, app.state.currentLine, copy);
}

}  // namespace

std::optional<std::string> valueToCopy(std::string_view text, double value) {
  // Must come first, since it also catches empty text, on which front() is undefined.
  if (isCommentLine(text)) return std::nullopt;
  if (text.front() == AnswerMark) return answerNumber(text);
  // Copying the text as typed keeps digits that a double would lose.
  if (isPlainNumber(text)) return std::string(text);
  return shownValue(value);
}

void copyLineValue(App& app) {
  const int line = app.state.currentLine;
  const std::optional<std::string> copy =
      valueToCopy(app.sheet.lineOrEmpty(line), app.sheet.valueOrZero(line));
  if (!copy) {
    return refuse(app, " Line " + std::to_string(line + 1) + " is a comment: it has no value");
  }
  copyToClipboard(app, "value", *copy);
}

void copyLineText(App& app) {
  const int line = app.state.currentLine;
  const std::string_view text = app.sheet.lineOrEmpty(line);
  // Unlike the value command, this accepts comment lines.
  if (text.empty()) return refuse(app, " Line " + std::to_string(line + 1) + " is empty");
  copyToClipboard(app, "text", text);
}

}  // namespace formulon
