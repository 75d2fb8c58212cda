#include "platform/key_decoder.h"

#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_keys.h"
#include "platform/utf8.h"

namespace formulon::platform {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::string_view PasteEndMarker = BracketedPasteEnd.substr(1);  // after the Esc
constexpr int KeyReleased = 3;  // kitty's event type of a released key

void emit(std::vector<DecodedInput>& out, Key key) {
  out.push_back(DecodedInput{DecodedInput::Kind::Key, key});
}
void emitBeep(std::vector<DecodedInput>& out) {
  out.push_back(DecodedInput{DecodedInput::Kind::Beep, Key{}});
}
void emit(std::vector<DecodedInput>& out, std::optional<Key> key) {
  if (key) emit(out, *key);
}

// The modifier parameter of xterm-style sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Super,
// 16 Hyper, 32 Meta, 64 Caps Lock, 128 Num Lock). Meta counts as Alt; the rest are ignored.
Modifiers modifiersOf(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{.shift = (bits & 1) != 0, .alt = (bits & 34) != 0, .ctrl = (bits & 4) != 0};
}

// The keys whose sequence ends in a letter: CSI A .. and SS3 A ..
std::optional<NamedKey> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return NamedKey::Up;
    case 'B':
      return NamedKey::Down;
    case 'C':
      return NamedKey::Right;
    case 'D':
      return NamedKey::Left;
    case 'H':
      return NamedKey::Home;
    case 'F':
      return NamedKey::End;
    case 'P':
      return NamedKey::F1;
    case 'Q':
      return NamedKey::F2;
    case 'R':
      return NamedKey::F3;
    case 'S':
      return NamedKey::F4;
    default:
      return std::nullopt;
  }
}

// rxvt reports modified arrows with lower-case finals: CSI a..d with Shift, SS3 a..d with Ctrl.
std::optional<NamedKey> rxvtArrow(std::uint8_t final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return letterKey(static_cast<std::uint8_t>(final - 'a' + 'A'));
}

// CSI code ~ : the key of each code, and whether the code itself means Shift held
// (rxvt and the Linux console send Shift+F3..F10 as F13..F20).
struct TildeKey {
  bool known = false;
  NamedKey key = NamedKey::Home;
  bool shift = false;
};

// Indexed by the code.
constexpr std::array<TildeKey, 35> TildeKeys = [] {
  std::array<TildeKey, 35> table{};
  auto set = [&table](int code, NamedKey key, bool shift = false) {
    table[static_cast<std::size_t>(code)] = TildeKey{true, key, shift};
  };
  set(1, NamedKey::Home);
  set(2, NamedKey::Ins);
  set(3, NamedKey::Del);
  set(4, NamedKey::End);
  set(5, NamedKey::PgUp);
  set(6, NamedKey::PgDn);
  set(7, NamedKey::Home);  // rxvt
  set(8, NamedKey::End);   // rxvt
  const int functionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  for (int i = 0; i < 10; ++i) set(functionCodes[i], functionKey(i + 1));
  set(23, NamedKey::F11);
  set(24, NamedKey::F12);
  const int shiftedCodes[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) set(shiftedCodes[i], functionKey(i + 3), true);
  return table;
}();

// SS3 keys of the application keypad, from 'j' on: * + , - . / 0 .. 9.
constexpr std::string_view KeypadCharacters = "*+,-./0123456789";

// Kitty reports the keypad keys by private code points from 57399 on.
constexpr char32_t KittyKeypadFirst = 57399;
constexpr std::string_view KittyKeypadCharacters = "0123456789./*-+\r=,";
constexpr std::array<NamedKey, 10> KittyKeypadKeys = {
    NamedKey::Left, NamedKey::Right, NamedKey::Up,  NamedKey::Down, NamedKey::PgUp,
    NamedKey::PgDn, NamedKey::Home,  NamedKey::End, NamedKey::Ins,  NamedKey::Del};

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedInput>& out) {
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::Ground:
        ground(byte, out);
        break;
      case State::Utf8:
        utf8(byte, out);
        break;
      case State::Escape:
        escape(byte, out);
        break;
      case State::Sequence:
        sequence(byte, out);
        break;
      case State::LinuxFunction:
        linuxFunction(byte, out);
        break;
      case State::PasteEnd:
        pasteEnd(byte, out);
        break;
    }
  }
}

void KeyDecoder::timeout(std::vector<DecodedInput>& out) {
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      emit(out, Key::plain(keycode::Escape));
      if (escapeDoubled_) emit(out, Key::plain(keycode::Escape));
      break;
    case State::Sequence:
      // Esc and "O" or "[" alone were Alt with that key; anything longer was cut off.
      if (length_ == 0) {
        if (alt_) emit(out, Key::plain(keycode::Escape));
        emit(out, altKeyOf(introducer_));
      }
      break;
    case State::LinuxFunction:
      break;
    case State::Utf8:
      if (!utf8Drop_) emitBeep(out);
      break;
    case State::PasteEnd:
      pasteMarkerStart(out);
      break;
  }
  state_ = State::Ground;
  escapeDoubled_ = false;
}

void KeyDecoder::endPaste(std::vector<DecodedInput>& out) {
  if (state_ == State::PasteEnd) timeout(out);  // the marker's start was pasted text
  paste_ = false;
}

Key KeyDecoder::textKey(std::uint8_t byte) const {
  return paste_ ? Key::pastedText(byte) : Key::plain(byte);
}

// The start of the end marker held back was pasted text after all.
void KeyDecoder::pasteMarkerStart(std::vector<DecodedInput>& out) {
  for (int i = 0; i < pasteMatched_; ++i)
    emit(out, textKey(static_cast<std::uint8_t>(PasteEndMarker[static_cast<std::size_t>(i)])));
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<DecodedInput>& out) {
  const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, false);
  if (byte >= 0x20 && byte < 0x7F) {
    emit(out, textKey(byte));
    return;
  }
  if (byte >= 0x80) {
    startUtf8(byte, false, out);
    return;
  }
  if (paste_) {
    pastedControl(byte, afterCarriageReturn, out);
    return;
  }
  switch (byte) {
    case Esc:
      state_ = State::Escape;
      escapeDoubled_ = false;
      break;
    case 0x00:
      emit(out, Key::extended(scan::Nul));
      break;  // Ctrl+@
    case 0x7F:
    case 0x08:
      emit(out, Key::plain(keycode::Backspace));
      break;
    case 0x0A:
      emit(out, Key::plain(keycode::CtrlEnter));
      break;  // Ctrl+J
    default:
      emit(out, Key::plain(byte));
      break;
  }
}

// Inside a paste a line break (CR, LF, or an LF right after a CR with it) is a line break of the
// text and a tab a blank; every other control character is dropped, so nothing pasted is taken
// as a command.
void KeyDecoder::pastedControl(std::uint8_t byte, bool afterCarriageReturn,
                               std::vector<DecodedInput>& out) {
  switch (byte) {
    case Esc:
      state_ = State::PasteEnd;
      pasteMatched_ = 0;
      break;
    case '\r':
      afterCarriageReturn_ = true;
      emit(out, Key::pastedLineBreak());
      break;
    case '\n':
      if (!afterCarriageReturn) emit(out, Key::pastedLineBreak());
      break;
    case '\t':
      emit(out, Key::pastedText(' '));
      break;
    default:
      break;
  }
}

void KeyDecoder::startUtf8(std::uint8_t lead, bool drop, std::vector<DecodedInput>& out) {
  Utf8Lead shape = utf8Lead(lead);
  if (shape.following == 0) {
    if (!drop) emitBeep(out);
    state_ = State::Ground;
    return;
  }
  state_ = State::Utf8;
  utf8Following_ = shape.following;
  utf8First_ = true;
  utf8Drop_ = drop;
  utf8Low_ = shape.secondLow;
  utf8High_ = shape.secondHigh;
  codePoint_ = shape.bits;
}

void KeyDecoder::utf8(std::uint8_t byte, std::vector<DecodedInput>& out) {
  bool valid = utf8First_ ? byte >= utf8Low_ && byte <= utf8High_ : isUtf8Continuation(byte);
  if (!valid) {
    if (!utf8Drop_) emitBeep(out);
    state_ = State::Ground;
    ground(byte, out);
    return;
  }
  utf8First_ = false;
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Following_ > 0) return;
  state_ = State::Ground;
  if (utf8Drop_) return;  // Alt with a character outside ASCII has no code
  std::optional<std::uint8_t> mapped = byteOfCodePoint(codePoint_);
  // A glyph of the control range would arrive as a command key, so it is refused like the rest.
  if (!mapped || *mapped < 0x20) {
    emitBeep(out);
    return;
  }
  emit(out, textKey(*mapped));
}

void KeyDecoder::escape(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte == Esc) {
    if (escapeDoubled_) emit(out, Key::plain(keycode::Escape));
    escapeDoubled_ = true;
    return;
  }
  if (byte == '[' || byte == 'O') {
    startSequence(byte);
    return;
  }
  bool doubled = escapeDoubled_;
  state_ = State::Ground;
  escapeDoubled_ = false;
  if (doubled) emit(out, Key::plain(keycode::Escape));
  if (byte >= 0x20 && byte < 0x7F) {
    emit(out, altKeyOf(byte));  // Alt with punctuation has no code
  } else if (byte >= 0x80) {
    startUtf8(byte, true, out);
  } else if (byte == 0x7F || byte == 0x08) {
    emit(out, Key::extended(scan::AltBackspace));
  } else {
    // Esc before a control key was the Esc key itself.
    emit(out, Key::plain(keycode::Escape));
    ground(byte, out);
  }
}

void KeyDecoder::startSequence(std::uint8_t introducer) {
  state_ = State::Sequence;
  introducer_ = introducer;
  alt_ = escapeDoubled_;
  escapeDoubled_ = false;
  private_ = false;
  intermediate_ = false;
  subParameter_ = false;
  eventType_ = 0;
  length_ = 0;
  count_ = 0;
  parameters_.fill(0);
}

void KeyDecoder::sequence(std::uint8_t byte, std::vector<DecodedInput>& out) {
  ++length_;
  if (introducer_ == '[' && length_ == 1 && byte == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  if (length_ > MaxSequenceLength) intermediate_ = true;  // read on to its end, then drop it
  if (byte >= '0' && byte <= '9') {
    if (count_ == 0) count_ = 1;
    if (!subParameter_ && count_ <= MaxParameters) {
      int& value = parameters_[static_cast<std::size_t>(count_ - 1)];
      if (value < 100000) value = value * 10 + (byte - '0');
    } else if (subParameter_ && count_ == 2 && eventType_ < 100) {
      eventType_ = eventType_ * 10 + (byte - '0');
    }
  } else if (byte == ';') {
    count_ = (count_ == 0 ? 1 : count_) + 1;
    if (count_ > MaxParameters) intermediate_ = true;  // no key has that many
    subParameter_ = false;
  } else if (byte == ':') {
    if (count_ == 0) count_ = 1;
    // Kitty's alternate keys and event types: of the fields after the first only the event type
    // (the one after the modifiers) counts.
    subParameter_ = true;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    private_ = true;
  } else if (byte == '$' && introducer_ == '[') {
    finishSequence(byte, out);  // rxvt's Shift form
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    finishSequence(byte, out);
  } else if (byte == Esc) {
    state_ = State::Escape;  // cut off by the next sequence: dropped
    escapeDoubled_ = false;
  } else {
    state_ = State::Ground;
    ground(byte, out);
  }
}

int KeyDecoder::parameter(int index, int fallback) const {
  if (index < 0 || index >= count_ || index >= MaxParameters) return fallback;
  int value = parameters_[static_cast<std::size_t>(index)];
  return value == 0 ? fallback : value;
}

void KeyDecoder::finishSequence(std::uint8_t final, std::vector<DecodedInput>& out) {
  state_ = State::Ground;
  if (private_ || intermediate_ || eventType_ == KeyReleased) return;
  auto named = [&](NamedKey key, Modifiers modifiers) {
    modifiers.alt = modifiers.alt || alt_;
    emit(out, keyOfNamedKey(key, modifiers));
  };
  if (introducer_ == 'O') {
    Modifiers modifiers = modifiersOf(count_ > 0 ? parameter(count_ - 1, 1) : 1);
    if (auto key = letterKey(final)) {
      named(*key, modifiers);
    } else if (auto arrow = rxvtArrow(final)) {
      modifiers.ctrl = true;
      named(*arrow, modifiers);
    } else if (final == 'M') {
      codePointKey('\r', parameter(count_ - 1, 1), out);
    } else if (final == 'X') {
      codePointKey('=', parameter(count_ - 1, 1), out);
    } else if (final >= 'j' && final <= 'y') {
      codePointKey(static_cast<char32_t>(KeypadCharacters[final - 'j']), parameter(count_ - 1, 1),
                   out);
    }
    return;
  }
  int code = parameter(0, 0);
  switch (final) {
    case '~':
      if (code == 27) {
        codePointKey(static_cast<char32_t>(parameter(2, 0)), parameter(1, 1), out);
      } else if (code == 200) {
        paste_ = true;
        afterCarriageReturn_ = false;
      } else if (code != 201) {
        tilde(code, parameter(1, 1), false, false, out);
      }
      return;
    case '^':
      tilde(code, 1, false, true, out);
      return;
    case '$':
      tilde(code, 1, true, false, out);
      return;
    case '@':
      tilde(code, 1, true, true, out);
      return;
    case 'u':
      codePointKey(static_cast<char32_t>(code), parameter(1, 1), out);
      return;
    case 'Z':
      if (!alt_) emit(out, Key::extended(scan::ShiftTab));
      return;
    default:
      break;
  }
  if (auto key = letterKey(final)) {
    named(*key, modifiersOf(parameter(1, 1)));
  } else if (auto arrow = rxvtArrow(final)) {
    Modifiers modifiers;
    modifiers.shift = true;
    named(*arrow, modifiers);
  }
}

void KeyDecoder::linuxFunction(std::uint8_t byte, std::vector<DecodedInput>& out) {
  state_ = State::Ground;
  if (byte >= 'A' && byte <= 'E') {
    emit(out, keyOfNamedKey(functionKey(byte - 'A' + 1), Modifiers{.alt = alt_}));
  } else if (byte == Esc || byte < 0x20 || byte >= 0x7F) {
    ground(byte, out);
  }
}

void KeyDecoder::tilde(int code, int modifier, bool rxvtShift, bool rxvtCtrl,
                       std::vector<DecodedInput>& out) {
  if (code < 0 || code >= static_cast<int>(TildeKeys.size())) return;
  TildeKey entry = TildeKeys[static_cast<std::size_t>(code)];
  if (!entry.known) return;
  if (family_ == TerminalFamily::Rxvt && (code == 23 || code == 24)) {
    entry = TildeKey{true, functionKey(code - 22), true};
  }
  Modifiers modifiers = modifiersOf(modifier);
  modifiers.alt = modifiers.alt || alt_;
  modifiers.shift = modifiers.shift || entry.shift || rxvtShift;
  modifiers.ctrl = modifiers.ctrl || rxvtCtrl;
  emit(out, keyOfNamedKey(entry.key, modifiers));
}

// A key reported by its Unicode code point with a modifier parameter (kitty's CSI code;mod u
// and xterm's CSI 27;mod;code ~).
void KeyDecoder::codePointKey(char32_t codePoint, int modifier, std::vector<DecodedInput>& out) {
  Modifiers modifiers = modifiersOf(modifier);
  modifiers.alt = modifiers.alt || alt_;
  if (codePoint >= KittyKeypadFirst &&
      codePoint < KittyKeypadFirst + KittyKeypadCharacters.size()) {
    codePoint = static_cast<char32_t>(KittyKeypadCharacters[codePoint - KittyKeypadFirst]);
  } else if (char32_t first = KittyKeypadFirst + KittyKeypadCharacters.size();
             codePoint >= first && codePoint < first + KittyKeypadKeys.size()) {
    emit(out, keyOfNamedKey(KittyKeypadKeys[codePoint - first], modifiers));
    return;
  }
  switch (codePoint) {
    case '\r':
      if (!modifiers.alt)
        emit(out, Key::plain(modifiers.ctrl ? keycode::CtrlEnter : keycode::Enter));
      return;
    case '\t':
      if (modifiers.alt || modifiers.ctrl) return;
      emit(out, modifiers.shift ? Key::extended(scan::ShiftTab) : Key::plain(keycode::Tab));
      return;
    case 0x7F:
    case 0x08:
      emit(out, modifiers.alt    ? Key::extended(scan::AltBackspace)
                : modifiers.ctrl ? Key::plain(127)
                                 : Key::plain(keycode::Backspace));
      return;
    case 0x1B:
      if (!modifiers.alt) emit(out, Key::plain(keycode::Escape));
      return;
    default:
      break;
  }
  if (codePoint >= 0x20 && codePoint < 0x7F) {
    auto ascii = static_cast<std::uint8_t>(codePoint);
    if (modifiers.alt) {
      emit(out, altKeyOf(ascii));
    } else if (modifiers.ctrl) {
      emit(out, ctrlKeyOf(ascii));
    } else if (modifiers.shift && ascii >= 'a' && ascii <= 'z') {
      emit(out, Key::plain(static_cast<std::uint8_t>(ascii - 'a' + 'A')));
    } else {
      emit(out, Key::plain(ascii));
    }
    return;
  }
  if (codePoint < 0xA0 || modifiers.alt || modifiers.ctrl) return;
  std::optional<std::uint8_t> mapped = byteOfCodePoint(codePoint);
  if (mapped && *mapped >= 0x20) {
    emit(out, Key::plain(*mapped));
  } else if (codePoint < 0xE000 || codePoint > 0xF8FF) {
    emitBeep(out);  // a character without a code page 437 form; private keys are just dropped
  }
}

void KeyDecoder::pasteEnd(std::uint8_t byte, std::vector<DecodedInput>& out) {
  if (byte == static_cast<std::uint8_t>(PasteEndMarker[static_cast<std::size_t>(pasteMatched_)])) {
    if (++pasteMatched_ == static_cast<int>(PasteEndMarker.size())) {
      paste_ = false;
      state_ = State::Ground;
    }
    return;
  }
  // Not the end of the paste: the Esc was pasted text and is dropped, the rest is pasted.
  state_ = State::Ground;
  pasteMarkerStart(out);
  ground(byte, out);
}

}  // namespace formulon::platform
