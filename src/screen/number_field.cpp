#include "screen/number_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "state/program_state.h"

namespace formulon::screen {

namespace {

constexpr int FieldWidth = 15;

// The fixed-point digit templates: so many digit positions, then blanks up to the field width.
// The point later replaces the character at the point position.
enum class DigitTemplate { T14, T13, T11, T10 };
constexpr std::array<int, 4> TemplateDigits = {14, 13, 11, 10};  // indexed by DigitTemplate

// Tested in this order, a later match replacing an earlier one.
struct TemplateRule {
  bool byTextColor;  // else by palette[13]
  int value;
  DigitTemplate result;
};
constexpr std::array<TemplateRule, 4> TemplateRules = {{
    {false, 1, DigitTemplate::T14},
    {false, 4, DigitTemplate::T10},
    {true, 15, DigitTemplate::T11},
    {true, 13, DigitTemplate::T13},
}};

// T14 also when no rule matches: only a damaged working file gets there, and T14 is the
// template of the default scheme.
DigitTemplate chooseTemplate(int paletteEntry13, int textColor) {
  DigitTemplate chosen = DigitTemplate::T14;
  for (const TemplateRule& rule : TemplateRules) {
    if ((rule.byTextColor ? textColor : paletteEntry13) == rule.value) chosen = rule.result;
  }
  return chosen;
}

// A value reduced to 15 significant decimal digits: |x| = d0.d1d2...d14 x 10^exponent.
struct SignificantDigits {
  static constexpr int Count = 15;
  bool negative = false;
  std::array<char, Count> digits{};
  int exponent = 0;

  int digitAt(int place) const {
    const int index = exponent - place;
    return index >= 0 && index < Count ? digits[static_cast<std::size_t>(index)] - '0' : 0;
  }
};

SignificantDigits significantDigitsOf(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));  // "d.dddddddddddddde+XX"
  SignificantDigits value;
  value.negative = std::signbit(x);
  value.digits[0] = buffer[0];
  for (std::size_t i = 1; i < value.digits.size(); ++i) value.digits[i] = buffer[i + 1];
  value.exponent = std::atoi(buffer + 17);
  return value;
}

Text blanks(int count) {
  return Text(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

// The value with trailing zeros dropped and no exponent, as the overflow mark shows it.
Text plainForm(const SignificantDigits& value) {
  int lastDigit = 14;
  while (lastDigit > 0 && value.digits[static_cast<std::size_t>(lastDigit)] == '0') --lastDigit;
  const int lowest = value.exponent - lastDigit;
  Text integer;
  for (int place = std::max(value.exponent, 0); place >= 0; --place) {
    const int digit = value.digitAt(place);
    if (digit != 0 || !integer.empty()) integer += static_cast<char>('0' + digit);
  }
  if (integer.empty()) integer = "0";
  Text fraction;
  for (int place = -1; place >= lowest; --place)
    fraction += static_cast<char>('0' + value.digitAt(place));
  return (value.negative ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
}

// The value written with integerPositions digit positions before the point and decimals after
// it, rounded half up on the decimal digits, followed by trailingBlanks blanks. A minus sign
// stands just left of the first digit and only when a non-zero digit is shown; the field is not
// normalised again after rounding (9.99999999 with seven decimals gives 10.0000000).
Text templateField(const SignificantDigits& value, int integerPositions, int decimals,
                   int trailingBlanks) {
  const int high = std::max(value.exponent, 0);
  Text kept;  // the digits of the places high .. -decimals
  for (int place = high; place >= -decimals; --place)
    kept += static_cast<char>('0' + value.digitAt(place));
  if (value.digitAt(-decimals - 1) >= 5) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  const std::size_t integerLength = kept.size() - static_cast<std::size_t>(decimals);
  const std::size_t firstDigit = std::min(kept.find_first_not_of('0'), integerLength - 1);
  const bool shownZero = kept.find_first_not_of('0') == Text::npos;
  Text number = (value.negative && !shownZero ? "-" : "") +
                kept.substr(firstDigit, integerLength - firstDigit);
  if (static_cast<int>(number.size()) > integerPositions) {
    return "%" + plainForm(value) + " " + blanks(trailingBlanks);
  }
  return blanks(integerPositions - static_cast<int>(number.size())) + number + "." +
         kept.substr(integerLength) + blanks(trailingBlanks);
}

Text twoDigitExponent(int exponent) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent) % 100);
  return buffer;
}

// "##.#######^^^^ ": the sign position, one digit, seven decimals and a two-digit exponent.
Text smallExponentForm(double x) {
  SignificantDigits mantissa = significantDigitsOf(x);
  const int exponent = mantissa.exponent;
  mantissa.exponent = 0;
  return templateField(mantissa, 2, 7, 0) + "E" + twoDigitExponent(exponent) + " ";
}

// Magnitudes from 1e8 up: the mantissa under "##.#######", then "E+" and two digits; from 1e100
// on the field stays 9.9999999E+99.
Text largeExponentForm(double x, double log10Magnitude) {
  double mantissa = std::copysign(9.9999999, x);
  int exponent = 99;
  if (std::isfinite(x)) {
    double candidateExponent = std::nearbyint(log10Magnitude);
    double candidate = x / std::pow(10.0, candidateExponent);
    if (std::fabs(candidate) < 0.99999995) {
      candidate *= 10;
      candidateExponent -= 1;
    }
    if (candidateExponent <= 99) {
      mantissa = candidate;
      exponent = static_cast<int>(candidateExponent);
    }
  }
  return templateField(significantDigitsOf(mantissa), 2, 7, 0) + "E" + twoDigitExponent(exponent) +
         " ";
}

}  // namespace

Text numberField(double x, int paletteEntry13, int textColor) {
  const double magnitude = std::fabs(x);
  if (std::isnan(x)) return blanks(FieldWidth);
  if (paletteEntry13 == 1 && magnitude > 1e-97 && magnitude < 1e-5) return smallExponentForm(x);
  if (magnitude < EmptyValue) return blanks(FieldWidth);  // below any stored value
  const double log10Magnitude = std::log10(magnitude);
  if (std::isinf(x)) return largeExponentForm(x, log10Magnitude);
  // The correction lifts exact powers of ten whose logarithm comes out a hair low.
  const double roundedLog = std::nearbyint(log10Magnitude);
  const int point =
      std::max(3, 3 + static_cast<int>(std::floor(log10Magnitude + 2.415e-13 * (1 + roundedLog))));
  if (point > 10) return largeExponentForm(x, log10Magnitude);
  const int digits =
      TemplateDigits[static_cast<std::size_t>(chooseTemplate(paletteEntry13, textColor))];
  return templateField(significantDigitsOf(x), point - 1, digits - point, FieldWidth - digits);
}

void writeNumberField(App& app, double x) {
  app.screen().print(numberField(x, app.state.palette[13], app.state.textColor));
}

Text printedNumber(std::int64_t n) {
  const Text digits = toText(
      std::to_string(n < 0 ? -static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n)));
  return (n < 0 ? "-" : " ") + digits + " ";
}

}  // namespace formulon::screen
