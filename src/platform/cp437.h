#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace formulon::platform {

// Code page 437 <-> Unicode for all 256 bytes, the control range included (0x01 is U+263A,
// 0x7F is U+2302): every byte on screen is drawn as its glyph, never as a control byte.
char32_t codePointOf(std::uint8_t byte);
// The UTF-8 form of the glyph of byte.
std::string_view glyphUtf8(std::uint8_t byte);
// The byte whose glyph is this code point, if any. "§" (U+00A7) gives 0xF5, as on the keyboards
// the program was made for.
std::optional<std::uint8_t> byteOfCodePoint(char32_t codePoint);
// A CP437 text as UTF-8 glyphs.
std::string toUtf8(std::string_view cp437);
// A UTF-8 text as CP437 bytes: ASCII as itself, every other character as the byte of its glyph.
// Nothing when the text is not UTF-8 or holds a character code page 437 lacks; missing then
// names that character (0 for malformed UTF-8).
std::optional<Text> fromUtf8(std::string_view utf8, char32_t& missing);
// A code point as messages name it: "U+20AC".
std::string codePointName(char32_t codePoint);

// The letters of code page 437 that have two cases: A-Z and the capitals Ä Ö Ü É Ñ Å Ç with
// their small forms. Every other byte is its own upper and lower case.
std::uint8_t upperCase(std::uint8_t byte);
std::uint8_t lowerCase(std::uint8_t byte);

}  // namespace formulon::platform
