#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "state/app.h"

namespace formulon {

// The backup name: workFilePath with its last character replaced by "_" (TALLY.FML: TALLY.FM_).
std::string backupPath(const std::string& workFilePath);

// The memory-full recovery, once a TextMemoryFull (text memory short while lines are inserted or
// edited, or a text too large for the pool) has reached the top of the program: saves the sheet
// under the backup name, shows the memory-full screen until Escape, clears every line text and
// returns the backup opened for the reload. When the backup could not be written (the disk-error
// message has been shown) it returns nothing and the sheet stays as it is.
std::optional<platform::ByteFile> recoverFromMemoryFull(App& app);

}  // namespace formulon
