#include "bignum/engine.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <string>
#include <vector>

#include "reference_algorithms.h"

namespace formulon::bignum {
namespace {

struct CalcCase {
  const char* name;
  Text a;
  char op;
  Text b;
  Text result;
  Text remainder;
};

class Engine : public ::testing::Test {
 protected:
  // A pure context: the cube root's start value comes from the stand-in for the formula
  // evaluator, which start_value_test.cpp checks against the evaluator itself.
  BigContext context = formulon::testing::referenceContext();

  void expectCases(const std::vector<CalcCase>& cases) {
    for (const CalcCase& c : cases) {
      Text result = "stale";
      Text remainder = "stale";
      bigCalc(context, c.a, c.op, c.b, ".", result, remainder);
      EXPECT_EQ(result, c.result) << c.name;
      EXPECT_EQ(remainder, c.remainder) << c.name;
    }
  }
};

TEST_F(Engine, AddsAndSubtractsWithTheLongerDecimals) {
  expectCases({
      {"difference_negative", "2", '-', "5", "-3", ""},
      {"equal_decimals_cancel", "1.5", '-', "1.5", "0.0", ""},
      {"decimals_aligned", "0.5", '+', "0.25", "0.75", ""},
      {"negative_plus", "-7", '+', "2", "-5", ""},
      {"negative_minus_negative", "-2", '-', "-5", "3", ""},
      {"minus_negative", "2", '-', "-5", "7", ""},
      {"plus_negative", "2", '+', "-5", "-3", ""},
      {"negative_minus", "-2", '-', "5", "-7", ""},
      {"negative_plus_negative", "-2", '+', "-5", "-7", ""},
      {"zero_plus_zero_is_empty", "0", '+', "0", "", ""},
      {"zero_minus_zero", "0", '-', "0", "0", ""},
      {"carry", "999", '+', "1", "1000", ""},
      {"text_before_minus_ignored", "12-5", '+', "1", "-4", ""},
      {"remainder_mark_not_read", "=2 :2", '+', "1", "3", ""},
      {"zeros_after_minus_stay", "-007", '-', "1", "-008", ""},
  });
}

TEST_F(Engine, MultipliesWithTheSumOfDecimals) {
  expectCases({
      {"decimals_add", "1.5", '*', "2.5", "3.75", ""},
      {"leading_zero_decimals", "1.0", '*', "0.05", "0.050", ""},
      {"negative", "-3", '*', "4", "-12", ""},
      {"both_negative", "-3", '*', "-4", "12", ""},
      {"by_zero_is_empty", "5", '*', "0", "", ""},
      {"zero_by_digit", "0", '*', "5", "0", ""},
      {"zero_by_two_digits", "0", '*', "55", "00", ""},
      {"multiplier_zero_after_minus", "5", '*', "-00", "-00", ""},
      {"multiplicand_zeros_after_minus", "-007", '*', "5", "-035", ""},
      {"trailing_zero_multiplier", "123", '*', "10", "1230", ""},
      {"long_carry", "99999", '*', "99999", "9999800001", ""},
  });
}

TEST_F(Engine, DividesWithTheDividendsDecimals) {
  expectCases({
      {"integers_remainder", "10", '/', "3", "3", " :1"},
      {"dividend_decimals", "10.000", '/', "3", "3.333", ""},
      {"dividend_below_divisor", "1", '/', "3", "0", " :1"},
      {"exact", "6", '/', "3", "2", " :0"},
      {"divisor_decimals_absorbed", "10", '/', "2.5", "4", ""},
      {"one_decimal", "1.0", '/', "3", "0.3", ""},
      {"negative_quotient", "-10", '/', "3", "-3", " :1"},
      {"both_negative", "-10", '/', "-3", "3", " :1"},
      {"zero_dividend", "0", '/', "5", "0", " :0"},
      {"zero_quotient_digits", "1000", '/', "10", "100", " :0"},
      // The digits brought down after the last non-zero quotient digit stay in the remainder.
      {"remainder_keeps_brought_down_zeros", "1001", '/', "10", "100", " :01"},
      // A leading zero after "-" scales both operands by a million: the remainder with them.
      {"normalised_remainder_scaled_back", "-07", '/', "2", "-3", " :1"},
      {"normalised_twice_remainder_scaled_back", "-007", '/', "02", "-3", " :1"},
      {"dividend_shorter_than_divisor", "5", '/', "500", "0", " :5"},
      {"point_without_decimals", "10.", '/', "3", "3", " :1"},
  });
}

TEST_F(Engine, ZeroDivisorGivesErrorWithoutSignOrRemainder) {
  expectCases({
      {"zero", "5", '/', "0", "'ERROR", ""},
      {"zero_point_zero", "5", '/', "0.0", "'ERROR", ""},
      {"cleans_to_nothing", "-5.5", '/', "abc", "'ERROR", ""},
      {"minus_zero", "5", '/', "-0", "'ERROR", ""},
      {"empty", "", '/', "", "'ERROR", ""},
      {"long_zero", "123", '/', "-000000000000000", "'ERROR", ""},
  });
}

TEST_F(Engine, SquareRootTruncatesToHalfTheDigits) {
  expectCases({
      {"two", "", 'q', "2", "1.4", ""},
      {"two_with_decimals", "", 'q', "2.0000", "1.41421", ""},
      {"square", "", 'q', "144", "12.00", ""},
      {"negative_is_imaginary", "", 'q', "-4", "i*2.0", ""},
      {"first_operand_unused", "-77", 'q', "4", "2.0", ""},
      {"zero", "", 'q', "0", "0", ""},
      {"zero_point_zero", "", 'q', "0.0", "0.0", ""},
      {"fraction", "", 'q', "0.25", "0.50", ""},
      {"zeros_after_minus", "", 'q', "-004", "i*02.00", ""},
  });
}

TEST_F(Engine, CubeRootRunsNewtonStepsFromTheEvaluatorsStartValue) {
  expectCases({
      {"cube", "", 'k', "27", "3", ""},
      {"negative", "", 'k', "-8", "-2", ""},
      {"fraction", "", 'k', "0.5", "0.793", ""},
      {"ten_decimals", "", 'k', "2.0000000000", "1.259921049894", ""},
      {"one_newton_step", "", 'k', "1000000", "100.00", ""},
      // The evaluator's cube root of zero is stored as 1e-99, which the Newton steps keep.
      {"zero", "", 'k', "0", "0.00", ""},
  });
}

// Anything that is not a digit, "-", "." or "," is ignored; what cleans to nothing is zero.
TEST_F(Engine, BadOperandsReadAsTheirDigits) {
  expectCases({
      {"nothing_plus_nothing", "abc", '+', " ", "", ""},
      {"nothing_minus_nothing", "'note", '-', ":5", "0", ""},
      {"nothing_times_nothing", "", '*', "x", "", ""},
      {"nothing_divided", "", '/', "7", "0", " :0"},
      {"root_of_nothing", "", 'q', "abc", "0", ""},
      {"cube_root_of_nothing", "", 'k', "abc", "0.00", ""},
      {"letters_between_digits", "1a2b3", '+', "1", "124", ""},
      {"several_points", "1.2.3", '+', "0", "1.23", ""},
      {"comma_is_a_point", "1,5", '*', "2", "3.0", ""},
      {"thousands_comma_is_a_point", "1,000,000", '*', "1", "1.000000", ""},
      {"sign_in_the_middle", "5-3", '*', "2", "-6", ""},
      {"several_signs", "1-2-3", '+', "0", "-3", ""},
      {"minus_after_point", "1.5-2", '+', "1", "-1", ""},
      {"control_bytes",
       "\x01"
       "2\x1b[3",
       '*',
       "\xff"
       "4",
       "92", ""},
  });
}

// Operands of 100,000 digits and more, with results whose shape is known.
TEST_F(Engine, LongOperands) {
  const std::size_t n = 100000;
  const Text nines(n, '9');
  const Text zeros(n - 1, '0');
  expectCases({
      {"square_of_nines", nines, '*', nines, Text(n - 1, '9') + "8" + zeros + "1", ""},
      {"nines_over_nines", Text(2 * n, '9'), '/', nines, "1" + zeros + "1", " :0"},
      {"root_of_nines", "", 'q', nines, Text(n / 2, '9') + "." + Text(n / 2, '9'), ""},
      {"million_digit_sum", Text(10 * n, '9'), '+', "1", "1" + Text(10 * n, '0'), ""},
      {"long_difference", "1" + Text(10 * n, '0'), '-', "1", Text(10 * n, '9'), ""},
      {"long_zero_divisor", nines, '/', "-" + Text(n, '0'), "'ERROR", ""},
      {"long_zero_dividend", "-" + Text(n, '0'), '/', nines, "-0", " :0"},
      {"decimals_beyond_16_bits", "1." + Text(n, '0'), '*', "1", "1." + Text(n, '0'), ""},
  });
}

// Nines give the largest sums of group products: at 2^15 groups of 17 digits, as long a
// multiplier as 17-digit groups in slots of 128 bits could take, and one digit past it.
TEST_F(Engine, ProductsOfNinesAroundThePackingLimit) {
  for (std::size_t n : {std::size_t{557056}, std::size_t{557057}}) {
    const Text nines(n, '9');
    Text result;
    Text remainder;
    bigCalc(context, nines, '*', nines, ".", result, remainder);
    EXPECT_TRUE(result == Text(n - 1, '9') + "8" + Text(n - 1, '0') + "1") << n;
  }
}

// The shown digits of a long cube root are those of the exact root, truncated: the Newton steps
// have converged long before the thousands of steps they run.
TEST_F(Engine, LongCubeRootIsTheTruncatedRoot) {
  for (const Text& radicand :
       {"2" + Text(29999, '0'), "7" + Text(3000, '3') + "." + Text(3001, '1')}) {
    Text result;
    Text remainder;
    bigCalc(context, "", 'k', radicand, ".", result, remainder);
    std::size_t point = radicand.find('.');
    std::size_t decimals = point == Text::npos ? 0 : radicand.size() - point - 1;
    Text digits = radicand;
    if (point != Text::npos) digits.erase(point, 1);
    // floor(cbrt(radicand) * 10^(decimals + 2)) from the integer radicand * 10^(2 * decimals + 6).
    mpz_t value;
    mpz_init_set_str(value, (digits + Text(2 * decimals + 6, '0')).c_str(), 10);
    mpz_root(value, value, 3);
    char* root = mpz_get_str(nullptr, 10, value);
    Text expected = root;
    free(root);
    mpz_clear(value);
    expected.insert(expected.size() - decimals - 2, ".");
    EXPECT_EQ(result, expected) << radicand.substr(0, 20);
    EXPECT_EQ(remainder, "");
  }
}

// A start value the evaluator could not compute leaves Newton steps on zero divisors and empty
// texts: the engine still returns, with a text of its own shape.
TEST_F(Engine, CubeRootSurvivesABadStartValue) {
  for (double start : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    context.hooks.floatOfText = [start](const Text&) { return start; };
    for (const char* radicand : {"2.0000000000", "-123456789012345678901234567890"}) {
      Text result;
      Text remainder;
      bigCalc(context, "", 'k', radicand, ".", result, remainder);
      EXPECT_EQ(result.find_first_not_of("-0123456789."), Text::npos) << start << " " << result;
      EXPECT_EQ(remainder, "");
    }
  }
}

TEST_F(Engine, UnknownOperatorGivesError) {
  expectCases({{"letter", "1", 'x', "2", "'ERROR", ""}, {"nul", "1", '\0', "2", "'ERROR", ""}});
}

TEST_F(Engine, ResultMayOverwriteAnOperand) {
  Text value = "12";
  Text remainder;
  bigCalc(context, value, '*', value, ".", value, remainder);
  EXPECT_EQ(value, "144");
}

}  // namespace
}  // namespace formulon::bignum
