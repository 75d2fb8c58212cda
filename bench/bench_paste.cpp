// A paste of lines into an empty sheet, served whole by the main loop (every pasted key through
// the key queue, the editor and the line breaks; past the sheet's 2001 lines the paste goes on
// beyond it), at three sizes: the bytes served a second do not fall as the paste grows, and 1 MB
// with 50,000 line breaks is served far within its bound of 2 s. bench/compare_paste.sh times
// the same paste through a real terminal.
#include <benchmark/benchmark.h>
#include <optional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "state/app.h"

namespace {

using namespace formulon;

// Lines of 19 characters and their line breaks: 20 bytes a line.
std::vector<platform::ScriptKey> paste(int lines) {
  std::string script = "<paste>";
  for (int i = 0; i < lines; ++i) {
    std::string line = std::to_string(i) + "*2+1-1+1-1+1";
    line.resize(19, '0');
    script += (i == 0 ? "" : "\n") + line;
  }
  script += "</paste>";
  std::vector<platform::ScriptKey> keys;
  std::string error;
  platform::parseKeyScript(script, keys, error);
  return keys;
}

void BM_Paste(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::vector<platform::ScriptKey> keys = paste(lines);
  for (auto _ : state) {
    state.PauseTiming();
    platform::HeadlessPlatform headless;
    headless.keyboard.append(keys);
    App app(headless.platform);
    setUpSheet(app, std::nullopt);
    state.ResumeTiming();
    try {
      mainLoop(app);
    } catch (const platform::InputEnded&) {
      // every pasted key has been served
    }
    benchmark::DoNotOptimize(app.state.lastLine);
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
