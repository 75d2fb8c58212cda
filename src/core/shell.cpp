#include "core/shell.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "core/shell_factor.h"
#include "core/shell_notes.h"
#include "core/shell_output.h"
#include "core/shell_sheet.h"
#include "eval/number_text.h"
#include "platform/cp437.h"
#include "platform/printable.h"
#include "state/commands.h"

// What counts as a failed line. The formula evaluator always delivers a value; it tells that it
// could not take a formula as written by the events it records (each sounded on the sheet as a
// beep or a tune): a character or bracket it could not use, a label not found, an exponent or a
// factorial it had to limit, an argument outside a function's domain, the nested loop limit.
// Those events, a line stopped by the time limit, and a jump to a label (which has no value, and
// which the shell does not follow) make a formula fail. A big-number command fails when its
// answer is no number (an error text such as 'ERROR or ..illegal argument, a notice, an
// interruption) or the time limit stopped it; its cues are not events, as the factor finder
// beeps for a prime.

namespace formulon {
namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The number text without the blank of a positive sign; the stored form of a zero (a magnitude
// of 1e-99 or less) is 0.
std::string valueText(double value) {
  if (std::fabs(value) <= EmptyValue) return "0";
  Text text = eval::numberText(value);
  if (text.starts_with(' ')) text.erase(0, 1);
  return platform::toUtf8(text);
}

// The text a show command in base 16, 8 or 2 or in sexagesimal wrote after its "'= ", without
// the blank of a positive sign, or 0 where it wrote no digit (a zero, or a value below the last
// place of base 2); nothing when the line holds none. The line is the formula cut after its "?",
// the notation letter, "'= " and the text.
std::optional<Text> shownText(const Text& formula, const Text& line) {
  const std::size_t mark = line.find("'= ");
  if (mark == Text::npos || mark < 2 || line[mark - 2] != '?') return std::nullopt;
  if (std::string_view("hobg").find(line[mark - 1]) == std::string_view::npos) return std::nullopt;
  const std::string_view scanned(line.data(), mark - 1);
  if (!formula.starts_with(scanned) || scanned.find_first_of("':") != std::string_view::npos) {
    return std::nullopt;  // the "?" stood in a comment, where nothing is shown
  }
  Text shown = line.substr(mark + 3);
  if (shown.starts_with(' ')) shown.erase(0, 1);
  if (shown.empty() || shown == "-") shown += '0';
  return shown;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A line of standard input that prints nothing: blank, or a comment.
bool isBlankOrComment(const Text& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first == Text::npos || text[first] == '\'';
}

// The characters the cleaning of a big-number operand drops where a user would not expect it:
// before a ":" or "'" (which end the number) only digits, "-" and the first "." or "," count.
// Blanks and leading zeros are not counted, nor the "=" that starts an answer line used as a
// number.
Text droppedCharacters(std::string_view operand) {
  operand = operand.substr(0, operand.find_first_of(":'"));
  const std::size_t first = operand.find_first_not_of(' ');
  if (first != std::string_view::npos && operand[first] == '=') operand.remove_prefix(first + 1);
  Text dropped;
  bool point = false;
  for (const char c : operand) {
    const bool firstPoint = !point && (c == '.' || c == ',');
    point = point || firstPoint;
    if (!isDigit(c) && c != '-' && c != ' ' && !firstPoint) dropped += c;
  }
  return dropped;
}

// The operand with at least decimals decimals: zeros added after its point, a point added when it
// has none. What follows a ":" or "'", which end a number, stays after it.
Text withDecimals(std::string_view operand, int decimals) {
  const std::size_t end = std::min(operand.find_first_of(":'"), operand.size());
  std::string_view number = operand.substr(0, end);
  number = number.substr(0, number.find_last_not_of(' ') + 1);
  Text written(number);
  const std::size_t point = number.find_first_of(".,");
  const std::size_t after =
      point == std::string_view::npos
          ? 0
          : static_cast<std::size_t>(
                std::count_if(number.begin() + static_cast<long>(point), number.end(), isDigit));
  if (point == std::string_view::npos) written += '.';
  if (after < static_cast<std::size_t>(decimals)) {
    written.append(static_cast<std::size_t>(decimals) - after, '0');
  }
  written.append(operand.substr(end));
  return written;
}

// Where the operand of a big-number command begins: after the operator character, and after the
// letter of the arc functions (as, ac, at). The factor finder, the line fetch and the list of
// commands read their lines in their own ways.
std::optional<std::size_t> operandStart(BigOperation operation) {
  switch (operation) {
    case BigOperation::Factors:
    case BigOperation::FetchLine:
    case BigOperation::Help:
      return std::nullopt;
    case BigOperation::Arc:
      return 2;
    default:
      return 1;
  }
}

// A big-number answer line that holds a number: after its "=" and blanks, digits, a sign, a
// point before a digit, an imaginary root "i*", a factor line "f..." or nothing (the engine's
// zero). Error texts ("'ERROR", "..illegal argument", "..?"), notices and interruptions do not.
bool isNumberAnswer(std::string_view answer) {
  answer.remove_prefix(std::min(answer.find_first_not_of("= "), answer.size()));
  if (answer.empty() || isDigit(answer.front()) || answer.front() == '-') return true;
  const bool digitFollows = answer.size() > 1 && isDigit(answer[1]);
  return answer.starts_with("i*") || (digitFollows && (answer[0] == '.' || answer[0] == 'f'));
}

// The notes about a line begin with its number: "line 4, column 2: ..." where a place follows,
// else "line 4: what: the formula".
std::string lineNote(long long line, std::string_view place) {
  return "line " + std::to_string(line) + ", " + std::string(place);
}

std::string lineNote(long long line, std::string_view what, const Text& text) {
  return "line " + std::to_string(line) + ": " + std::string(what) + ": " + echoedText(text);
}

// The notes on what the evaluation of a formula on sheet line own ran into.
void addFormulaNotes(const ShellSheet& sheet, int own, bool labelJump, const Text& text,
                     LineReport& report) {
  if (sheet.event().kind != EvalEventKind::None) {
    report.notes.push_back(lineNote(report.line, eventNote(sheet.event(), own)) + ": " +
                           echoedText(text));
  }
  if (sheet.limit().hasPassed()) {
    report.notes.push_back(lineNote(report.line, sheet.limit().note(), text));
  }
  if (labelJump) {
    report.notes.push_back(
        lineNote(report.line, "asks for a jump to a label, which is not followed here", text));
  }
}

// Where a line comes from: an argument, or standard input.
enum class Source { Argument, Input };

// The lines of -e and -b, one below the other on one fresh sheet. When a line finds no room on
// the sheet (2001 lines, or 2000 for a command and its answer), the sheet starts afresh: its
// lines empty, the registers kept, and the last line of the old sheet carried over as the first
// line of the new one when a big-number command follows, so that it still has its line above.
class ShellSession {
 public:
  // digits: the decimals every big-number operand is written with, when given.
  ShellSession(const ShellSettings& settings, std::optional<int> digits, ShellWriter& writer)
      : sheet_(settings, std::nullopt, writer), writer_(writer), digits_(digits) {}

  // Runs one line and reports what it gives. When the text memory runs out, the run ends there.
  void run(ShellLine::Kind kind, const std::string& utf8, Source source) {
    LineReport report;
    report.line = ++lineCount_;
    report.text = utf8;
    Shape shape = Shape::Answer;
    Text number;
    const std::optional<std::string> full =
        memoryFullDuring([&] { shape = take(kind, utf8, source, report, number); });
    if (full) {
      report.notes.push_back("line " + std::to_string(report.line) + ": " + *full);
      release();
      write(report);
      writer_.end();
      return;
    }
    if (shape == Shape::Skipped && !held_.empty()) {
      held_.push_back(std::move(report));  // it waits with the number, to keep the order
      return;
    }
    release();
    if (shape == Shape::Number) {
      held_.push_back(std::move(report));
      heldNumber_ = std::move(number);
      return;
    }
    write(report);
  }

  // After the last line: a number for a next command that never came is noted.
  void finish() {
    if (!held_.empty()) {
      LineReport& number = held_.front();
      number.notes.push_back(lineNote(
          number.line, "a number for a next big-number command, but none follows", heldNumber_));
    }
    release();
  }

  // No line failed.
  bool succeeded() const { return !failed_; }

 private:
  // What a line was: one with an answer (or a note), a number for the command after it, or a
  // line of -b that is skipped.
  enum class Shape { Answer, Number, Skipped };

  Shape take(ShellLine::Kind kind, const std::string& utf8, Source source, LineReport& report,
             Text& number) {
    char32_t missing = 0;
    const std::optional<Text> text = platform::fromUtf8(utf8, missing);
    if (!text) {
      report.text = platform::printableText(utf8);
      report.notes.push_back(lineNote(report.line, unreadableNote(utf8)));
      return Shape::Answer;
    }
    if (kind == ShellLine::Kind::Formula) {
      if (source == Source::Input && isBlankOrComment(*text)) {
        placeLine(*text, 1);  // it prints nothing, but keeps £n counting the input lines
      } else {
        formula(*text, report);
      }
      return Shape::Answer;
    }
    if (isBlankOrComment(*text)) return Shape::Skipped;
    const Shape shape = bigNumber(*text, report);
    if (shape == Shape::Number) number = *text;
    return shape;
  }

  void write(const LineReport& report) {
    writer_.report(report);
    failed_ = failed_ || !report.notes.empty();
  }

  // A number waits, with the skipped lines after it, for what follows: a command, or the end.
  void release() {
    for (const LineReport& report : held_) write(report);
    held_.clear();
  }

  void formula(const Text& text, LineReport& report) {
    App& app = sheet_.app();
    const int line = placeLine(text, 1);
    const ShellSheet::Entered entered = sheet_.enter();
    nextLine_ = app.state.lastLine + 1;
    const std::optional<Text> shown = shownText(text, app.sheet.line(line));
    report.printed = shown ? platform::toUtf8(*shown) : valueText(app.sheet.value(line));
    report.value = report.printed;
    report.sounds = sheet_.cues();
    addFormulaNotes(sheet_, line, entered.labelJump, text, report);
  }

  // A line that starts with no operator is a number: it stands on the sheet as typed, the line
  // above the next command, and prints nothing.
  Shape bigNumber(Text text, LineReport& report) {
    App& app = sheet_.app();
    const std::size_t first = text.find_first_not_of(' ');
    const BigOperator& command = bigOperatorOfFirst(text[first]);
    if (command.operation == BigOperation::Help) {
      noteDropped(text, text, "number", report);
      placeLine(digits_ ? withDecimals(text, *digits_) : text, 1);
      nextLine_ = app.state.lastLine + 1;
      return Shape::Number;
    }
    const Text given = text;
    text.erase(0, first);  // as Ctrl+Enter does before it reads the operator
    if (const std::optional<std::size_t> start = operandStart(command.operation)) {
      const std::size_t at = std::min(*start, text.size());
      noteDropped(std::string_view(text).substr(at), given, "operand", report);
      // A point would make the factorial's whole number a fraction: the exact answer lost, and
      // no digit gained.
      if (digits_ && text.front() != '!')
        text = text.substr(0, at) + withDecimals(std::string_view(text).substr(at), *digits_);
    }
    const int line = placeLine(text, 2);
    sheet_.command(command.op);
    nextLine_ = app.state.lastLine + 1;
    report.sounds = sheet_.cues();
    // The line fetch writes no answer: the command line shows the line fetched.
    const bool fetch = command.operation == BigOperation::FetchLine;
    const Text& answer = fetch ? app.sheet.line(line) : app.sheet.line(line + 1);
    report.printed = platform::toUtf8(answer);
    report.value = report.printed;
    if (sheet_.limit().hasPassed()) {
      report.notes.push_back(lineNote(report.line, sheet_.limit().note(), given));
    } else if (!fetch && !isNumberAnswer(answer)) {
      report.notes.push_back(lineNote(report.line, "the answer is no number", given));
    }
    return Shape::Answer;
  }

  // A note on the characters the cleaning of operand drops; given is the line.
  void noteDropped(std::string_view operand, const Text& given, std::string_view what,
                   LineReport& report) {
    const Text dropped = droppedCharacters(operand);
    if (dropped.empty()) return;
    report.notes.push_back(lineNote(report.line,
                                    "'" + echoedText(dropped) + "' dropped from the " +
                                        std::string(what) +
                                        ", where only digits, '-' and one point count",
                                    given));
  }

  // Puts text on the line below the sheet so far, where lines more lines are to fit; a sheet
  // without room for them starts afresh first.
  int placeLine(const Text& text, int lines) {
    if (nextLine_ + lines - 1 > LastLineIndex) startAfresh(lines > 1);
    const int line = nextLine_;
    sheet_.app().sheet.line(line) = text;
    sheet_.moveTo(line);
    nextLine_ = line + 1;
    return line;
  }

  void startAfresh(bool keepLineAbove) {
    Sheet& lines = sheet_.app().sheet;
    const Text above = nextLine_ > 0 ? lines.line(std::min(nextLine_, Sheet::Slots) - 1) : Text();
    sheet_.startAfresh();
    nextLine_ = 0;
    if (keepLineAbove) lines.line(nextLine_++) = above;
  }

  ShellSheet sheet_;
  ShellWriter& writer_;
  int nextLine_ = 0;  // below the sheet so far
  long long lineCount_ = 0;
  std::optional<int> digits_;
  std::vector<LineReport> held_;
  Text heldNumber_;  // the text of the number that held_ starts with
  bool failed_ = false;
};

bool runSession(const CommandLine& options, const ShellSettings& settings, std::istream& in,
                ShellWriter& writer) {
  ShellSession session(settings, options.digits, writer);
  for (const ShellLine& line : options.shellLines) {
    if (writer.ended()) break;
    if (line.text != "-") {
      session.run(line.kind, line.text, Source::Argument);
      continue;
    }
    for (std::string text;
         !writer.ended() && (writer.flushBeforeWaiting(in), std::getline(in, text));) {
      if (text.ends_with('\r')) text.pop_back();
      session.run(line.kind, text, Source::Input);
    }
  }
  session.finish();
  return !writer.ended() && session.succeeded();
}

// A sheet line as --print shows it: its text and, unless it is empty or a comment, a tab and its
// value.
void printSheetLine(App& app, int line, LineReport& report) {
  const Text& text = app.sheet.line(line);
  report.text = platform::toUtf8(text);
  report.printed = report.text;
  if (text.empty() || text.starts_with('\'')) return;
  report.value = valueText(app.sheet.value(line));
  *report.printed += "\t" + *report.value;
}

// False when a line failed; nothing when the file cannot be read.
std::optional<bool> printWorkingFile(const std::string& path, const ShellSettings& settings,
                                     ShellWriter& writer) {
  std::optional<platform::ByteFile> file = platform::ByteFile::openForReading(path);
  if (!file) {
    writer.note("cannot read " + platform::printableText(path));
    return std::nullopt;
  }
  ShellSheet sheet(settings, std::move(file), writer);
  App& app = sheet.app();
  bool failed = false;
  for (int line = 0; line <= app.state.lastLine && line <= LastLineIndex && !writer.ended();) {
    LineReport report;
    report.line = line + 1;
    ShellSheet::Entered entered;
    const std::optional<std::string> full = memoryFullDuring([&] {
      sheet.moveTo(line);
      const Text formula = app.sheet.line(line);
      entered = sheet.enter();
      printSheetLine(app, line, report);
      report.sounds = sheet.cues();
      addFormulaNotes(sheet, line, entered.labelJump, formula, report);
    });
    if (full) report.notes.push_back("line " + std::to_string(report.line) + ": " + *full);
    writer.report(report);
    failed = failed || !report.notes.empty();
    if (full) writer.end();
    line = entered.next;
  }
  // The cursor reaches lines 1 to 2001, and the text memory may hold fewer: what the file holds
  // beyond them is not left out unsaid.
  if (!writer.ended() && (app.state.lastLine > LastLineIndex || !app.beyond.empty())) {
    const int last = std::min<int>(app.state.lastLine, LastLineIndex) + 1;
    writer.note(platform::printableText(path) + ": the lines after line " + std::to_string(last) +
                " did not fit the sheet and were not evaluated");
    failed = true;
  }
  return !failed;
}

}  // namespace

int runShell(const CommandLine& options, std::istream& in, platform::Output& out,
             platform::Output& err) {
  ShellSettings settings;
  settings.seconds = options.timeLimit.value_or(DefaultTimeLimit);
  settings.extMode = options.extMode;
  ShellWriter writer(out, err, options.format);
  bool succeeded = true;
  try {
    if (!options.printFile.empty()) {
      const std::optional<bool> printed = printWorkingFile(options.printFile, settings, writer);
      if (!printed) return writer.ended() ? ExitFailed : ExitUsage;
      succeeded = *printed;
    } else if (options.factor) {
      succeeded = factorNumbers(options.factorNumbers, settings, in, writer);
    } else {
      succeeded = runSession(options, settings, in, writer);
    }
  } catch (const TextMemoryFull&) {
    writer.note(MemoryFullNote);
    return ExitFailed;
  }
  writer.flush();
  return succeeded && !writer.ended() ? 0 : ExitFailed;
}

}  // namespace formulon
