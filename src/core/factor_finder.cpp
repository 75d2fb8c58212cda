#include "core/factor_finder.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/big_integer.h"
#include "bignum/digits.h"
#include "bignum/engine.h"
#include "bignum/factor_job.h"
#include "bignum/trial_division.h"
#include "eval/number_text.h"
#include "platform/files.h"
#include "screen/sheet_view.h"

namespace formulon {

namespace {

constexpr std::string_view RemovePoint = " Remove decimal point";
constexpr std::string_view RemoveMinus = " Remove minus sign";
constexpr std::string_view NoNumber = " No number to factor";
constexpr std::string_view NoMoreFactors = " 'No more factors";
constexpr std::string_view NoFactorsOver = " 'No factors over ";
constexpr std::string_view LastValueTested = " 'Last value tested";
constexpr std::string_view Counting = ".. Counting, press ESC to exit.";
// The status-line notes of a search that goes on by trial division alone.
constexpr std::string_view MissingHelperNote = "No factor helper: trial division";
constexpr std::string_view FailedHelperNote = "Helper failed: trial division";

// The progress points the trial division runs alone before a number of 64 bits is factorised in
// the program: it finds every factor below about 30000 sooner than a factorisation could. A
// larger number goes to the helper at once, which starts a process and needs the time.
constexpr std::uint64_t TrialDivisionAlone = 10;
// The progress line is drawn at most this often; the terminal shows about 30 frames a second.
constexpr std::chrono::milliseconds ProgressFrame{20};
// While a process factorises, the trial division takes this slice of each frame and leaves the
// rest of it to that process.
constexpr std::chrono::milliseconds FrontierSlice{2};

bool contains(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

// The command line "f" N ["*" B ["*" ...]]: C is everything after the first "*", B the part of
// C before the second "*".
struct FactorCommand {
  Text n;
  Text b;
  Text c;
};

FactorCommand splitCommand(App& app, std::string_view line) {
  const std::size_t star = line.find('*');
  FactorCommand command;
  if (star != std::string_view::npos) command.c = Text(line.substr(star + 1));
  const std::string_view bText = std::string_view(command.c).substr(0, command.c.find('*'));
  command.b = bignum::cleanNumber(app.big, bText);
  if (command.b.empty() || command.b == "1") {
    command.b = "2";
    command.c = "1";
  }
  command.n = bignum::cleanNumber(app.big, line.substr(0, star));
  return command;
}

// Inputs the search cannot give a meaningful answer for. A point in N has an answer of its own;
// the others would divide by fractions, miss factors on a misaligned wheel, factor a negative
// number as if it were positive, or declare 0 a multiple of every divisor in an endless chain,
// so they get an answer line of their own.
std::optional<Text> refusal(const FactorCommand& command) {
  if (contains(command.n, '.') || contains(command.b, '.')) return Text(RemovePoint);
  if (contains(command.n, '-') || contains(command.b, '-')) return Text(RemoveMinus);
  if (command.n.find_first_not_of('0') == Text::npos) {
    return Text(NoNumber);
  }
  return std::nullopt;
}

// N divided by the divisor through the engine; the quotient when the division is exact.
std::optional<Text> exactQuotient(App& app, const Text& n, const Text& divisor) {
  Text quotient;
  Text remainder;
  bignum::bigCalc(app.big, n, '/', divisor, ".", quotient, remainder);
  if (remainder != " :0") return std::nullopt;
  return quotient;
}

Text foundAnswer(const Text& quotient, const Text& divisor, const Text& c) {
  return "f" + quotient + "*" + divisor + "*" + c;
}

// S: the square root of N cut before its point (the engine writes "i*" before the root of a
// negative number).
Text integerSquareRoot(App& app, const Text& n) {
  Text root;
  Text remainder;
  bignum::bigCalc(app.big, "", 'q', n, ".", root, remainder);
  const std::size_t point = root.find('.');
  if (point != Text::npos && point > 0) root.resize(point);
  return root;
}

// The search over the wheel, after the small primes. The trial division runs alone for the first
// progress points, where most numbers end; then the factorisation of N tells where it would end,
// while it goes on as the frontier that Escape reports and that answers if the factorisation
// cannot.
struct Search {
  // root: S; afterSmallPrimes: the divisor tried last before the wheel.
  Search(const FactorCommand& command, const Text& root, const Text& afterSmallPrimes)
      : n(command.n),
        c(command.c),
        startB(command.b),
        s(root),
        wheel(bignum::BigInteger(afterSmallPrimes), bignum::boundOfRoot(root)),
        dividend(bignum::BigInteger(command.n)),
        partPrimeTo30(bignum::partPrimeTo30(bignum::BigInteger(command.n))) {}

  Text n;
  Text c;
  Text startB;
  Text s;
  bignum::Wheel wheel;
  bignum::Dividend dividend;
  bignum::BigInteger partPrimeTo30;
  std::optional<bignum::FactorJob> job;
  // Where the division ends, from the factorisation, until no key waits.
  std::optional<bignum::DerivedEnd> derived;
  // A helper that fails is started once more; after that the trial division goes on alone.
  int factorisationStarts = 0;
  std::chrono::steady_clock::time_point lastFrame{};
  bool drawn = false;
  std::chrono::steady_clock::time_point sliceStart{};
};

// While counting in floating point the candidate's text is written by numberText, with its
// leading blank; counted as text, it is the plain digits.
Text candidateText(const bignum::CountedCandidate& candidate) {
  if (candidate.asFloat) return eval::numberText(static_cast<double>(candidate.value.low64()));
  return candidate.value.text(bignum::ZeroText::Digit);
}

Text escapeAnswer(const Search& search, const bignum::CountedCandidate& lastTested) {
  return search.n + "*" + candidateText(lastTested) + Text(LastValueTested);
}

Text divisorAnswer(App& app, const Search& search, const bignum::BigInteger& divisor) {
  const Text p = divisor.text(bignum::ZeroText::Digit);
  const std::optional<Text> quotient = exactQuotient(app, search.n, p);
  assert(quotient.has_value());
  const Text q = quotient.value_or(Text());
  if (q == "1") app.sound().beep();  // N itself is prime
  return foundAnswer(q, p, search.c);
}

Text boundAnswer(App& app, const Search& search) {
  app.sound().tone(2400, 0.2);
  return search.n + Text(NoFactorsOver) + search.startB;
}

// Drawing the sheet costs more than a thousand divisions, and the terminal shows only about 30
// frames a second: the progress line is drawn at the first progress point and then at most once
// a frame. The page then shows the progress, while the sheet keeps the answer Escape would give
// here: a save during the search (an end signal) stores that answer, not the progress text.
void showProgress(App& app, Search& search, const bignum::ProgressPoint& point) {
  const auto now = std::chrono::steady_clock::now();
  if (search.drawn && now - search.lastFrame < ProgressFrame) return;
  search.drawn = true;
  search.lastFrame = now;
  Text& line = app.sheet.line(app.state.currentLine);
  line = search.s + "> " + candidateText(point.shown) + Text(Counting);
  screen::drawSheet(app);
  line = escapeAnswer(search, point.lastTested);
}

// Serves F1 and F2 as the engine's number cleaning does, then reads a key without waiting.
bool escapePressed(App& app) {
  if (app.big.hooks.pollF1) app.big.hooks.pollF1();
  const std::optional<platform::Key> key = app.keyboard().readKey();
  return key && *key == platform::Key::plain(platform::keycode::Escape);
}

// Every 1000 candidates: the progress line, the bound and Escape. The answer when the search
// ends here.
std::optional<Text> progressPoint(App& app, Search& search, std::uint64_t block) {
  const bignum::ProgressPoint point = search.wheel.point(block);
  showProgress(app, search, point);
  if (point.pastBound) return boundAnswer(app, search);
  if (escapePressed(app)) return escapeAnswer(search, point.lastTested);
  return std::nullopt;
}

// Gives a note once a run, where the user sees it.
void noteOnce(App& app, std::string_view brief, const std::string& full) {
  for (const std::string& given : app.notesGiven) {
    if (given == brief) return;
  }
  app.notesGiven.emplace_back(brief);
  if (app.showNote) app.showNote(brief, full);
}

std::string placesLookedAt(const std::string& programDirectory) {
  std::string text = "looked for";
  const std::vector<std::string> places = bignum::factorHelperPlaces(programDirectory);
  for (std::size_t i = 0; i < places.size(); ++i) text += (i == 0 ? " " : " and ") + places[i];
  return text;
}

// Starts the factorisation of the part of N the wheel divides by. A part of 64 bits needs no
// helper; a larger one without a helper leaves the trial division alone, with a note.
void startFactorisation(App& app, Search& search) {
  const std::string programDirectory = platform::programDirectory();
  const std::string helper = bignum::factorHelperFor(programDirectory);
  if (helper.empty() && !search.partPrimeTo30.fitsBits(64)) {
    noteOnce(app, MissingHelperNote,
             "no factor helper (" + placesLookedAt(programDirectory) +
                 "): f goes on by trial division alone, which is slow for large numbers");
    return;
  }
  ++search.factorisationStarts;
  search.job.emplace(search.partPrimeTo30, helper);
}

// A helper that failed (it died, was killed, or gave no answer that checks out) is started once
// more; when that one fails too, the trial division goes on alone, with a note.
void restartFactorisation(App& app, Search& search) {
  search.job.reset();
  if (search.factorisationStarts < 2) {
    startFactorisation(app, search);
    return;
  }
  noteOnce(app, FailedHelperNote,
           "the factor helper " + bignum::factorHelperFor(platform::programDirectory()) +
               " failed twice: f goes on by trial division alone, which is slow for large "
               "numbers");
}

// The answer the trial division would reach after this block, once the factorisation is known
// and no key waits: the division reads a waiting key at its next progress point, where Escape
// would end it, so until the keys are read it goes on as if it did not know.
std::optional<Text> derivedAnswer(App& app, Search& search, [[maybe_unused]] std::uint64_t block) {
  if (search.job) {
    const bignum::FactorJob::State state = search.job->poll();
    if (state == bignum::FactorJob::State::Running) return std::nullopt;
    if (state == bignum::FactorJob::State::Failed) {
      restartFactorisation(app, search);
      return std::nullopt;
    }
    search.derived = bignum::derivedEnd(search.wheel, search.job->result());
    search.job.reset();
  }
  if (!search.derived || app.keyboard().keyWaiting()) return std::nullopt;
  const bignum::DerivedEnd end = *search.derived;
  search.derived.reset();
  switch (end.kind) {
    case bignum::DerivedEnd::Kind::Divisor:
      assert(end.divisor >= search.wheel.blockStart(block + 1));
      return divisorAnswer(app, search, end.divisor);
    case bignum::DerivedEnd::Kind::Bound:
      assert(!search.wheel.point(block).pastBound);
      return boundAnswer(app, search);
    case bignum::DerivedEnd::Kind::Unknown:
      break;
  }
  return std::nullopt;
}

// Gives the factorising process the rest of the frame once the trial division has had its slice.
void yieldToFactorisation(Search& search) {
  const auto now = std::chrono::steady_clock::now();
  if (!search.job || now - search.sliceStart < FrontierSlice) return;
  search.job->waitFor(ProgressFrame - FrontierSlice);
  search.sliceStart = std::chrono::steady_clock::now();
}

Text wheelSearch(App& app, Search& search) {
  const bool inProgram = search.partPrimeTo30.fitsBits(64);
  if (!inProgram) startFactorisation(app, search);
  search.sliceStart = std::chrono::steady_clock::now();
  for (std::uint64_t block = 1;; ++block) {
    if (std::optional<bignum::BigInteger> divisor =
            bignum::divideBlock(search.dividend, search.wheel, block)) {
      return divisorAnswer(app, search, *divisor);
    }
    if (std::optional<Text> answer = progressPoint(app, search, block)) return *answer;
    if (inProgram && block == TrialDivisionAlone) startFactorisation(app, search);
    if (std::optional<Text> answer = derivedAnswer(app, search, block)) return *answer;
    yieldToFactorisation(search);
  }
}

}  // namespace

std::string factorHelperReport() {
  const std::string programDirectory = platform::programDirectory();
  const std::string helper = bignum::factorHelperFor(programDirectory);
  if (!helper.empty()) return "factor helper: " + helper;
  return "factor helper: not found (" + placesLookedAt(programDirectory) +
         "); f factorises by trial division alone";
}

Text factorCommand(App& app) {
  app.registers.regF = 1;
  assert(app.state.currentLine >= 1);
  const FactorCommand command = splitCommand(app, app.sheet.line(app.state.currentLine - 1));
  if (std::optional<Text> refused = refusal(command)) return *refused;
  if (std::optional<Text> q = exactQuotient(app, command.n, command.b)) {
    if (*q == "1") return command.b + "*" + command.c + Text(NoMoreFactors);
    return foundAnswer(*q, command.b, command.c);
  }
  const Text s = integerSquareRoot(app, command.n);
  if (bignum::digitCompare(s, command.b) == bignum::DigitOrder::Less) {
    return command.n + "*" + command.c + Text(NoMoreFactors);
  }
  Text b = command.b;
  for (const char* small : {"3", "5"}) {
    if (bignum::digitCompare(b, small) != bignum::DigitOrder::Less) continue;
    b = small;
    if (std::optional<Text> q = exactQuotient(app, command.n, b)) {
      return foundAnswer(*q, b, command.c);
    }
  }
  Search search(command, s, b);
  return wheelSearch(app, search);
}

FactorAnswer kindOfFactorAnswer(std::string_view answer) {
  if (answer.starts_with('f')) return FactorAnswer::Found;
  if (answer.ends_with(NoMoreFactors)) return FactorAnswer::NoMoreFactors;
  if (answer.find(NoFactorsOver) != std::string_view::npos) return FactorAnswer::Prime;
  if (answer.ends_with(LastValueTested)) return FactorAnswer::Stopped;
  return FactorAnswer::Refused;
}

}  // namespace formulon
