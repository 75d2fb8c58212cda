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

  // bigLn or bigExp (or their steps alone) of the value, ended by F1.
  using LnOrExp = void (*)(BigContext&, Text&, Text&, OnF1);
  Text called(LnOrExp function, Text value) {
    Text result;
    function(context(), value, result, OnF1::Ends);
    return result;
  }
  Text ln(Text value) { return called(bigLn, value); }
  Text exp(Text value) { return called(bigExp, value); }
  Text trig(const Text& angle, char kind) {
    Text result;
    bigTrig(context(), angle, kind, result, 0);
    return result;
  }
  Text arc(char kind, const Text& value) {
    Text result;
    bigArc(context(), kind, value, result, 0);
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
    context().hooks.pollF1 = [this, poll] {
      if (++polls == poll) test.app.state.interrupted = 1;
    };
  }
};

// Text of count zeros.
inline Text zeros(int count) {
  return Text(static_cast<std::size_t>(count), '0');
}

// A number written to exactly length characters by appending zeros ("2" and 6 give "2.0000").
inline Text writtenTo(Text number, int length) {
  if (number.find('.') == Text::npos) number += '.';
  return number + zeros(length - static_cast<int>(number.size()));
}

}  // namespace formulon::bignum::testing
