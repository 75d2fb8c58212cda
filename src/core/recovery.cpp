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
  if (!saved) return std::nullopt;
  std::optional<platform::ByteFile> file = platform::ByteFile::openForUpdate(backup);
  if (!file) return std::nullopt;  // the sheet is never cleared without a file that holds it
  app.sheet.clearTexts();
  return file;
}

}  // namespace formulon
