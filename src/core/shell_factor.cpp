#include "core/shell_factor.h"

#include <optional>

#include "core/factor_finder.h"
#include "core/shell_notes.h"
#include "platform/printable.h"

namespace formulon {

namespace {

// The digits of a number as factor(1) reads one: blanks before it, an optional "+", then digits
// only; leading zeros go ("0" stays). Nothing for anything else.
std::optional<Text> numberToFactor(std::string_view word) {
  word.remove_prefix(std::min(word.find_first_not_of(" \t\n\v\f\r"), word.size()));
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t first = std::min(word.find_first_not_of('0'), word.size() - 1);
  return Text(word.substr(first));
}

// The digits before the first "*" or blank of an answer: Q of "fQ*P*C", X of "X*C 'No more
// factors", N of "N 'No factors over B".
Text leadingNumber(std::string_view answer) {
  if (answer.starts_with('f')) answer.remove_prefix(1);
  return Text(answer.substr(0, answer.find_first_of("* ")));
}

// P of "fQ*P*C".
Text foundFactor(std::string_view answer) {
  const std::size_t star = answer.find('*');
  const std::string_view rest = answer.substr(star + 1);
  return Text(rest.substr(0, rest.find('*')));
}

// The notes about a number begin with its place among the numbers: "number 2: ...".
std::string numberNote(long long count, const std::string& what) {
  return "number " + std::to_string(count) + ": " + what;
}

class Factorisation {
 public:
  Factorisation(const ShellSettings& settings, ShellWriter& writer)
      : sheet_(settings, std::nullopt, writer), writer_(writer) {}

  // Factorises one word and reports it; false when it failed. When the text memory runs out,
  // the run ends there.
  bool run(const std::string& word) {
    LineReport report;
    report.line = ++count_;
    report.text = platform::printableText(word);
    const std::optional<std::string> full = memoryFullDuring([&] {
      if (const std::optional<Text> number = numberToFactor(word)) {
        factorise(*number, report);
      } else {
        report.notes.push_back(numberNote(report.line, "'" + echoedInput(word) +
                                                           "' is not a whole number of digits "
                                                           "to factorise"));
      }
    });
    if (full) report.notes.push_back(numberNote(report.line, *full));
    writer_.report(report);
    if (full) writer_.end();
    return report.notes.empty();
  }

 private:
  void factorise(const Text& number, LineReport& report) {
    std::string printed = std::string(number) + ":";
    sheet_.start();
    Text command = "f" + number;
    // Zero has no factors, and the finder answers it with a note of its own.
    for (bool going = number != "0"; going;) {
      const Text answer = sheet_.factorStep(command);
      switch (kindOfFactorAnswer(answer)) {
        case FactorAnswer::Found:
          printed += " " + foundFactor(answer);
          going = leadingNumber(answer) != "1";
          command = answer;
          break;
        case FactorAnswer::NoMoreFactors:
        case FactorAnswer::Prime:
          if (const Text last = leadingNumber(answer); last != "1") printed += " " + last;
          going = false;
          break;
        case FactorAnswer::Stopped:
        case FactorAnswer::Refused:
          printed += " " + leadingNumber(answer);
          report.notes.push_back(
              numberNote(report.line, "stopped by " + sheet_.limit().description() + "; " +
                                          echoedText(leadingNumber(answer)) +
                                          " is left unfactorised: " + echoedText(number)));
          going = false;
          break;
      }
    }
    report.printed = printed;
    report.value = printed;
    report.sounds = sheet_.cues();
  }

  ShellSheet sheet_;
  ShellWriter& writer_;
  long long count_ = 0;
};

}  // namespace

bool factorNumbers(const std::vector<std::string>& numbers, const ShellSettings& settings,
                   std::istream& in, ShellWriter& writer) {
  Factorisation factorisation(settings, writer);
  bool failed = false;
  for (const std::string& number : numbers) {
    if (writer.ended()) return false;
    failed = !factorisation.run(number) || failed;
  }
  if (!numbers.empty()) return !failed;
  // The words between blanks, tabs and line breaks, as factor(1) reads them (a carriage return
  // is part of a word).
  std::string word;
  for (char c; !writer.ended() && (writer.flushBeforeWaiting(in), in.get(c));) {
    if (c != ' ' && c != '\t' && c != '\n') {
      word += c;
    } else if (!word.empty()) {
      failed = !factorisation.run(word) || failed;
      word.clear();
    }
  }
  if (!word.empty() && !writer.ended()) failed = !factorisation.run(word) || failed;
  return !failed && !writer.ended();
}

}  // namespace formulon
