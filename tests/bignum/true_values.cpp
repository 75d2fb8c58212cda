#include "true_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bignum/big_context.h"
#include "bignum/digits.h"
#include "bignum/real.h"

namespace formulon::bignum::testing {

namespace {

// Digits of the true value beyond the answer's: far more than any cut needs.
constexpr long ExtraDigits = 100;

long cleanedLength(const Text& text) {
  BigContext context;
  return static_cast<long>(cleanNumber(context, text).size());
}

// The number's integer digits, for a precision that keeps its fraction.
long integerDigits(const Text& value) {
  const std::size_t point = value.find('.');
  return static_cast<long>(point == Text::npos ? value.size() : point);
}

mpfr_prec_t referenceBits(long length, long more = 0) {
  return bitsForDigits(2 * length + ExtraDigits + more);
}

void read(Real& r, const Text& value) {
  ASSERT_EQ(mpfr_set_str(r.get(), value.c_str(), 10, MPFR_RNDN), 0) << value;
}

// The positional text of |v|'s first digits, with "0" before the point of a magnitude below 1
// where the form has one.
Text magnitudeText(const Real& v, long digits, BelowOne form) {
  mpfr_exp_t e = 0;
  char* written =
      mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), v.get(), MPFR_RNDZ);
  Text d = written;
  mpfr_free_str(written);
  if (d[0] == '-') d.erase(0, 1);
  if (e <= 0)
    return (form == BelowOne::ZeroFirst ? "0." : ".") + Text(static_cast<std::size_t>(-e), '0') + d;
  const auto integer = static_cast<std::size_t>(e);
  if (integer >= d.size()) return d + Text(integer - d.size(), '0') + ".";
  return d.substr(0, integer) + "." + d.substr(integer);
}

// v cut to length characters; with sign Counted a minus sign is one of them.
TrueText cutOf(const Real& v, long length, BelowOne form, MinusSign sign) {
  const bool negative = mpfr_sgn(v.get()) < 0;
  const long room = length - (negative && sign == MinusSign::Counted ? 1 : 0);
  // Every digit the reference's precision holds, less a few: the cases near a cut need them.
  const long digits = static_cast<long>(static_cast<double>(v.bits()) * 0.30103) - 10;
  const Text magnitude = magnitudeText(v, digits, form);
  TrueText result;
  result.text = (negative ? "-" : "") + magnitude.substr(0, static_cast<std::size_t>(room));
  Text after = magnitude.substr(static_cast<std::size_t>(room));
  after.erase(std::remove(after.begin(), after.end(), '.'), after.end());
  const char first = after.empty() ? ' ' : after[0];
  if (first == '9' || first == '0') {
    result.run = static_cast<int>(std::min(after.find_first_not_of(first), after.size()));
  }
  // A run to the end would be a value on a cut, which this reference cannot tell from one beside
  // it: exact values are written by the tests themselves.
  EXPECT_LT(result.run + 20, static_cast<int>(after.size()))
      << "the reference cannot decide: " << result.text.substr(0, 40) << "..."
      << after.substr(0, 30);
  return result;
}

void toDegrees(Real& arc) {
  Real pi(arc.bits());
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_mul_ui(arc.get(), arc.get(), 180, MPFR_RNDN);
  mpfr_div(arc.get(), arc.get(), pi.get(), MPFR_RNDN);
}

}  // namespace

TrueText trueTrig(char kind, const Text& angle, MinusSign sign) {
  const long length = std::max(20L, static_cast<long>(angle.size()));
  const mpfr_prec_t bits = referenceBits(length, integerDigits(angle));
  Real x(bits);
  read(x, angle);
  Real pi(bits);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_mul(x.get(), x.get(), pi.get(), MPFR_RNDN);
  mpfr_div_ui(x.get(), x.get(), 180, MPFR_RNDN);
  Real value(bits);
  (kind == 's' ? mpfr_sin : kind == 'c' ? mpfr_cos : mpfr_tan)(value.get(), x.get(), MPFR_RNDN);
  return cutOf(value, length, BelowOne::ZeroFirst, sign);
}

TrueText trueArc(char kind, const Text& value) {
  const long length = std::max(21L, cleanedLength(value + ".") + 4);
  const mpfr_prec_t bits = referenceBits(length, integerDigits(value));
  Real x(bits);
  read(x, value);
  Real arc(bits);
  (kind == 's' ? mpfr_asin : kind == 'c' ? mpfr_acos : mpfr_atan)(arc.get(), x.get(), MPFR_RNDN);
  toDegrees(arc);
  return cutOf(arc, length, BelowOne::ZeroFirst, MinusSign::Counted);
}

TrueText trueLn(const Text& value) {
  const long length = std::max(16L, cleanedLength(value + ".0") + 2);
  const mpfr_prec_t bits = referenceBits(length, integerDigits(value));
  Real x(bits);
  read(x, value);
  mpfr_log(x.get(), x.get(), MPFR_RNDN);
  return cutOf(x, length, BelowOne::PointFirst, MinusSign::Counted);
}

TrueText trueExp(const Text& value) {
  const long length = std::max(20L, cleanedLength(value + ".0"));
  const mpfr_prec_t bits = referenceBits(length, 2 * integerDigits(value));
  Real x(bits);
  read(x, value);
  const double v = mpfr_get_d(x.get(), MPFR_RNDN);
  if (std::fabs(v) <= 150 && std::fabs(v) / std::log(10.0) <= static_cast<double>(length - 5)) {
    mpfr_exp(x.get(), x.get(), MPFR_RNDN);
    return cutOf(x, length, BelowOne::PointFirst, MinusSign::Counted);
  }
  // e^x = 10^(x / ln 10): the integer part of the quotient is the power, ten to the fraction the
  // mantissa.
  Real ln10(bits);
  mpfr_log_ui(ln10.get(), 10, MPFR_RNDN);
  mpfr_div(x.get(), x.get(), ln10.get(), MPFR_RNDN);
  Real power(bits);
  mpfr_floor(power.get(), x.get());
  mpfr_sub(x.get(), x.get(), power.get(), MPFR_RNDN);
  mpfr_exp10(x.get(), x.get(), MPFR_RNDN);
  TrueText mantissa = cutOf(x, length, BelowOne::PointFirst, MinusSign::Counted);
  char* exponent = nullptr;
  mpfr_asprintf(&exponent, "%.0Rf", power.get());
  const Text digits = exponent;
  mpfr_free_str(exponent);
  mantissa.text += digits[0] == '-' ? "E-" + digits.substr(1) : "E+" + digits;
  return mantissa;
}

}  // namespace formulon::bignum::testing
