#include "bignum/factorial.h"
namespace formulon::bignum {
Text factorialText(BigContext&, int) { return "1"; }  // placeholder until built
Text bigFactorial(BigContext&, const Text&) { return "..?"; }
double lnGamma(BigContext&, double) { return 0; }
}
