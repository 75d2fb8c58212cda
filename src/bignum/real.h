#pragma once

#include <mpfr.h>

#include <functional>
#include <string_view>

#include "bignum/big_context.h"
#include "bignum/decimal.h"
#include "platform/text.h"

namespace formulon::bignum {

// An MPFR number of a given precision in bits that frees itself.
class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Real() { mpfr_clear(value_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }
  mpfr_prec_t bits() const { return mpfr_get_prec(value_); }

 private:
  mpfr_t value_;
};

// The bits that hold a number to this many significant decimal digits.
mpfr_prec_t bitsForDigits(long digits);

// How a magnitude below 1 is written: the trigonometric functions and arcs write "0.5" (their
// texts were the engine's products and quotients), the logarithm and the exponential ".5" (theirs
// were cleaned).
enum class BelowOne { ZeroFirst, PointFirst };

// The first length characters of the number text (a minus sign, the integer digits, the point,
// the decimals: "-0.5" or "-.5", "2.30", "12.") shared by every value from low to high; false
// when they differ there, or when the range holds zero without being zero.
bool cutText(const Real& low, const Real& high, long length, BelowOne form, Text& text);

// The text of an exactly known value (a number text such as "0.5", "-90" or "1"), extended
// with zeros or cut to length characters.
Text exactText(std::string_view value, long length, BelowOne form);

// x exactly, or rounded to the nearest value of r's precision; its relative error is then at
// most 2^(2 - bits).
void setDecimal(Real& r, const Decimal& x);

// The 64-bit value nearest to x.
double toDouble(const Decimal& x);

// The contract of an approximation: a value computed at `bits` of precision lies within
// |value| * 2^(ApproximationErrorBits - bits) of the true value. Every approximation states why
// its error stays within that bound (a few roundings, each of at most 2^-bits relative, times the
// function's condition number on the range it is used in).
inline constexpr int ApproximationErrorBits = 6;
// Fills value (of precision bits) with the approximation; false when this precision cannot tell
// the approximation's own decisions (which power of ten, which side of a reduction).
using Approximation = std::function<bool(mpfr_prec_t bits, Real& value)>;
// Writes the text that every value from low to high shares; false when they do not share one.
using Cut = std::function<bool(const Real& low, const Real& high, Text& text)>;
// cutText to length characters.
Cut charactersCut(long length, BelowOne form);

// Ziv's strategy: approximates the value at a precision raised round after round until every
// value within the error bound has the same cut, and writes it; digits is the most significant
// digits the cut can show. stopped is asked after every round; false when it answered true. The
// true value must not be one that the cut writes exactly (those are known and written by
// exactText), or no precision would decide.
bool cutApproximation(long digits, const Approximation& approximate, const Cut& cut,
                      const std::function<bool()>& stopped, Text& text);

// A value to cut, for the form of Ziv's strategy that F1 stops however long a round takes.
struct ValueToCut {
  long digits = 0;  // the most significant digits the cut can show
  Approximation approximate;
  Cut cut;
  // The bits the approximation works at beyond a round's (to read a long argument, to tell the
  // power of ten of a mantissa): with the round's, the precision that sets what a round costs.
  mpfr_prec_t extraBits = 0;
};

// A round at more bits than this can take longer than about 50 ms, which F1 does not wait for: one
// MPFR call cannot be cut short, so such rounds run aside. Measured (bench_f1_latency): at 100,000
// bits a round of the factorial's exponent form takes about 50 ms, one of the sine, arc tangent or
// logarithm about 25 ms, one of the exponential 12 ms.
inline constexpr mpfr_prec_t LongestRoundHere = 100000;

// Ziv's strategy as cutApproximation, where F1 (the program's poll) stops it within a few
// milliseconds at any precision: the rounds up to LongestRoundHere bits run here and ask
// stoppedHere after each; longer ones run in a process of their own (BigHooks::runAside) while
// stoppedAside is asked every few milliseconds, or here, asking stoppedHere, where they cannot.
bool cutApproximation(BigContext& context, const ValueToCut& value,
                      const std::function<bool()>& stoppedHere,
                      const std::function<bool()>& stoppedAside, Text& text);

}  // namespace formulon::bignum
