#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "test_app.h"

namespace formulon::bignum::testing {

// A fresh App whose big-number hooks are wired to the evaluator and the screen, with the
// functions called the way the Ctrl+Enter commands call them.
class BigFunctionTest : public ::testing::Test {
 protected:
  formulon::testing::TestApp test;

  BigContext& context() { return test.app.big; }
  BigCaches& caches() { return test.app.big.caches; }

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

  int beeps() const {
    const auto& log = test.sounds();
    return static_cast<int>(std::count(log.begin(), log.end(), "beep"));
  }
  // The memory check reports this many free bytes from now on.
  void setFreeMemory(double bytes) {
    context().hooks.checkMemory = [bytes] { return bytes; };
  }
  // Counts the polling points; F1 arrives at the given one (0: never).
  int polls = 0;
  void pressF1AtPoll(int poll) {
    polls = 0;
    context().hooks.pollF1 = [this, poll] {
      if (++polls == poll) test.app.state.interrupted = 1;
    };
  }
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

// The argument lengths every function is tried at: the lengths around those where the first
// texts of pi and the series ran out, and up to the longest operands in use.
inline constexpr int EveryLength[] = {20, 100, 286, 287, 293, 294, 300, 1000, 2000, 5000};

}  // namespace formulon::bignum::testing
