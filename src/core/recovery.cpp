#include "core/recovery.h"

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
  // workFilePath keeps the working file's name throughout: a signal served while the backup's
  // disk-error message or the memory-full screen waits saves the sheet under that name.
  const std::string backup = backupPath(app.state.workFilePath);
  const bool saved = workfile::saveWorkingFile(app, backup);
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
