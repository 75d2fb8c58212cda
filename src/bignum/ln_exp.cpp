#include "bignum/ln_exp.h"
namespace formulon::bignum {
void bigLn(BigContext&, Text&, Text&) {}  // placeholder until built
void bigExp(BigContext&, Text&, Text&) {}
}
