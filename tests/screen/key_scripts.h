#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "headless_app.h"
#include "platform/key_script.h"

namespace formulon::testing {

// Appends the keys of a key script (<Enter>, <F4>, <A-r>, <C-v>, <now>, ...) to the test keyboard.
inline void appendKeys(HeadlessApp& t, std::string_view script) {
  std::vector<platform::ScriptKey> keys;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript(script, keys, error)) << error;
  t.keys().append(keys);
}

}  // namespace formulon::testing
