#include "bignum/trial_division.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <limits>

namespace formulon::bignum {

namespace {

constexpr int WheelTurn = 30;

// The step after wheel position w is 4 at the positions of residue 1 modulo 6 (odd w) and 2 at
// those of residue 5 (even w); positions 7 and 10 are the multiples of 5.
constexpr std::array<int, 11> WheelStep = {0, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2};
constexpr bool isSkipped(int w) {
  return w == 7 || w == 10;
}
constexpr int nextPosition(int w) {
  return w == 10 ? 1 : w + 1;
}

// Alignment of the start to the 6k+-1 wheel, by its remainder modulo 6: what to add and whether
// the first candidate is then of residue 1 (up) or 5 (down) modulo 6.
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
// Wheel position by the first candidate's remainder modulo 5.
constexpr std::array<int, 5> PositionUp = {7, 9, 1, 3, 5};
constexpr std::array<int, 5> PositionDown = {10, 2, 4, 6, 8};

// The candidate before one of residue 1 modulo 6 lies 2 below it, before one of residue 5, 4.
constexpr std::uint64_t GapBeforeUp = 2;
constexpr std::uint64_t GapBeforeDown = 4;

// Numbers of at most this many digits are counted in floating point.
constexpr std::size_t FloatDigits = 15;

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

// The candidates of a block from first on, in order; the first that divides N.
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
std::optional<BigInteger> scanBigBlock(const Dividend& n, const BigInteger& first, int w) {
  const std::array<std::uint64_t, 8> offsets = turnOffsets(w);
  BigInteger candidate;
  for (std::uint64_t turn = 0; turn < BlockSpan; turn += WheelTurn) {
    for (std::uint64_t offset : offsets) {
      mpz_add_ui(candidate.get(), first.get(), turn + offset);
      if (n.dividedBy(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

Wheel::Wheel(const BigInteger& start, const BigInteger& bound) : first_(start), bound_(bound) {
  const Alignment& alignment = Alignments[mpz_fdiv_ui(start.get(), 6)];
  mpz_add_ui(first_.get(), first_.get(), static_cast<unsigned long>(alignment.add));
  const std::size_t mod5 = mpz_fdiv_ui(first_.get(), 5);
  position_ = alignment.up ? PositionUp[mod5] : PositionDown[mod5];
  gapBefore_ = alignment.up ? GapBeforeUp : GapBeforeDown;
  floatFromStart_ = first_.text(ZeroText::Digit).size() <= FloatDigits;
}

BigInteger Wheel::blockStart(std::uint64_t block) const {
  return nextAfter(BigInteger(block - 1));
}

// The candidate after progress point k: the first of block k + 1.
BigInteger Wheel::nextAfter(const BigInteger& block) const {
  BigInteger next;
  mpz_mul_ui(next.get(), block.get(), BlockSpan);
  mpz_add(next.get(), next.get(), first_.get());
  return next;
}

// Counting switches to text at the first progress point whose next candidate passes the limit.
bool Wheel::countsAsFloat(const BigInteger& block) const {
  if (!floatFromStart_) return false;
  if (block == BigInteger(1)) return true;
  BigInteger before;
  mpz_sub_ui(before.get(), block.get(), 1);
  return nextAfter(before) <= BigInteger(FloatCountingLimit);
}

ProgressPoint Wheel::point(std::uint64_t block) const {
  const BigInteger k(block);
  ProgressPoint point;
  const BigInteger next = nextAfter(k);
  const bool asFloat = countsAsFloat(k);
  point.shown = {next, asFloat};
  if (asFloat) mpz_sub_ui(point.shown.value.get(), next.get(), gapBefore_);
  point.pastBound = point.shown.value > bound_;
  const bool switches = asFloat && next > BigInteger(FloatCountingLimit);
  point.lastTested = {switches ? next : point.shown.value, asFloat};
  return point;
}

// The first progress point k >= 1 whose candidate nextAfter(k) - below exceeds value.
BigInteger Wheel::firstPointAbove(const BigInteger& value, std::uint64_t below) const {
  BigInteger k;
  mpz_add_ui(k.get(), value.get(), below);
  mpz_sub(k.get(), k.get(), first_.get());
  mpz_fdiv_q_ui(k.get(), k.get(), BlockSpan);
  mpz_add_ui(k.get(), k.get(), 1);
  return k < BigInteger(1) ? BigInteger(1) : k;
}

BigInteger Wheel::reachBeforeBound() const {
  // The points counted in floating point come first and show the candidate just divided.
  BigInteger lastFloatPoint;
  if (floatFromStart_) {
    const BigInteger limit(FloatCountingLimit);
    lastFloatPoint = BigInteger(1);
    if (limit >= first_) {
      mpz_sub(lastFloatPoint.get(), limit.get(), first_.get());
      mpz_fdiv_q_ui(lastFloatPoint.get(), lastFloatPoint.get(), BlockSpan);
      mpz_add_ui(lastFloatPoint.get(), lastFloatPoint.get(), 1);
    }
  }
  BigInteger point = firstPointAbove(bound_, gapBefore_);
  if (point > lastFloatPoint) {
    BigInteger afterFloat;
    mpz_add_ui(afterFloat.get(), lastFloatPoint.get(), 1);
    point = std::max(firstPointAbove(bound_, 0), afterFloat);
  }
  return nextAfter(point);
}

Dividend::Dividend(const BigInteger& magnitude) : big_(magnitude) {
  if (magnitude.fitsBits(64)) {
    kind_ = Kind::Word;
    word_ = magnitude.low64();
  } else if (magnitude.fitsBits(128)) {
    kind_ = Kind::DoubleWord;
    doubleWord_ = magnitude.low128();
  }
}

template <class Visit>
auto Dividend::visit(Visit visit) const {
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

std::optional<BigInteger> divideBlock(const Dividend& n, const Wheel& wheel, std::uint64_t block) {
  const BigInteger first = wheel.blockStart(block);
  const bool machineWord =
      first.fitsBits(64) && first.low64() <= std::numeric_limits<std::uint64_t>::max() - BlockSpan;
  if (!machineWord) return scanBigBlock(n, first, wheel.position());
  const std::optional<std::uint64_t> hit =
      n.visit([&](auto divides) { return scanBlock(first.low64(), wheel.position(), divides); });
  if (!hit) return std::nullopt;
  return BigInteger(*hit);
}

BigInteger boundOfRoot(const Text& s) {
  if (s.rfind("i*", 0) == 0) {
    assert(s.find_first_not_of("0123456789", 2) == Text::npos);
    BigInteger bound;
    mpz_ui_pow_ui(bound.get(), 10, s.size());
    mpz_sub_ui(bound.get(), bound.get(), 1);
    return bound;
  }
  return BigInteger(s);
}

BigInteger partPrimeTo30(const BigInteger& magnitude) {
  assert(!magnitude.isZero());
  BigInteger part = magnitude;
  for (unsigned long p : {2UL, 3UL, 5UL}) {
    while (mpz_divisible_ui_p(part.get(), p) != 0) mpz_divexact_ui(part.get(), part.get(), p);
  }
  return part;
}

DerivedEnd derivedEnd(const Wheel& wheel, const Factorization& partFactors) {
  const DivisorInRange first =
      smallestDivisorIn(partFactors, wheel.blockStart(1), wheel.reachBeforeBound());
  switch (first.outcome) {
    case DivisorInRange::Outcome::Found:
      return {DerivedEnd::Kind::Divisor, first.divisor};
    case DivisorInRange::Outcome::None:
      return {DerivedEnd::Kind::Bound, {}};
    case DivisorInRange::Outcome::TooManyDivisors:
      break;
  }
  return {DerivedEnd::Kind::Unknown, {}};
}

}  // namespace formulon::bignum
