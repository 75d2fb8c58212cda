#pragma once

#include "core/big_hooks.h"
#include "core/program_state.h"
#include "platform/headless.h"

namespace formulon::testing {

// A fresh App on a headless platform: keys from a script, sounds into a log, a fixed clock,
// and the big-number hooks wired to the evaluator and the screen.
struct TestApp {
  TestApp() { wireBigNumberHooks(app); }

  platform::HeadlessPlatform headless;
  App app{headless.platform};

  platform::HeadlessKeyboard& keys() { return headless.keyboard; }
  const std::vector<std::string>& sounds() const { return headless.sound.log(); }
  platform::TextScreen& screen() { return headless.screen; }
};

}  // namespace formulon::testing
