#pragma once

#include <string>

namespace formulon::bignum::testing {

// bc as an independent reference for the engine and the functions, where it is installed.
bool bcInstalled();
// The output of a bc program, run with bc's math library, without the final newline; long
// numbers come on one line.
std::string runBc(const std::string& program);

// Python's decimal module as an exact reference for the trigonometric functions and arcs in
// degrees (tests/bignum/decimal_reference.py), where python3 is installed.
bool pythonInstalled();
// One line per request "function argument digits" (sin cos tan asin acos atan) in, one value per
// request out, with more digits than asked for.
std::string runDecimalReference(const std::string& requests);

}  // namespace formulon::bignum::testing
