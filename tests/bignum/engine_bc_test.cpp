// The engine's long products, quotients, remainders and square roots against bc, where bc is
// installed. bc works with values, so both sides are compared as values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "bc_runner.h"
#include "bignum/engine.h"

namespace formulon::bignum {
namespace {

using testing::bcInstalled;
using testing::runBc;

// A value as sign, integer digits without leading zeros, and decimals without trailing zeros:
// "-007.50", "-7.5" and "i*7.5" all read -7.5 (an imaginary root compares by its magnitude).
std::string canonical(std::string_view shown) {
  std::string text(shown);
  bool negative = false;
  if (text.rfind("i*", 0) == 0) text.erase(0, 2);
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  std::size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // For a part made only of zeros the search returns npos, which min turns into the full length,
  // so the whole part goes.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  // When no other digit is found, npos + 1 wraps to 0 and the whole fraction is erased; "50" keeps
  // one character and becomes "5".
  fraction.erase(fraction.find_last_not_of('0') + 1);
  // Zero is returned before the sign is put back, so "-0.00" and "0" compare equal.
  if (integer.empty() && fraction.empty()) return "0";
  return (negative ? "-" : "") + (integer.empty() ? "0" : integer) +
         (fraction.empty() ? "" : "." + fraction);
}

class LongOperands {
 public:
  explicit LongOperands(unsigned seed) : random_(seed) {}

  // A number of `digits` digits without a leading zero; `decimals` of them after the point.
  std::string number(std::size_t digits, std::size_t decimals, bool negative) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text(digits, '0');
    for (char& c : text) c = static_cast<char>('0' + digit(random_));
    // The remainder by 9 maps the digit to 1..9, which keeps the requested length true, since a
    // leading zero would shorten the value.
    text[0] = static_cast<char>('1' + digit(random_) % 9);
    // decimals must not exceed digits, or the unsigned difference wraps and insert throws. When
    // they are equal, the point comes first, as in ".123".
    if (decimals > 0) text.insert(digits - decimals, ".");
    return (negative ? "-" : "") + text;
  }

 private:
  std::mt19937 random_;
};

std::size_t decimalsOf(std::string_view text) {
  std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

// The digit counts include the decimals: 6000 digits with 5999 decimals leave one digit before the
// point. The square root test uses only the B half.
struct Shape {
  std::size_t digitsA;
  std::size_t decimalsA;
  bool negativeA;
  std::size_t digitsB;
  std::size_t decimalsB;
  bool negativeB;
};

class EngineAgainstBc : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, where a missing bc would look like wrong
    // results.
    if (!bcInstalled()) GTEST_SKIP() << "bc is not installed";
  }
  BigContext context;
  // Each test gets a new fixture and so starts from the same seed; its operands do not depend on
  // which tests ran before.
  LongOperands operands{11};

  void calc(const std::string& a, char op, const std::string& b, Text& result, Text& remainder) {
    bigCalc(context, toText(a), op, toText(b), ".", result, remainder);
  }
};

TEST_F(EngineAgainstBc, Products) {
  for (Shape s : {Shape{5000, 0, false, 4000, 0, false}, Shape{3000, 1200, true, 2500, 7, false},
                  Shape{6000, 5999, true, 300, 300, true}}) {
    std::string a = operands.number(s.digitsA, s.decimalsA, s.negativeA);
    std::string b = operands.number(s.digitsB, s.decimalsB, s.negativeB);
    Text result;
    Text remainder;
    calc(a, '*', b, result, remainder);
    // A product has at most as many decimals as both factors together, so at this scale bc cuts
    // nothing off: 1200 and 7 decimals need 1207.
    std::string scale = std::to_string(decimalsOf(a) + decimalsOf(b));
    EXPECT_EQ(canonical(result), canonical(runBc("scale=" + scale + "\n" + a + "*" + b)))
        << s.digitsA;
    EXPECT_EQ(remainder, "");
  }
}

TEST_F(EngineAgainstBc, QuotientsTruncatedToTheDividendsDecimals) {
  for (Shape s :
       {Shape{4000, 0, false, 2000, 0, false}, Shape{3500, 0, true, 1700, 0, false},
        Shape{3000, 900, false, 1500, 40, true}, Shape{2500, 2000, true, 1200, 1100, true}}) {
    std::string a = operands.number(s.digitsA, s.decimalsA, s.negativeA);
    std::string b = operands.number(s.digitsB, s.decimalsB, s.negativeB);
    Text result;
    Text remainder;
    calc(a, '/', b, result, remainder);
    // bc truncates a quotient at scale, so this setting makes it stop at the same decimal as the
    // engine.
    std::string scale = std::to_string(decimalsOf(a));
    EXPECT_EQ(canonical(result), canonical(runBc("scale=" + scale + "\n" + a + "/" + b)))
        << s.digitsA;
    if (s.decimalsA == 0 && s.decimalsB == 0) {
      std::string bcRemainder = canonical(runBc("scale=0\n" + a + "%" + b));
      // The remainder in bc takes the dividend's sign, while the engine's text carries none: for
      // -7 / 2 bc gives -1 and the engine " :1".
      if (bcRemainder[0] == '-') bcRemainder.erase(0, 1);
      ASSERT_EQ(remainder.substr(0, 2), " :");
      EXPECT_EQ(canonical(remainder.substr(2)), bcRemainder);
    } else {
      EXPECT_EQ(remainder, "");
    }
  }
}

TEST_F(EngineAgainstBc, SquareRootsTruncated) {
  for (Shape s : {Shape{0, 0, false, 2000, 0, false}, Shape{0, 0, false, 1601, 600, false},
                  Shape{0, 0, false, 1200, 1199, true}}) {
    std::string b = operands.number(s.digitsB, s.decimalsB, s.negativeB);
    Text result;
    Text remainder;
    calc("", 'q', b, result, remainder);
    // bc refuses the square root of a negative number, so it gets the magnitude; the "i*" that
    // marks an imaginary root is checked separately below.
    std::string magnitude = s.negativeB ? b.substr(1) : b;
    std::string scale = std::to_string(decimalsOf(result));
    EXPECT_EQ(canonical(result), runBc("scale=" + scale + "\nsqrt(" + magnitude + ")"))
        << s.digitsB;
    EXPECT_EQ(result.rfind("i*", 0) == 0, s.negativeB);
  }
}

}  // namespace
}  // namespace formulon::bignum
