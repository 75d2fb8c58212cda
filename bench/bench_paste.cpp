// A paste of lines into an empty sheet, served whole by the program (start-up, every pasted key
// through the key queue, the editor and the line breaks, then F10 and the save), at three sizes:
// the bytes served a second stay the same however large the paste, and 1 MB with 50,000 line
// breaks is served far within its bound of 2 s. bench/compare_paste.sh times the same paste
// through a real terminal.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/startup.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "state/app.h"

namespace {

using namespace formulon;

std::string scratchFile() {
  static const std::string directory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "formulon-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return directory + "/PASTE.FML";
}

// Lines of 19 characters and their line breaks: 20 bytes a line.
std::vector<platform::ScriptKey> pasteThenExit(int lines) {
  std::string script = "<paste>";
  for (int i = 0; i < lines; ++i) {
    std::string line = std::to_string(i) + "*2+1-1+1-1+1";
    line.resize(19, '0');
    script += (i == 0 ? "" : "\n") + line;
  }
  script += "</paste><F10>";
  std::vector<platform::ScriptKey> keys;
  std::string error;
  platform::parseKeyScript(script, keys, error);
  return keys;
}

void BM_Paste(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::vector<platform::ScriptKey> keys = pasteThenExit(lines);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(scratchFile());
    platform::HeadlessPlatform headless;
    headless.keyboard.append(keys);
    App app(headless.platform);
    state.ResumeTiming();
    benchmark::DoNotOptimize(startUp(app, scratchFile()));
  }
  state.SetBytesProcessed(state.iterations() * lines * 20);
}

BENCHMARK(BM_Paste)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
