#include "core/recovery.h"

#include <utility>

#include "screen/memory_check.h"
#include "workfile/working_file.h"

namespace formulon {

std::string backupPath(const std::string& workFilePath) {
  std::string backup = workFilePath;
  if (backup.empty()) return "_";
  backup.back() = '_';
  return backup;
}

std::optional<platform::ByteFile> recoverFromMemoryFull(App& app) {
  app.sound().beep();
  ProgramState& state = app.state;
  const std::string workFilePath =
      std::exchange(state.workFilePath, backupPath(state.workFilePath));
  const bool saved = workfile::saveWorkingFile(app);
  // The normal name comes back before the memory-full screen waits, so a save on a signal in the
  // meantime goes to the working file, with the sheet still in place.
  std::string backup = std::exchange(state.workFilePath, workFilePath);
  double free = 123;
  screen::checkMemory(app, free);
  // The Escape that closed the screen ends an interruption by F1 on it, as a key in the editor
  // does: the reload evaluates the settings record, which an interruption would skip.
  app.state.interrupted = 0;
  if (!saved) return std::nullopt;
  std::optional<platform::ByteFile> file = platform::ByteFile::openForUpdate(backup);
  if (!file) return std::nullopt;  // the sheet is never cleared without a file that holds it
  app.sheet.clearTexts();
  return file;
}

}  // namespace formulon
