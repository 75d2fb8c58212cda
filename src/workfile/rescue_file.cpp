#include "workfile/rescue_file.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "workfile/working_file.h"

namespace formulon::workfile {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// "TALLY.FML" becomes "TALLY-20240131-235959.FML" (then "-2", "-3" ... while that exists), so the
// rescued sheet keeps the working file's extension and opens as a working file.
fs::path freeRescueName(const fs::path& directory, const std::string& workFilePath) {
  fs::path name = fs::path(workFilePath).filename();
  if (name.empty()) name = DefaultWorkFile;
  const std::string stem = name.stem().string() + "-" + timeStamp();
  const std::string extension = name.extension().string();
  fs::path candidate = directory / (stem + extension);
  std::error_code error;
  for (int count = 2; fs::exists(candidate, error) && count < 1000; ++count) {
    candidate = directory / (stem + "-" + std::to_string(count) + extension);
  }
  return candidate;
}

}  // namespace

std::string rescueDirectory() {
  // Relative values of XDG_DATA_HOME are to be ignored.
  const std::string dataHome = environment("XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome.front() == '/') return dataHome + "/formulon";
  const std::string home = environment("HOME");
  if (!home.empty()) return home + "/.local/share/formulon";
  return {};
}

std::string nextRescuePath(const App& app) {
  const std::string directory = rescueDirectory();
  if (directory.empty()) return {};
  return freeRescueName(directory, app.state.workFilePath).string();
}

std::string writeRescueFile(const App& app) {
  const std::string directory = rescueDirectory();
  // A folder that others may write to could hand the sheet to them, or swap the file.
  if (directory.empty() || !platform::makePrivateDirectory(directory.c_str())) return {};
  const std::string path = nextRescuePath(app);
  return writeWorkingFile(app, path, platform::NewFileMode::Private) ? path : std::string();
}

}  // namespace formulon::workfile
