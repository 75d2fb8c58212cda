#pragma once

#include "core/program_state.h"
#include "platform/headless.h"

namespace formulon::testing {

// A fresh App on a headless platform: keys from a script, sounds into a log, a fixed clock.
struct TestApp {
  platform::HeadlessPlatform headless;
  App app{headless.platform};

  platform::HeadlessKeyboard& keys() { return headless.keyboard; }
  const std::vector<std::string>& sounds() const { return headless.sound.log(); }
  platform::TextScreen& screen() { return headless.screen; }
};

}  // namespace formulon::testing
