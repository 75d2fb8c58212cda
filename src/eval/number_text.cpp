/*
 * Turns a finite double into text by letting snprintf round it once in scientific form, then
 * laying out the resulting digits and exponent positionally or with an E part.
 */
#include "eval/number_text.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace formulon::eval {

namespace {

constexpr int SignificantDigits = 16;

void appendExponent(Text& out, int exponent) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += buffer;
}

}  // namespace

Text numberText(double x) {
  assert(std::isfinite(x));
  Text out(1, x < 0 ? '-' : ' ');
  const double magnitude = std::fabs(x);
  if (magnitude == 0) return out + '0';
  // d.ddddddddddddddde±xx: the magnitude rounded to 16 significant digits, to nearest.
  char buffer[40] = {};
  // The exponent is later read back from this rounded text rather than computed from x, so a carry
  // into the next power of ten is already included.
  std::snprintf(buffer, sizeof buffer, "%.*e", SignificantDigits - 1, magnitude);
  char digits[SignificantDigits];
  digits[0] = buffer[0];
  std::memcpy(digits + 1, buffer + 2, SignificantDigits - 1);
  const char* e = std::strchr(buffer, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  int count = SignificantDigits;
  while (count > 1 && digits[count - 1] == '0') --count;  // trailing zeros of the fraction
  if (exponent < -1 || exponent >= SignificantDigits) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    appendExponent(out, exponent);
    return out;
  }
  // Positional, with no digit before the point of a value below 1.
  const int whole = exponent + 1;
  // For 1200 the digits are 12 and whole is 4, so two zeros are appended and no point is written.
  if (count <= whole) {
    out.append(digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(whole - count), '0');
    return out;
  }
  // For 0.5 whole is 0, so nothing is appended here and the result is " .5".
  out.append(digits, static_cast<std::size_t>(whole));
  out += '.';
  out.append(digits + whole, static_cast<std::size_t>(count - whole));
  return out;
}

}  // namespace formulon::eval
