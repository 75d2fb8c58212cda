// A full sheet (2001 lines of 2000 characters) loaded from and saved to the working file, the
// resident memory of the program holding it, and one main-loop pass of moving down a line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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

void BM_SaveFullSheet(benchmark::State& state) {
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  fillSheet(*app);
  app->state.workFilePath = scratchFile();
  for (auto _ : state) {
    if (!workfile::saveWorkingFile(*app)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2001 * 2002);
}

void BM_LoadFullSheet(benchmark::State& state) {
  {
    platform::HeadlessPlatform headless;
    auto app = std::make_unique<App>(headless.platform);
    fillSheet(*app);
    app->state.workFilePath = scratchFile();
    workfile::saveWorkingFile(*app);
  }
  platform::HeadlessPlatform headless;
  auto app = std::make_unique<App>(headless.platform);
  for (auto _ : state) {
    std::optional<platform::ByteFile> file = platform::ByteFile::openForUpdate(scratchFile());
    workfile::loadWorkingFile(*app, file ? &*file : nullptr);
    if (app->state.lastLine != LastLineIndex) state.SkipWithError("short load");
  }
  state.counters["resident_MB"] = residentBytes() / (1024 * 1024);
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
BENCHMARK(BM_MainLoopPassDown)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
