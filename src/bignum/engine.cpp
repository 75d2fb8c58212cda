#include "bignum/engine.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "bignum/digits.h"
#include "bignum/long_arithmetic.h"

namespace formulon::bignum {

namespace {

// The working form of an operand: 12.50 is digits "1250", decimals 2. Lengths are not limited
// to 16 bits, so operands of any length keep their decimals.
struct DecimalOperand {
  Text digits;
  std::size_t decimals = 0;
  int sign = +1;
  bool hadPoint = false;
};

// The working values of one call; recursive calls have their own.
struct Calculation {
  DecimalOperand a;
  DecimalOperand b;
  char op = 0;
  Text sign;
  std::size_t decimals = 0;
  Text result;
  Text remainder;
  bool error = false;
};

// The start value of the cube root gets this many zeros behind the radicand's digits.
constexpr std::size_t CubeRootGuardZeros = 15;
// Newton steps of the cube root whose values are remembered to recognise a repeating sequence.
constexpr std::size_t CubeRootMemory = 4;

// The digits, sign and decimals of a cleaned operand. Text before a "-" is ignored: "12-5" reads
// as -5. With several minus signs each starts the number afresh ("1-2-3" reads as -3), so no sign
// is left inside the digits, and a point before the last "-" goes with the text it stands in
// ("1.5-25" reads as -25).
DecimalOperand operandOf(ScannedNumber scan) {
  DecimalOperand operand;
  operand.digits = std::move(scan.text);
  std::size_t point = scan.point;
  if (scan.lastMinus != Text::npos) {
    operand.digits.erase(0, scan.lastMinus + 1);
    operand.sign = -1;
    point = point != Text::npos && point > scan.lastMinus ? point - scan.lastMinus - 1 : Text::npos;
  }
  if (point != Text::npos) {
    operand.hadPoint = true;
    operand.decimals = operand.digits.size() - point - 1;
    operand.digits.erase(point, 1);
  }
  return operand;
}

// Rewrites + and - so that only magnitudes are added or subtracted; each test sees the effect of
// the previous one.
void rewriteSigns(Calculation& c) {
  if (c.op == '-' && c.b.sign < 0) {
    c.op = '+';
    c.b.sign = +1;
  }
  if (c.op == '+' && c.b.sign < 0) {
    c.op = '-';
    c.b.sign = +1;
  }
  if (c.op == '+' && c.a.sign < 0) {
    c.op = '-';
    c.a.sign = +1;
    std::swap(c.a, c.b);
  }
  if (c.op == '-' && c.a.sign < 0) c.op = '+';
}

void signText(Calculation& c) {
  c.sign = c.a.sign * c.b.sign < 0 ? "-" : "";
  if (c.op == 'q' || c.op == 'k') c.sign = c.op == 'k' && c.b.sign < 0 ? "-" : "";
}

void prepare(BigContext& context, Calculation& c, const Text& a, const Text& b) {
  c.a = operandOf(scanNumber(context, a));
  c.b = operandOf(scanNumber(context, b));
  rewriteSigns(c);
  signText(c);
  if (c.b.hadPoint && c.op == '/') c.a.digits.append(c.b.decimals, '0');
  if (c.b.hadPoint && c.op == '*') c.a.decimals += c.b.decimals;
}

void addOrSubtract(Calculation& c) {
  if (c.b.decimals > c.a.decimals) {
    c.a.digits.append(c.b.decimals - c.a.decimals, '0');
    c.a.decimals = c.b.decimals;
  } else {
    c.b.digits.append(c.a.decimals - c.b.decimals, '0');
  }
  c.decimals = c.a.decimals;
  c.result = c.op == '+' ? digitSum(std::move(c.a.digits), std::move(c.b.digits))
                         : digitDifference(std::move(c.a.digits), std::move(c.b.digits));
  if (!c.result.empty() && c.result[0] == '-') {
    c.sign = "-";
    c.result.erase(0, 1);
  }
}

void multiply(Calculation& c) {
  c.result = productDigits(c.a.digits, c.b.digits);
  c.decimals = c.a.decimals;
}

// What bigCalc(digits, "*", "1000000", ".") gives for a digit string: the cleaning drops its
// leading zeros, and the product of zero is seven zeros.
Text timesMillion(BigContext& context, const Text& digits) {
  Text clean = cleanNumber(context, digits);
  if (clean.empty()) return Text(7, '0');
  return clean + "000000";
}

bool startsWithZero(const Text& digits) {
  return !digits.empty() && digits[0] == '0';
}

// The remainder of operands that were both scaled by 10^scale, brought back to their own scale: a
// non-zero one ends in that many zeros.
Text unscaledRemainder(const Text& remainder, std::size_t scale) {
  if (remainder == "0" || remainder.size() <= scale) return remainder;
  return remainder.substr(0, remainder.size() - scale);
}

void divide(BigContext& context, Calculation& c) {
  // Scaling both by a million leaves the quotient as it is and removes leading zeros; the
  // remainder is scaled back afterwards, so -07 / 2 leaves 1, not 1000000.
  std::size_t scale = 0;
  for (int round = 0; round < 5; ++round) {
    if (!startsWithZero(c.a.digits) && !startsWithZero(c.b.digits)) break;
    c.a.digits = timesMillion(context, c.a.digits);
    c.b.digits = timesMillion(context, c.b.digits);
    scale += 6;
  }
  if (digitCompare(c.b.digits, "0") != DigitOrder::Greater) {
    c.error = true;
    return;
  }
  DivisionDigits texts = divideDigits(c.a.digits, c.b.digits);
  c.result = std::move(texts.quotient);
  if (c.a.decimals == 0 && c.b.decimals == 0)
    c.remainder = " :" + unscaledRemainder(texts.remainder, scale);
  c.decimals = c.a.decimals;
}

void squareRoot(Calculation& c) {
  Text& radicand = c.b.digits;
  if ((radicand.size() - c.b.decimals) % 2 == 1) radicand.insert(radicand.begin(), '0');
  c.decimals = (c.b.decimals + radicand.size()) / 2;
  c.result = squareRootDigits(radicand);
  if (c.b.sign < 0) c.sign = "i*";
}

Text calculate(BigContext& context, const Text& a, char op, const Text& b) {
  Text result;
  Text remainder;
  bigCalc(context, a, op, b, ".", result, remainder);
  return result;
}

// One Newton step for the cube root of x: (x / y / y + y + y) / 3, each a call of the engine with
// the precision of x.
Text newtonStep(BigContext& context, const Text& x, const Text& y) {
  Text z = calculate(context, x, '/', y);
  z = calculate(context, z, '/', y);
  z = calculate(context, z, '+', y);
  z = calculate(context, z, '+', y);
  return calculate(context, z, '/', "3");
}

// Runs exactly `steps` Newton steps. Once a value recurs, the sequence repeats from there on (a
// step depends only on its input), so the remaining steps are read off the cycle.
Text newtonSteps(BigContext& context, const Text& x, Text y, std::size_t steps) {
  std::vector<Text> recent;
  for (std::size_t step = 1; step <= steps; ++step) {
    Text next = newtonStep(context, x, y);
    recent.push_back(std::move(y));
    if (recent.size() > CubeRootMemory) recent.erase(recent.begin());
    auto repeat = std::find(recent.begin(), recent.end(), next);
    if (repeat != recent.end()) {
      std::size_t period = static_cast<std::size_t>(recent.end() - repeat);
      return *(repeat + static_cast<std::ptrdiff_t>((steps - step) % period));
    }
    y = std::move(next);
  }
  return y;
}

void cubeRoot(BigContext& context, Calculation& c) {
  const Text& digits = c.b.digits;
  std::size_t length = digits.size();
  std::size_t integerDigits = length - c.b.decimals;
  std::size_t leading = integerDigits % 3;
  std::size_t groups = (integerDigits - leading) / 3;
  // x is the radicand divided by 1000^groups, so its integer part has at most three digits.
  Text x = (leading == 0 ? Text("0") : digits.substr(0, leading)) + "." + digits.substr(leading) +
           Text(CubeRootGuardZeros, '0');
  double start = context.hooks.floatOfText ? context.hooks.floatOfText("k" + x) : 0;
  Text y = newtonSteps(context, x, floatToText(start), (length + 4) / 9);
  y = calculate(context, "1" + Text(groups, '0'), '*', y);
  std::size_t point = y.find('.');
  std::size_t pointPosition = point == Text::npos ? 0 : point + 1;
  c.result = y.substr(0, std::min(y.size(), pointPosition + c.b.decimals + 2));
  c.decimals = 0;
}

// Places the point before the last `decimals` digits, with at least one digit before it, and
// puts the sign text in front.
Text finished(Calculation& c, std::string_view point) {
  Text& digits = c.result;
  if (c.decimals == 0 && c.sign.empty()) return std::move(digits);
  Text text;
  text.reserve(c.sign.size() + 1 + point.size() + std::max(c.decimals, digits.size()));
  text += c.sign;
  if (c.decimals == 0) {
    text += digits;
  } else if (c.decimals >= digits.size()) {
    text += '0';
    text += point;
    text.append(c.decimals - digits.size(), '0');
    text += digits;
  } else {
    std::size_t integerDigits = digits.size() - c.decimals;
    text.append(digits, 0, integerDigits);
    text += point;
    text.append(digits, integerDigits);
  }
  return text;
}

}  // namespace

void bigCalc(BigContext& context, const Text& a, char op, const Text& b, std::string_view point,
             Text& result, Text& remainderText) {
  Calculation c;
  c.op = op;
  prepare(context, c, a, b);
  switch (c.op) {
    case '+':
    case '-':
      addOrSubtract(c);
      break;
    case '*':
      multiply(c);
      break;
    case '/':
      divide(context, c);
      break;
    case 'q':
      squareRoot(c);
      break;
    case 'k':
      cubeRoot(context, c);
      break;
    default:
      // No caller passes another operator; it gets the engine's error text.
      c.error = true;
      break;
  }
  result = c.error ? Text(ErrorText) : finished(c, point);
  remainderText = c.error ? Text() : std::move(c.remainder);
}

}  // namespace formulon::bignum
