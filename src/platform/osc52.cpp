#include "platform/osc52.h"

#include <algorithm>
#include <cstdint>

namespace formulon::platform {

namespace {

constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Each three bytes give four digits of six bits; a last group of one or two bytes gives two or
// three digits and is padded with "=".
std::string base64Of(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group <<= 8;
      if (k < count) group |= static_cast<std::uint8_t>(bytes[i + k]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= count ? Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

// "c" names the clipboard (not the primary selection); BEL ends the sequence, which every
// terminal that takes OSC 52 accepts.
std::string clipboardSequence(std::string_view utf8) {
  return "\x1b]52;c;" + base64Of(utf8) + "\a";
}

}  // namespace formulon::platform
