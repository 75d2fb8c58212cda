#include "eval/functions.h"

#include <cmath>

#include "bignum/factorial.h"
#include "eval/machine.h"

namespace formulon::eval {

namespace {

constexpr double ExponentLimit = 231;
constexpr double ArcGuard = 1e-129;  // makes the arcsine of ±1 ±90 and the arccosine of 0 90
constexpr double MantissaThreshold = 490;  // ln of a factorial beyond which it is written as m*10^f

// A negative argument where none belongs: the function of the absolute value, announced.
void warn(App& app) {
  evalEvent(app, EvalEventKind::NegativeArgument);
}

double arcSine(App& app, double t) {
  if (std::fabs(t) > 1) {
    warn(app);
    return 0;
  }
  double r = std::sqrt(1 - t * t);
  if (std::fabs(r) < ArcGuard) r = ArcGuard;
  return std::atan(t / r) / DegToRad;
}

double arcCosine(App& app, double t) {
  if (std::fabs(t) > 1) {
    warn(app);
    return 0;
  }
  const double r = std::sqrt(1 - t * t);
  double q = t;
  if (std::fabs(q) < ArcGuard) q = ArcGuard;
  // The half turn follows the guarded argument, so that the result stays within 0..180 also
  // for a tiny negative argument.
  return std::atan(r / q) / DegToRad + (q < 0 ? 180 : 0);
}

double arcForm(App& app, int op, double t) {
  switch (op) {
    case 's':
      return arcSine(app, t);
    case 'c':
      return arcCosine(app, t);
    default:
      return std::atan(t) / DegToRad;
  }
}

// A value written DDMMSS.ss becomes degrees: 12203.12 is 1° 22' 3.12".
double sexagesimalInput(double t) {
  const double magnitude = std::fabs(t);
  const double degreesAndMinutes = std::trunc(magnitude / 100);
  const double degrees = std::trunc(degreesAndMinutes / 100);
  const double value = (magnitude - 2400 * degrees - 40 * degreesAndMinutes) / 3600;
  return t < 0 ? -value : value;
}

double cubeRoot(double t) {
  if (t == 0) return 0;
  const double r = std::exp(std::log(std::fabs(t)) / 3);
  return t < 0 ? -r : r;
}

double prefixFunction(App& app, int op, double t) {
  switch (op) {
    case 's':
      return std::sin(t * DegToRad);
    case 'c':
      return std::cos(t * DegToRad);
    case 't':
      return std::tan(t * DegToRad);
    case 'q':
      if (t < 0) warn(app);
      return std::sqrt(std::fabs(t));
    case 'k':
      return cubeRoot(t);
    case 'l':
      if (t < 0) warn(app);
      return std::log10(std::fabs(t));  // of 0: not finite, so the step has no effect
    case 'n':
      if (t < 0) warn(app);
      return std::log(std::fabs(t));
    case 'e':
      return clampedExp(app, t);
    case 'i':
      return std::floor(t);
    case 'g':
      return sexagesimalInput(t);
    default:  // the bar
      return std::fabs(t);
  }
}

// ln(a!) through lnGamma for a non-integer: arguments below 5 are first moved up by whole steps
// to where lnGamma is accurate, and the shift is undone afterwards. Returns false when lnGamma
// gave no value: it answers 0 when it could not compute, and ln Γ of the arguments it is given
// here (6 and more) is never 0.
bool lnFactorial(App& app, double a, double& result) {
  const double shift = a >= 1 ? 5 : 8;
  double k = -1;
  if (a < 5) {
    k = std::trunc(std::fabs(a));
    a = a - k + shift;
  }
  double sum = bignum::lnGamma(app.big, a + 1);
  if (sum == 0 || !std::isfinite(sum)) return false;
  if (k > -1) {
    for (double m = 0; m <= shift - k - 1; ++m) assignFinite(sum, sum - std::log(a - m));
  }
  result = sum;
  return true;
}

// A factorial too large for display: the mantissa, with the power of ten in register f.
double mantissaOf(App& app, double lnValue, double& exponent) {
  const double decimal = lnValue / std::log(10.0);
  exponent = std::trunc(decimal);
  app.registers.regF = exponent;
  return std::pow(10.0, decimal - exponent);
}

}  // namespace

namespace {

// The exponential of an extended-precision exponent, limited to -231..231 with a beep, rounded
// once to a 64-bit float: ln, the product and e^x all stay in the coprocessor's 80-bit format,
// so that 3^2 is 9 and 10^-3 is the float nearest to 0.001.
double clampedExtendedExp(App& app, long double x) {
  if (x < -ExponentLimit) {
    x = -ExponentLimit;
    evalEvent(app, EvalEventKind::ExponentLimited);
  } else if (x > ExponentLimit) {
    x = ExponentLimit;
    evalEvent(app, EvalEventKind::ExponentLimited);
  }
  return static_cast<double>(std::exp(x));
}

}  // namespace

double clampedExp(App& app, double x) {
  return clampedExtendedExp(app, x);
}

double power(App& app, double base, double exponent) {
  double sign = 1;
  if (base < 0 && std::trunc(exponent / 2) * 2 != exponent) {
    sign = -1;
    // The magnitude's power, negated.
    if (std::floor(exponent) != exponent) evalEvent(app, EvalEventKind::NegativePower);
  }
  if (std::fabs(base) <= EmptyValue) return 0;
  const long double exponentOfE = std::log(std::fabs(static_cast<long double>(base))) * exponent;
  return clampedExtendedExp(app, exponentOfE) * sign;
}

// value and result may be the same cell (the postfix "!" on the running product).
void factorial(App& app, double& value, double fractionFlag, int /*base*/, double& result,
               double& exponent) {
  if (checkMemory(app) < bignum::CalculationMemoryReserve) return;
  if (value == 0) {
    value = result = 1;
    return;
  }
  const double a = value < -1 ? std::fabs(value) : value;
  double product = 1;
  if (fractionFlag > 0) {
    if (app.state.interrupted != 0) return;
    double lnValue = 0;
    if (!lnFactorial(app, a, lnValue)) return;
    if (lnValue > MantissaThreshold) {
      product = mantissaOf(app, lnValue, exponent);
      evalEvent(app, EvalEventKind::FactorialLimited);
    } else {
      product = std::exp(lnValue);
    }
  } else if (a < 121) {
    for (double m = 1; m <= a; ++m) {
      product *= m;
      if (product > ValueCeiling || app.state.interrupted != 0) {
        evalEvent(app, EvalEventKind::FactorialLimited);
        break;
      }
    }
  } else {
    const double lnValue = bignum::lnGamma(app.big, a + 1);
    if (lnValue == 0 || !std::isfinite(lnValue)) return;  // lnGamma could not compute
    evalEvent(app, EvalEventKind::FactorialLimited);
    product = mantissaOf(app, lnValue, exponent);
  }
  value = product;
  result = product;
}

void functionStep(Machine& m, int op) {
  const bool arc = (op == 's' || op == 'c' || op == 't') && m.operatorBelow(1) == code::Arc;
  m.emit({.code = OpCode::Function, .letter = static_cast<std::uint8_t>(op), .flag = arc});
  if (arc) {
    // The "a" below leaves with the function; the function stays on top for the continuation.
    if (m.operatorTop > 0) {
      m.operatorStack[static_cast<std::size_t>(m.operatorTop - 1)] =
          m.operatorStack[static_cast<std::size_t>(m.operatorTop)];
    }
    m.lowerOperatorTop();
  }
}

double functionValue(App& app, int op, bool arc, double t) {
  return arc ? arcForm(app, op, t) : prefixFunction(app, op, t);
}

void postfixFactorial(App& app, double& top) {
  double exponent = 0;
  factorial(app, top, 1, 10, top, exponent);
}

double literalFactorial(App& app, double value, bool fraction, int base) {
  double result = 0;
  double exponent = 0;
  factorial(app, value, fraction ? 1 : 0, base, result, exponent);
  return value;
}

}  // namespace formulon::eval
