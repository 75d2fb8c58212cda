#pragma once

#include "bignum/big_context.h"
#include "bignum/decimal.h"
#include "bignum/ln_exp.h"
#include "platform/text.h"

namespace formulon::bignum {

// The logarithm and the exponential step by step on texts: the logarithm by fifteen square roots
// and the series of artanh, the exponential by a 64-bit start value corrected by the exponential
// series. bigLn and bigExp give the texts of these steps faster and fall back to them where they
// cannot tell those texts.

// Notices an F1 press during one calculation: the interrupted flag set after it began.
class F1Watch {
 public:
  F1Watch(const BigContext& context, OnF1 onF1)
      : context_(context), watching_(onF1 == OnF1::Ends && !context.isInterrupted()) {}
  bool pressed() const { return watching_ && context_.isInterrupted(); }

 private:
  const BigContext& context_;
  bool watching_;
};

// The argument of the logarithm as the steps read it.
struct LnArgument {
  Text x;             // cleaned, with zeros appended
  int exponent = 0;   // its decimal exponent, from its 64-bit value
  int precision = 0;  // the characters of the answer
};
// False when there is nothing to compute: memory is short (result unchanged), or the argument is
// no positive number (result "error", with a beep).
bool readLnArgument(BigContext& context, Text& value, Text& result, LnArgument& argument);
void lnSteps(BigContext& context, const LnArgument& argument, Text& result, const F1Watch& f1);

// The argument of the exponential as the steps read it.
struct ExpArgument {
  Text x;             // cleaned, with zeros appended
  double value = 0;   // its 64-bit value
  int precision = 0;  // the characters of the answer's mantissa
};
// False when memory is short.
bool readExpArgument(BigContext& context, Text& value, ExpArgument& argument);
// Whether e^v is written as a mantissa and a decimal exponent.
bool needsReduction(double v, int precision);
// x = exponent * ln10 + rest, the exponent the largest integer not above x / ln10 (so that
// e^rest lies in 1..10 for a negative x too), computed as the steps compute it from the texts of
// x and of ln 10.
void splitByTens(BigContext& context, const Decimal& x, const Decimal& ln10, Decimal& exponent,
                 Decimal& rest);
// "E+" or "E-" and the digits of the decimal exponent.
Text exponentMark(const Text& exponent);
// value is used as scratch.
void expSteps(BigContext& context, const ExpArgument& argument, Text& value, Text& result,
              const F1Watch& f1);

// Runs a calculation that returns early once F1 has been pressed, then writes
// "'Calculation was interrupted" if it was.
using Calculation = void (*)(BigContext&, Text&, Text&, const F1Watch&);
void watched(Calculation calculation, BigContext& context, Text& value, Text& result, OnF1 onF1);

// bigLn and bigExp by the steps alone.
void bigLnSteps(BigContext& context, Text& value, Text& result, OnF1 onF1 = OnF1::Ends);
void bigExpSteps(BigContext& context, Text& value, Text& result, OnF1 onF1 = OnF1::Ends);

}  // namespace formulon::bignum
