// The working-file loader on any bytes: the sheet stays within lines 0..2001 and no line holds a
// record end. (The settings record is a formula, so its
// evaluation may write notice lines of its own into the sheet.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/hooks.h"
#include "platform/headless.h"
#include "state/app.h"
#include "workfile/working_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace formulon;
  const int memory = memfd_create("workfile", 0);
  if (memory < 0) return 0;
  if (size > 0 && write(memory, data, size) != static_cast<ssize_t>(size)) {
    close(memory);
    return 0;
  }
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate("/proc/self/fd/" + std::to_string(memory));
  close(memory);
  if (!file) return 0;

  platform::HeadlessPlatform headless;
  App app(headless.platform);
  wireHooks(app);
  workfile::loadWorkingFile(app, std::move(file));

  if (app.state.lastLine < 0 || app.state.lastLine > 2001) std::abort();
  for (int i = 0; i <= app.state.lastLine; ++i) {
    const Text& line = app.sheet.line(i);
    if (line.find_first_of("\r\n") != Text::npos) std::abort();
  }
  return 0;
}
