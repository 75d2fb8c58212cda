#pragma once

#include <cstdint>

namespace formulon::platform {

// The shape of a well-formed UTF-8 sequence, as told by its first byte: how many bytes follow
// and which values the first of them may take (this rules out overlong forms, surrogates and
// code points above U+10FFFF). A byte that cannot start a sequence has length 0.
struct Utf8Lead {
  int following = 0;
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  char32_t bits = 0;  // the code point bits the first byte carries
};

constexpr Utf8Lead utf8Lead(std::uint8_t byte) {
  if (byte < 0xC2 || byte > 0xF4) return {};
  if (byte < 0xE0) return {1, 0x80, 0xBF, static_cast<char32_t>(byte & 0x1F)};
  if (byte == 0xE0) return {2, 0xA0, 0xBF, 0};
  if (byte == 0xED) return {2, 0x80, 0x9F, 0xD};
  if (byte < 0xF0) return {2, 0x80, 0xBF, static_cast<char32_t>(byte & 0x0F)};
  if (byte == 0xF0) return {3, 0x90, 0xBF, 0};
  if (byte == 0xF4) return {3, 0x80, 0x8F, 4};
  return {3, 0x80, 0xBF, static_cast<char32_t>(byte & 0x07)};
}

constexpr bool isUtf8Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace formulon::platform
