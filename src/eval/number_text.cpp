#include "eval/number_text.h"
namespace formulon::eval {
Text numberText(double) { return " 0"; }  // placeholder until built
}
