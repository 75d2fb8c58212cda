#include "bignum/digits.h"
namespace formulon::bignum {
Text cleanNumber(BigContext&, std::string_view) { return {}; }  // placeholder until built
void digitAddInPlace(Text&, std::string_view) {}
void digitSubtractInPlace(Text&, std::string_view) {}
int digitCompareCode(std::string_view, std::string_view) { return 2; }
int digitCompare(std::string_view, std::string_view) { return 1; }
Text digitSum(Text a, Text) { return a; }
Text digitDifference(Text a, Text) { return a; }
Text piText(int) { return {}; }
Text floatToText(double) { return {}; }
}
