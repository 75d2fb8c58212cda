/*
 * Compares numberText's output with the exact expected string for a table of doubles, from the
 * smallest subnormal to the largest finite value.
 */
#include "eval/number_text.h"

#include <gtest/gtest.h>

#include "state/app.h"

namespace formulon::eval {
namespace {

struct TextCase {
  double value;
  // The first character is the sign place: a blank for zero and positives, -0.0 included, or a
  // minus.
  const char* text;
};

TEST(NumberText, WritesSixteenDigitsPositionalOrWithExponent) {
  // The rows pin both switches to an exponent: 1e15 fills 16 digits and stays positional while
  // 1e16 does not, and .1 stays while 0.05 becomes 5E-002.
  const TextCase cases[] = {
      {2, " 2"},
      {-0.5, "-.5"},
      {123.25, " 123.25"},
      {0.05, " 5E-002"},
      {1e16, " 1E+016"},
      {0, " 0"},
      {-0.0, " 0"},
      {0.1, " .1"},
      {0.1 + 0.2, " .3"},  // 0.30000000000000004 rounded to 16 digits
      {0.09999999999999999, " 9.999999999999999E-002"},
      {1e15, " 1000000000000000"},
      {9999999999999998, " 9999999999999998"},
      {1.0 / 3, " .3333333333333333"},
      {123456789.123456789, " 123456789.1234568"},
      {-2.5e-5, "-2.5E-005"},
      {EmptyValue, " 1E-099"},
      {ValueCeiling, " 9.999999999999998E+199"},
      {-1.5e20, "-1.5E+020"},
      {4.9e-324, " 4.940656458412465E-324"},
      {1.7976931348623157e308, " 1.797693134862316E+308"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace formulon::eval
