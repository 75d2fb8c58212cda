#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_script.h"
#include "state/commands.h"

namespace formulon::testing {

// An editor exit written as the code the line editor hands back ("" for Ctrl+Enter on a blank
// line); the command follows from the code, as in the editor.
inline EditorExit exitOf(std::string_view code) {
  if (code.empty()) return EditorExit{Command::BlankCommandLine, 0};
  return exitWithCode(static_cast<std::uint8_t>(code[0]));
}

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
