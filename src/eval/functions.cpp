#include "eval/functions.h"
#include <cmath>
namespace formulon::eval {
double clampedExp(App&, double x) { return std::exp(x); }  // placeholder until built
void factorial(App&, double&, double, int, double&, double&) {}  // placeholder until built
}
