#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace formulon::platform {

class TextScreen;

// A key as the PC keyboard BIOS reports it: a byte, or 0 followed by the key's scan code.
struct Key {
  std::uint8_t byte = 0;
  std::uint8_t scan = 0;
  // From a bracketed paste: text that goes in as it stands, never a command, and never dropped
  // as typed ahead. The one extended key of a paste is its line break, which splits the line as
  // Alt+Z does.
  bool pasted = false;

  static constexpr Key plain(std::uint8_t b) { return Key{b, 0}; }
  static constexpr Key extended(std::uint8_t s) { return Key{0, s}; }
  static constexpr Key pastedText(std::uint8_t b) { return Key{b, 0, true}; }
  static constexpr Key pastedLineBreak();
  constexpr bool isExtended() const { return byte == 0; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Scan codes of the extended keys the program names.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                              F8 = 66, F9 = 67, F10 = 68;
inline constexpr std::uint8_t ShiftF1 = 84, ShiftF4 = 87, CtrlF1 = 94, AltF1 = 104;
inline constexpr std::uint8_t ShiftTab = 15, AltBackspace = 14, Nul = 3;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PgDn = 81, Ins = 82, Del = 83;
inline constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118,
                              CtrlHome = 119, CtrlPgUp = 132;
inline constexpr std::uint8_t AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21,
                              AltU = 22, AltI = 23, AltO = 24, AltP = 25;
inline constexpr std::uint8_t AltA = 30, AltS = 31, AltD = 32, AltF = 33, AltG = 34, AltH = 35,
                              AltJ = 36, AltK = 37, AltL = 38;
inline constexpr std::uint8_t AltZ = 44, AltX = 45, AltC = 46, AltV = 47, AltB = 48, AltN = 49,
                              AltM = 50;
inline constexpr std::uint8_t Alt1 = 120;  // Alt+1 .. Alt+0 are 120 .. 129
}  // namespace scan

constexpr Key Key::pastedLineBreak() {
  return Key{0, scan::AltZ, true};
}

// Single-byte key codes the program names.
namespace keycode {
inline constexpr std::uint8_t CtrlA = 1, CtrlC = 3, Backspace = 8, Tab = 9, CtrlEnter = 10,
                              CtrlL = 12, Enter = 13, CtrlV = 22, CtrlX = 24, Escape = 27;
}

// Thrown by a key source that has no more keys to give (the end of a key script, a closed
// terminal). It unwinds to the top of the program, which ends the run: a closed terminal saves
// the working file as an exit does; a key script that ends leaves it unsaved, unless it ends at
// the message of an exit that could not save, where the sheet is rescued.
struct InputEnded : std::runtime_error {
  InputEnded() : std::runtime_error("no more keys") {}
};

// Scripted keys are handed over one at a time at the blocking wait; the non-blocking calls see
// only keys that are available at once (typed ahead, or marked <now> in a script).
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The key that readKey() would return now, without taking it.
  virtual std::optional<Key> peekKey() = 0;
  bool keyWaiting() { return peekKey().has_value(); }
  // Takes the waiting key; nothing when none is waiting. Never blocks.
  virtual std::optional<Key> readKey() = 0;
  // Takes the first waiting key equal to key, a typed extended key (F1, F2), wherever it stands
  // among the waiting keys (the others keep their order); false when none is. Never blocks, and
  // takes a constant time however many keys wait.
  virtual bool takeWaitingKey(Key key) = 0;
  virtual void discardKeys() = 0;
  // Blocks until a key is waiting (it is not taken). The terminal presents the shown page first.
  virtual void waitKey() = 0;
  // Whether a key the keyboard has taken in may be waiting: a flag, cheap enough for every
  // polling point of a long calculation, which looks for keys only while it is set, and now and
  // then. A keyboard that learns of keys only as it is looked at (the terminal) clears it after
  // each look that leaves no key waiting; one that never changes it is looked at every time.
  bool keyMayWait() const { return keyMayWait_; }

 protected:
  void setKeyMayWait(bool waiting) { keyMayWait_ = waiting; }

 private:
  bool keyMayWait_ = true;
};

// One clock tick is 1/18.2 second.
class Sound {
 public:
  virtual ~Sound() = default;
  virtual void beep() = 0;
  virtual void tone(int hz, double ticks) = 0;
  virtual void play(std::string_view macro) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double secondsSinceMidnight() = 0;
};

// The system clipboard.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Puts the UTF-8 text on the clipboard; false where the backend has no clipboard to put it on.
  virtual bool copy(std::string_view utf8) = 0;
};

// What the program is given to run on: one screen model shared by every backend, and the
// backend's keyboard, sound, clock and clipboard (none where it has none).
struct Platform {
  TextScreen& screen;
  Keyboard& keyboard;
  Sound& sound;
  Clock& clock;
  Clipboard* clipboard = nullptr;
};

}  // namespace formulon::platform
