#include "bignum/trig.h"

#include <algorithm>
#include <cmath>

#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"
#include "bignum/real.h"

namespace formulon::bignum {

namespace {

const Text CountingInterrupted = "'Counting interrupted";

double valueOf(BigContext& context, const Decimal& x) {
  return leadingValueOf(context, x, 14);
}

bool equals(BigContext& context, const Decimal& x, const char* value) {
  return compare(context, x, value) == 0;
}

// Removes whole turns exactly, keeping every decimal of the angle: 400 gives 40, -400 gives 320.
Decimal removeFullTurns(BigContext& context, const Decimal& angle) {
  const Decimal turn = decimalOf("360");
  Decimal turns = integerPart(context, divide(context, angle, turn));
  Decimal rest = subtract(context, angle, multiply(context, turns, turn));
  if (rest.negative()) rest = add(context, turn, rest);
  return rest;
}

// An angle whose cosine (kind "s" or "c") or tangent ("T"), with the sign of the reflections in
// front, is the function of the angle typed.
struct Reduced {
  Decimal angle;
  bool negative = false;
};

// Brings the angle to 0..90 degrees: whole turns off, a negative angle turned up by 360,
// reflections at 180 ("-" for sine and tangent) and at 90 ("-" for cosine and tangent), and the
// complement for the sine. Each step is exact; which steps apply is read from the 64-bit value
// of the first 14 characters, so an angle a hair away from 0, 90, 180 or 360 can come out a hair
// outside 0..90, where its cosine or tangent has a sign of its own.
Reduced reduceAngle(BigContext& context, char kind, Decimal a) {
  double v = valueOf(context, a);
  if (std::fabs(v) > 360) {
    a = removeFullTurns(context, a);
  } else if (v < 0) {
    a = add(context, decimalOf("360"), a);
  }
  v = valueOf(context, a);
  bool reflected180 = v > 180;
  if (reflected180) {
    a = subtract(context, decimalOf("360.0"), a);
    v = 360 - v;
  }
  bool reflected90 = v > 90;
  if (reflected90) a = subtract(context, decimalOf("180.0"), a);
  if (kind == 's') a = subtract(context, decimalOf("90.0"), a);
  bool negative = kind == 's'   ? reflected180
                  : kind == 'c' ? reflected90
                                : reflected180 != reflected90;
  return {std::move(a), negative};
}

// The reduced angles whose cosine or tangent is rational. By Niven's theorem no other angle of
// a whole number of degrees (a decimal is a fraction of one) has a rational cosine or tangent, so
// every other value lies off every cut and enough precision decides its characters.
struct RationalValue {
  char function;  // "c" cosine, "T" tangent
  const char* degrees;
  const char* value;
};
constexpr RationalValue RationalValues[] = {
    {'c', "0", "1"}, {'c', "60", "0.5"}, {'c', "90", "0"}, {'T', "0", "0"}, {'T', "45", "1"}};

const char* rationalValue(BigContext& context, char function, const Decimal& angle) {
  for (const RationalValue& r : RationalValues) {
    if (r.function == function && equals(context, angle, r.degrees)) return r.value;
  }
  return nullptr;
}

// x := degrees * pi / 180 in radians, after five roundings: a relative error below 5 * 2^-bits.
void radians(const Decimal& degrees, Real& x) {
  Real pi(x.bits());
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  setDecimal(x, degrees);
  mpfr_mul(x.get(), x.get(), pi.get(), MPFR_RNDN);
  mpfr_div_ui(x.get(), x.get(), 180, MPFR_RNDN);
}

// The cosine or tangent of a reduced angle a, from an angle of at most 45 degrees so that every
// relative error stays small: cos a and tan a up to 45, sin(90 - a) and cot(90 - a) beyond. On
// 0..45 degrees (and a hair below) cos and sin pass on the relative error of their argument at
// most once (their condition numbers x tan x and x cot x stay below 1), tan and cot at most
// pi/2 times (2x / sin 2x); with the rounding of the result: below 9 * 2^-bits.
class ReducedFunction {
 public:
  ReducedFunction(BigContext& context, char function, const Decimal& angle)
      : function_(function),
        complemented_(compare(context, angle, "45") > 0),
        argument_(complemented_ ? subtract(context, decimalOf("90"), angle) : angle) {}

  void approximate(mpfr_prec_t bits, Real& value) const {
    Real x(bits);
    radians(argument_, x);
    if (function_ == 'T') {
      (complemented_ ? mpfr_cot : mpfr_tan)(value.get(), x.get(), MPFR_RNDN);
    } else {
      (complemented_ ? mpfr_sin : mpfr_cos)(value.get(), x.get(), MPFR_RNDN);
    }
  }

 private:
  char function_;
  bool complemented_;
  Decimal argument_;
};

// The cut of a reduced function's value to length characters: with a minus sign of the
// reflections in front, length characters of its magnitude follow (a value with a sign of its
// own then turns it round); without one, a negative value's sign is one of them.
bool reducedCut(bool reflectedNegative, long length, const Real& low, const Real& high,
                Text& text) {
  if (!reflectedNegative) return cutText(low, high, length, BelowOne::ZeroFirst, text);
  if (mpfr_sgn(high.get()) >= 0) {
    if (!cutText(low, high, length, BelowOne::ZeroFirst, text)) return false;
    text.insert(0, 1, '-');
    return true;
  }
  Real nearer(high.bits());
  Real farther(low.bits());
  mpfr_neg(nearer.get(), high.get(), MPFR_RNDN);
  mpfr_neg(farther.get(), low.get(), MPFR_RNDN);
  return cutText(nearer, farther, length, BelowOne::ZeroFirst, text);
}

// The true value of the reduced function cut to length characters, as reducedCut writes it.
// False when interrupted.
bool reducedFunctionText(BigContext& context, const Reduced& reduced, char function, long length,
                         Text& text) {
  const ReducedFunction value(context, function, reduced.angle);
  const auto approximate = [&value](mpfr_prec_t bits, Real& y) {
    value.approximate(bits, y);
    return true;
  };
  const auto cut = [&reduced, length](const Real& low, const Real& high, Text& written) {
    return reducedCut(reduced.negative, length, low, high, written);
  };
  const auto stopped = [&context] { return interruptedNow(context); };
  return cutApproximation(context, {length, approximate, cut}, stopped, stopped, text);
}

// A reflection's sign in front of an exact magnitude; zero has none.
Text signedExact(bool negative, const Text& magnitude) {
  return negative && hasNonzeroDigit(magnitude) ? "-" + magnitude : magnitude;
}

// The arcs of the arguments with a rational arc in degrees: by Niven's theorem the only ones
// among decimal arguments.
struct RationalArc {
  char kind;
  const char* argument;
  const char* degrees;
};
constexpr RationalArc RationalArcs[] = {
    {'s', "0", "0"},      {'s', "0.5", "30"}, {'s', "-0.5", "-30"}, {'s', "1", "90"},
    {'s', "-1", "-90"},   {'c', "1", "0"},    {'c', "0.5", "60"},   {'c', "0", "90"},
    {'c', "-0.5", "120"}, {'c', "-1", "180"}, {'t', "0", "0"},      {'t', "1", "45"},
    {'t', "-1", "-45"}};

const char* rationalArc(BigContext& context, char kind, const Decimal& x) {
  for (const RationalArc& r : RationalArcs) {
    if (r.kind == kind && equals(context, x, r.argument)) return r.degrees;
  }
  return nullptr;
}

// The arc in degrees of x, whose 1 - x^2 is rest (for the arc sine and cosine): atan2(x, w),
// atan2(w, x) with w = sqrt(1 - x^2), or atan x. x and 1 - x^2 are exact decimals, read with
// relative errors of at most 4 * 2^-bits, the root halves its operand's and adds a rounding;
// atan2 turns relative errors e1, e2 of its operands into an absolute error of at most
// (e1 + e2) |sin t cos t| <= (e1 + e2) |t| (and atan an error e |x| / (1 + x^2) <= e |atan x|),
// so the arc's relative error stays below 9 * 2^-bits, and the degrees below 13 * 2^-bits.
void approximateArc(char kind, const Decimal& x, const Decimal& rest, Real& value) {
  const mpfr_prec_t bits = value.bits();
  Real argument(bits);
  setDecimal(argument, x);
  if (kind == 't') {
    mpfr_atan(value.get(), argument.get(), MPFR_RNDN);
  } else {
    Real root(bits);
    setDecimal(root, rest);
    mpfr_sqrt(root.get(), root.get(), MPFR_RNDN);
    if (kind == 's') {
      mpfr_atan2(value.get(), argument.get(), root.get(), MPFR_RNDN);
    } else {
      mpfr_atan2(value.get(), root.get(), argument.get(), MPFR_RNDN);
    }
  }
  Real pi(bits);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_mul_ui(value.get(), value.get(), 180, MPFR_RNDN);
  mpfr_div(value.get(), value.get(), pi.get(), MPFR_RNDN);
}

}  // namespace

void bigTrig(BigContext& context, const Text& angle, char kind, Text& result) {
  if (memoryShort(context)) return;
  Decimal a = decimalOf(cleanNumber(context, angle + ".000000"));
  const long length = std::max(25L, 5 + static_cast<long>(angle.size())) - 5;
  context.clearInterrupted();
  const Reduced reduced = reduceAngle(context, kind, std::move(a));
  const char function = kind == 'T' ? 'T' : 'c';
  if (function == 'T' && equals(context, reduced.angle, "90")) {
    // The cosine is zero: the tangent shows nines, with a beep.
    beep(context);
    result = signedExact(reduced.negative, Text(static_cast<std::size_t>(length), '9'));
    return;
  }
  if (const char* exact = rationalValue(context, function, reduced.angle)) {
    result = signedExact(reduced.negative, exactText(exact, length, BelowOne::ZeroFirst));
    return;
  }
  Text text;
  result =
      reducedFunctionText(context, reduced, function, length, text) ? text : CountingInterrupted;
}

void bigArc(BigContext& context, char kind, const Text& value, Text& result) {
  if (memoryShort(context)) return;
  const Text text = cleanNumber(context, value + ".");
  // As for bigTrig, an F1 press counts only during the call.
  context.clearInterrupted();
  const long length = std::max(24L, 7 + static_cast<long>(text.size())) - 3;
  if (kind != 's' && kind != 'c' && kind != 't') {
    // A bare "a" has no kind letter to show.
    result = (kind == '\0' ? Text() : Text(1, kind)) + "x=" + "...??";
    return;
  }
  const Decimal x = decimalOf(text);
  Decimal rest;
  if (kind != 't') {
    rest = subtract(context, decimalOf("1"), multiply(context, x, x));
    // Beyond its first 10 characters an argument outside -1..1 leaves 1 - x^2 negative.
    if (std::fabs(leadingValue(firstChars(text, 10))) > 1 || rest.negative()) {
      result = "..illegal argument";
      return;
    }
  }
  // The sign of an arc counts among its characters.
  if (const char* exact = rationalArc(context, kind, x)) {
    result = exactText(exact, length, BelowOne::ZeroFirst);
    return;
  }
  const auto approximate = [&](mpfr_prec_t, Real& y) {
    approximateArc(kind, x, rest, y);
    return true;
  };
  const auto stopped = [&context] { return interruptedNow(context); };
  Text arc;
  const ValueToCut degrees{length, approximate, charactersCut(length, BelowOne::ZeroFirst)};
  result = cutApproximation(context, degrees, stopped, stopped, arc) ? arc : CountingInterrupted;
}

}  // namespace formulon::bignum
