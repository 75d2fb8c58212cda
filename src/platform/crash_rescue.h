#pragma once

#include <string>

namespace formulon::platform {

// What a crash signal writes before the program dies: a copy of the working file, made ready on
// the main flow whenever the program waits for a key, so that the handler needs no memory, no
// formatting and no lock: only open, write, fsync and close.
struct CrashRescue {
  std::string directory;     // made if absent; used only when private (makePrivateDirectory)
  std::string path;          // a new file in it, mode 0600
  std::string bytes;         // the working file's content
  std::string savedNotice;   // for standard error when the copy was written
  std::string failedNotice;  // for standard error when it could not be
};

// Keeps the rescue for a crash from now on, in place of the one kept before.
void keepCrashRescue(CrashRescue rescue);
// Writes the rescue kept last, and its notice to standard error; nothing when none was kept.
// Async-signal-safe.
void writeCrashRescue() noexcept;

}  // namespace formulon::platform
