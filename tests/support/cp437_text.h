#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/text.h"

namespace formulon::testing {

// The code page 437 bytes of a UTF-8 text, so that a test writes £, Σ and ƒ as they look. A text
// with no such form is a mistake in the test: it stops the test program with the text named.
// Free of GoogleTest, so that the fuzz targets' shared sheet can be written the same way.
inline std::string cp437(std::string_view utf8) {
  char32_t missing = 0;
  const std::optional<Text> text = platform::fromUtf8(utf8, missing);
  if (!text) {
    std::fprintf(stderr, "no code page 437 form: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
    std::abort();
  }
  return std::string(*text);
}

// The same as a text of the program.
inline Text cp437Text(std::string_view utf8) {
  return toText(cp437(utf8));
}

}  // namespace formulon::testing
