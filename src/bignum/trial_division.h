#pragma once

#include <cstdint>
#include <optional>

#include "bignum/big_integer.h"
#include "bignum/factorization.h"

namespace formulon::bignum {

// The factor finder's trial division after the small primes 2, 3 and 5. Its candidates are the
// numbers prime to 6 from the first one above the start, in the order of the 2-3-5 wheel; the
// multiples of 5 among them are counted but not divided, so the numbers divided are exactly those
// prime to 30. Every 1000 candidates (100 turns of the wheel, a block of 3000 numbers) comes a
// progress point, where the search shows a candidate, tests it against the bound S and reads the
// keyboard. Blocks and progress points are numbered from 1: progress point k follows block k.

// Candidates between two progress points, the skipped multiples of 5 included.
inline constexpr int ProgressInterval = 1000;
inline constexpr std::uint64_t BlockSpan = ProgressInterval / 10 * 30;
// Beyond this a candidate is counted as decimal text instead of as a 64-bit float.
inline constexpr std::uint64_t FloatCountingLimit = 999999999997777;

// A candidate as the search counts it: as a 64-bit float while it is short (its text is then
// the float's number text, with a leading blank), beyond that as decimal text.
struct CountedCandidate {
  BigInteger value;
  bool asFloat = false;
};

struct ProgressPoint {
  // Drawn in the progress line and tested against S: counting in floating point, the candidate
  // just divided; counting as text, the next one.
  CountedCandidate shown;
  // Named when Escape ends the search here: the same, except at the switch to text counting,
  // where the next candidate's text is made from the float once more.
  CountedCandidate lastTested;
  bool pastBound = false;  // shown lies beyond S: the search ends without a factor
};

class Wheel {
 public:
  // start: the divisor tried last before the wheel; bound: a candidate greater than it lies
  // beyond S.
  Wheel(const BigInteger& start, const BigInteger& bound);

  // The first candidate of a block.
  BigInteger blockStart(std::uint64_t block) const;
  // Its wheel position, the same for every block: 1..10 stand for the residues 7, 11, 13, 17,
  // 19, 23, 25, 29, 1 and 5 modulo 30.
  int position() const { return position_; }
  ProgressPoint point(std::uint64_t block) const;
  // The divisors the search reaches before the bound ends it are those below this candidate:
  // the first candidate of the block after the first progress point past the bound.
  BigInteger reachBeforeBound() const;

 private:
  bool countsAsFloat(const BigInteger& block) const;
  BigInteger nextAfter(const BigInteger& block) const;
  BigInteger firstPointAbove(const BigInteger& value, std::uint64_t below) const;

  BigInteger first_;
  int position_ = 1;
  // The distance from the candidate before the first one: 2 or 4.
  std::uint64_t gapBefore_ = 0;
  bool floatFromStart_ = false;
  BigInteger bound_;
};

// |N| in the narrowest form that holds it, for the divisibility tests of the hot loop.
class Dividend {
 public:
  explicit Dividend(const BigInteger& magnitude);

  bool dividedBy(const BigInteger& p) const { return mpz_divisible_p(big_.get(), p.get()) != 0; }
  // Calls visit with a function telling whether a 64-bit candidate divides N.
  template <class Visit>
  auto visit(Visit visit) const;  // defined where it is used, in trial_division.cpp

 private:
  enum class Kind { Word, DoubleWord, Big };
  BigInteger big_;
  Kind kind_ = Kind::Big;
  std::uint64_t word_ = 0;
  unsigned __int128 doubleWord_ = 0;
};

// The first candidate of the block that divides N.
std::optional<BigInteger> divideBlock(const Dividend& n, const Wheel& wheel, std::uint64_t block);

// The bound test compares S with the candidate's digits as digit strings. Turned into a number:
// a candidate lies beyond S exactly when it is greater than boundOfRoot(S). Compared as a digit
// string, the root of a negative N ("i*" and digits) is above every candidate of at most its
// own length.
BigInteger boundOfRoot(const Text& s);

// |N| without its factors 2, 3 and 5: the numbers the wheel divides by that divide N are the
// divisors of this part.
BigInteger partPrimeTo30(const BigInteger& magnitude);

// How the trial division ends, found from the prime factors of partPrimeTo30(|N|): the first
// candidate that divides N (which may be composite when the start lies above a prime factor),
// or the bound. Unknown when the factors have too many divisors to search.
struct DerivedEnd {
  enum class Kind { Divisor, Bound, Unknown } kind;
  BigInteger divisor;
};
DerivedEnd derivedEnd(const Wheel& wheel, const Factorization& partFactors);

}  // namespace formulon::bignum
