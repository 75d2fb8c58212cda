#include "core/shell.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/big_commands.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "eval/evaluator.h"
#include "eval/number_text.h"
#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "platform/printable.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "state/commands.h"

// What counts as a failed line. The formula evaluator always delivers a value; it tells that it
// could not take a formula as written by its sound cues: a beep for refused input (a character
// of no class, an unbalanced bracket, an unknown label, a clamped exponent, a factorial given as
// a mantissa), the warning tune for an argument outside a function's domain, the loop tune for
// the nested loop limit. Those cues, a line stopped by the time limit, and a jump to a label
// (which has no value, and which the shell does not follow) make a formula fail. A big-number
// command fails when its answer is no number (an error text such as 'ERROR or ..illegal
// argument, a notice, an interruption) or the time limit stopped it; its cues are ignored, as the
// factor finder beeps for a prime.

namespace formulon {
namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// What bigOperatorFor gives for a first character that is no operator.
constexpr char NoOperator = '?';
// Longer limits are this; a duration beyond it would overflow the clock's range.
constexpr double LongestTimeLimit = 1e9;

struct FailureCue {
  std::string_view cue;  // "beep" or the tune played
  std::string_view note;
};
constexpr auto FailureCues = std::to_array<FailureCue>({
    {"beep", "beeped: a character, bracket or label it could not use, or a value it had to limit"},
    {"L16N35", "an argument outside the function's domain (its absolute value or 0 was taken)"},
    {"L8N50", "the nested loop limit was exceeded"},
});

// Remembers which of the failure cues sounded since it was cleared; the tones tell nothing.
class CueRecorder : public platform::Sound {
 public:
  void beep() override { heard("beep"); }
  void tone(int, double) override {}
  void play(std::string_view macro) override { heard(macro); }
  void clear() { heard_.fill(false); }
  void addNotes(std::vector<std::string>& notes) const {
    for (std::size_t i = 0; i < FailureCues.size(); ++i) {
      if (heard_[i]) notes.emplace_back(FailureCues[i].note);
    }
  }

 private:
  void heard(std::string_view cue) {
    for (std::size_t i = 0; i < FailureCues.size(); ++i) {
      if (FailureCues[i].cue == cue) heard_[i] = true;
    }
  }
  std::array<bool, FailureCues.size()> heard_{};
};

// Nothing is typed from the shell. Once the time limit has passed, Escape is waiting: the factor
// finder, which F1 does not stop, stops at it.
class ShellKeyboard : public platform::Keyboard {
 public:
  std::optional<platform::Key> peekKey() override {
    if (!escapeWaiting_) return std::nullopt;
    return platform::Key::plain(platform::keycode::Escape);
  }
  std::optional<platform::Key> readKey() override {
    const std::optional<platform::Key> key = peekKey();
    escapeWaiting_ = false;
    return key;
  }
  bool takeWaitingKey(platform::Key key) override {
    if (peekKey() != key) return false;
    escapeWaiting_ = false;
    return true;
  }
  void discardKeys() override { escapeWaiting_ = false; }
  void waitKey() override { throw platform::InputEnded(); }
  void pressEscape() { escapeWaiting_ = true; }

 private:
  bool escapeWaiting_ = false;
};

class TimeLimit {
 public:
  explicit TimeLimit(double seconds)
      : seconds_(seconds),
        span_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::min(seconds, LongestTimeLimit)))) {}
  void start() {
    deadline_ = std::chrono::steady_clock::now() + span_;
    passed_ = false;
  }
  bool passed() {
    if (!passed_ && std::chrono::steady_clock::now() >= deadline_) passed_ = true;
    return passed_;
  }
  bool hasPassed() const { return passed_; }
  std::string note() const {
    std::ostringstream text;
    text << "stopped by the time limit of " << seconds_ << " s, as F1 stops a calculation";
    return text.str();
  }

 private:
  double seconds_;
  std::chrono::steady_clock::duration span_;
  std::chrono::steady_clock::time_point deadline_{};
  bool passed_ = false;
};

// A sheet run from the shell: the program on a platform whose screen nobody sees and whose
// keyboard nobody types on. The polling points of long calculations, where F1 would be served,
// watch the time limit instead.
class ShellSheet {
 public:
  ShellSheet(double seconds, std::optional<platform::ByteFile> file, std::ostream& err)
      : limit_(seconds) {
    setUpSheet(app_, std::move(file));
    // A note tells how a line was worked out, not that it failed: it does not change the status.
    app_.showNote = [&err](std::string_view, std::string_view full) {
      err << "formulon: " << platform::printableText(full) << '\n';
    };
    app_.evalHooks.serveEvents = [this] { pollTimeLimit(); };
    app_.big.hooks.pollF1 = [this] { pollTimeLimit(); };
    // Nothing is shown: no progress redraws, and no memory-full screen to wait at.
    app_.evalHooks.showProgress = nullptr;
    const auto freeMemory = [] { return static_cast<double>(freeTextMemory()); };
    app_.evalHooks.checkMemory = freeMemory;
    app_.big.hooks.checkMemory = freeMemory;
  }
  ShellSheet(const ShellSheet&) = delete;
  ShellSheet& operator=(const ShellSheet&) = delete;

  App& app() { return app_; }

  // The cursor to line, as the main loop keeps it: the sheet grows to reach it.
  void moveTo(int line) {
    ProgramState& state = app_.state;
    state.currentLine = static_cast<std::int16_t>(line);
    placeAtBottom(state);
    keepInBounds(state);
  }

  // Enter on the current line. Returns the line Enter moves on to; a jump to a label is not
  // followed.
  int enter(std::vector<std::string>& notes) {
    begin();
    const int line = app_.state.currentLine;
    const eval::Completion completion =
        eval::evaluateFormula(app_, app_.sheet.line(line), app_.sheet.value(line),
                              app_.registers.regX, app_.registers.regY);
    sound_.addNotes(notes);
    if (limit_.hasPassed()) notes.push_back(limit_.note());
    if (completion == eval::Completion::LabelJump) {
      notes.emplace_back("asks for a jump to a label, which is not followed here");
      return line + 1;
    }
    return app_.state.currentLine + 1;
  }

  // Ctrl+Enter on the current line, whose operator is op.
  void command(char op, std::vector<std::string>& notes) {
    begin();
    bigNumberCommand(app_, op);
    if (limit_.hasPassed()) notes.push_back(limit_.note());
  }

 private:
  // Every line starts as after a key: nothing interrupted, no key waiting, no cue heard yet.
  void begin() {
    app_.state.interrupted = 0;
    keyboard_.discardKeys();
    sound_.clear();
    limit_.start();
  }

  // Some calculations clear the flag as they start, so it is set again at every poll once the
  // limit has passed.
  void pollTimeLimit() {
    if (!limit_.passed()) return;
    app_.state.interrupted = 1;
    keyboard_.pressEscape();
  }

  platform::TextScreen screen_;
  ShellKeyboard keyboard_;
  CueRecorder sound_;
  platform::LocalClock clock_;
  platform::Platform platform_{screen_, keyboard_, sound_, clock_};
  App app_{platform_};
  TimeLimit limit_;
};

// The number text without the blank of a positive sign; the stored form of a zero (a magnitude
// of 1e-99 or less) is 0.
std::string valueText(double value) {
  if (std::fabs(value) <= EmptyValue) return "0";
  Text text = eval::numberText(value);
  if (text.starts_with(' ')) text.erase(0, 1);
  return platform::toUtf8(text);
}

// The text a show command in base 16, 8 or 2 or in sexagesimal wrote after its "'= ", without
// the blank of a positive sign; nothing when the line holds none. The line is the formula cut
// after its "?", the notation letter, "'= " and the text.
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
  return shown;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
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

std::string codePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// The lines of -e and -b, one below the other on one fresh sheet.
class ShellSession {
 public:
  ShellSession(double seconds, std::ostream& out, std::ostream& err)
      : sheet_(seconds, std::nullopt, err), out_(out), err_(err) {}

  // Runs one line and prints what it gives; false when it failed.
  bool run(ShellLine::Kind kind, const std::string& utf8) {
    char32_t missing = 0;
    const std::optional<Text> text = platform::fromUtf8(utf8, missing);
    if (!text) {
      out_ << '\n' << std::flush;
      err_ << "formulon: "
           << (missing != 0
                   ? "a line holds " + codePointName(missing) + ", which code page 437 lacks"
                   : std::string("a line is not UTF-8"))
           << '\n';
      return false;
    }
    std::vector<std::string> notes;
    std::optional<std::string> printed;
    if (text->size() > LineCapacity) {
      printed = "";
      notes.emplace_back("longer than the 2000 characters a line holds");
    } else if (nextLine_ > LastLineIndex) {
      printed = "";
      notes.emplace_back("the sheet is full");
    } else {
      printed = kind == ShellLine::Kind::Formula ? formula(*text, notes) : bigNumber(*text, notes);
    }
    if (printed) out_ << *printed << '\n' << std::flush;
    for (const std::string& note : notes) {
      err_ << "formulon: " << platform::toUtf8(*text) << ": " << note << '\n';
    }
    return notes.empty();
  }

 private:
  std::string formula(const Text& text, std::vector<std::string>& notes) {
    App& app = sheet_.app();
    const int line = placeLine(text);
    sheet_.enter(notes);
    nextLine_ = app.state.lastLine + 1;
    if (const std::optional<Text> shown = shownText(text, app.sheet.line(line))) {
      return platform::toUtf8(*shown);
    }
    return valueText(app.sheet.value(line));
  }

  // A line that starts with no operator is a number: it stands on the sheet as typed, the line
  // above the next command, and prints nothing.
  std::optional<std::string> bigNumber(Text text, std::vector<std::string>& notes) {
    App& app = sheet_.app();
    const std::size_t first = text.find_first_not_of(' ');
    const char op = first == Text::npos ? NoOperator : bigOperatorFor(text[first]);
    if (op == NoOperator) {
      placeLine(text);
      nextLine_ = app.state.lastLine + 1;
      return std::nullopt;
    }
    text.erase(0, first);  // as Ctrl+Enter does before it reads the operator
    const int line = placeLine(text);
    sheet_.command(op, notes);
    nextLine_ = app.state.lastLine + 1;
    // The line fetch writes no answer: the command line shows the line fetched.
    if (op == static_cast<char>(glyph::Pound)) return platform::toUtf8(app.sheet.line(line));
    const Text& answer = app.sheet.line(line + 1);
    if (notes.empty() && !isNumberAnswer(answer)) notes.emplace_back("the answer is no number");
    return platform::toUtf8(answer);
  }

  int placeLine(const Text& text) {
    const int line = nextLine_;
    sheet_.app().sheet.line(line) = text;
    sheet_.moveTo(line);
    return line;
  }

  ShellSheet sheet_;
  std::ostream& out_;
  std::ostream& err_;
  int nextLine_ = 0;  // below the sheet so far
};

int runSession(const CommandLine& options, double seconds, std::istream& in, std::ostream& out,
               std::ostream& err) {
  ShellSession session(seconds, out, err);
  bool failed = false;
  for (const ShellLine& line : options.shellLines) {
    if (line.text != "-") {
      failed = !session.run(line.kind, line.text) || failed;
      continue;
    }
    for (std::string text; std::getline(in, text);) {
      if (text.ends_with('\r')) text.pop_back();
      failed = !session.run(line.kind, text) || failed;
    }
  }
  return failed ? ExitFailed : 0;
}

// The text of a sheet line and, unless it is empty or a comment, a tab and its value.
std::string sheetLineText(App& app, int line) {
  const Text& text = app.sheet.line(line);
  std::string printed = platform::toUtf8(text);
  if (!text.empty() && !text.starts_with('\'')) printed += "\t" + valueText(app.sheet.value(line));
  return printed;
}

int printWorkingFile(const std::string& path, double seconds, std::ostream& out,
                     std::ostream& err) {
  std::optional<platform::ByteFile> file = platform::ByteFile::openForReading(path);
  if (!file) {
    err << "formulon: cannot read " << path << '\n';
    return ExitUsage;
  }
  ShellSheet sheet(seconds, std::move(file), err);
  App& app = sheet.app();
  bool failed = false;
  for (int line = 0; line <= app.state.lastLine && line <= LastLineIndex;) {
    std::vector<std::string> notes;
    sheet.moveTo(line);
    const int next = sheet.enter(notes);
    out << sheetLineText(app, line) << '\n' << std::flush;
    for (const std::string& note : notes) {
      err << "formulon: line " << line + 1 << ": " << note << '\n';
    }
    failed = failed || !notes.empty();
    line = next;
  }
  return failed ? ExitFailed : 0;
}

}  // namespace

int runShell(const CommandLine& options, std::istream& in, std::ostream& out, std::ostream& err) {
  const double seconds = options.timeLimit.value_or(DefaultTimeLimit);
  try {
    if (!options.printFile.empty()) return printWorkingFile(options.printFile, seconds, out, err);
    return runSession(options, seconds, in, out, err);
  } catch (const MemoryFullRestart&) {
    err << "formulon: the text memory is full; stopped\n";
    return ExitFailed;
  } catch (const TextPoolExhausted&) {
    err << "formulon: the text memory is full; stopped (--text-memory gives it more)\n";
    return ExitFailed;
  }
}

}  // namespace formulon
