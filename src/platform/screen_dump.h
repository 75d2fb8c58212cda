#pragma once

#include <string>

#include "platform/text_screen.h"

namespace formulon::platform {

// A page as 25 lines of 80 characters, UTF-8, each cell as its CP437 glyph, each line ending "\n".
std::string screenText(const TextScreen& screen, int page);
// A page as 25 lines of 80 two-digit hex attributes (background digit, then foreground digit).
std::string screenAttributes(const TextScreen& screen, int page);
// The page shown and the cursor, as two lines:
//   page 1
//   cursor 25 3 shape 10 13 hidden
// (row and column 1-based, then the first and last scan line of the cursor's shape).
std::string screenState(const TextScreen& screen);

}  // namespace formulon::platform
