// A full sheet (2001 lines of 2000 characters) loaded from and saved to the working file, the
// resident memory of the program holding it, and one main-loop pass of moving down a line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/main_loop.h"
#include "platform/headless.h"
#include "screen/layout.h"
#include "screen/sheet_view.h"
#include "state/app.h"
#include "workfile/working_file.h"

namespace {

using namespace formulon;

std::string scratchFile() {
  static const std::string directory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "formulon-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return directory + "/TALLY.FML";
}

void fillSheet(App& app) {
  app.state.lastLine = LastLineIndex;
  for (int i = 0; i <= LastLineIndex; ++i) {
    app.sheet.line(i).assign(LineCapacity, static_cast<char>('0' + i % 10));
  }
}

// Resident memory of this process in bytes, from /proc/self/status.
double residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

// The working file of a full sheet, in the scratch folder.
void writeFullSheet() {
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  fillSheet(*app);
  app->state.workFilePath = scratchFile();
  workfile::saveWorkingFile(*app, app->state.workFilePath);
}

void BM_SaveFullSheet(benchmark::State& state) {
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  fillSheet(*app);
  app->state.workFilePath = scratchFile();
  for (auto _ : state) {
    if (!workfile::saveWorkingFile(*app, app->state.workFilePath))
      state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2001 * 2002);
}

// A start loads into an empty sheet: the texts of the lines are made anew, not reused.
void emptySheet(benchmark::State& state, App& app) {
  state.PauseTiming();
  app.sheet.clearTexts();
  state.ResumeTiming();
}

void BM_LoadFullSheet(benchmark::State& state) {
  writeFullSheet();
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  for (auto _ : state) {
    emptySheet(state, *app);
    workfile::loadWorkingFile(*app, platform::ByteFile::openForUpdate(scratchFile()));
    if (app->state.lastLine != LastLineIndex) state.SkipWithError("short load");
  }
  state.counters["resident_MB"] = residentBytes() / (1024 * 1024);
}

// The full sheet loaded and saved again, as a start and an F10 do with it.
void BM_LoadAndSaveFullSheet(benchmark::State& state) {
  writeFullSheet();
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  app->state.workFilePath = scratchFile();
  for (auto _ : state) {
    emptySheet(state, *app);
    workfile::loadWorkingFile(*app, platform::ByteFile::openForUpdate(scratchFile()));
    if (!workfile::saveWorkingFile(*app, app->state.workFilePath))
      state.SkipWithError("save failed");
  }
}

// The same bytes read and written by plain system calls: read the file whole, write a new one
// beside it, sync it and rename it over the old one. The peer of the load and save above.
void BM_LoadAndSaveReferenceC(benchmark::State& state) {
  writeFullSheet();
  const std::string path = scratchFile();
  const std::string temporary = path + ".tmp";
  std::string bytes;
  for (auto _ : state) {
    const int in = ::open(path.c_str(), O_RDONLY);
    struct stat info {};
    ::fstat(in, &info);
    bytes.resize(static_cast<std::size_t>(info.st_size));
    for (std::size_t got = 0; got < bytes.size();) {
      const ssize_t n = ::read(in, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(in);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
    }
    ::fsync(out);
    ::close(out);
    ::rename(temporary.c_str(), path.c_str());
  }
}

// Down inside the view: the command, the bounds steps, the status line and the sheet display (which
// skips the rows that are still right), as one pass of the main loop runs them around the editor.
void BM_MainLoopPassDown(benchmark::State& state) {
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  fillSheet(*app);
  screen::rebuildScreen(*app);
  for (auto _ : state) {
    app->state.currentLine = static_cast<std::int16_t>(app->state.currentLine % 1990);
    carryOutCommand(*app, exitWithCode(platform::scan::Down));
    keepInBounds(app->state);
    screen::drawStatusLine(*app);
    screen::drawSheet(*app);
  }
  benchmark::DoNotOptimize(app->screen().page(0));
}

BENCHMARK(BM_SaveFullSheet)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadFullSheet)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadAndSaveFullSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSaveReferenceC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainLoopPassDown)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
