#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "state/app.h"
#include "state/text_pool.h"
#include "text_memory.h"

namespace formulon::testing {

// A fresh App on a headless platform: keys from a script, sounds into a log, a fixed clock. Its
// hooks are left empty, so that a test of a layer below core needs nothing above that layer;
// test_app.h wires them as the program does.
struct HeadlessApp {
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
