#pragma once

#include <string>
#include <string_view>

namespace formulon::platform {

// A text as it may reach a terminal in a message: well-formed UTF-8 stays as it is; control
// characters (C0, DEL and the C1 range) and bytes that are no UTF-8 are written as \xHH, so that
// a file name cannot move the cursor, set the window title or switch a mode.
std::string printableText(std::string_view text);

}  // namespace formulon::platform
