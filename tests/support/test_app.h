#pragma once

#include <vector>

#include "core/hooks.h"
#include "platform/headless.h"
#include "state/app.h"
#include "text_memory.h"

namespace formulon::testing {

// A fresh App on a headless platform: keys from a script, sounds into a log, a fixed clock,
// and the big-number hooks wired to the evaluator and the screen.
struct TestApp {
  TestApp() { wireHooks(app); }

  platform::HeadlessPlatform headless;
  App app{headless.platform};

  platform::HeadlessKeyboard& keys() { return headless.keyboard; }
  const std::vector<std::string>& sounds() const { return headless.sound.log(); }
  platform::TextScreen& screen() { return headless.screen; }
};

// Puts lines into the sheet from index 0 on; the last of them becomes the last line.
inline void loadSheet(App& app, const std::vector<Text>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) app.sheet.line(static_cast<int>(i)) = lines[i];
  app.state.lastLine = static_cast<std::int16_t>(static_cast<int>(lines.size()) - 1);
}

}  // namespace formulon::testing
