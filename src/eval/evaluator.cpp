#include "eval/evaluator.h"
namespace formulon::eval {
void evaluateFormula(App&, Text&, double&, double&, double&) {}  // placeholder until built
}
