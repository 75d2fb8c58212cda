#pragma once

#include <string>

namespace formulon::bignum::testing {

// bc as an independent reference for the engine and the functions, where it is installed.
bool bcInstalled();
// The output of a bc program, run with bc's math library, without the final newline; long
// numbers come on one line.
std::string runBc(const std::string& program);

}  // namespace formulon::bignum::testing
