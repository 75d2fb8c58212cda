#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/app.h"

namespace formulon {

// What a copy of a line's value takes (code page 437): an answer line of a big-number command
// ("=" and the answer) gives its number in full, without the remainder mark; a line that is a
// number as it stands (pi times a number, a number typed in) gives that number; any other formula
// its value as the show command writes it, with all 16 digits and without the blank of a
// positive sign (a zero as 0). A comment line has no value.
std::optional<std::string> valueToCopy(std::string_view text, double value);

// Alt+W: the current line's value to the clipboard. Alt+L: its text. The status line tells what
// was copied, or that nothing was, with a beep: a comment has no value, an empty line no text, and
// a terminal without a clipboard (the Linux console) takes nothing.
void copyLineValue(App& app);
void copyLineText(App& app);

}  // namespace formulon
