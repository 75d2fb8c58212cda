#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The code point of the sequence at position, which moves past it; nothing for a malformed
// sequence, position then standing after its lead byte and the well-formed bytes that followed.
constexpr std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<std::uint8_t>(text[position++]);
  if (lead < 0x80) return lead;
  const Utf8Lead shape = utf8Lead(lead);
  if (shape.following == 0) return std::nullopt;
  char32_t cp = shape.bits;
  for (int i = 0; i < shape.following; ++i) {
    if (position >= text.size()) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(text[position]);
    const bool valid =
        i == 0 ? byte >= shape.secondLow && byte <= shape.secondHigh : isUtf8Continuation(byte);
    if (!valid) return std::nullopt;
    ++position;
    cp = (cp << 6) | (byte & 0x3F);
  }
  return cp;
}

}  // namespace formulon::platform
