#pragma once

#include <array>
#include <cstdint>

#include "platform/glyphs.h"
#include "platform/text.h"
#include "state/app.h"

namespace formulon::eval {

namespace detail {

// The bank index of each register character: @ 0, A-Z 1-26, Å 27, Ä 28, Ö 29, Ü 30, ë 31.
constexpr std::array<std::int8_t, 256> makeBankIndex() {
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  index['@'] = 0;
  for (int c = 'A'; c <= 'Z'; ++c)
    index[static_cast<unsigned>(c)] = static_cast<std::int8_t>(c - 64);
  index[glyph::RingA] = 27;
  index[glyph::UmlautA] = 28;
  index[glyph::UmlautO] = 29;
  index[glyph::UmlautU] = 30;
  index[glyph::UmlautE] = 31;
  return index;
}

inline constexpr std::array<std::int8_t, 256> BankIndex = makeBankIndex();

}  // namespace detail

// The bank index of a register character (@ A-Z Å Ä Ö Ü ë), or -1.
inline int bankIndex(int c) {
  return c < 0 || c > 255 ? -1 : detail::BankIndex[static_cast<unsigned>(c)];
}

// The text the show command writes after "'= " for notation h, o, b (base 16, 8, 2), g
// (sexagesimal) or d (decimal): a blank or "-" for the sign, then the digits.
Text showText(double v, int notation);

}  // namespace formulon::eval
