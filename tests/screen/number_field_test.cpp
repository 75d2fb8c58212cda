/*
 * Checks the text that numberField builds for a value under a colour scheme, the same text written
 * to the screen by writeNumberField, and the plainer printedNumber. A table pins exact fields, and
 * a sweep over magnitudes and signs then checks that a field is 15 characters wide unless it
 * carries the overflow mark. The scheme matters because palette entry 13 and the text colour
 * together choose how many digits are shown.
 */
#include "screen/number_field.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "headless_app.h"

namespace formulon::screen {
namespace {

// palette[13] and textColor of the schemes that select each template.
struct Scheme {
  int paletteEntry13;
  int textColor;
};
// The number in each name is the width of sign, digits and point together. For 12.5, T10 gives "
// 12.500000", ten characters with 8 digits, and T14 gives " 12.5000000000", fourteen with 12
// digits. Blanks fill the field up to 15.
constexpr Scheme T14{1, 0};
constexpr Scheme T10{4, 0};
constexpr Scheme T11{4, 15};
constexpr Scheme T13{4, 13};

struct FieldCase {
  const char* name;
  Scheme scheme;
  double x;
  const char* field;
};

// Test names stay stable: a case prints as its name, not as its bytes.
void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

// The table walks the limits of each notation. From 1e8 on, the exponent form is used, capped at
// 9.9999999E+99. Below 0.00001 T14 changes to the exponent form, while T10 and T13 stay fixed.
// Zero, 1e-100 and NaN give 15 blanks, but EmptyValue shows as a zero. Rounding does not shift the
// point again: 9.99999999 in T10 becomes "10.0000000", which uses up the sign column, so the same
// value with a minus no longer fits and gets the % mark.
const FieldCase FieldCases[] = {
    {"t14_12_5", T14, 12.5, " 12.5000000000 "},
    {"t14_half", T14, 0.5, " 0.50000000000 "},
    {"t14_one", T14, 1, " 1.00000000000 "},
    {"t14_ten", T14, 10, " 10.0000000000 "},
    {"t14_negative", T14, -12.5, "-12.5000000000 "},
    {"t14_eight_digits", T14, 99999999.9, " 99999999.9000 "},
    {"t14_seven_digits", T14, 1234567.891, " 1234567.89100 "},
    {"t14_fifteen_digits_first", T14, 0.123456789012345678, " 0.12345678901 "},
    {"t14_empty_value", T14, EmptyValue, " 0.00000000000 "},
    {"t14_tiny_negative_no_sign", T14, -EmptyValue, " 0.00000000000 "},
    {"t14_small_fixed_bound", T14, 0.00001, " 0.00001000000 "},
    {"t14_small_exponent", T14, 0.0000012345678, " 1.2345678E-06 "},
    {"t14_small_exponent_negative", T14, -0.0000099, "-9.9000000E-06 "},
    {"t14_small_exponent_not_renormalised", T14, 9.99999999e-6, "10.0000000E-06 "},
    {"t14_small_exponent_lowest", T14, 2e-97, " 2.0000000E-97 "},
    // A negative mantissa that rounds up to -10 needs three positions: the overflow mark stands
    // for the mantissa, and the exponent follows.
    {"t14_small_exponent_overflow_mark", T14, -9.99999999e-6, "%-9.99999999 E-06 "},
    {"t14_below_exponent_range_fixed", T14, 1e-97, " 0.00000000000 "},
    {"t14_correction_lifts_the_point", T14, -99.99999999999, "-100.000000000 "},
    {"large_1e8", T14, 1e8, " 1.0000000E+08 "},
    {"large_rounded", T14, 123456789, " 1.2345679E+08 "},
    {"large_mantissa_lifted", T14, 5e8, " 5.0000000E+08 "},
    {"large_rounds_up", T14, 9.99999999e10, " 1.0000000E+11 "},
    {"large_negative", T10, -2.5e15, "-2.5000000E+15 "},
    {"large_below_cap", T14, 9.7e99, " 9.7000000E+99 "},
    {"large_cap", T14, 1e100, " 9.9999999E+99 "},
    {"large_cap_negative", T11, -1e100, "-9.9999999E+99 "},
    {"large_cap_far", T13, 1e300, " 9.9999999E+99 "},
    {"large_cap_infinite", T14, std::numeric_limits<double>::infinity(), " 9.9999999E+99 "},
    {"zero_blank", T14, 0, "               "},
    {"below_empty_blank", T10, 1e-100, "               "},
    {"not_a_number_blank", T14, std::nan(""), "               "},
    {"t10_12_5", T10, 12.5, " 12.500000     "},
    {"t10_empty_value", T10, EmptyValue, " 0.0000000     "},
    {"t10_small_stays_fixed", T10, 0.0000099, " 0.0000099     "},
    {"t10_half_up_after_fifteen_digits", T10, 5e-8, " 0.0000001     "},
    {"t10_not_renormalised", T10, 9.99999999, "10.0000000     "},
    {"t10_overflow_mark", T10, -9.99999999, "%-9.99999999      "},
    {"t10_no_decimals", T10, 12345678.6, " 12345679.     "},
    {"t11_12_5", T11, 12.5, " 12.5000000    "},
    {"t13_12_5", T13, 12.5, " 12.500000000  "},
    {"t13_small_stays_fixed", T13, -0.00000000001, " 0.0000000000  "},
    {"t13_overflow_mark", T13, -9.99999999995, "%-9.99999999995   "},
    {"no_rule_matches_t14", Scheme{0, 0}, 12.5, " 12.5000000000 "},
    {"yellow_text_keeps_t14", Scheme{1, 14}, 0.5, " 0.50000000000 "},
};

class NumberFieldTest : public ::testing::TestWithParam<FieldCase> {};

// The comparison covers the whole field, so a missing or extra blank fails as surely as a wrong
// digit.
TEST_P(NumberFieldTest, WritesTheField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(numberField(c.x, c.scheme.paletteEntry13, c.scheme.textColor), c.field);
}

// googletest takes only letters, digits and underscores in these names and refuses duplicates,
// which binds the name of every new case.
INSTANTIATE_TEST_SUITE_P(Examples, NumberFieldTest, ::testing::ValuesIn(FieldCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(NumberField, EveryFiniteValueGivesFifteenCharactersOrTheOverflowMark) {
  for (const Scheme scheme : {T14, T10, T11, T13}) {
    for (int exponent = -110; exponent <= 110; ++exponent) {
      // 9.99999999 and 9.9999999999999 are there because they round up to 10 in the shorter
      // templates, the case in which a field can outgrow its width.
      for (const double mantissa : {1.0, 9.99999999, 4.5, 9.9999999999999, 1.00000001}) {
        for (const double sign : {1.0, -1.0}) {
          const double x = sign * mantissa * std::pow(10.0, exponent);
          const Text field = numberField(x, scheme.paletteEntry13, scheme.textColor);
          // A positive value that rounds up can spill into the blank sign column and still fit.
          // Only a negative one may run over, hence the check on sign.
          if (field.size() != 15) {
            EXPECT_EQ(field.front(), '%') << x << " gives \"" << field << "\"";
            EXPECT_LT(sign, 0) << x << " gives \"" << field << "\"";
          }
        }
      }
    }
  }
}

TEST(NumberField, WritesAtThePrintPositionInTheColourInForce) {
  testing::HeadlessApp t;
  t.app.state.palette[13] = 4;
  t.screen().setColour(0, 15);
  t.screen().locate(3, 10);
  writeNumberField(t.app, 12.5);
  for (int column = 10; column < 25; ++column) {
    EXPECT_EQ(t.screen().cell(0, 3, column).ch,
              static_cast<std::uint8_t>(" 12.500000     "[column - 10]));
    // Background 15 is stored with its low three bits, as 7, so black on 15 reads back as 0x70.
    EXPECT_EQ(t.screen().cell(0, 3, column).attr, 0x70);
  }
  // Fifteen characters from column 10 fill columns 10 to 24 and leave the print position at 25.
  EXPECT_EQ(t.screen().column(), 25);
}

TEST(PrintedNumber, BlankForTheSignAndATrailingBlank) {
  EXPECT_EQ(printedNumber(12), " 12 ");
  // Zero is printed here, whereas numberField leaves it blank.
  EXPECT_EQ(printedNumber(0), " 0 ");
  EXPECT_EQ(printedNumber(-3), "-3 ");
}

}  // namespace
}  // namespace formulon::screen
