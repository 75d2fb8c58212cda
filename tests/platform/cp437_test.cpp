/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, first on named
 * samples and then over the byte range. Drawing and typing are not exact inverses, and the tests
 * spell out where they differ.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace formulon::platform {
namespace {

TEST(Cp437, GlyphsOfNamedBytes) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x0D, "♪"}, {0x1B, "←"}, {0x1F, "▼"},
      {'A', "A"},  {0x7F, "⌂"}, {0x84, "ä"}, {0x89, "ë"}, {0x8F, "Å"},
      {0x9C, "£"}, {0x9F, "ƒ"}, {0xB3, "│"}, {0xDB, "█"}, {0xE1, "ß"},
      {0xE4, "Σ"}, {0xF5, "⌡"}, {0xF8, "°"}, {0xFB, "√"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryGlyphIsPrintableUtf8AndDistinct) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it draws a blank, the glyph of 0x20, and would break the
  // distinctness. The counter is an int since a uint8_t would wrap at 255 and loop forever.
  for (int b = 1; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    for (char c : glyphUtf8(byte)) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << "byte " << b << " draws a control byte";
    }
    EXPECT_TRUE(seen.insert(codePointOf(byte)).second) << "byte " << b << " shares its glyph";
  }
}

TEST(Cp437, CodePointsFindTheirByteBack) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x15) continue;  // its glyph "§" types 0xF5 instead
    auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(byteOfCodePoint(codePointOf(byte)), byte) << b;
  }
}

TEST(Cp437, TypedCharactersMapToTheirBytes) {
  struct Case {
    char32_t codePoint;
    std::optional<std::uint8_t> byte;
  };
  // Several characters may share a byte: both ß, the glyph of 0xE1, and the typed β lead there.
  // Control characters and code points without a glyph give no byte.
  const Case cases[] = {
      {U'§', 0xF5}, {U'£', 0x9C}, {U'ä', 0x84},  {U'Å', 0x8F},   {U'ë', 0x89},      {U'°', 0xF8},
      {U'ƒ', 0x9F}, {U'a', 'a'},  {U' ', ' '},   {U'β', 0xE1},   {U'€', {}},        {U'\t', {}},
      {0x00, {}},   {0x7F, {}},   {0x1F600, {}}, {0x110000, {}}, {U'\u00A0', 0xFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(byteOfCodePoint(c.codePoint), c.byte) << unsigned(c.codePoint);
}

TEST(Cp437, TextToUtf8) {
  EXPECT_EQ(toUtf8(std::string("\x9C"
                               "12+\x01\x0A",
                               6)),
            "£12+☺◙");
  // The explicit length keeps the NUL inside the string, which a plain literal would end at.
  EXPECT_EQ(toUtf8(std::string("a\0b", 3)), "a b");
  EXPECT_EQ(toUtf8(""), "");
}

}  // namespace
}  // namespace formulon::platform
