#pragma once

#include <string_view>

#include "core/program_state.h"

namespace formulon {

// Runs the program: start-up in its order (the working-file path from argumentText when it is
// longer than 3 characters, else "TALLY.FML"), then the main loop until F10 or Ctrl+C; the
// memory-full recovery re-enters at the loading step.
void startUp(App& app, std::string_view argumentText);

}  // namespace formulon
