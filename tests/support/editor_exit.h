#pragma once

#include <cstdint>
#include <string_view>

#include "state/commands.h"

namespace formulon::testing {

// An editor exit written as the code the line editor hands back ("" for Ctrl+Enter on a blank
// line); the command follows from the code, as in the editor.
inline EditorExit exitOf(std::string_view code) {
  if (code.empty()) return EditorExit{Command::BlankCommandLine, 0};
  return exitWithCode(static_cast<std::uint8_t>(code[0]));
}

}  // namespace formulon::testing
