/*
 * Checks the digit-string primitives in two ways: tables of chosen inputs with their exact
 * outputs, and long random runs against plain versions that work one character at a time. The
 * literal functions here are the yardstick for adding and subtracting in place and for cleaning,
 * so a change to the rules of those primitives has to be made in both places. RandomDigitTexts
 * feeds both random tests, and each test starts its own generator from the same seed.
 */
#include "bignum/digits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp437_text.h"
#include "text_memory.h"

namespace formulon::bignum {
namespace {

struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

// A zero is dropped only while nothing has been kept yet, so "0" cleans to nothing and "0.05" to
// ".05", while the minus sign in "-0.5" protects the zero after it. Later points vanish but their
// digits stay: "1,000,000" becomes "1.000000".
TEST(CleanNumber, KeepsDigitsMinusAndTheFirstPoint) {
  const std::vector<TextCase> cases = {
      {"blanks_equals_comma", "= 1 234,5", "1234.5"},
      {"leading_zeros", "007", "7"},
      {"lone_zero", "0", ""},
      {"zero_before_point", "0.05", ".05"},
      {"zero_after_minus_stays", "-0.5", "-0.5"},
      {"minus_zero", "-0", "-0"},
      {"comma_is_a_point", "1,000,000", "1.000000"},
      {"second_point_dropped", "1.2.3", "1.23"},
      {"point_then_zero", "0.0", ".0"},
      {"colon_stops", "3:4", "3"},
      {"quote_stops", "12'5", "12"},
      {"remainder_mark_not_read", "=2 :2", "2"},
      {"letters", "abc", ""},
      {"minus_anywhere", "12-5", "12-5"},
      {"high_bytes_dropped", testing::cp437("1£2Σ3"), "123"},
      {"empty", "", ""},
  };
  BigContext context;
  for (const TextCase& c : cases) EXPECT_EQ(cleanNumber(context, c.input), c.expected) << c.name;
}

TEST(CleanNumber, PollsF1OnEveryCall) {
  BigContext context;
  int polls = 0;
  context.hooks.pollF1 = [&polls] { ++polls; };
  cleanNumber(context, "12");
  cleanNumber(context, "");
  EXPECT_EQ(polls, 2);
}

// The sum is at least as wide as the longer operand: "0012" + "9" stays four digits, "0021". Two
// empty operands give an empty sum, not "0".
TEST(DigitSum, CarriesAndKeepsTheLongerOperandsZeros) {
  const std::vector<std::vector<Text>> cases = {
      // a, b, a + b
      {"999", "1", "1000"}, {"1", "999", "1000"},   {"5", "", "5"},         {"", "5", "5"},
      {"", "", ""},         {"0012", "9", "0021"},  {"9", "0012", "0021"},  {"99", "99", "198"},
      {"0", "0", "0"},      {"123", "877", "1000"}, {"500", "500", "1000"}, {"0999", "1", "1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(digitSum(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

// Unlike the sum, the difference is stripped of leading zeros and is "0" when nothing is left,
// even for two empty operands.
TEST(DigitDifference, SignedWithoutLeadingZeros) {
  const std::vector<std::vector<Text>> cases = {
      // a, b, a - b
      {"100", "1", "99"}, {"1", "100", "-99"}, {"7", "7", "0"},      {"", "", "0"},
      {"5", "003", "2"},  {"003", "5", "-2"},  {"1000", "999", "1"}, {"", "12", "-12"},
  };
  for (const auto& c : cases) EXPECT_EQ(digitDifference(c[0], c[1]), c[2]) << c[0] << " - " << c[1];
}

TEST(DigitAddInPlace, MarksAFinalCarryInTheFirstCharacter) {
  Text target = "45";
  digitAddInPlace(target, "7");
  EXPECT_EQ(target, "52");
  // 5 + 5 leaves 0 and carries 1, then 9 + 0 + 1 leaves 0 and carries again. The target cannot
  // grow, so that last carry is kept as the high bit of its first character.
  target = "95";
  digitAddInPlace(target, "05");
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(target[0]), 0x80 + '0');
  EXPECT_EQ(target[1], '0');
  // Digits of the addend beyond the target's length are ignored.
  target = "1";
  digitAddInPlace(target, "12");
  EXPECT_EQ(target, "3");
  target = "";
  digitAddInPlace(target, "12");
  EXPECT_EQ(target, "");
}

TEST(DigitSubtractInPlace, BorrowsOverTheTargetsLength) {
  Text target = "1000";
  digitSubtractInPlace(target, "1");
  EXPECT_EQ(target, "0999");
  // The subtrahend may be longer than the target: its extra leading digit is not read, and the
  // result keeps the target's two digits.
  target = "52";
  digitSubtractInPlace(target, "052");
  EXPECT_EQ(target, "00");
}

// The primitives written the literal way, one character code at a time, to check the engine's
// versions (which take eight digits at once) against, whatever bytes the strings hold.
Text literalClean(const Text& text) {
  Text clean;
  bool pointSeen = false;
  for (char c : text) {
    if (c == ':' || c == '\'') break;
    // Tests the output, not the input position, so a kept minus sign or point ends the skipping of
    // zeros.
    if (c == '0' && clean.empty()) continue;
    if ((c >= '0' && c <= '9') || c == '-') clean += c;
    if ((c == '.' || c == ',') && !pointSeen) clean += '.';
    if (c == '.' || c == ',') pointSeen = true;
  }
  return clean;
}

void literalAdd(Text& target, const Text& addend) {
  int carry = 0;
  std::size_t remaining = addend.size();
  for (std::size_t i = target.size(); i-- > 0;) {
    int value = static_cast<unsigned char>(target[i]) + carry;
    if (remaining > 0) value += static_cast<unsigned char>(addend[--remaining]) - '0';
    // Works on character codes: '7' + 5 is code 60, which is past '9' (57), so 10 comes off,
    // leaving '2' and a carry. At most one 10 is taken off, even when a byte that is not a digit
    // makes the value larger.
    carry = value >= '9' + 1 ? 1 : 0;
    target[i] = static_cast<char>(value - 10 * carry);
  }
  // An empty target never enters the loop, so carry is still 0 and target[0] is not touched.
  if (carry == 1) target[0] = static_cast<char>(static_cast<unsigned char>(target[0]) | 0x80);
}

void literalSubtract(Text& target, const Text& subtrahend) {
  int borrow = 0;
  std::size_t remaining = subtrahend.size();
  for (std::size_t i = target.size(); i-- > 0;) {
    // The borrow is added to what is taken: '0' less '1' is 48 against 49, so 10 is lent and 48 +
    // 10 - 49 + 48 gives '9'. A borrow left after the first character is dropped.
    int taken =
        (remaining > 0 ? static_cast<unsigned char>(subtrahend[--remaining]) : '0') + borrow;
    int value = static_cast<unsigned char>(target[i]);
    borrow = value < taken ? 1 : 0;
    target[i] = static_cast<char>(value + 10 * borrow - taken + '0');
  }
}

// Random texts of 0 to 40 characters: runs of nines and zeros (long carries and borrows), now and
// then a byte that is not a digit, and for cleaning the characters it treats apart.
class RandomDigitTexts {
 public:
  // others must not be empty, since one of its characters is picked by index.
  Text next(std::string_view others) {
    Text text;
    int length = upTo(40);
    int style = upTo(3);
    for (int i = 0; i < length; ++i) {
      if (upTo(30) == 0) {
        text += others[static_cast<std::size_t>(upTo(static_cast<int>(others.size()) - 1))];
      } else {
        // Style 0 gives only nines, 1 mixes nines and zeros, 2 gives only zeros and 3 gives
        // uniform digits.
        int digit = style == 0 ? 9 : style == 1 ? 9 * upTo(1) : style == 2 ? 0 : upTo(9);
        text += static_cast<char>('0' + digit);
      }
    }
    return text;
  }

 private:
  std::mt19937 random_{11};
  int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }
};

TEST(DigitPrimitives, AgreeWithTheLiteralCharacterSteps) {
  RandomDigitTexts texts;
  // The last two bytes are '9' and '0' with the high bit set, the form in which digitAddInPlace
  // marks a final carry.
  const char* notDigits = "-. A\xB9\xB0";
  for (int i = 0; i < 20000; ++i) {
    const Text target = texts.next(notDigits);
    const Text other = texts.next(notDigits);
    Text sum = target;
    Text expectedSum = target;
    digitAddInPlace(sum, other);
    literalAdd(expectedSum, other);
    ASSERT_EQ(sum, expectedSum) << target << " + " << other;
    Text difference = target;
    Text expectedDifference = target;
    digitSubtractInPlace(difference, other);
    literalSubtract(expectedDifference, other);
    ASSERT_EQ(difference, expectedDifference) << target << " - " << other;
  }
}

TEST(CleanNumber, AgreesWithTheLiteralStepsAndFindsItsSignAndPoint) {
  RandomDigitTexts texts;
  BigContext context;
  for (int i = 0; i < 20000; ++i) {
    const Text text = texts.next(testing::cp437("-.,:'= x£"));
    const ScannedNumber scan = scanNumber(context, text);
    ASSERT_EQ(scan.text, literalClean(text)) << text;
    // Without a minus sign or a point, rfind and find return npos, and the scan has to report the
    // same.
    EXPECT_EQ(scan.lastMinus, scan.text.rfind('-')) << text;
    EXPECT_EQ(scan.point, scan.text.find('.')) << text;
  }
}

// Once leading zeros are gone the longer text is the greater, as with "0100" and "99"; an empty
// text counts as zero.
TEST(DigitCompare, IgnoresLeadingZeros) {
  using enum DigitOrder;
  const struct {
    const char* p;
    const char* q;
    DigitOrder order;
  } cases[] = {
      {"007", "7", Equal}, {"", "0", Equal},   {"12", "9", Greater},    {"9", "12", Less},
      {"", "", Equal},     {"000", "", Equal}, {"0100", "99", Greater}, {"123", "124", Less},
  };
  for (const auto& c : cases) EXPECT_EQ(digitCompare(c.p, c.q), c.order) << c.p << " ? " << c.q;
}

// The argument counts characters, not decimals: 22 gives "3." and 20 digits. Requests beyond 299
// characters get 299, and zero or less gives an empty text.
TEST(PiText, IsTruncatedPi) {
  EXPECT_EQ(piText(22), "3.14159265358979323846");
  EXPECT_EQ(piText(198).size(), 198u);
  EXPECT_EQ(piText(400).size(), 299u);
  EXPECT_EQ(piText(299).substr(293), "249141");
  EXPECT_EQ(piText(0), "");
  EXPECT_EQ(piText(-5), "");
}

// A space stands where the minus sign would be, no zero precedes the point, and whole numbers keep
// a final point. Rounding to sixteen digits turns 0.1 + 0.2 into " .3" and fills the last places
// of 12345678901234567890 with zeros.
TEST(FloatToText, PositionalWithSixteenDigits) {
  const std::vector<std::pair<double, std::string>> cases = {
      {5, " 5."},
      {-2.5, "-2.5"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {0, " ."},
      {1.5e20, " 15" + std::string(19, '0') + "."},
      {1.234e-20, " ." + std::string(19, '0') + "1234"},
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
      {123456789.125, " 123456789.125"},
      {1e16, " 10000000000000000."},
      {12345678901234567890.0, " 12345678901234570000."},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(floatToText(x), expected) << x;
}

}  // namespace
}  // namespace formulon::bignum
