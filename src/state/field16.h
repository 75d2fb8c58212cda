#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace formulon {

// The state fields are 16-bit, as the working file's settings and the screen arithmetic expect.
// A computation that leaves that range is handled by one of three policies, each named for what
// it does with such a value.

inline constexpr std::int64_t FieldMin = std::numeric_limits<std::int16_t>::min();
inline constexpr std::int64_t FieldMax = std::numeric_limits<std::int16_t>::max();

constexpr bool fitsField(std::int64_t value) {
  return value >= FieldMin && value <= FieldMax;
}

// Refuse: a value outside the range is a failed step and the field keeps its value. Returns
// whether it was assigned.
inline bool assignIfFits(std::int16_t& field, std::int64_t value) {
  if (!fitsField(value)) return false;
  field = static_cast<std::int16_t>(value);
  return true;
}

// Saturate: the nearest 16-bit value, so that absurd settings from a damaged working file cannot
// turn into their opposites.
constexpr std::int16_t saturatedField(std::int64_t value) {
  return static_cast<std::int16_t>(value < FieldMin   ? FieldMin
                                   : value > FieldMax ? FieldMax
                                                      : value);
}

// Round, then refuse: a 64-bit value rounded to the nearest integer (halves to the even one, the
// default rounding mode); one that is not finite or does not fit leaves the field as it was.
inline bool assignRoundedIfFits(std::int16_t& field, double value) {
  if (!std::isfinite(value)) return false;
  const double rounded = std::nearbyint(value);
  if (rounded < static_cast<double>(FieldMin) || rounded > static_cast<double>(FieldMax)) {
    return false;
  }
  field = static_cast<std::int16_t>(rounded);
  return true;
}

}  // namespace formulon
