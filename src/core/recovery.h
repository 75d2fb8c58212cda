#pragma once

#include <optional>
#include <string>

#include "core/program_state.h"
#include "platform/files.h"

namespace formulon {

// Entered when text memory is short while lines are inserted or edited: unwinds to the top of
// the program (MemoryFullRestart), which runs recoverFromMemoryFull and reloads. Never returns.
[[noreturn]] void memoryFullRecovery(App& app);

// The backup name: workFilePath with its last character replaced by "_" (TALLY.FML: TALLY.FM_).
std::string backupPath(const std::string& workFilePath);

// The recovery proper, once MemoryFullRestart has reached the top: saves the sheet under the
// backup name, shows the memory-full screen until Escape, clears every line text and returns the
// backup opened for the reload. When the backup could not be written (the disk-error message has
// been shown) it returns nothing and the sheet stays as it is.
std::optional<platform::ByteFile> recoverFromMemoryFull(App& app);

}  // namespace formulon
