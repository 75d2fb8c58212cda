#include "bignum/trial_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/word_factorization.h"

namespace formulon::bignum {
namespace {

// The first progress point that passes the bound, found by walking the points.
std::uint64_t firstPointPastBound(const Wheel& wheel) {
  std::uint64_t block = 1;
  while (!wheel.point(block).pastBound) ++block;
  return block;
}

// The reach before the bound, worked out at once, against walking the points: for starts of
// every residue modulo 30, near the switch to text counting and beyond it, and for bounds on
// both sides of the candidates each progress point shows.
TEST(Wheel, ReachBeforeBoundIsTheBlockAfterTheFirstPointPastTheBound) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> starts;
  for (std::uint64_t start = 5; start < 40; ++start) starts.push_back(start);
  const std::uint64_t nearSwitch[] = {FloatCountingLimit - 20000, FloatCountingLimit - 4,
                                      FloatCountingLimit + 3, 999999999999990, 1000000000000000};
  for (std::uint64_t start : nearSwitch) {
    for (std::uint64_t k = 0; k < 6; ++k) starts.push_back(start + k);
  }
  for (std::uint64_t start : starts) {
    const BigInteger first = Wheel(BigInteger(start), BigInteger(0)).blockStart(1);
    for (int trial = 0; trial < 40; ++trial) {
      // A bound a few candidates around the candidate of some progress point.
      const std::uint64_t point = 1 + random() % 12;
      const std::uint64_t offset = random() % 12;
      const std::uint64_t bound = first.low64() + BlockSpan * point - 6 + offset;
      const Wheel wheel{BigInteger(start), BigInteger(bound)};
      SCOPED_TRACE("start " + std::to_string(start) + ", bound " + std::to_string(bound));
      EXPECT_EQ(wheel.reachBeforeBound(), wheel.blockStart(firstPointPastBound(wheel) + 1));
    }
  }
}

// The end the factorisation derives, against the trial division carried out block by block, for
// random numbers, starts and bounds.
TEST(DerivedEnd, AgreesWithTheTrialDivision) {
  std::mt19937_64 random(11);
  for (int trial = 0; trial < 5000; ++trial) {
    const std::uint64_t n = trial % 2 == 0 ? 2 + random() % 10000000000ULL
                                           : (2 + random() % 100000) * (2 + random() % 100000);
    const std::uint64_t start = 5 + random() % 200000;
    const std::uint64_t bound = start + random() % 300000;
    SCOPED_TRACE(std::to_string(n) + " from " + std::to_string(start) + " to " +
                 std::to_string(bound));
    const BigInteger magnitude(n);
    const Wheel wheel{BigInteger(start), BigInteger(bound)};
    const Dividend dividend(magnitude);
    const DerivedEnd derived = derivedEnd(wheel, factorWord(partPrimeTo30(magnitude).low64()));
    for (std::uint64_t block = 1;; ++block) {
      if (const std::optional<BigInteger> divisor = divideBlock(dividend, wheel, block)) {
        ASSERT_EQ(derived.kind, DerivedEnd::Kind::Divisor);
        EXPECT_EQ(derived.divisor, *divisor);
        break;
      }
      if (wheel.point(block).pastBound) {
        EXPECT_EQ(derived.kind, DerivedEnd::Kind::Bound);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace formulon::bignum
