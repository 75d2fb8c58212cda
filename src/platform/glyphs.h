#pragma once

#include <cstdint>

// Bytes of code page 437 with a meaning of their own: one name each, used everywhere.
namespace formulon::glyph {
inline constexpr std::uint8_t Pound = 0x9C;    // £, line reference
inline constexpr std::uint8_t Florin = 0x9F;   // ƒ, reserved for the inverse function
inline constexpr std::uint8_t Sigma = 0xE4;    // Σ, the running-total marker Tab writes
inline constexpr std::uint8_t Degree = 0xF8;   // °, sexagesimal output
inline constexpr std::uint8_t RingA = 0x8F;    // Å
inline constexpr std::uint8_t UmlautA = 0x8E;  // Ä
inline constexpr std::uint8_t UmlautO = 0x99;  // Ö
inline constexpr std::uint8_t UmlautU = 0x9A;  // Ü
inline constexpr std::uint8_t UmlautE = 0x89;  // ë, a register with no upper-case form
// The small forms, which name the same registers as the capitals.
inline constexpr std::uint8_t SmallRingA = 0x86;    // å
inline constexpr std::uint8_t SmallUmlautA = 0x84;  // ä
inline constexpr std::uint8_t SmallUmlautO = 0x94;  // ö
inline constexpr std::uint8_t SmallUmlautU = 0x81;  // ü
}  // namespace formulon::glyph
