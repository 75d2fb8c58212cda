#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace formulon::platform {

// The modifiers a key can be reported with. Where several are held the PC keyboard looks at
// Alt first, then Ctrl, then Shift, and so do these functions.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The keys with a name of their own; the PC codes of each are in a table in pc_keys.cpp.
enum class NamedKey : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// Function key n (1..12) as a NamedKey.
constexpr NamedKey functionKey(int n) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// The PC key for a named key with modifiers; nothing where the PC keyboard gives no code
// (Ctrl+Up, F11, ...). Shift alone on a cursor key gives the key itself.
std::optional<Key> keyOfNamedKey(NamedKey key, Modifiers modifiers);

// Alt with a letter (either case) or a digit: the key's extended code; nothing for other bytes.
std::optional<Key> altKeyOf(std::uint8_t ascii);

// Ctrl with a printable ASCII character: Ctrl+letters 1..26, Ctrl+[ \ ] ^ _ 27..31, Ctrl+@ 0;3.
std::optional<Key> ctrlKeyOf(std::uint8_t ascii);

}  // namespace formulon::platform
