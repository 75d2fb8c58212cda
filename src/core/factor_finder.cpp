#include "core/factor_finder.h"

#include <gmp.h>

#include <array>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "bignum/digits.h"
#include "bignum/engine.h"
#include "eval/number_text.h"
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

// Candidates between two progress points, the skipped multiples of 5 included: 100 turns of
// the wheel, which advance the candidate by 3000.
constexpr int ProgressInterval = 1000;
constexpr int WheelTurn = 30;
constexpr std::uint64_t BlockSpan = ProgressInterval / 10 * WheelTurn;
// Beyond this the candidates are counted as decimal text instead of 64-bit floats.
constexpr std::uint64_t FloatCountingLimit = 999999999997777;
// The progress line is drawn at most this often; the terminal shows about 30 frames a second.
constexpr std::chrono::milliseconds ProgressFrame{20};

// Wheel positions 1..10 stand for the residues 7, 11, 13, 17, 19, 23, 25, 29, 1, 5 modulo 30;
// 7 and 10 are the multiples of 5, counted but not divided. The step after position w is 4 at
// the positions of residue 1 modulo 6 (odd w) and 2 at those of residue 5 (even w).
constexpr std::array<int, 11> WheelStep = {0, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2};
constexpr bool isSkipped(int w) {
  return w == 7 || w == 10;
}
constexpr int nextPosition(int w) {
  return w == 10 ? 1 : w + 1;
}
constexpr int previousPosition(int w) {
  return w == 1 ? 10 : w - 1;
}

// Alignment of the start divisor to the 6k+-1 wheel, by its remainder modulo 6: what to add and
// whether the candidate is then of residue 1 (up) or 5 (down) modulo 6.
struct Alignment {
  int add;
  bool up;
};
constexpr std::array<Alignment, 6> Alignments = {{
    {1, true},   // 0
    {4, false},  // 1
    {3, false},  // 2
    {2, false},  // 3
    {1, false},  // 4
    {2, true},   // 5
}};
// Wheel position by the candidate's remainder modulo 5.
constexpr std::array<int, 5> PositionUp = {7, 9, 1, 3, 5};
constexpr std::array<int, 5> PositionDown = {10, 2, 4, 6, 8};

// A GMP integer that frees itself.
class BigInteger {
 public:
  BigInteger() { mpz_init(value_); }
  explicit BigInteger(std::string_view digits) {
    mpz_init(value_);
    assign(digits);
  }
  ~BigInteger() { mpz_clear(value_); }
  BigInteger(const BigInteger&) = delete;
  BigInteger& operator=(const BigInteger&) = delete;

  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

  // digits holds only "0"-"9"; the empty text is zero.
  void assign(std::string_view digits) {
    const std::string copy(digits);
    if (copy.empty() || mpz_set_str(value_, copy.c_str(), 10) != 0) mpz_set_ui(value_, 0);
  }
  Text text() const {
    Text out(mpz_sizeinbase(value_, 10) + 2, '\0');
    mpz_get_str(out.data(), 10, value_);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
  }
  bool fitsBits(std::size_t bits) const { return mpz_sizeinbase(value_, 2) <= bits; }
  std::uint64_t low64() const { return mpz_getlimbn(value_, 0); }
  unsigned __int128 low128() const {
    const unsigned __int128 high = mpz_size(value_) > 1 ? mpz_getlimbn(value_, 1) : 0;
    return high << 64 | mpz_getlimbn(value_, 0);
  }

 private:
  mpz_t value_;
};

static_assert(GMP_NUMB_BITS == 64, "the machine-integer paths take single 64-bit limbs");
static_assert(sizeof(unsigned long) == 8, "mpz_divisible_ui_p takes a 64-bit divisor");

bool contains(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

// The command line "f" N ["*" B ["*" ...]]: C is everything after the first "*", B the part of
// C before the second "*".
struct Command {
  Text n;
  Text b;
  Text c;
};

Command splitCommand(App& app, std::string_view line) {
  const std::size_t star = line.find('*');
  Command command;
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

// The digits of N without its sign.
std::string_view magnitudeDigits(std::string_view n) {
  return !n.empty() && n[0] == '-' ? n.substr(1) : n;
}

// Inputs the search cannot give a meaningful answer for. A point in N is refused as described;
// the others would divide by fractions, miss factors on a misaligned wheel, or declare 0 a
// multiple of every divisor in an endless chain, so they get an answer line of their own.
std::optional<Text> refusal(const Command& command) {
  if (contains(command.n, '.') || contains(command.b, '.')) return Text(RemovePoint);
  if (command.n.find('-', 1) != Text::npos || contains(command.b, '-')) return Text(RemoveMinus);
  if (magnitudeDigits(command.n).find_first_not_of('0') == std::string_view::npos) {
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

// The bound test compares S with the candidate's digits as digit strings. Turned into a number:
// a candidate x lies beyond S exactly when x > threshold. Compared as a digit string, the root of
// a negative N ("i*" and digits) is above every candidate of at most its own length.
void setBoundThreshold(BigInteger& threshold, const Text& s) {
  if (s.rfind("i*", 0) == 0) {
    assert(s.find_first_not_of("0123456789", 2) == Text::npos);
    mpz_ui_pow_ui(threshold.get(), 10, s.size());
    mpz_sub_ui(threshold.get(), threshold.get(), 1);
    return;
  }
  assert(s.find_first_not_of("0123456789") == Text::npos);
  threshold.assign(s);
}

// |N| in the narrowest form that holds it, for the divisibility tests of the hot loop.
class Dividend {
 public:
  explicit Dividend(std::string_view digits) : big_(digits) {
    if (big_.fitsBits(64)) {
      kind_ = Kind::Word;
    } else if (big_.fitsBits(128)) {
      kind_ = Kind::DoubleWord;
    }
    word_ = big_.low64();
    doubleWord_ = big_.low128();
  }

  bool dividedBy(const BigInteger& p) const { return mpz_divisible_p(big_.get(), p.get()) != 0; }

  template <class Visit>
  auto visit(Visit visit) const {
    switch (kind_) {
      case Kind::Word:
        return visit([n = word_](std::uint64_t p) { return n % p == 0; });
      case Kind::DoubleWord:
        return visit([n = doubleWord_](std::uint64_t p) { return n % p == 0; });
      case Kind::Big:
        break;
    }
    return visit([n = big_.get()](std::uint64_t p) { return mpz_divisible_ui_p(n, p) != 0; });
  }

 private:
  enum class Kind { Word, DoubleWord, Big };
  BigInteger big_;
  Kind kind_ = Kind::Big;
  std::uint64_t word_ = 0;
  unsigned __int128 doubleWord_ = 0;
};

// The offsets from a turn's first candidate (at position w) of the eight candidates that are
// divided.
std::array<std::uint64_t, 8> turnOffsets(int w) {
  std::array<std::uint64_t, 8> offsets{};
  std::size_t count = 0;
  std::uint64_t offset = 0;
  for (int k = 0; k < 10; ++k, w = nextPosition(w)) {
    if (!isSkipped(w)) offsets[count++] = offset;
    offset += static_cast<std::uint64_t>(WheelStep[static_cast<std::size_t>(w)]);
  }
  return offsets;
}

// The candidates from first up to the next progress point, in order; the first that divides N.
template <class Divides>
std::optional<std::uint64_t> scanBlock(std::uint64_t first, int w, Divides divides) {
  const std::array<std::uint64_t, 8> offsets = turnOffsets(w);
  for (std::uint64_t base = first; base < first + BlockSpan; base += WheelTurn) {
    for (std::uint64_t offset : offsets) {
      if (divides(base + offset)) return base + offset;
    }
  }
  return std::nullopt;
}

// The same for candidates beyond 64 bits.
bool scanBigBlock(const Dividend& n, const BigInteger& first, int w, BigInteger& found) {
  const std::array<std::uint64_t, 8> offsets = turnOffsets(w);
  for (std::uint64_t turn = 0; turn < BlockSpan; turn += WheelTurn) {
    for (std::uint64_t offset : offsets) {
      mpz_add_ui(found.get(), first.get(), turn + offset);
      if (n.dividedBy(found)) return true;
    }
  }
  return false;
}

// The state of the trial division between progress points.
struct Search {
  Text n;
  Text c;
  Text startB;
  Text s;
  BigInteger threshold;
  BigInteger candidate;  // the next candidate to divide
  int w = 1;
  bool floatCounting = false;
  std::chrono::steady_clock::time_point lastFrame{};
  bool drawn = false;
};

// Divides by the candidates up to the next progress point; the divisor found, as text.
std::optional<Text> divideBlock(const Dividend& n, Search& search) {
  BigInteger& candidate = search.candidate;
  const bool machineWord =
      candidate.fitsBits(64) &&
      candidate.low64() <= std::numeric_limits<std::uint64_t>::max() - BlockSpan;
  if (machineWord) {
    const std::uint64_t first = candidate.low64();
    const std::optional<std::uint64_t> hit =
        n.visit([&](auto divides) { return scanBlock(first, search.w, divides); });
    if (hit) return std::to_string(*hit);
  } else {
    BigInteger found;
    if (scanBigBlock(n, candidate, search.w, found)) return found.text();
  }
  mpz_add_ui(candidate.get(), candidate.get(), BlockSpan);
  return std::nullopt;
}

// While counting in floating point the candidate's text is written by numberText, with its
// leading blank; counted as text, it is the plain digits.
Text candidateText(bool asFloat, const BigInteger& value) {
  if (asFloat) return eval::numberText(static_cast<double>(value.low64()));
  return value.text();
}

// Drawing the sheet costs more than a thousand divisions, and the terminal shows only about 30
// frames a second: the progress line is drawn at the first progress point and then at most once
// a frame.
void showProgress(App& app, Search& search, bool asFloat, const BigInteger& shown) {
  const auto now = std::chrono::steady_clock::now();
  if (search.drawn && now - search.lastFrame < ProgressFrame) return;
  search.drawn = true;
  search.lastFrame = now;
  app.sheet.line(app.state.currentLine) =
      search.s + "> " + candidateText(asFloat, shown) + Text(Counting);
  screen::drawSheet(app);
}

// Serves F1 and F2 as the engine's number cleaning does, then reads a key without waiting.
bool escapePressed(App& app) {
  if (app.big.hooks.pollF1) app.big.hooks.pollF1();
  const std::optional<platform::Key> key = app.keyboard().readKey();
  return key && *key == platform::Key::plain(platform::keycode::Escape);
}

// Every 1000 candidates: the progress line, the bound, the switch to text counting and Escape.
// Returns the answer when the search ends here.
std::optional<Text> progressPoint(App& app, Search& search) {
  // Counting in floating point, the text still shows the candidate just divided; counted as
  // text, it has already been advanced.
  const bool asFloat = search.floatCounting;
  BigInteger shown;
  mpz_set(shown.get(), search.candidate.get());
  if (asFloat) {
    const int lastPosition = previousPosition(search.w);
    mpz_sub_ui(shown.get(), shown.get(),
               static_cast<unsigned long>(WheelStep[static_cast<std::size_t>(lastPosition)]));
  }
  showProgress(app, search, asFloat, shown);
  if (mpz_cmp(shown.get(), search.threshold.get()) > 0) {
    app.sound().tone(2400, 0.2);
    return search.n + Text(NoFactorsOver) + search.startB;
  }
  if (asFloat && mpz_cmp_ui(search.candidate.get(), FloatCountingLimit) > 0) {
    // The text is made from the float once more, so counting goes on from the same candidate.
    search.floatCounting = false;
    mpz_set(shown.get(), search.candidate.get());
  }
  if (escapePressed(app)) {
    return search.n + "*" + candidateText(asFloat, shown) + Text(LastValueTested);
  }
  return std::nullopt;
}

// Steps 8 and 9: the smallest number above b prime to 6, and its wheel position.
void alignToWheel(Search& search, const Text& b) {
  search.candidate.assign(b);
  const Alignment& alignment = Alignments[mpz_fdiv_ui(search.candidate.get(), 6)];
  mpz_add_ui(search.candidate.get(), search.candidate.get(),
             static_cast<unsigned long>(alignment.add));
  const std::size_t mod5 = mpz_fdiv_ui(search.candidate.get(), 5);
  search.w = alignment.up ? PositionUp[mod5] : PositionDown[mod5];
  search.floatCounting = search.candidate.text().size() < 16;
}

Text wheelSearch(App& app, Search& search) {
  const Dividend n(magnitudeDigits(search.n));
  for (;;) {
    if (std::optional<Text> divisor = divideBlock(n, search)) {
      const std::optional<Text> quotient = exactQuotient(app, search.n, *divisor);
      assert(quotient.has_value());
      const Text q = quotient.value_or(Text());
      if (q == "1") app.sound().beep();  // N itself is prime
      return foundAnswer(q, *divisor, search.c);
    }
    if (std::optional<Text> answer = progressPoint(app, search)) return *answer;
  }
}

}  // namespace

Text factorCommand(App& app) {
  app.registers.regF = 1;
  assert(app.state.currentLine >= 1);
  const Command command = splitCommand(app, app.sheet.line(app.state.currentLine - 1));
  if (std::optional<Text> refused = refusal(command)) return *refused;
  if (std::optional<Text> q = exactQuotient(app, command.n, command.b)) {
    if (*q == "1") return command.b + "*" + command.c + Text(NoMoreFactors);
    return foundAnswer(*q, command.b, command.c);
  }
  Search search;
  search.n = command.n;
  search.c = command.c;
  search.startB = command.b;
  search.s = integerSquareRoot(app, command.n);
  if (bignum::digitCompare(search.s, command.b) == -1) {
    return command.n + "*" + command.c + Text(NoMoreFactors);
  }
  Text b = command.b;
  for (const char* small : {"3", "5"}) {
    if (bignum::digitCompare(b, small) != -1) continue;
    b = small;
    if (std::optional<Text> q = exactQuotient(app, command.n, b)) {
      return foundAnswer(*q, b, command.c);
    }
  }
  setBoundThreshold(search.threshold, search.s);
  alignToWheel(search, b);
  return wheelSearch(app, search);
}

}  // namespace formulon
