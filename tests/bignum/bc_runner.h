#pragma once

#include <string>

namespace formulon::bignum::testing {

// bc as an independent reference for the engine and the functions, where it is installed.
bool bcInstalled();
// The output of a bc program, run with bc's math library, without the final newline; long
// numbers come on one line.
std::string runBc(const std::string& program);

// mpmath as an exact reference for the functions (tests/bignum/mpmath_reference.py), where
// python3 has it.
bool mpmathInstalled();
// One line per request "function argument digits shift" in, one value per request out.
std::string runMpmathReference(const std::string& requests);

}  // namespace formulon::bignum::testing
