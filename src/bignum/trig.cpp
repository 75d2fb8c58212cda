#include "bignum/trig.h"

#include <algorithm>
#include <cmath>

#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"
#include "bignum/pi_digits.h"

namespace formulon::bignum {

namespace {

// Every step below is one engine step on the fixed-point form of its texts (bignum/decimal.h),
// so the answers are the texts that the same steps written on texts give.

const Text CountingInterrupted = "'Counting interrupted";
const Text UnsettledMark = "???";
constexpr int BisectionSteps = 30;
constexpr double BisectionDistance = 0.1;
// The bisections of the latest angles that are kept (an angle and its complement).
constexpr std::size_t KeptBisections = 2;
// The cosine series for a step of at most 0.1 degree settles before its term k = 77 up to about
// 300 characters, and before k = n at n characters beyond; one still running then is given up
// and its cosine marked "???".
constexpr int FewestSeriesTerms = 77;
constexpr int NewtonSteps = 10;
// Up to the working precision whose series the characters of piText cover, the steps work at the
// precision they always had. Beyond, the cuts of every step and the terms of the series leave
// errors in the last of the five characters kept beyond the answer (near 90 degrees, where a
// small cosine gives a large tangent), so the steps keep this many more.
constexpr int GuardCharacters = 12;
// Below this distance from 0 degrees the sine of an angle is not taken from its cosine, whose
// root of 1 - cos^2 loses the sine's relative precision, but from a series of its own.
constexpr double SmallAngle = 0.1;

double valueOf(BigContext& context, const Decimal& x) {
  return leadingValueOf(context, x, 14);
}

// The first count characters of value's magnitude, with the sign of negative times value's own
// sign in front; a zero carries no sign.
Decimal signedResult(BigContext& context, bool negative, Decimal value, long count) {
  if (value.negative()) {
    value = withoutSign(value);
    negative = !negative;
  }
  value = firstChars(context, value, count);
  if (value.isZero()) negative = false;
  if (negative) value.sign = Decimal::Sign::Minus;
  return value;
}

// The cleaned text followed by ".000000": six more decimals, with a point when it had none.
Decimal withSixDecimals(BigContext& context, const Decimal& x) {
  Decimal longer = appendZeros(context, x, 6);
  if (!x.point) {
    longer.point = true;
    longer.decimals = 6;
  }
  return cleaned(longer);
}

// Removes whole turns exactly, keeping every decimal of the angle: 400 gives 40, -400 gives 320.
Decimal removeFullTurns(BigContext& context, const Decimal& angle) {
  const Decimal turn = decimalOf("360");
  Decimal turns = integerPart(context, divide(context, angle, turn));
  Decimal rest = subtract(context, angle, multiply(context, turns, turn));
  if (rest.negative()) rest = add(context, turn, rest);
  return rest;
}

// Brings the angle to 0..90 degrees, where its cosine gives the function of this kind: whole
// turns off, a negative angle turned up by 360, reflections at 180 ("-" for sine and tangent)
// and at 90 ("-" for cosine and tangent), and the complement for the sine. Returns whether the
// result takes a minus sign.
bool reduceAngle(BigContext& context, char kind, Decimal& a) {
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
  // An angle a hair away from 0, 90, 180 or 360 reads as that value in its first 14 characters,
  // so the steps above can leave it a hair below 0. Its cosine is that of the angle without the
  // sign (its tangent changes sign); so the angle cache stays within 0..90, where the series
  // takes the sine of the cached angle as positive.
  if (a.negative()) {
    a = withoutSign(a);
    if (kind == 'T') negative = !negative;
  }
  return negative;
}

// cos((lo + hi) / 2) from cos lo and cos hi by the half-angle identity:
// 2 cos((lo + hi) / 2) = sqrt((1 + clo)(1 + chi)) - sqrt((1 - clo)(1 - chi)).
Decimal halfAngleCosine(BigContext& context, const Decimal& one, const Decimal& clo,
                        const Decimal& chi, int precision) {
  Decimal e = firstChars(context, multiply(context, add(context, one, clo), add(context, one, chi)),
                         precision);
  e = squareRoot(context, e);
  Decimal f = firstChars(
      context, multiply(context, subtract(context, one, clo), subtract(context, one, chi)),
      precision);
  f = squareRoot(context, f);
  return firstChars(context, divide(context, subtract(context, e, f), decimalOf("2.00")),
                    precision);
}

// Halves 0..90 degrees towards the target until a midpoint lies within 0.1 degree of it; leaves
// that midpoint and its cosine in midAngle and midCosine after every step. False when
// interrupted.
bool halve(BigContext& context, double target, int precision, Decimal& midAngle,
           Decimal& midCosine) {
  Text z = zeros(precision);
  Decimal lo = decimalOf("0." + z);
  Decimal clo = decimalOf("1." + z);
  Decimal hi = decimalOf("90." + z);
  Decimal chi = decimalOf("0." + z);
  const Decimal one = decimalOf("1." + z);
  const Decimal two = decimalOf("2.000");
  for (int step = 0; step < BisectionSteps; ++step) {
    if (interruptedNow(context)) return false;
    Decimal mid = divide(context, add(context, lo, hi), two);
    Decimal cm = halfAngleCosine(context, one, clo, chi, precision);
    midAngle = mid;
    midCosine = cm;
    double m = valueOf(context, mid);
    if (std::fabs(m - target) < BisectionDistance) break;
    if (target < m) {
      hi = std::move(mid);
      chi = std::move(cm);
    } else {
      lo = std::move(mid);
      clo = std::move(cm);
    }
  }
  return true;
}

// The bisection towards angle, taken from the cache when it ran before at this precision.
bool bisect(BigContext& context, const Decimal& angle, int precision, Decimal& midAngle,
            Decimal& midCosine) {
  std::vector<Bisection>& kept = context.caches.bisections;
  double target = valueOf(context, angle);
  auto same = [&](const Bisection& b) { return b.precision == precision && b.target == target; };
  auto found = std::find_if(kept.begin(), kept.end(), same);
  if (found != kept.end()) {
    midAngle = found->angle;
    midCosine = found->cosine;
    return true;
  }
  if (!halve(context, target, precision, midAngle, midCosine)) return false;
  if (kept.size() == KeptBisections) kept.erase(kept.begin());
  kept.push_back({precision, target, midAngle, midCosine});
  return true;
}

// The series has converged when w has at least n - 1 characters and its characters 4 to n - 1
// are all "0".
bool seriesSettled(BigContext& context, const Decimal& w, int n) {
  return charactersAreZeros(context, w, 3, n - 2);
}

enum class Series { Settled, Unsettled, Interrupted };

// n! for the terms of the series, one factor at a time.
class Factorial {
 public:
  const Decimal& next() {
    value_.magnitude *= ++k_;
    value_.width = digitCount(value_.magnitude);
    return value_;
  }
  void skipTo(int k) {
    while (k_ < k) next();
  }

 private:
  int k_ = 1;
  Decimal value_ = decimalOf("1");
};

// Replaces c, the cosine of a base angle a in 0..90 degrees, by the cosine of a + delta by the
// Taylor series of cos(a + h) = cos a cos h - sin a sin h, every product cut to n = precision + 1
// characters.
Series shiftCosine(BigContext& context, const Decimal& delta, Decimal& c, int precision) {
  int n = precision + 1;
  Decimal x = c;
  Decimal s = squareRoot(context, subtract(context, decimalOf("1"), multiply(context, x, x)));
  Decimal d = divide(context, delta, decimalOf("-180.00"));
  d = multiply(context, d, piDigits(context, n));
  Decimal v = subtract(context, decimalOf("0.0"), firstChars(context, multiply(context, d, d), n));
  Decimal u = multiply(context, s, d);
  Decimal g = multiply(context, x, v);
  x = add(context, x, divide(context, g, decimalOf("2")));
  x = add(context, x, u);
  // The sums are exact and their texts take the most decimals of their terms, so the terms of
  // the loop, with about n decimals, are summed on their own and added to the first ones, with
  // twice as many, once: the same text as adding them to x one by one.
  Decimal terms;
  Factorial factorial;
  factorial.skipTo(2);
  const int lastTerm = std::max(FewestSeriesTerms, n);
  for (int k = 3; k <= lastTerm; k += 2) {
    if (interruptedNow(context)) return Series::Interrupted;
    u = firstChars(context, multiply(context, u, v), n);
    g = firstChars(context, multiply(context, g, v), n);
    terms = add(context, terms, divide(context, u, factorial.next()));
    Decimal w = divide(context, g, factorial.next());
    terms = add(context, terms, w);
    if (seriesSettled(context, w, n)) {
      c = firstChars(context, add(context, x, terms), n);
      return Series::Settled;
    }
  }
  c = firstChars(context, add(context, x, terms), n - 9);
  beep(context);
  return Series::Unsettled;
}

// The series takes the sine of its base angle from the cosine, which keeps only the digits of an
// angle that is not much closer to 0 than to the new one: continuing from a cached angle of 0
// (a Newton step from exactly 0 or 180 degrees) would spoil the cosine, so the bisection then
// starts afresh.
bool cacheIsNear(const Decimal& lastAngle, const Decimal& delta) {
  return leadingExponentOf(delta) <= leadingExponentOf(lastAngle);
}

// The cosine of the angle a (0..90 degrees) to precision characters, continued by the series from
// the cached angle and its cosine where continuing is allowed and the cached angle is near, and
// otherwise from the bisection; leaves a and its cosine in the cache.
Series cachedCosine(BigContext& context, const Decimal& a, bool continuing, int precision,
                    Decimal& cachedAngle, Decimal& cachedCosine) {
  Decimal delta = subtract(context, a, cachedAngle);
  if (!continuing || !cacheIsNear(cachedAngle, delta)) {
    if (!bisect(context, a, precision, cachedAngle, cachedCosine)) return Series::Interrupted;
    delta = subtract(context, a, cachedAngle);
  }
  Series series = shiftCosine(context, delta, cachedCosine, precision);
  if (series == Series::Interrupted) return series;
  cachedCosine = firstChars(context, cachedCosine, precision);
  cachedAngle = a;
  return series;
}

// sin of a small angle in degrees by sin r = r - r^3/3! + r^5/5! - ... in radians, every term
// to precision significant digits: near 90 degrees the cosine is this sine of the complement,
// and the tangent needs all its digits however small it is. False when interrupted.
bool smallAngleSine(BigContext& context, const Decimal& degrees, int precision, Decimal& sum) {
  long digits = precision + 10;
  long leadingZeros =
      degrees.isZero() ? 0 : std::max(0L, -static_cast<long>(leadingExponentOf(degrees)));
  Decimal r = multiply(context, appendZeros(context, degrees, digits + leadingZeros),
                       piDigits(context, precision + 1));
  r = keepSignificant(context, divide(context, r, decimalOf("180")), digits);
  Decimal r2 = keepSignificant(context, multiply(context, r, r), digits);
  sum = r;
  Decimal term = r;
  for (long long k = 3;; k += 2) {
    if (interruptedNow(context)) return false;
    term = multiply(context, term, r2);
    term = keepSignificant(context, divide(context, term, decimalOf(integerText((k - 1) * k))),
                           digits);
    if (term.isZero() || leadingExponentOf(term) < leadingExponentOf(sum) - digits) return true;
    sum = (k % 4 == 3) ? subtract(context, sum, term) : add(context, sum, term);
  }
}

// The answer of one trigonometric function: its value, cut and signed, and whether the cosine
// series was given up (then its cosine or sine is shown with "???").
struct Answer {
  Decimal value;
  bool unsettled = false;
  bool interrupted = false;
};

// How the steps of one call work: their precision, the length of their answer, and whether they
// lie beyond the lengths whose series pi's 297 decimals cover. Up to there the steps are those
// they always were. Beyond, where those answers ran out of digits anyway, every cut keeps guard
// characters more, and the tangent takes its sine from its cosine where that keeps enough
// digits, or else continues the sine in a Newton step from the step before.
struct Working {
  int precision;
  int answerLength;
  bool beyondPiText;
};

// For a precision whose cosine series needs pi to seriesCharacters characters.
Working workingFor(int precision, int seriesCharacters, int answerLength) {
  bool beyond = seriesCharacters > PiTextLength;
  return {beyond ? precision + GuardCharacters : precision, answerLength, beyond};
}

// tan of an angle in 0..90 degrees whose cosine is given, so that every digit shown is correct.
// The root of 1 - cos^2 loses the relative precision of a small sine, so up to 45 degrees the
// sine is computed like the cosine, as the cosine of the complement, kept in a cache of its own;
// beyond the lengths pi's 297 decimals cover, the guard characters leave the root enough digits
// from 0.1 degree on, and below it a Newton step continues the complement's cosine from the step
// before, as it does the angle's. Above 45 the cosine of an angle within 0.1 degree of 90 is the
// sine of the small complement. A cosine of exactly zero gives precision nines and a beep. False
// when interrupted.
bool tangentOf(BigContext& context, const Decimal& angle, const Decimal& cosine,
               const Working& working, int mode, Decimal& tangent) {
  BigCaches& caches = context.caches;
  const double degrees = valueOf(context, angle);
  Decimal sine;
  Decimal denominator = cosine;
  if (degrees <= 45 && !(working.beyondPiText && degrees >= SmallAngle)) {
    Decimal complement = subtract(context, decimalOf("90.0"), angle);
    bool continuing = mode >= 2 && working.beyondPiText;
    if (cachedCosine(context, complement, continuing, working.precision, caches.lastComplement,
                     caches.lastComplementCos) == Series::Interrupted) {
      return false;
    }
    sine = caches.lastComplementCos;
  } else {
    sine =
        squareRoot(context, subtract(context, decimalOf("1.0"), multiply(context, cosine, cosine)));
    Decimal complement = subtract(context, decimalOf("90.0"), angle);
    if (std::fabs(valueOf(context, complement)) < SmallAngle &&
        !smallAngleSine(context, complement, working.precision, denominator)) {
      return false;
    }
  }
  tangent = divide(context, sine, denominator);
  if (tangent.error) {
    beep(context);
    tangent = decimalOf(Text(static_cast<std::size_t>(working.precision), '9'));
  }
  return true;
}

// The function of this kind of the cleaned angle a. With mode >= 2 the cosine continues from the
// angle cache.
Answer trigOf(BigContext& context, Decimal a, char kind, const Working& working, int mode) {
  BigCaches& caches = context.caches;
  context.clearInterrupted();
  Answer answer;
  bool negative = reduceAngle(context, kind, a);
  Series series =
      cachedCosine(context, a, mode >= 2, working.precision, caches.lastAngle, caches.lastAngleCos);
  if (series == Series::Interrupted) {
    answer.interrupted = true;
    return answer;
  }
  Decimal value = caches.lastAngleCos;
  answer.unsettled = series == Series::Unsettled;
  if (kind != 's' && kind != 'c') {
    answer.unsettled = false;
    if (!tangentOf(context, a, caches.lastAngleCos, working, mode, value)) {
      answer.interrupted = true;
      return answer;
    }
  }
  answer.value = signedResult(context, negative, value, working.answerLength);
  return answer;
}

void showProgress(BigContext& context, int line, const Text& text, int cursorColumn) {
  if (context.hooks.showProgress) context.hooks.showProgress(line, text, cursorColumn);
}

// The progress line of Newton step i: the last 50 characters of the first 8i^2 + 10 characters
// of the angle so far and " ...".
Text newtonProgress(const Text& angle, int step) {
  Text text = firstChars(angle, 8 * step * step + 10) + " ...";
  return text.size() > 50 ? text.substr(text.size() - 50) : text;
}

// A term of the Newton steps is negligible when it has at least n - 4 characters and its
// characters 5 to n - 4 are all "0".
bool newtonSettled(BigContext& context, const Decimal& g, int n) {
  return charactersAreZeros(context, g, 4, n - 5);
}

// The arcs whose reduction to the arc tangent divides by zero: as 1, as -1 and ac 0 are exactly
// 90, -90 and 90 degrees.
Text rightAngle(bool negative, int precision) {
  Text angle = "90." + zeros(precision);
  return firstChars(negative ? "-" + angle : angle, precision - 3);
}

// Turns the argument text of the arc sine ("s") or arc cosine ("c") into that of the arc
// tangent: x / sqrt(1 - x^2) or sqrt(1 - x^2) / x. False, with the answer in result, when
// nothing is left to compute: an argument outside -1..1, an unknown kind, or as 1, as -1 and
// ac 0, whose reduction would divide by zero and which are exactly 90, -90 and 90 degrees.
bool reduceToArcTangent(BigContext& context, char kind, const Text& text, Decimal& x, Text& result,
                        int precision, int answerPrecision) {
  x = decimalOf(text);
  if (kind == 't') return true;
  if (kind != 's' && kind != 'c') {
    // A bare "a" has no kind letter to show.
    result = (kind == '\0' ? Text() : Text(1, kind)) + "x=" + "...??";
    return false;
  }
  Decimal w = squareRoot(
      context,
      firstChars(context, subtract(context, decimalOf("1"), multiply(context, x, x)), precision));
  // Beyond its first 10 characters an argument outside -1..1 shows as the root of a negative.
  if (std::fabs(leadingValue(firstChars(text, 10))) > 1 || w.sign == Decimal::Sign::Imaginary) {
    result = "..illegal argument";
    return false;
  }
  const Decimal& divisor = kind == 's' ? w : x;
  if (divisor.isZero()) {
    result = rightAngle(kind == 's' && text[0] == '-', answerPrecision);
    return false;
  }
  x = kind == 's' ? divide(context, x, w) : divide(context, w, x);
  return true;
}

// One Newton step from the angle t (degrees), whose tangent is y, towards the angle whose
// tangent is x. The step in radians is atan((x - y) / (1 + xy)) = u - u^2 y + O(u^3) with
// u = (x - y) / (1 + y^2); its second-order term g = u^2 y is subtracted, so the error left is of
// third order. The steps stop once g is negligible, and u^2 with it: from a zero of the tangent
// (a 64-bit start of exactly 0 or 180 degrees) g is 0 whatever the step. Leaves the new angle in
// a; true when settled.
bool newtonStep(BigContext& context, const Decimal& x, const Decimal& t, const Decimal& y,
                const Decimal& pi, int precision, Decimal& a) {
  Decimal w = firstChars(context, subtract(context, x, y), precision);
  Decimal u =
      firstChars(context, divide(context, w, add(context, decimalOf("1"), multiply(context, y, y))),
                 precision);
  Decimal u2 = firstChars(context, multiply(context, u, u), precision);
  Decimal g = firstChars(context, multiply(context, u2, y), precision);
  Decimal s = firstChars(context, subtract(context, u, g), precision);
  s = divide(context, multiply(context, s, decimalOf("180")), pi);
  a = add(context, t, s);
  return newtonSettled(context, g, precision) && newtonSettled(context, u2, precision);
}

// The angle of Newton step i, cut to precision characters and cleaned as the engine reads it:
// the first step starts from the 64-bit arc tangent as a number text, the others from the angle
// of the step before.
Decimal stepAngle(BigContext& context, int step, const Text& start, const Decimal& a,
                  int precision) {
  if (step == 1)
    return decimalOf(cleanNumber(context, firstChars(start + zeros(precision), precision)));
  return cleaned(firstChars(context, appendZeros(context, a, precision), precision));
}

}  // namespace

void bigTrig(BigContext& context, const Text& angle, char kind, Text& result, int mode) {
  if (memoryShort(context)) return;
  Decimal a = decimalOf(cleanNumber(context, angle + ".000000"));
  int precision = std::max(25, 5 + static_cast<int>(angle.size()));
  Answer answer =
      trigOf(context, a, kind, workingFor(precision, precision + 1, precision - 5), mode);
  if (answer.interrupted) {
    result = CountingInterrupted;
    return;
  }
  result = textOf(answer.value) + (answer.unsettled ? UnsettledMark : Text());
}

void cosShift(BigContext& context, Text& delta, Text& c, int precision) {
  Decimal cosine = decimalOf(cleanNumber(context, c));
  Series series = shiftCosine(context, decimalOf(cleanNumber(context, delta)), cosine, precision);
  if (series == Series::Interrupted) return;
  c = textOf(cosine) + (series == Series::Unsettled ? UnsettledMark : Text());
}

void bigArc(BigContext& context, char kind, const Text& value, Text& result, int line) {
  if (memoryShort(context)) return;
  Text text = cleanNumber(context, value + ".");
  // As for bigTrig, an F1 press counts only during the call.
  context.clearInterrupted();
  int precision = std::max(24, 7 + static_cast<int>(text.size()));
  // The tangents of the steps work with five characters more, so their series need pi to
  // precision + 6 characters.
  const Working steps = workingFor(precision, precision + 6, precision - 3);
  const int working = steps.precision;
  const Working tangents{working + 5, working, steps.beyondPiText};
  text = firstChars(text + zeros(working), working);
  bool negativeArgument = !text.empty() && text[0] == '-';
  Decimal x;
  if (!reduceToArcTangent(context, kind, text, x, result, working, precision)) return;
  double start = formulaValue(context, "at" + textOf(x));
  bool complement = std::fabs(start) > 85;
  if (complement) {
    start = 90 - start;
    x = divide(context, decimalOf("1.00" + zeros(working)), x);
  }
  const Text startText = floatToText(start);
  const Decimal pi = piDigits(context, working);
  Decimal a;
  Text progress;
  for (int i = 1; i <= NewtonSteps; ++i) {
    int shown = 8 * i * i + 10;
    progress = newtonProgress(i == 1 ? startText : textOf(firstChars(context, a, shown)), i);
    showProgress(context, line, progress, shown);
    if (memoryShort(context)) return;
    Decimal t = stepAngle(context, i, startText, a, working);
    // The tangent clears the flag on entry: a press since the last one is noticed here.
    Answer tangent;
    tangent.interrupted = context.isInterrupted();
    if (!tangent.interrupted)
      tangent = trigOf(context, withSixDecimals(context, t), 'T', tangents, i);
    if (tangent.interrupted) {
      result = CountingInterrupted;
      return;
    }
    if (newtonStep(context, x, t, tangent.value, pi, working, a)) break;
  }
  if (complement) a = subtract(context, decimalOf("90"), a);
  // The arc cosine of a negative value lies in 90..180; the sign of the argument decides, as the
  // arc tangent of -0 (ac -1) has none.
  if (kind == 'c' && negativeArgument) a = add(context, decimalOf("180"), a);
  // The sign of an arc counts among its characters.
  result =
      textOf(signedResult(context, false, firstChars(context, a, precision - 3), precision - 3));
  showProgress(context, line, progress, 1);
}

}  // namespace formulon::bignum
