#include "reference_functions.h"

#include <cmath>

#include "bignum/digits.h"
#include "bignum/factorial.h"
#include "bignum/function_steps.h"

namespace formulon::testing {

using namespace bignum;

namespace {

const Text CountingInterrupted = "'Counting interrupted";
constexpr int BisectionSteps = 30;
constexpr double BisectionDistance = 0.1;
// The last k of the cosine series; a series still running then is marked "???".
constexpr int LastSeriesTerm = 77;
constexpr int NewtonSteps = 10;
// Below this distance from 0 degrees the sine of an angle is taken from its own series, which
// keeps its relative precision however small the angle is.
constexpr double SmallAngle = 0.1;

double valueOf(const Text& text) {
  return leadingValue(firstChars(text, 14));
}

// The first count characters of value's magnitude, with the sign of negative times value's own
// sign in front; a zero carries no sign.
Text signedResult(bool negative, Text value, int count) {
  if (!value.empty() && value[0] == '-') {
    value.erase(0, 1);
    negative = !negative;
  }
  value = firstChars(value, count);
  if (!hasNonzeroDigit(value)) negative = false;
  return negative ? "-" + value : value;
}

// Removes whole turns exactly, keeping every decimal of the angle: 400 gives 40, -400 gives 320.
Text removeFullTurns(BigContext& context, const Text& angle) {
  Text quotient = divide(context, angle, "360");
  Text turns = quotient.substr(0, quotient.find('.'));
  Text rest = subtract(context, angle, multiply(context, turns, "360"));
  if (!rest.empty() && rest[0] == '-') rest = add(context, "360", rest);
  return rest;
}

// Brings the angle to 0..90 degrees, where its cosine gives the function of this kind: whole
// turns off, a negative angle turned up by 360, reflections at 180 ("-" for sine and tangent)
// and at 90 ("-" for cosine and tangent), and the complement for the sine. Returns whether the
// result takes a minus sign.
bool reduceAngle(BigContext& context, char kind, Text& a) {
  double v = valueOf(a);
  if (std::fabs(v) > 360) {
    a = removeFullTurns(context, a);
  } else if (v < 0) {
    a = add(context, "360", a);
  }
  v = valueOf(a);
  bool reflected180 = v > 180;
  if (reflected180) {
    a = subtract(context, "360.0", a);
    v = 360 - v;
  }
  bool reflected90 = v > 90;
  if (reflected90) a = subtract(context, "180.0", a);
  if (kind == 's') a = subtract(context, "90.0", a);
  bool negative = kind == 's'   ? reflected180
                  : kind == 'c' ? reflected90
                                : reflected180 != reflected90;
  // An angle a hair away from 0, 90, 180 or 360 reads as that value in its first 14 characters,
  // so the steps above can leave it a hair below 0. Its cosine is that of the angle without the
  // sign (its tangent changes sign); so the angle cache stays within 0..90, where the series
  // takes the sine of the cached angle as positive.
  if (a[0] == '-') {
    a.erase(0, 1);
    if (kind == 'T') negative = !negative;
  }
  return negative;
}

// cos((lo + hi) / 2) from cos lo and cos hi by the half-angle identity:
// 2 cos((lo + hi) / 2) = sqrt((1 + clo)(1 + chi)) - sqrt((1 - clo)(1 - chi)).
Text halfAngleCosine(BigContext& context, const Text& one, const Text& clo, const Text& chi,
                     int precision) {
  Text e = firstChars(multiply(context, add(context, one, clo), add(context, one, chi)), precision);
  e = squareRoot(context, e);
  Text f = firstChars(multiply(context, subtract(context, one, clo), subtract(context, one, chi)),
                      precision);
  f = squareRoot(context, f);
  return firstChars(divide(context, subtract(context, e, f), "2.00"), precision);
}

// Halves 0..90 degrees towards angle until a midpoint lies within 0.1 degree of it; leaves that
// midpoint and its cosine in midAngle and midCosine after every step. False when interrupted.
bool bisect(BigContext& context, const Text& angle, int precision, Text& midAngle,
            Text& midCosine) {
  Text z = zeros(precision);
  Text lo = "0." + z;
  Text clo = "1." + z;
  Text hi = "90." + z;
  Text chi = "0." + z;
  Text one = "1." + z;
  double target = valueOf(angle);
  for (int step = 0; step < BisectionSteps; ++step) {
    if (context.isInterrupted()) return false;
    Text mid = divide(context, add(context, lo, hi), "2.000");
    Text cm = halfAngleCosine(context, one, clo, chi, precision);
    midAngle = mid;
    midCosine = cm;
    double m = valueOf(mid);
    if (std::fabs(m - target) < BisectionDistance) break;
    if (target < m) {
      hi = mid;
      chi = cm;
    } else {
      lo = mid;
      clo = cm;
    }
  }
  return true;
}

// The series has converged when w has at least n - 1 characters and its characters 4 to n - 1
// are all "0".
bool seriesSettled(const Text& w, int n) {
  if (static_cast<int>(w.size()) < n - 1) return false;
  for (int i = 3; i < n - 1; ++i) {
    if (w[static_cast<std::size_t>(i)] != '0') return false;
  }
  return true;
}

// The cosine of an angle in 0..90 degrees by the bisection and the series; false when
// interrupted. Leaves the angle cache alone.
bool cosineOf(BigContext& context, const Text& angle, int precision, Text& cosine) {
  Text base;
  if (!bisect(context, angle, precision, base, cosine)) return false;
  Text delta = subtract(context, angle, base);
  referenceCosShift(context, delta, cosine, precision);
  if (context.isInterrupted()) return false;
  cosine = firstChars(cosine, precision);
  return true;
}

// sin of a small angle in degrees by sin r = r - r^3/3! + r^5/5! - ... in radians, every term
// to precision significant digits: near 90 degrees the cosine is this sine of the complement,
// and the tangent needs all its digits however small it is.
Text smallAngleSine(BigContext& context, const Text& degrees, int precision) {
  int digits = precision + 10;
  int leadingZeros = static_cast<int>(std::max(0LL, -leadingExponent(degrees)));
  Text r = multiply(context, degrees + zeros(digits + leadingZeros), piText(precision + 1));
  r = keepSignificant(divide(context, r, "180"), digits);
  Text r2 = keepSignificant(multiply(context, r, r), digits);
  Text sum = r;
  Text term = r;
  for (long long k = 3;; k += 2) {
    term = multiply(context, term, r2);
    term = keepSignificant(divide(context, term, integerText((k - 1) * k)), digits);
    if (!hasNonzeroDigit(term) || leadingExponent(term) < leadingExponent(sum) - digits) {
      return sum;
    }
    sum = (k % 4 == 3) ? subtract(context, sum, term) : add(context, sum, term);
  }
}

// tan of an angle in 0..90 degrees whose cosine is given, so that every digit shown is correct:
// up to 45 degrees the sine is computed like the cosine (as the cosine of the complement), so a
// small angle keeps its zeros; above 45 the cosine of an angle within 0.1 degree of 90 is the
// sine of the small complement. A cosine of exactly zero gives precision nines and a beep. ""
// when interrupted.
Text tangentOf(BigContext& context, const Text& angle, const Text& cosine, int precision) {
  Text sine;
  Text denominator = cosine;
  if (valueOf(angle) <= 45) {
    if (!cosineOf(context, subtract(context, "90.0", angle), precision, sine)) return {};
  } else {
    sine = squareRoot(context, subtract(context, "1.0", multiply(context, cosine, cosine)));
    Text complement = subtract(context, "90.0", angle);
    if (std::fabs(valueOf(complement)) < SmallAngle) {
      denominator = smallAngleSine(context, complement, precision);
    }
  }
  Text tangent = divide(context, sine, denominator);
  if (tangent.find("ERROR") != Text::npos) {
    beep(context);
    return Text(static_cast<std::size_t>(precision), '9');
  }
  return tangent;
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
bool newtonSettled(const Text& g, int n) {
  if (static_cast<int>(g.size()) < n - 4) return false;
  for (int i = 4; i < n - 4; ++i) {
    if (g[static_cast<std::size_t>(i)] != '0') return false;
  }
  return true;
}

// The arcs whose reduction to the arc tangent divides by zero: as 1, as -1 and ac 0 are exactly
// 90, -90 and 90 degrees.
Text rightAngle(bool negative, int precision) {
  Text angle = "90." + zeros(precision);
  return firstChars(negative ? "-" + angle : angle, precision - 3);
}

// Turns the argument of the arc sine ("s") or arc cosine ("c") into that of the arc tangent:
// x / sqrt(1 - x^2) or sqrt(1 - x^2) / x. False, with the answer in result, when nothing is left
// to compute: an argument outside -1..1, an unknown kind, or as 1, as -1 and ac 0, whose
// reduction would divide by zero and which are exactly 90, -90 and 90 degrees.
bool reduceToArcTangent(BigContext& context, char kind, Text& x, Text& result, int precision) {
  if (kind == 't') return true;
  if (kind != 's' && kind != 'c') {
    // A bare "a" has no kind letter to show.
    result = (kind == '\0' ? Text() : Text(1, kind)) + "x=" + "...??";
    return false;
  }
  Text w =
      squareRoot(context, firstChars(subtract(context, "1", multiply(context, x, x)), precision));
  // Beyond its first 10 characters an argument outside -1..1 shows as the root of a negative.
  if (std::fabs(leadingValue(firstChars(x, 10))) > 1 || w.rfind("i*", 0) == 0) {
    result = "..illegal argument";
    return false;
  }
  Text divisor = kind == 's' ? w : x;
  if (!hasNonzeroDigit(divisor)) {
    result = rightAngle(kind == 's' && x[0] == '-', precision);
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
bool newtonStep(BigContext& context, const Text& x, const Text& t, const Text& y, const Text& pi,
                int precision, Text& a) {
  Text w = firstChars(subtract(context, x, y), precision);
  Text u = firstChars(divide(context, w, add(context, "1", multiply(context, y, y))), precision);
  Text u2 = firstChars(multiply(context, u, u), precision);
  Text g = firstChars(multiply(context, u2, y), precision);
  Text s = firstChars(subtract(context, u, g), precision);
  s = divide(context, multiply(context, s, "180"), pi);
  a = add(context, t, s);
  return newtonSettled(g, precision) && newtonSettled(u2, precision);
}

// The series takes the sine of its base angle from the cosine, which keeps only the digits of an
// angle that is not much closer to 0 than to the new one: continuing from a cached angle of 0
// (a Newton step from exactly 0 or 180 degrees) would spoil the cosine, so the bisection then
// starts afresh.
bool cacheIsNear(const Text& lastAngle, const Text& delta) {
  return leadingExponent(delta) <= leadingExponent(lastAngle);
}

}  // namespace

Text keepSignificant(const Text& text, int count) {
  std::size_t first = text.find_first_of("123456789");
  if (first == Text::npos) return text;
  std::size_t end = first;
  for (int kept = 0; end < text.size() && kept < count; ++end) {
    if (text[end] != '.') ++kept;
  }
  return text.substr(0, end);
}

void referenceBigTrig(BigContext& context, AngleTexts& caches, const Text& angle, char kind,
                      Text& result, int mode) {
  if (memoryShort(context)) return;
  Text a = cleanNumber(context, angle + ".000000");
  int precision = std::max(25, 5 + static_cast<int>(angle.size()));
  context.clearInterrupted();
  bool negative = reduceAngle(context, kind, a);
  Text delta = subtract(context, a, caches.lastAngle);
  bool continued = mode >= 2 && cacheIsNear(caches.lastAngle, delta);
  if (!continued) {
    if (!bisect(context, a, precision, caches.lastAngle, caches.lastAngleCos)) {
      result = CountingInterrupted;
      return;
    }
    delta = subtract(context, a, caches.lastAngle);
  }
  referenceCosShift(context, delta, caches.lastAngleCos, precision);
  if (context.isInterrupted()) {
    result = CountingInterrupted;
    return;
  }
  caches.lastAngleCos = firstChars(caches.lastAngleCos, precision);
  caches.lastAngle = a;
  Text value = caches.lastAngleCos;
  if (kind != 's' && kind != 'c') {
    value = tangentOf(context, a, caches.lastAngleCos, precision);
    if (value.empty()) {
      result = CountingInterrupted;
      return;
    }
  }
  result = signedResult(negative, value, precision - 5);
}

void referenceCosShift(BigContext& context, Text& delta, Text& c, int precision) {
  int n = precision + 1;
  Text x = c;
  Text s = squareRoot(context, subtract(context, "1", multiply(context, x, x)));
  Text d = divide(context, delta, "-180.00");
  d = multiply(context, d, piText(n));
  Text v = subtract(context, "0.0", firstChars(multiply(context, d, d), n));
  Text u = multiply(context, s, d);
  Text g = multiply(context, x, v);
  x = add(context, x, divide(context, g, "2"));
  x = add(context, x, u);
  bool converged = false;
  for (int k = 3; k <= LastSeriesTerm; k += 2) {
    if (context.isInterrupted()) return;
    u = firstChars(multiply(context, u, v), n);
    g = firstChars(multiply(context, g, v), n);
    x = add(context, x, divide(context, u, factorialText(context, k)));
    Text w = divide(context, g, factorialText(context, k + 1));
    x = add(context, x, w);
    if (seriesSettled(w, n)) {
      converged = true;
      break;
    }
  }
  c = firstChars(x, n);
  if (!converged) {
    c = firstChars(c, n - 9) + "???";
    beep(context);
  }
}

void referenceBigArc(BigContext& context, AngleTexts& caches, char kind, const Text& value,
                     Text& result, int line) {
  if (memoryShort(context)) return;
  Text x = cleanNumber(context, value + ".");
  int precision = std::max(24, 7 + static_cast<int>(x.size()));
  x = firstChars(x + zeros(precision), precision);
  bool negativeArgument = !x.empty() && x[0] == '-';
  if (!reduceToArcTangent(context, kind, x, result, precision)) return;
  double start = formulaValue(context, "at" + x);
  bool complement = std::fabs(start) > 85;
  if (complement) {
    start = 90 - start;
    x = divide(context, "1,00" + zeros(precision), x);
  }
  Text a = floatToText(start);
  Text pi = piText(precision);
  Text progress;
  for (int i = 1; i <= NewtonSteps; ++i) {
    progress = newtonProgress(a, i);
    showProgress(context, line, progress, 8 * i * i + 10);
    Text t = firstChars(a + zeros(precision), precision);
    Text y;
    referenceBigTrig(context, caches, t, 'T', y, i);
    if (context.isInterrupted()) {
      result = CountingInterrupted;
      return;
    }
    if (newtonStep(context, x, t, y, pi, precision, a)) break;
  }
  if (complement) a = subtract(context, "90", a);
  // The arc cosine of a negative value lies in 90..180; the sign of the argument decides, as the
  // arc tangent of -0 (ac -1) has none.
  if (kind == 'c' && negativeArgument) a = add(context, "180", a);
  // The sign of an arc counts among its characters.
  result = signedResult(false, firstChars(a, precision - 3), precision - 3);
  showProgress(context, line, progress, 1);
}

}  // namespace formulon::testing
