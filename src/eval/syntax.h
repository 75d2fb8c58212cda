#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/glyphs.h"

namespace formulon::eval {

// What a character of a formula is, in the order the classes are tested.
enum class CharClass : std::uint8_t {
  Skip,            // blank
  LabelReference,  // " and $
  LineNumber,      // #
  Factorial,       // ! after an operand
  Register,        // x y z f @ A-Z Ä Å Ö Ü ë
  Number,          // 0-9 . ,
  Additive,        // + -
  Multiply,        // * (skipped: multiplication is implicit)
  Pi,              // p
  BasePrefix,      // h o b
  Command,         // r
  Reserved,        // ƒ
  Prefix,          // pushed as a pending operator
  ClosingBracket,  // ) ] }
  Show,            // ?
  End,             // : '
  Mean,            // \ (backslash)
  RunningTotal,    // Σ
  Error,           // anything else: a beep
};

namespace detail {

using ClassTable = std::array<CharClass, 256>;

// Later rules only claim characters that no earlier rule took, so the first class that matches
// decides, exactly as the classes are tested one after the other.
constexpr ClassTable makeClassTable() {
  ClassTable table{};
  table.fill(CharClass::Error);
  auto claim = [&table](unsigned code, CharClass charClass) {
    if (table[code] == CharClass::Error) table[code] = charClass;
  };
  auto claimAll = [&claim](std::string_view characters, CharClass charClass) {
    for (char c : characters) claim(static_cast<unsigned char>(c), charClass);
  };
  auto claimRange = [&claim](char first, char last, CharClass charClass) {
    for (unsigned c = static_cast<unsigned char>(first); c <= static_cast<unsigned char>(last); ++c)
      claim(c, charClass);
  };
  claimAll(" ", CharClass::Skip);
  claimAll("\"$", CharClass::LabelReference);
  claimAll("#", CharClass::LineNumber);
  claimAll("!", CharClass::Factorial);
  claimAll("xyzf@", CharClass::Register);
  claimRange('A', 'Z', CharClass::Register);
  for (unsigned c : {glyph::UmlautA, glyph::RingA, glyph::UmlautO, glyph::UmlautU, glyph::UmlautE})
    claim(c, CharClass::Register);
  claimAll("0123456789.,", CharClass::Number);
  claimAll("+-", CharClass::Additive);
  claimAll("*", CharClass::Multiply);
  claimAll("p", CharClass::Pi);
  claimAll("hob", CharClass::BasePrefix);
  claimAll("r", CharClass::Command);
  claim(glyph::Florin, CharClass::Reserved);
  claimAll("|", CharClass::Prefix);
  claim(glyph::Pound, CharClass::Prefix);
  claimRange('a', 'z', CharClass::Prefix);
  claimAll("{/^([;<=>", CharClass::Prefix);
  claimAll(")]}", CharClass::ClosingBracket);
  claimAll("?", CharClass::Show);
  claimAll(":'", CharClass::End);
  claimAll("\\", CharClass::Mean);
  claim(glyph::Sigma, CharClass::RunningTotal);
  return table;
}

using FoldTable = std::array<std::uint8_t, 256>;

// å ä ö ü fold to Å Ä Ö Ü, v and m to V and M; ë has no upper-case form and stays.
constexpr FoldTable makeFoldTable() {
  FoldTable table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(c);
  table[glyph::SmallRingA] = glyph::RingA;
  table[glyph::SmallUmlautA] = glyph::UmlautA;
  table[glyph::SmallUmlautO] = glyph::UmlautO;
  table[glyph::SmallUmlautU] = glyph::UmlautU;
  table['v'] = 'V';
  table['m'] = 'M';
  return table;
}

inline constexpr ClassTable CharClasses = makeClassTable();
inline constexpr FoldTable Folding = makeFoldTable();

}  // namespace detail

inline std::uint8_t foldCharacter(std::uint8_t c) {
  return detail::Folding[c];
}

// The class of a folded character (m and v never reach the table: they fold to registers).
inline CharClass classOf(std::uint8_t folded) {
  return detail::CharClasses[folded];
}

// The value of a digit in a literal of the given base, or -1. Digits are not checked against the
// base ("b2" is 2); only base 16 knows the letters A-F, in either case.
inline int digitValue(std::uint8_t c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  }
  return -1;
}

}  // namespace formulon::eval
