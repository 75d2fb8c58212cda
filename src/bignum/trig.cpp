#include "bignum/trig.h"
namespace formulon::bignum {
void bigTrig(BigContext&, const Text&, char, Text&, int) {}  // placeholder until built
void cosShift(BigContext&, Text&, Text&, int) {}
void bigArc(BigContext&, char, const Text&, Text&, int) {}
}
