#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace formulon::platform {

// What a stretch of terminal bytes meant: a key, or a beep for a character that cannot be typed
// (no code page 437 form, or invalid UTF-8).
struct DecodedInput {
  enum class Kind : std::uint8_t { Key, Beep };
  Kind kind = Kind::Key;
  Key key;
  friend constexpr bool operator==(DecodedInput, DecodedInput) = default;
};

// The marks a terminal puts around pasted text in bracketed-paste mode.
inline constexpr std::string_view BracketedPasteStart = "\x1b[200~";
inline constexpr std::string_view BracketedPasteEnd = "\x1b[201~";

// The sequences \e[23~ and \e[24~ are F11 and F12 on xterm-like terminals but Shift+F1 and
// Shift+F2 on rxvt and the Linux console, which report Shift+F1..F10 as F11..F20.
enum class TerminalFamily : std::uint8_t { Xterm, Rxvt };

// Turns the bytes a terminal sends into PC keys. A byte-stream state machine: one read may hold
// several keys and one key may be split over reads. A lone Esc, and Esc as an Alt prefix, are
// told apart by time: when waiting() is true after a read and no byte follows within the escape
// timeout, the caller calls timeout(). Unknown and cut-off sequences are dropped whole.
class KeyDecoder {
 public:
  explicit KeyDecoder(TerminalFamily family = TerminalFamily::Xterm) : family_(family) {}

  void feed(std::string_view bytes, std::vector<DecodedInput>& out);
  void timeout(std::vector<DecodedInput>& out);
  // The bytes so far may be the start of a longer sequence.
  bool waiting() const { return state_ != State::Ground; }
  // Inside a bracketed paste, whose text arrives as pasted keys (Key::pasted).
  bool inPaste() const { return paste_; }
  // Ends a paste whose end marker has not come within the paste timeout: the bytes after it are
  // keys again.
  void endPaste(std::vector<DecodedInput>& out);

 private:
  enum class State : std::uint8_t { Ground, Utf8, Escape, Sequence, LinuxFunction, PasteEnd };
  static constexpr int MaxParameters = 4;
  static constexpr int MaxSequenceLength = 32;

  void ground(std::uint8_t byte, std::vector<DecodedInput>& out);
  void escape(std::uint8_t byte, std::vector<DecodedInput>& out);
  void sequence(std::uint8_t byte, std::vector<DecodedInput>& out);
  void linuxFunction(std::uint8_t byte, std::vector<DecodedInput>& out);
  void utf8(std::uint8_t byte, std::vector<DecodedInput>& out);
  void pasteEnd(std::uint8_t byte, std::vector<DecodedInput>& out);
  void pastedControl(std::uint8_t byte, bool afterCarriageReturn, std::vector<DecodedInput>& out);
  void pasteMarkerStart(std::vector<DecodedInput>& out);
  Key textKey(std::uint8_t byte) const;
  void startUtf8(std::uint8_t lead, bool drop, std::vector<DecodedInput>& out);
  void startSequence(std::uint8_t introducer);
  void finishSequence(std::uint8_t final, std::vector<DecodedInput>& out);
  void tilde(int code, int modifier, bool rxvtShift, bool rxvtCtrl, std::vector<DecodedInput>& out);
  void codePointKey(char32_t codePoint, int modifier, std::vector<DecodedInput>& out);
  int parameter(int index, int fallback) const;

  TerminalFamily family_;
  State state_ = State::Ground;
  bool paste_ = false;
  bool escapeDoubled_ = false;  // Esc Esc: the second may prefix a sequence as Alt (rxvt)
  // Sequence being read.
  std::uint8_t introducer_ = 0;  // '[' or 'O'
  bool alt_ = false;
  bool private_ = false;       // a reply to a query (\e[?...), not a key
  bool intermediate_ = false;  // a form no key takes
  bool subParameter_ = false;
  // The event type after the modifiers (kitty's CSI code;mods:type u): 1 press, 2 repeat,
  // 3 release. A release is no key.
  int eventType_ = 0;
  int length_ = 0;
  int count_ = 0;
  std::array<int, MaxParameters> parameters_{};
  // UTF-8 character being read.
  int utf8Following_ = 0;
  bool utf8First_ = false;
  bool utf8Drop_ = false;
  std::uint8_t utf8Low_ = 0, utf8High_ = 0;
  char32_t codePoint_ = 0;
  // Characters of the end marker matched so far inside a paste.
  int pasteMatched_ = 0;
  // The last pasted byte was a CR: an LF right after it is the same line break.
  bool afterCarriageReturn_ = false;
};

}  // namespace formulon::platform
