#pragma once

#include "core/program_state.h"

namespace formulon {

// Entered when text memory is short while lines are inserted or edited: unwinds to the top of
// the program (MemoryFullRestart), which saves the backup and reloads. Never returns.
[[noreturn]] void memoryFullRecovery(App& app);

}  // namespace formulon
