#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_script.h"
#include "state/commands.h"

namespace formulon::testing {

// The editor exit with the code of the key a key script names ("<Up>", "<A-z>", "<Esc>", "Σ"):
// an extended key's scan code, any other key's byte; "" for Ctrl+Enter on a blank line.
inline EditorExit exitOfKey(std::string_view key) {
  if (key.empty()) return EditorExit{Command::BlankCommandLine, 0};
  std::vector<platform::ScriptKey> keys;
  std::string error;
  EXPECT_TRUE(platform::parseKeyScript(key, keys, error)) << error;
  EXPECT_EQ(keys.size(), 1U) << key;
  if (keys.empty()) return EditorExit{};
  const platform::Key named = keys.front().key;
  return exitWithCode(named.isExtended() ? named.scan : named.byte);
}

}  // namespace formulon::testing
