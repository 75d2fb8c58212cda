// The fixed-point texts against the engine: every operation on random texts of every shape the
// functions meet (leading zeros after a minus sign, negative zeros, bare points, "'ERROR") must
// give exactly the engine's text, and the text operations exactly what cutting the text gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/engine.h"
#include "bignum/function_steps.h"

namespace formulon::bignum {
namespace {

class DecimalTest : public ::testing::Test {
 protected:
  BigContext context;
  std::mt19937 random{20261225};

  int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  Text digits(int count) {
    Text text;
    // Runs of zeros and nines are where carries, borrows and cuts go wrong.
    int kind = below(4);
    for (int i = 0; i < count; ++i) {
      int d = kind == 0 ? 0 : kind == 1 ? 9 : below(10);
      if (below(8) == 0) kind = below(4);
      text += static_cast<char>('0' + d);
    }
    return text;
  }

  // A clean number text: an optional minus sign, integer digits (a minus sign keeps zeros after
  // it), an optional point and decimals; sometimes long.
  Text randomClean() {
    int scale = below(10) == 0 ? 120 : 12;
    Text raw = below(3) == 0 ? "-" : "";
    raw += digits(below(scale / 3 + 1));
    if (below(4) != 0) raw += "." + digits(below(scale + 1));
    return cleanNumber(context, raw);
  }

  Text engine(const Text& a, char op, const Text& b) {
    Text result;
    Text remainder;
    bigCalc(context, a, op, b, ".", result, remainder);
    return result;
  }
};

struct Operation {
  char op;
  Decimal (*apply)(BigContext&, const Decimal&, const Decimal&);
};

constexpr Operation Operations[] = {{'+', add}, {'-', subtract}, {'*', multiply}, {'/', divide}};

TEST_F(DecimalTest, ReadsAndWritesCleanTexts) {
  for (const char* text : {"", "-", ".", "-.", "-0", "-00.50", ".000", "12.", "0.25", "123"}) {
    EXPECT_EQ(textOf(decimalOf(text)), text);
  }
  // From the last minus sign on, as the engine reads it.
  EXPECT_EQ(textOf(decimalOf("1-2.5")), "-2.5");
}

TEST_F(DecimalTest, ChainsOfOperationsGiveTheEngineTexts) {
  struct Value {
    Text text;
    Decimal decimal;
  };
  std::vector<Value> pool;
  for (int i = 0; i < 40; ++i) {
    Text clean = randomClean();
    pool.push_back({clean, decimalOf(clean)});
  }
  for (int step = 0; step < 20000; ++step) {
    const Value& a = pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
    const Value& b = pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
    const Operation& operation = Operations[below(4)];
    Value result{engine(a.text, operation.op, b.text),
                 operation.apply(context, a.decimal, b.decimal)};
    ASSERT_EQ(textOf(result.decimal), result.text)
        << "(" << a.text << ") " << operation.op << " (" << b.text << ")";
    ASSERT_EQ(textLength(result.decimal), static_cast<long>(result.text.size()));
    // Results are cut as the functions cut them, so that the pool keeps its shapes and sizes.
    if (textLength(result.decimal) > 150) {
      result.text = firstChars(result.text, 100);
      result.decimal = firstChars(context, result.decimal, 100);
    }
    pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))] = result;
    if (below(10) == 0) {
      Text clean = randomClean();
      pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))] = {clean,
                                                                              decimalOf(clean)};
    }
  }
}

// The text operations of the functions, written on the characters.
Text integerPartText(const Text& text) {
  return text.substr(0, text.find('.'));
}

TEST_F(DecimalTest, TextOperationsActOnTheCharacters) {
  for (int round = 0; round < 5000; ++round) {
    // Results of the operations, whose texts are the engine's (above); the functions never cut
    // or extend an error.
    Decimal x =
        Operations[below(4)].apply(context, decimalOf(randomClean()), decimalOf(randomClean()));
    if (x.error) continue;
    Text text = textOf(x);
    int length = static_cast<int>(text.size());
    int n = below(length + 3) - 1;
    ASSERT_EQ(textOf(firstChars(context, x, n)), firstChars(text, n)) << text << " " << n;
    ASSERT_EQ(textOf(integerPart(context, x)), integerPartText(text)) << text;
    Text fraction = x.point ? "0" + text.substr(text.find('.')) : "0";
    ASSERT_EQ(textOf(fractionPart(context, x)), fraction) << text;
    ASSERT_EQ(leadingValueOf(context, x, 14), leadingValue(firstChars(text, 14))) << text;
  }
}

TEST_F(DecimalTest, DigitCountNearPowersOfTen) {
  for (long k : {1L, 15L, 16L, 17L, 300L, 1000L, 20000L}) {
    BigInteger power = powerOfTen(k);
    EXPECT_EQ(digitCount(power), k + 1);
    EXPECT_EQ(digitCount(power - 1), k);
    EXPECT_EQ(digitCount(power + 1), k + 1);
  }
  EXPECT_EQ(digitCount(BigInteger()), 0);
}

}  // namespace
}  // namespace formulon::bignum
