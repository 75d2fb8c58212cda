#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/text.h"

namespace formulon::testing {

// The code page 437 bytes of a UTF-8 text, so that a test writes £, Σ and ƒ as they look.
inline std::string cp437(std::string_view utf8) {
  char32_t missing = 0;
  const std::optional<Text> text = platform::fromUtf8(utf8, missing);
  EXPECT_TRUE(text.has_value()) << "no code page 437 form: " << utf8;
  return text ? std::string(*text) : std::string();
}

// The same as a text of the program.
inline Text cp437Text(std::string_view utf8) {
  return toText(cp437(utf8));
}

}  // namespace formulon::testing
