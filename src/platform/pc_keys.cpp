/*
 * Maps a key and its modifiers to the code a PC keyboard would report, or to nothing where there
 * is none. keyOfNamedKey() reads a row of NamedKeyTable, altKeyOf() uses a table of letter scans
 * plus arithmetic for the digits, and ctrlKeyOf() computes control codes. The functions share only
 * constant tables, so they can be called in any order.
 */
#include "platform/pc_keys.h"

#include <array>

namespace formulon::platform {

namespace {

// Scan codes of one named key: alone, with Shift, with Ctrl, with Alt (0: no code).
struct NamedKeyCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// Indexed by NamedKey.
constexpr std::array<NamedKeyCodes, 22> NamedKeyTable = {{
    {scan::Up, scan::Up, 0, 0},
    {scan::Down, scan::Down, 0, 0},
    {scan::Left, scan::Left, scan::CtrlLeft, 0},
    {scan::Right, scan::Right, scan::CtrlRight, 0},
    {scan::Home, scan::Home, scan::CtrlHome, 0},
    {scan::End, scan::End, scan::CtrlEnd, 0},
    {scan::PgUp, scan::PgUp, scan::CtrlPgUp, 0},
    {scan::PgDn, scan::PgDn, scan::CtrlPgDn, 0},
    {scan::Ins, scan::Ins, 0, 0},
    {scan::Del, scan::Del, 0, 0},
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {0, 0, 0, 0},  // F11 and F12 are not reported by the keyboard the program was made for
    {0, 0, 0, 0},
}};

// Alt+a .. Alt+z: the scan code of the letter's key.
constexpr std::array<std::uint8_t, 26> AltLetterScans = {
    scan::AltA, scan::AltB, scan::AltC, scan::AltD, scan::AltE, scan::AltF, scan::AltG,
    scan::AltH, scan::AltI, scan::AltJ, scan::AltK, scan::AltL, scan::AltM, scan::AltN,
    scan::AltO, scan::AltP, scan::AltQ, scan::AltR, scan::AltS, scan::AltT, scan::AltU,
    scan::AltV, scan::AltW, scan::AltX, scan::AltY, scan::AltZ};

}  // namespace

std::optional<Key> keyOfNamedKey(NamedKey key, Modifiers modifiers) {
  // The index is not checked, so the table's rows must keep the order of NamedKey.
  const NamedKeyCodes& codes = NamedKeyTable[static_cast<std::size_t>(key)];
  // The first held modifier decides alone, and a 0 in its column is final: Alt+Shift+Up gives
  // nothing though Shift+Up has a code, and Ctrl+Alt+F1 gives 104, not 94.
  std::uint8_t code = modifiers.alt     ? codes.alt
                      : modifiers.ctrl  ? codes.ctrl
                      : modifiers.shift ? codes.shift
                                        : codes.plain;
  if (code == 0) return std::nullopt;
  return Key::extended(code);
}

std::optional<Key> altKeyOf(std::uint8_t ascii) {
  if (ascii >= 'A' && ascii <= 'Z') ascii = static_cast<std::uint8_t>(ascii - 'A' + 'a');
  if (ascii >= 'a' && ascii <= 'z') return Key::extended(AltLetterScans[ascii - 'a']);
  // Alt+1 .. Alt+9 are 120 .. 128, Alt+0 is 129.
  if (ascii >= '1' && ascii <= '9')
    return Key::extended(static_cast<std::uint8_t>(scan::Alt1 + ascii - '1'));
  // '0' sorts before '1', so the formula above would give 119 for it instead of 129.
  if (ascii == '0') return Key::extended(scan::Alt1 + 9);
  return std::nullopt;
}

std::optional<Key> ctrlKeyOf(std::uint8_t ascii) {
  // 'm' gives 13, the same plain byte as Enter, so the two cannot be told apart afterwards.
  if (ascii >= 'a' && ascii <= 'z') return Key::plain(static_cast<std::uint8_t>(ascii - 'a' + 1));
  if (ascii >= 'A' && ascii <= 'Z') return Key::plain(static_cast<std::uint8_t>(ascii - 'A' + 1));
  switch (ascii) {
    case '@':
    case '2':
    case ' ':
      // A plain key with byte 0 would count as extended with scan 0, so this code goes out as scan
      // 3.
      return Key::extended(scan::Nul);
    case '[':
      return Key::plain(27);
    case '\\':
      return Key::plain(28);
    case ']':
      return Key::plain(29);
    case '^':
    case '6':
      return Key::plain(30);
    case '_':
    case '-':
      return Key::plain(31);
    default:
      return std::nullopt;
  }
}

}  // namespace formulon::platform
