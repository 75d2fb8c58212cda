#pragma once

#include <cstdint>
#include <string_view>

#include "state/app.h"

namespace formulon::screen {

// Writes text at row, column in the colour in force. A position outside the screen skips the
// whole step, so nothing lands where the print position happened to be; text running past
// column 80 is cut there.
bool printAt(App& app, int row, int column, std::string_view text);
// Writes blanks from the print position up to (not including) column, as the print zones and
// column moves of the status line do; nothing when the position is already there or beyond.
void padTo(App& app, int column);
// The band background of a sheet line: bandColor1 for index modulo 6 of 3, 4 or 5, else
// bandColor2 (three-line bands, starting with bandColor2 at line 1).
int bandBackground(const ProgramState& state, int lineIndex);

}  // namespace formulon::screen
