// The key-script parser on any bytes: it never reads outside its text, never yields more keys
// than the script has bytes, and a refusal names a line and a column inside the script.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<formulon::platform::ScriptKey> keys;
  std::string error;
  if (formulon::platform::parseKeyScript(script, keys, error)) {
    if (keys.size() > size || !error.empty()) std::abort();
    return 0;
  }
  int line = 0;
  int column = 0;
  if (std::sscanf(error.c_str(), "line %d, column %d: ", &line, &column) != 2) std::abort();
  std::size_t lines = 1;
  for (char c : script) lines += c == '\n';
  if (line < 1 || static_cast<std::size_t>(line) > lines || column < 1 ||
      static_cast<std::size_t>(column) > size) {
    std::abort();
  }
  return 0;
}
