#include <gmp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bc_runner.h"
#include "bignum/digits.h"
#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

// The digits of the big-number functions against bc -l and mpmath, two references that share no
// code with MPFR. A result is right when it is the exact value truncated: the exact value lies
// at or beyond it (away from zero) by less than one unit of its last character.

// A decimal text as an integer and its count of decimals.
struct Fixed {
  mpz_t digits;
  long decimals = 0;
  explicit Fixed(const std::string& text) {
    std::string plain;
    for (char c : text) {
      if (c == '.') {
        decimals = 0;
        plain += '\0';
      } else if ((c >= '0' && c <= '9') || c == '-') {
        plain += c;
        if (plain.find('\0') != std::string::npos && c != '-') ++decimals;
      }
    }
    plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
    if (plain.empty() || plain == "-") plain += '0';
    mpz_init_set_str(digits, plain.c_str(), 10);
  }
  ~Fixed() { mpz_clear(digits); }
  Fixed(const Fixed&) = delete;
  Fixed& operator=(const Fixed&) = delete;
};

// Whether shown is exact (which has more decimals) truncated: the same sign, and
// |shown| <= |exact| < |shown| + one unit of shown's last character.
bool truncates(std::string_view shown, std::string_view exact) {
  Fixed a{std::string(shown)};
  Fixed b{std::string(exact)};
  if (b.decimals < a.decimals) return false;
  if (mpz_sgn(a.digits) != 0 && mpz_sgn(b.digits) != 0 && mpz_sgn(a.digits) != mpz_sgn(b.digits))
    return false;
  mpz_t scale, low, high;
  mpz_inits(scale, low, high, nullptr);
  mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(b.decimals - a.decimals));
  mpz_abs(low, a.digits);
  mpz_mul(low, low, scale);
  mpz_add(high, low, scale);
  mpz_abs(scale, b.digits);
  bool truncated = mpz_cmp(low, scale) <= 0 && mpz_cmp(scale, high) < 0;
  mpz_clears(scale, low, high, nullptr);
  return truncated;
}

// The mantissa of a result and the bc expression it stands for ("E+86" divides by 10^86).
struct Shown {
  std::string mantissa;
  std::string scaledBy;
};
Shown splitExponent(std::string_view result) {
  std::size_t e = result.find('E');
  if (e == Text::npos) return {std::string(result), ""};
  std::string mantissa(result.substr(0, e));
  if (mantissa.size() >= 2 && mantissa.compare(mantissa.size() - 2, 2, "..") == 0) {
    mantissa.resize(mantissa.size() - 2);
  }
  std::string exponent(result.substr(e + 2));
  return {mantissa, (result[e + 1] == '+' ? "/10^" : "*10^") + exponent};
}

enum class Function { Ln, Exp, Sin, Cos, Tan, ArcSin, ArcCos, ArcTan };

struct Case {
  Function function;
  const char* argument;
};

// The bc program for a case; angles are in degrees.
std::string bcProgram(Function function, const std::string& a, int scale,
                      const std::string& scaledBy) {
  std::string head = "scale=" + std::to_string(scale) + "; p=4*a(1); x=" + a + "; d=x*p/180\n";
  switch (function) {
    case Function::Ln:
      return head + "l(x)" + scaledBy;
    case Function::Exp:
      return head + "e(x)" + scaledBy;
    case Function::Sin:
      return head + "s(d)";
    case Function::Cos:
      return head + "c(d)";
    case Function::Tan:
      return head + "s(d)/c(d)";
    case Function::ArcSin:
      return head + "a(x/sqrt(1-x^2))*180/p";
    case Function::ArcCos:
      return head + "r=a(sqrt(1-x^2)/x)*180/p; if (x<0) r=r+180; r";
    case Function::ArcTan:
      return head + "a(x)*180/p";
  }
  return head;
}

// The function of the case, called as the Ctrl+Enter commands call it.
class FunctionsAgainstReference : public BigFunctionTest {
 protected:
  Text compute(Function function, const Text& argument) {
    switch (function) {
      case Function::Ln:
        return ln(argument);
      case Function::Exp:
        return exp(argument);
      case Function::Sin:
        return trig(argument, 's');
      case Function::Cos:
        return trig(argument, 'c');
      case Function::Tan:
        return trig(argument, 'T');
      case Function::ArcSin:
        return arc('s', argument);
      case Function::ArcCos:
        return arc('c', argument);
      case Function::ArcTan:
        return arc('t', argument);
    }
    return {};
  }
};

class FunctionsBcTest : public FunctionsAgainstReference {
 protected:
  void SetUp() override {
    if (!bcInstalled()) GTEST_SKIP() << "bc is not installed";
  }

  // Every character of the result agrees with bc.
  void expectAgrees(Function function, const Text& argument) {
    Text result = compute(function, argument);
    Shown shown = splitExponent(result);
    int extra = 0;
    if (!shown.scaledBy.empty() && shown.scaledBy[0] == '*')
      extra = std::stoi(shown.scaledBy.substr(4));
    std::string exact =
        runBc(bcProgram(function, std::string(argument),
                        static_cast<int>(argument.size()) + 30 + extra, shown.scaledBy));
    EXPECT_TRUE(truncates(shown.mantissa, exact))
        << "argument " << argument.substr(0, 30) << " (" << argument.size() << " characters)\n"
        << "  ours " << result.substr(0, 80) << "\n  bc   " << exact.substr(0, 80);
  }
};

constexpr Case LnExpCases[] = {
    {Function::Ln, "2"},       {Function::Ln, "10"},    {Function::Ln, ".5"},
    {Function::Ln, "123.456"}, {Function::Ln, ".001"},  {Function::Ln, "98765.4321"},
    {Function::Exp, "1"},      {Function::Exp, "-1"},   {Function::Exp, "2.5"},
    {Function::Exp, "200"},    {Function::Exp, "-200"}, {Function::Exp, "-40"},
    {Function::Exp, "1000"},   {Function::Exp, ".001"},
};

// bc itself needs a good part of a second for each of these at 1000 digits.
constexpr Case LnExpCasesAt1000[] = {
    {Function::Ln, "2"},     {Function::Ln, ".001"},  {Function::Ln, "98765.4321"},
    {Function::Exp, "1"},    {Function::Exp, "-200"}, {Function::Exp, "1000"},
    {Function::Exp, ".001"},
};

constexpr Case TrigCases[] = {
    {Function::Sin, "31"},     {Function::Cos, "31"},    {Function::Tan, "31"},
    {Function::Sin, "0.5"},    {Function::Cos, "0.5"},   {Function::Tan, "0.5"},
    {Function::Sin, "123.4"},  {Function::Cos, "123.4"}, {Function::Tan, "123.4"},
    {Function::Sin, "-200.5"}, {Function::Cos, "400"},   {Function::Tan, "359.9"},
    {Function::Tan, "0.001"},
};

constexpr Case ArcCases[] = {
    {Function::ArcSin, ".5"},   {Function::ArcSin, "-.3"}, {Function::ArcSin, ".99"},
    {Function::ArcCos, ".5"},   {Function::ArcCos, "-.3"}, {Function::ArcTan, ".5"},
    {Function::ArcTan, "-3"},   {Function::ArcTan, "89"},  {Function::ArcTan, ".0001"},
    {Function::ArcTan, "1000"},
};

TEST_F(FunctionsBcTest, LogarithmAndExponentialToEveryDigit) {
  for (int length : {50, 300}) {
    for (const Case& c : LnExpCases) expectAgrees(c.function, writtenTo(c.argument, length));
  }
  for (const Case& c : LnExpCasesAt1000) expectAgrees(c.function, writtenTo(c.argument, 1000));
}

TEST_F(FunctionsBcTest, TrigonometryAt50And300Digits) {
  for (int length : {50, 300}) {
    for (const Case& c : TrigCases) expectAgrees(c.function, writtenTo(c.argument, length));
  }
  // Tangents near 90 degrees need the cosine to its last relative digit.
  for (const char* angle : {"89.9", "89.999999", "89.99999999999999999999", "269.9999999"}) {
    expectAgrees(Function::Tan, writtenTo(angle, 100));
  }
}

TEST_F(FunctionsBcTest, ArcsAt50Digits) {
  for (const Case& c : ArcCases) expectAgrees(c.function, writtenTo(c.argument, 50));
  expectAgrees(Function::ArcTan, writtenTo("1", 200));
  // One Newton step from the 64-bit start is enough here: its second-order term must be right.
  expectAgrees(Function::ArcTan, writtenTo(".99999999999", 30));
  expectAgrees(Function::ArcSin, writtenTo("-.999999", 30));
}

TEST_F(FunctionsBcTest, ExactFactorialsAgreeWithBc) {
  for (int n : {10, 100, 500, 998}) {
    std::string exact =
        runBc("scale=0; r=1; for (i=2; i<=" + std::to_string(n) + "; i++) r=r*i; r");
    EXPECT_EQ(bigFactorial(context(), toText(std::to_string(n))), exact) << n;
  }
}

TEST_F(FunctionsBcTest, LongFormFactorialsAgreeWithBc) {
  for (const char* n :
       {"9.5", "12.5", "50.5", "100.5", "500.5", "998.5", "999", "1200", "1500", "5000"}) {
    Text result = bigFactorial(context(), n);
    Shown shown = splitExponent(result);
    std::string start = std::string(n).find('.') == std::string::npos ? "1" : "sqrt(4*a(1))";
    std::string first = std::string(n).find('.') == std::string::npos ? "2" : "0.5";
    std::string exact = runBc("scale=120; r=" + start + "; for (i=" + first + "; i<=" + n +
                              "; i=i+1) r=r*i; r" + shown.scaledBy);
    EXPECT_TRUE(truncates(shown.mantissa, exact))
        << n << "\n  ours " << result << "\n  bc   " << exact.substr(0, 80);
  }
}

// Every function at the lengths around those where the first texts of pi and the series ran
// out, and up to the longest operands in use, against mpmath.
class FunctionsMpmathTest : public FunctionsAgainstReference {
 protected:
  void SetUp() override {
    if (!mpmathInstalled()) GTEST_SKIP() << "python3 with mpmath is not installed";
  }
};

const char* referenceName(Function function) {
  switch (function) {
    case Function::Ln:
      return "ln";
    case Function::Exp:
      return "exp";
    case Function::Sin:
      return "sin";
    case Function::Cos:
      return "cos";
    case Function::Tan:
      return "tan";
    case Function::ArcSin:
      return "asin";
    case Function::ArcCos:
      return "acos";
    case Function::ArcTan:
      return "atan";
  }
  return "";
}

constexpr int MpmathLengths[] = {20, 287, 294, 1000, 5000};

// The reductions of every kind and the values near the cuts: full turns of a negative angle,
// reflections at 180 and 90, tangents near 90 degrees, arcs near 1 and -1, logarithms near 1,
// exponentials written with a power of ten.
constexpr Case MpmathCases[] = {
    {Function::Sin, "31"},         {Function::Cos, "-725.25"},      {Function::Tan, "89.99"},
    {Function::Cos, "179.999999"}, {Function::Sin, "0.001"},        {Function::Tan, "200.5"},
    {Function::ArcSin, ".999999"}, {Function::ArcCos, "-.9999999"}, {Function::ArcCos, "-.3"},
    {Function::ArcTan, "2"},       {Function::ArcTan, "89"},        {Function::Ln, "1.000001"},
    {Function::Ln, ".0000123"},    {Function::Exp, "-777.7"},       {Function::Exp, "2.5"},
};

TEST_F(FunctionsMpmathTest, EveryFunctionIsTheTrueValueCutAtEveryLength) {
  for (int length : MpmathLengths) {
    std::string requests;
    std::vector<Text> results;
    for (const Case& c : MpmathCases) {
      const Text argument = writtenTo(c.argument, length);
      results.push_back(compute(c.function, argument));
      Shown shown = splitExponent(results.back());
      // The power of ten a mantissa stands before ("E+86" divides the value by 10^86).
      std::string shift = "0";
      if (!shown.scaledBy.empty()) {
        shift = shown.scaledBy.substr(4);
        if (shown.scaledBy[0] == '*') shift = "-" + shift;
      }
      requests += std::string(referenceName(c.function)) + " " + std::string(argument) + " " +
                  std::to_string(length + 40) + " " + shift + "\n";
    }
    const std::string exact = runMpmathReference(requests);
    std::size_t from = 0;
    for (std::size_t i = 0; i < std::size(MpmathCases); ++i) {
      const std::size_t end = exact.find('\n', from);
      const std::string value = exact.substr(from, end - from);
      from = end + 1;
      const Text mantissa(splitExponent(results[i]).mantissa);
      EXPECT_TRUE(truncates(mantissa, value))
          << referenceName(MpmathCases[i].function) << " " << MpmathCases[i].argument << " at "
          << length << " characters\n  ours  " << results[i].substr(0, 60) << "..."
          << results[i].substr(results[i].size() - std::min<std::size_t>(results[i].size(), 30))
          << "\n  exact " << value.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace formulon::bignum::testing
