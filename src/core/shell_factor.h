#pragma once

#include <istream>
#include <string>
#include <vector>

#include "core/shell_output.h"
#include "core/shell_sheet.h"

namespace formulon {

// --factor: the prime factors of every number given, or of every number of standard input (the
// words between blanks, tabs and line breaks) when none is, written as factor(1) writes them:
// "N: p1 p2 p2 p3". The sheet's factor finder runs its chain of answers to the end, each number
// within the time limit; a number it stops prints the primes found and the part left, with a
// note. Returns false when a number was not one or was stopped.
bool factorNumbers(const std::vector<std::string>& numbers, const ShellSettings& settings,
                   std::istream& in, ShellWriter& writer);

}  // namespace formulon
