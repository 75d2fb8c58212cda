#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"
#include "state/app.h"

namespace formulon {

// The big-number command "f": one step of the factor finder on the command line above the cursor
// (lineText[currentLine - 1]); returns the answer text for the line at the cursor. The answer is
// always the one its trial division gives; where that division would run long, it is found from
// the factorisation of the number, and the division goes on only as far as Escape needs.
Text factorCommand(App& app);

// What an answer of factorCommand says: a factor found ("fQ*P*C", the next command of the
// chain), the last factor found ("X*C 'No more factors"), N itself prime ("N 'No factors over
// B"), a search that Escape stopped ("N*L 'Last value tested"), or a number it refuses.
enum class FactorAnswer { Found, NoMoreFactors, Prime, Stopped, Refused };
FactorAnswer kindOfFactorAnswer(std::string_view answer);

// Where the factorising helper was looked for and whether it was found, for --version and --help.
std::string factorHelperReport();

}  // namespace formulon
