// The cut of a value to a number of characters, and Ziv's rounds that decide it.
#include "bignum/real.h"

#include <gtest/gtest.h>

#include <string>

#include "text_memory.h"

namespace formulon::bignum {
namespace {

// value, read at 200 bits, as both ends of a range.
struct CutCase {
  const char* value;
  long length;
  BelowOne form;
  const char* expected;
};

constexpr CutCase CutCases[] = {
    {"0.5", 6, BelowOne::ZeroFirst, "0.5000"},
    {"0.5", 6, BelowOne::PointFirst, ".50000"},
    {"-0.25", 6, BelowOne::ZeroFirst, "-0.250"},
    {"-0.25", 6, BelowOne::PointFirst, "-.2500"},
    {"0.000123", 6, BelowOne::ZeroFirst, "0.0001"},
    {"12345.678", 7, BelowOne::PointFirst, "12345.6"},
    {"12345.678", 6, BelowOne::PointFirst, "12345."},
    // No room for the point: the leading integer digits.
    {"12345.678", 4, BelowOne::ZeroFirst, "1234"},
    {"-12345.678", 4, BelowOne::ZeroFirst, "-123"},
    {"0", 5, BelowOne::ZeroFirst, "0.000"},
    {"0", 5, BelowOne::PointFirst, ".0000"},
};

TEST(CutText, WritesTheCharactersEveryValueOfTheRangeShares) {
  for (const CutCase& c : CutCases) {
    Real value(200);
    mpfr_set_str(value.get(), c.value, 10, MPFR_RNDN);
    Text text;
    ASSERT_TRUE(cutText(value, value, c.length, c.form, text)) << c.value;
    EXPECT_EQ(text, c.expected) << c.value << " to " << c.length;
  }
}

TEST(CutText, UndecidedAcrossADigitOrZero) {
  const std::pair<const char*, const char*> ranges[] = {
      {"0.12339", "0.12341"}, {"0.99999", "1.00001"}, {"-0.00001", "0.00001"}, {"0", "0.001"}};
  for (const auto& [low, high] : ranges) {
    Real a(100);
    Real b(100);
    mpfr_set_str(a.get(), low, 10, MPFR_RNDN);
    mpfr_set_str(b.get(), high, 10, MPFR_RNDN);
    Text text = "kept";
    EXPECT_FALSE(cutText(a, b, 6, BelowOne::ZeroFirst, text)) << low << ".." << high;
    EXPECT_EQ(text, "kept");
  }
}

TEST(ExactText, ExtendsWithZerosOrCuts) {
  EXPECT_EQ(exactText("0.5", 6, BelowOne::ZeroFirst), "0.5000");
  EXPECT_EQ(exactText("0.5", 6, BelowOne::PointFirst), ".50000");
  EXPECT_EQ(exactText("-90", 6, BelowOne::ZeroFirst), "-90.00");
  EXPECT_EQ(exactText("0", 4, BelowOne::PointFirst), ".000");
  EXPECT_EQ(exactText("180", 2, BelowOne::ZeroFirst), "18");
}

// A value a hair from a cut, and approximations that err by as much as their bound allows, on
// the side that would cut it wrong: the rounds go on until the precision tells, and the text is
// the true value's.
TEST(CutApproximation, RaisesThePrecisionUntilTheCutIsDecided) {
  constexpr long Length = 30;
  struct Near {
    const char* boundary;  // a value with Length characters
    int offsetSign;        // the true value lies 10^-45 units above (+1) or below (-1) it
    const char* expected;
  };
  const Near cases[] = {
      {"0.7071067811865475244008443621", +1, "0.7071067811865475244008443621"},
      {"0.7071067811865475244008443621", -1, "0.7071067811865475244008443620"},
      {"-2.718281828459045235360287471", +1, "-2.718281828459045235360287470"},
      {"-2.718281828459045235360287471", -1, "-2.718281828459045235360287471"},
  };
  for (const Near& c : cases) {
    // The true value at 600 bits: the boundary moved by 10^-45 of the unit of its last digit.
    Real truth(600);
    Real offset(600);
    mpfr_set_str(truth.get(), c.boundary, 10, MPFR_RNDN);
    const long decimals =
        static_cast<long>(std::string(c.boundary).size() - std::string(c.boundary).find('.') - 1);
    mpfr_set_str(offset.get(), ("1e-" + std::to_string(decimals + 45)).c_str(), 10, MPFR_RNDN);
    mpfr_mul_si(offset.get(), offset.get(), c.offsetSign, MPFR_RNDN);
    mpfr_add(truth.get(), truth.get(), offset.get(), MPFR_RNDN);
    int rounds = 0;
    const auto approximate = [&](mpfr_prec_t bits, Real& value) {
      ++rounds;
      // The whole error the contract allows, less a little, away from the true side.
      Real error(bits + 64);
      mpfr_abs(error.get(), truth.get(), MPFR_RNDN);
      mpfr_mul_2si(error.get(), error.get(), ApproximationErrorBits - 1 - bits, MPFR_RNDN);
      if (c.offsetSign > 0) mpfr_neg(error.get(), error.get(), MPFR_RNDN);
      mpfr_add(value.get(), truth.get(), error.get(), MPFR_RNDN);
      return true;
    };
    Text text;
    ASSERT_TRUE(cutApproximation(
        Length, approximate, charactersCut(Length, BelowOne::ZeroFirst), [] { return false; },
        text));
    EXPECT_EQ(text, c.expected) << c.boundary << " " << c.offsetSign;
    // 45 digits beyond the cut take about 150 bits more than the first round's guard.
    EXPECT_GE(rounds, 3) << c.boundary;
  }
}

TEST(CutApproximation, StopsWhenAsked) {
  int rounds = 0;
  const auto undecided = [&](mpfr_prec_t, Real&) {
    ++rounds;
    return false;
  };
  Text text = "kept";
  EXPECT_FALSE(cutApproximation(
      20, undecided, charactersCut(20, BelowOne::ZeroFirst), [&] { return rounds == 5; }, text));
  EXPECT_EQ(rounds, 5);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace formulon::bignum
