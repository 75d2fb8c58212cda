#pragma once

#include "core/hooks.h"
#include "headless_app.h"

namespace formulon::testing {

// A fresh App on a headless platform with the hooks of the lower layers wired to the evaluator
// and the screen, as the program wires them.
struct TestApp : HeadlessApp {
  TestApp() { wireHooks(app); }
};

}  // namespace formulon::testing
