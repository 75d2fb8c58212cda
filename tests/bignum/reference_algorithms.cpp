/*
 * Calculates sums, differences, products, quotients, square roots ('q') and cube roots ('k') on
 * decimal texts, as a slow yardstick for the engine. referenceBigCalc splits each argument into an
 * Operand, folds the signs into the operation, lines up the decimals, works on bare digit strings
 * and puts sign and point back at the end. Division and the cube root call it again for their
 * inner steps; this ends because '*' calls nothing further. Both roots are taken of the second
 * argument.
 */
#include "reference_algorithms.h"

#include <cmath>

#include "bignum/digits.h"

namespace formulon::testing {

using bignum::BigContext;
using bignum::cleanNumber;
using bignum::digitCompare;
using bignum::digitDifference;
using bignum::DigitOrder;
using bignum::digitSubtractInPlace;
using bignum::digitSum;

namespace {

// The value is sign * digits / 10^decimals: "-12.50" becomes digits "1250", decimals 2, sign -1.
// hadPoint is also true for "5.", where decimals stays 0.
struct Operand {
  Text digits;
  int decimals = 0;
  int sign = 1;
  bool hadPoint = false;
};

void takeSign(Operand& x) {
  // Everything up to the last "-" is ignored.
  std::size_t minus = x.digits.rfind('-');
  if (minus == Text::npos) return;
  x.digits = x.digits.substr(minus + 1);
  x.sign = -1;
}

void takePoint(Operand& x) {
  std::size_t point = x.digits.find('.');
  if (point == Text::npos) return;
  x.hadPoint = true;
  x.decimals = static_cast<int>(x.digits.size() - point - 1);
  x.digits = x.digits.substr(0, point) + x.digits.substr(point + 1);
}

// Zero becomes the empty text here, not "0".
void stripLeadingZeros(Text& digits) {
  while (!digits.empty() && digits[0] == '0') digits.erase(0, 1);
}

Text moveFirstDigit(Text& from) {
  Text digit = from.substr(0, 1);
  from.erase(0, 1);
  return digit;
}

// Works from the last digit of b: adds a that many times, then moves the accumulator's last digit,
// now final, to the tail. For 12 * 34, four additions give 48 (tail "8", carry 4), three more give
// 40 (tail "08", carry 4), so the result is "408".
Text product(const Text& a, const Text& b) {
  Text accumulator;
  Text tail;
  for (std::size_t i = b.size(); i-- > 0;) {
    if (accumulator.empty()) accumulator = "0";
    for (int unit = 0; unit < b[i] - '0'; ++unit) accumulator = digitSum(accumulator, a);
    tail = accumulator.substr(accumulator.size() - 1) + tail;
    accumulator.pop_back();
  }
  return accumulator + tail;
}

Text times(BigContext& context, const Text& x, const Text& y) {
  Text result;
  Text remainder;
  referenceBigCalc(context, x, '*', y, ".", result, remainder);
  return result;
}

// Returns false for a zero divisor.
bool longDivision(BigContext& context, Operand& a, Operand& b, Text& quotient, Text& remainder) {
  std::size_t scale = 0;
  // Scaling both operands by the same power of ten leaves the quotient unchanged. The limit on the
  // rounds ends the loop for a zero operand, which no factor frees of its leading zero.
  for (int round = 0; round < 5; ++round) {
    bool leadingZero =
        (!a.digits.empty() && a.digits[0] == '0') || (!b.digits.empty() && b.digits[0] == '0');
    if (!leadingZero) break;
    a.digits = times(context, a.digits, "1000000");
    b.digits = times(context, b.digits, "1000000");
    scale += 6;
  }
  std::size_t m = b.digits.size();
  Text rem = a.digits.substr(0, std::min(m, a.digits.size()));
  Text rest = a.digits.substr(rem.size());
  if (digitCompare(b.digits, "0") != DigitOrder::Greater) return false;
  while (true) {
    if (digitCompare(rem, b.digits) == DigitOrder::Less && !rest.empty())
      rem += moveFirstDigit(rest);
    char q = '0';
    while (digitCompare(b.digits, rem) != DigitOrder::Greater) {
      digitSubtractInPlace(rem, b.digits);
      stripLeadingZeros(rem);
      ++q;
    }
    quotient += q;
    if (rest.empty()) break;
    // Each further digit brought down while rem is still too short for the divisor puts a 0 in the
    // quotient.
    while (rem.size() + 1 < m && !rest.empty()) {
      rem += moveFirstDigit(rest);
      quotient += '0';
    }
    // The digits ran out in the loop above, so each already has its quotient digit. For 1230 / 123
    // the quotient is "10" here, and another pass would append a third digit.
    if (rem.size() < m && rest.empty()) break;
  }
  if (digitCompare(rem, "0") == DigitOrder::Equal) rem = "0";
  // The scaling is undone on the remainder: a non-zero one ends in the zeros it added.
  if (rem != "0") rem.resize(rem.size() - scale);
  remainder = rem;
  return true;
}

Text squareRoot(Operand& b, int& decimals) {
  Text radicand = b.digits;
  // An even count of digits before the point makes the pairs line up with it. The size n then has
  // the parity of b.decimals, so the halving below is exact. For 2 the radicand is "02", then
  // "0200", and the root "14" with 1 decimal reads 1.4.
  if ((static_cast<int>(radicand.size()) - b.decimals) % 2 != 0) radicand = "0" + radicand;
  std::size_t n = radicand.size();
  radicand += Text(n, '0');
  decimals = (b.decimals + static_cast<int>(n)) / 2;
  Text rem = radicand.substr(0, 2);
  Text rest = radicand.substr(rem.size());
  Text root;
  Text odd = "1";
  while (true) {
    char j = '0';
    while (digitCompare(odd, rem) != DigitOrder::Greater) {
      digitSubtractInPlace(rem, odd);
      odd = digitSum(odd, "2");
      ++j;
    }
    // After j subtractions odd is one more than twice the root so far. Taking 1 off and appending
    // the digit 1 gives 20 * root + 1, the first odd number for the next pair: after root 1 it
    // goes from 3 to 2 to 21.
    digitSubtractInPlace(odd, "1");
    root += j;
    if (rest.empty()) break;
    odd += "1";
    rem += rest.substr(0, 2);
    rest = rest.substr(2);
  }
  return root;
}

Text call(BigContext& context, const Text& x, char op, const Text& y) {
  Text result;
  Text remainder;
  referenceBigCalc(context, x, op, y, ".", result, remainder);
  return result;
}

Text cubeRoot(BigContext& context, const Operand& b) {
  int length = static_cast<int>(b.digits.size());
  int t = length - b.decimals;
  int r = t % 3;
  int m = (t - r) / 3;
  // Moves the point left by 3m places, so that the root only has to be multiplied by 10^m
  // afterwards: 27000 gives r = 2, m = 1, x = 27.000..., and the root 3 becomes 30. A quotient has
  // as many decimals as its dividend, so the added zeros set the precision of the steps.
  Text x = (r == 0 ? Text("0") : b.digits.substr(0, static_cast<std::size_t>(r))) + "." +
           b.digits.substr(static_cast<std::size_t>(r)) + "000000000000000";
  double start = context.hooks.floatOfText ? context.hooks.floatOfText("k" + x) : 0;
  Text y = bignum::floatToText(start);
  // Each Newton step replaces y by (x / y / y + y + y) / 3. Up to 4 digits the count rounds to 0
  // and the floating-point start is used as it is.
  int steps = static_cast<int>(std::lround(length / 9.0));
  for (int step = 0; step < steps; ++step) {
    Text z = call(context, x, '/', y);
    z = call(context, z, '/', y);
    z = call(context, z, '+', y);
    z = call(context, z, '+', y);
    y = call(context, z, '/', "3");
  }
  y = call(context, "1" + Text(static_cast<std::size_t>(m), '0'), '*', y);
  std::size_t point = y.find('.');
  std::size_t p = point == Text::npos ? 0 : point + 1;
  // Keeps two decimals more than the radicand has.
  return y.substr(0, std::min(y.size(), p + static_cast<std::size_t>(b.decimals) + 2));
}

}  // namespace

void referenceBigCalc(BigContext& context, const Text& a, char op, const Text& b,
                      std::string_view point, Text& result, Text& remainderText) {
  Operand x;
  Operand y;
  x.digits = cleanNumber(context, a);
  y.digits = cleanNumber(context, b);
  Text remainder;
  takeSign(x);
  takeSign(y);
  // These tests depend on their order: the sign of y is settled first, so the swap below meets a
  // positive y. 5 - -3 becomes 5 + 3, and -5 + 3 becomes 3 - 5.
  if (op == '-' && y.sign < 0) {
    op = '+';
    y.sign = 1;
  }
  if (op == '+' && y.sign < 0) {
    op = '-';
    y.sign = 1;
  }
  if (op == '+' && x.sign < 0) {
    op = '-';
    x.sign = 1;
    std::swap(x, y);
  }
  // -5 - 3 is added as 5 + 3; x keeps its negative sign, which puts the "-" in front of the 8.
  if (op == '-' && x.sign < 0) op = '+';
  Text sign = x.sign * y.sign < 0 ? "-" : "";
  if (op == 'q' || op == 'k') sign = "";
  if (op == 'k' && y.sign < 0) sign = "-";
  takePoint(x);
  takePoint(y);
  // Dropping the point of the divisor multiplies it by 10^decimals, so the dividend gets as many
  // zeros: 7.5 / 2.5 is worked as 750 / 25 = 30 and, with the one decimal of x, reads 3.0.
  if (y.hadPoint && op == '/') x.digits += Text(static_cast<std::size_t>(y.decimals), '0');
  if (y.hadPoint && op == '*') x.decimals += y.decimals;

  Text digits;
  int decimals = 0;
  if (op == '+' || op == '-') {
    if (y.decimals > x.decimals) {
      x.digits += Text(static_cast<std::size_t>(y.decimals - x.decimals), '0');
      x.decimals = y.decimals;
    } else if (y.decimals < x.decimals) {
      y.digits += Text(static_cast<std::size_t>(x.decimals - y.decimals), '0');
    }
    decimals = x.decimals;
    digits = op == '+' ? digitSum(x.digits, y.digits) : digitDifference(x.digits, y.digits);
    // Both operands of a remaining '-' are positive, so sign is still empty here and the minus of
    // the difference can simply replace it.
    if (!digits.empty() && digits[0] == '-') {
      sign = "-";
      digits = digits.substr(1);
    }
  } else if (op == '*') {
    digits = product(x.digits, y.digits);
    decimals = x.decimals;
  } else if (op == '/') {
    Text rem;
    if (!longDivision(context, x, y, digits, rem)) {
      result = "'ERROR";
      remainderText = "";
      return;
    }
    // Only two operands without decimals give a remainder text.
    if (x.decimals == 0 && y.decimals == 0) remainder = " :" + rem;
    decimals = x.decimals;
  } else if (op == 'q') {
    digits = squareRoot(y, decimals);
    if (y.sign < 0) sign = "i*";
  } else if (op == 'k') {
    // This root already contains its point, so decimals stays 0 and the insertion below passes it
    // by.
    digits = cubeRoot(context, y);
  } else {
    result = "'ERROR";
    remainderText = "";
    return;
  }

  if (decimals > 0) {
    int n = static_cast<int>(digits.size());
    // Pads until one digit stands before the point: "5" with 3 decimals becomes "0005" and then
    // 0.005.
    if (decimals >= n) digits = Text(static_cast<std::size_t>(decimals - n + 1), '0') + digits;
    digits = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)) + Text(point) +
             digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  }
  result = sign + digits;
  remainderText = remainder;
}

double cubeRootOfFormula(const Text& formula) {
  double value = 0;
  bool afterPoint = false;
  int decimal = 0;
  // Starts at 1 to skip the "k" in front of the number.
  for (std::size_t i = 1; i < formula.size(); ++i) {
    char c = formula[i];
    if (c == '.' || c == ',') {
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (afterPoint)
        value += (c - '0') / std::pow(10.0, ++decimal);
      else
        value = value * 10 + (c - '0');
    }
  }
  double root = value == 0 ? 0 : std::exp(std::log(std::fabs(value)) / 3);
  if (value < 0) root = -root;
  // The evaluator stores a result of magnitude below 1e-99, zero too, as 1e-99 with its sign.
  if (std::fabs(root) < 1e-99) return std::signbit(root) ? -1e-99 : 1e-99;
  return root;
}

BigContext referenceContext() {
  BigContext context;
  context.hooks.floatOfText = cubeRootOfFormula;
  return context;
}

}  // namespace formulon::testing
