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
std::optional<FlintInteger> scanBigBlock(const Dividend& n, const FlintInteger& first, int w) {
  const std::array<std::uint64_t, 8> offsets = turnOffsets(w);
  FlintInteger candidate;
  for (std::uint64_t turn = 0; turn < BlockSpan; turn += WheelTurn) {
    for (std::uint64_t offset : offsets) {
      fmpz_add_ui(candidate.get(), first.get(), turn + offset);
      if (n.dividedBy(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

Wheel::Wheel(const FlintInteger& start, const FlintInteger& bound) : first_(start), bound_(bound) {
  const Alignment& alignment = Alignments[fmpz_fdiv_ui(start.get(), 6)];
  fmpz_add_ui(first_.get(), first_.get(), static_cast<ulong>(alignment.add));
  const std::size_t mod5 = fmpz_fdiv_ui(first_.get(), 5);
  position_ = alignment.up ? PositionUp[mod5] : PositionDown[mod5];
  gapBefore_ = alignment.up ? GapBeforeUp : GapBeforeDown;
  floatFromStart_ = first_.text().size() <= FloatDigits;
}

FlintInteger Wheel::blockStart(std::uint64_t block) const {
  return nextAfter(FlintInteger(block - 1));
}

// The candidate after progress point k: the first of block k + 1.
FlintInteger Wheel::nextAfter(const FlintInteger& block) const {
  FlintInteger next;
  fmpz_mul_ui(next.get(), block.get(), BlockSpan);
  fmpz_add(next.get(), next.get(), first_.get());
  return next;
}

// Counting switches to text at the first progress point whose next candidate passes the limit.
bool Wheel::countsAsFloat(const FlintInteger& block) const {
  if (!floatFromStart_) return false;
  if (block == FlintInteger(1)) return true;
  FlintInteger before;
  fmpz_sub_ui(before.get(), block.get(), 1);
  return nextAfter(before) <= FlintInteger(FloatCountingLimit);
}

ProgressPoint Wheel::point(std::uint64_t block) const {
  const FlintInteger k(block);
  ProgressPoint point;
  const FlintInteger next = nextAfter(k);
  const bool asFloat = countsAsFloat(k);
  point.shown = {next, asFloat};
  if (asFloat) fmpz_sub_ui(point.shown.value.get(), next.get(), gapBefore_);
  point.pastBound = point.shown.value > bound_;
  const bool switches = asFloat && next > FlintInteger(FloatCountingLimit);
  point.lastTested = {switches ? next : point.shown.value, asFloat};
  return point;
}

// The first progress point k >= 1 whose candidate nextAfter(k) - below exceeds value.
FlintInteger Wheel::firstPointAbove(const FlintInteger& value, std::uint64_t below) const {
  FlintInteger k;
  fmpz_add_ui(k.get(), value.get(), below);
  fmpz_sub(k.get(), k.get(), first_.get());
  fmpz_fdiv_q_ui(k.get(), k.get(), BlockSpan);
  fmpz_add_ui(k.get(), k.get(), 1);
  return k < FlintInteger(1) ? FlintInteger(1) : k;
}

FlintInteger Wheel::reachBeforeBound() const {
  // The points counted in floating point come first and show the candidate just divided.
  FlintInteger lastFloatPoint;
  if (floatFromStart_) {
    const FlintInteger limit(FloatCountingLimit);
    lastFloatPoint = FlintInteger(1);
    if (limit >= first_) {
      fmpz_sub(lastFloatPoint.get(), limit.get(), first_.get());
      fmpz_fdiv_q_ui(lastFloatPoint.get(), lastFloatPoint.get(), BlockSpan);
      fmpz_add_ui(lastFloatPoint.get(), lastFloatPoint.get(), 1);
    }
  }
  FlintInteger point = firstPointAbove(bound_, gapBefore_);
  if (point > lastFloatPoint) {
    FlintInteger afterFloat;
    fmpz_add_ui(afterFloat.get(), lastFloatPoint.get(), 1);
    point = std::max(firstPointAbove(bound_, 0), afterFloat);
  }
  return nextAfter(point);
}

Dividend::Dividend(const FlintInteger& magnitude) : big_(magnitude) {
  if (magnitude.bits() <= 64) {
    kind_ = Kind::Word;
    word_ = magnitude.word();
  } else if (magnitude.bits() <= 128) {
    kind_ = Kind::DoubleWord;
    mp_limb_t high = 0;
    mp_limb_t low = 0;
    fmpz_get_uiui(&high, &low, magnitude.get());
    doubleWord_ = static_cast<unsigned __int128>(high) << 64 | low;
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
  // Above 128 bits FLINT holds the value as a GMP integer.
  return visit(
      [n = COEFF_TO_PTR(*big_.get())](std::uint64_t p) { return mpz_divisible_ui_p(n, p) != 0; });
}

std::optional<FlintInteger> divideBlock(const Dividend& n, const Wheel& wheel,
                                        std::uint64_t block) {
  const FlintInteger first = wheel.blockStart(block);
  const bool machineWord =
      first.fitsWord() && first.word() <= std::numeric_limits<std::uint64_t>::max() - BlockSpan;
  if (!machineWord) return scanBigBlock(n, first, wheel.position());
  const std::optional<std::uint64_t> hit =
      n.visit([&](auto divides) { return scanBlock(first.word(), wheel.position(), divides); });
  if (!hit) return std::nullopt;
  return FlintInteger(*hit);
}

FlintInteger boundOfRoot(const Text& s) {
  if (s.rfind("i*", 0) == 0) {
    assert(s.find_first_not_of("0123456789", 2) == Text::npos);
    FlintInteger bound;
    fmpz_set_ui(bound.get(), 10);
    fmpz_pow_ui(bound.get(), bound.get(), s.size());
    fmpz_sub_ui(bound.get(), bound.get(), 1);
    return bound;
  }
  return FlintInteger(s);
}

FlintInteger partPrimeTo30(const FlintInteger& magnitude) {
  FlintInteger part = magnitude;
  for (std::uint64_t p : {2U, 3U, 5U}) {
    const FlintInteger prime(p);
    fmpz_remove(part.get(), part.get(), prime.get());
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
