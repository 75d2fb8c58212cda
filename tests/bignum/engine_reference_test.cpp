// The engine against the literal digit-by-digit algorithms, on random operands of every shape a
// sheet line can hold: signs, points and commas, leading zeros, labels and comments, 0 to a few
// hundred digits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bignum/engine.h"
#include "reference_algorithms.h"

namespace formulon::bignum {
namespace {

class RandomNumberTexts {
 public:
  explicit RandomNumberTexts(unsigned seed) : random_(seed) {}

  // A number text with at most about 2 * maxDigits digits.
  Text next(int maxDigits) {
    Text text;
    if (chance(10)) text += pick({" ", "=", "= ", "x", "12-"});
    if (chance(35)) text += "-";
    if (chance(25)) text += Text(static_cast<std::size_t>(upTo(3)) + 1, '0');
    text += digits(length(maxDigits));
    if (chance(45)) {
      text += chance(85) ? "." : ",";
      text += digits(length(maxDigits));
    }
    if (chance(8)) text += pick({" :7", " 'note", ".5", "-3", ",0"});
    return text;
  }

  // A number of minDigits to maxDigits digits, with a sign and a point at random.
  Text longNumber(int minDigits, int maxDigits) {
    Text text = chance(40) ? "-" : "";
    Text all = digits(minDigits + upTo(maxDigits - minDigits));
    if (chance(60)) all.insert(static_cast<std::size_t>(upTo(static_cast<int>(all.size()))), ".");
    return text + all;
  }

  // An integer dividend made of the divisor's digits, zeros and a few digits more, so that the
  // quotient ends in zeros and the partial remainder runs out early.
  Text dividendFor(const Text& divisor) {
    Text divisorDigits;
    for (char c : divisor)
      if (c >= '0' && c <= '9') divisorDigits += c;
    Text text = chance(30) ? "-" : "";
    for (int copies = upTo(2); copies >= 0; --copies)
      text += divisorDigits + Text(static_cast<std::size_t>(upTo(6)), '0');
    return text + digits(upTo(3));
  }

 private:
  std::mt19937 random_;

  int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }
  bool chance(int percent) { return upTo(99) < percent; }
  const char* pick(std::initializer_list<const char*> choices) {
    return choices.begin()[upTo(static_cast<int>(choices.size()) - 1)];
  }
  int length(int maxDigits) {
    int kind = upTo(9);
    if (kind < 5) return upTo(std::min(4, maxDigits));
    if (kind < 8) return upTo(std::min(25, maxDigits));
    return upTo(maxDigits);
  }
  Text digits(int count) {
    Text text;
    // Runs of 0 and 9 find the carry and borrow paths more often than uniform digits.
    int style = upTo(5);
    for (int i = 0; i < count; ++i) {
      int digit = style == 0 ? 9 * upTo(1) : style == 1 ? (upTo(3) == 0 ? upTo(9) : 0) : upTo(9);
      text += static_cast<char>('0' + digit);
    }
    return text;
  }
};

void expectSame(BigContext& context, const Text& a, char op, const Text& b, int& failures) {
  BigContext referenceContext = formulon::testing::referenceContext();
  Text result;
  Text remainder;
  Text expectedResult;
  Text expectedRemainder;
  bigCalc(context, a, op, b, ".", result, remainder);
  formulon::testing::referenceBigCalc(referenceContext, a, op, b, ".", expectedResult,
                                      expectedRemainder);
  bool same = result == expectedResult && remainder == expectedRemainder;
  if (!same) ++failures;
  EXPECT_TRUE(same) << "\"" << a << "\" " << op << " \"" << b << "\"\n  engine:    \"" << result
                    << "\" \"" << remainder << "\"\n  reference: \"" << expectedResult << "\" \""
                    << expectedRemainder << "\"";
}

void expectSameAsReference(char op, int cases, int maxDigits, unsigned seed) {
  RandomNumberTexts texts(seed);
  BigContext context = formulon::testing::referenceContext();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    Text b = texts.next(maxDigits);
    Text a = op == '/' && i % 3 == 0 ? texts.dividendFor(b) : texts.next(maxDigits);
    expectSame(context, a, op, b, failures);
  }
}

TEST(EngineAgainstReference, Addition) {
  expectSameAsReference('+', 3000, 150, 1);
}
TEST(EngineAgainstReference, Subtraction) {
  expectSameAsReference('-', 3000, 150, 2);
}
TEST(EngineAgainstReference, Multiplication) {
  expectSameAsReference('*', 2000, 150, 3);
}
TEST(EngineAgainstReference, Division) {
  expectSameAsReference('/', 2000, 150, 4);
}
TEST(EngineAgainstReference, SquareRoot) {
  expectSameAsReference('q', 2000, 150, 5);
}
TEST(EngineAgainstReference, CubeRoot) {
  expectSameAsReference('k', 400, 30, 6);
}

}  // namespace
}  // namespace formulon::bignum

namespace formulon::bignum {
namespace {

// Long radicands run many Newton steps, long after the value has settled on a fixed point or a
// cycle of two.
TEST(EngineAgainstReference, CubeRootOfLongRadicands) {
  RandomNumberTexts texts(7);
  BigContext context = formulon::testing::referenceContext();
  int failures = 0;
  for (int i = 0; i < 50 && failures < 10; ++i)
    expectSame(context, "", 'k', texts.longNumber(40, 160), failures);
}

}  // namespace
}  // namespace formulon::bignum
