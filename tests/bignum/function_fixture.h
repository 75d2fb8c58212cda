#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "text_memory.h"
#include "true_values.h"

namespace formulon::bignum::testing {

// A fresh context, with the functions called the way the Ctrl+Enter commands call them. The
// functions take no start value from the evaluator, so none is wired; beeps are counted, and
// interruptedFlag is the program's flag that F1 sets.
class BigFunctionTest : public ::testing::Test {
 protected:
  BigFunctionTest() {
    context_.interrupted = &interruptedFlag;
    context_.hooks.beep = [this] { ++beeps_; };
  }

  BigContext& context() { return context_; }
  BigCaches& caches() { return context_.caches; }

  Text ln(const Text& value) {
    Text result;
    bigLn(context(), value, result, OnF1::Ends);
    return result;
  }
  Text exp(const Text& value) {
    Text result;
    bigExp(context(), value, result, OnF1::Ends);
    return result;
  }
  Text trig(const Text& angle, char kind) {
    Text result;
    bigTrig(context(), angle, kind, result);
    return result;
  }
  Text arc(char kind, const Text& value) {
    Text result;
    bigArc(context(), kind, value, result);
    return result;
  }

  int beeps() const { return beeps_; }
  // The memory check reports this many free bytes from now on.
  void setFreeMemory(double bytes) {
    context().hooks.checkMemory = [bytes] { return bytes; };
  }
  // Counts the polling points; F1 arrives at the given one (0: never).
  int polls = 0;
  void pressF1AtPoll(int poll) {
    polls = 0;
    context().hooks.pollF1 = [this, poll] {
      if (++polls == poll) interruptedFlag = 1;
    };
  }

  // F1 pressed at the second polling point of a calculation (the first is the cleaning of its
  // argument), a middle one or the last ends it with the text given; without F1 it gives the
  // same answer again. Returns the count of its polling points.
  int expectF1EndsIt(const std::function<Text()>& calculation, const Text& interrupted) {
    pressF1AtPoll(0);
    const Text answer = calculation();
    const int total = polls;
    for (int poll : {2, (total + 2) / 2, total}) {
      interruptedFlag = 0;
      pressF1AtPoll(poll);
      EXPECT_EQ(calculation(), interrupted) << poll << " of " << total;
    }
    interruptedFlag = 0;
    pressF1AtPoll(0);
    EXPECT_EQ(calculation(), answer);
    return total;
  }

  std::int16_t interruptedFlag = 0;

 private:
  BigContext context_;
  int beeps_ = 0;
};

// Text of count zeros.
inline Text zeros(int count) {
  return Text(static_cast<std::size_t>(std::max(count, 0)), '0');
}

// A number written to exactly length characters by appending zeros ("2" and 6 give "2.0000").
inline Text writtenTo(Text number, int length) {
  if (number.find('.') == Text::npos) number += '.';
  return number + zeros(length - static_cast<int>(number.size()));
}

// The number followed by copies of the digit up to length characters ("179." and '9').
inline Text filledTo(Text number, char digit, int length) {
  if (number.find('.') == Text::npos) number += '.';
  return number +
         Text(static_cast<std::size_t>(std::max(0, length - static_cast<int>(number.size()))),
              digit);
}

// The number, written to length characters with zeros, ending in the digit last.
inline Text endingIn(const char* number, char last, int length) {
  return writtenTo(number, length - 1) + Text(1, last);
}

// The argument lengths every function is tried at: the lengths around those where the first
// texts of pi and the series ran out, and up to the longest operands in use.
inline constexpr int EveryLength[] = {20, 100, 286, 287, 293, 294, 300, 1000, 2000, 5000};

// A kind of argument, at every length.
struct Shape {
  const char* name;
  std::function<Text(int length)> argument;
  // Built so that the true value lies within 10^-40 units of the last character of a cut.
  bool nearCut = false;
};

// The answer of every case (a shape, or a case holding one) at every length is its true value's
// cut; answer and truth take the case and the argument.
template <typename Case, typename Answer, typename Truth>
void expectTrueAtEveryLength(const std::vector<Case>& cases, Answer answer, Truth truth) {
  for (int length : EveryLength) {
    for (const Case& c : cases) {
      const Shape& shape = [&c]() -> const Shape& {
        if constexpr (std::is_same_v<Case, Shape>) {
          return c;
        } else {
          return c.shape;
        }
      }();
      const Text argument = shape.argument(length);
      ASSERT_EQ(static_cast<int>(argument.size()), length) << shape.name;
      const TrueText expected = truth(c, argument);
      EXPECT_EQ(answer(c, argument), expected.text) << shape.name << " at " << length;
      if (shape.nearCut && length >= 100) {
        EXPECT_GE(expected.run, 40) << shape.name;
      }
    }
  }
}

// Random digits after a head, so that the cases are not all made of zeros; the same every run.
class TrueValueTest : public BigFunctionTest {
 protected:
  std::mt19937 random{29};

  // The head followed by random digits, at every length.
  std::function<Text(int)> digits(const char* head) {
    return [this, head](int n) { return withDigits(head, n); };
  }

  Text withDigits(Text head, int length) {
    if (head.find('.') == Text::npos) head += '.';
    while (static_cast<int>(head.size()) < length) head += static_cast<char>('0' + random() % 10);
    return head;
  }
};

}  // namespace formulon::bignum::testing
