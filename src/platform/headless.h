#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/text_screen.h"

namespace formulon::platform {

// A key of a key script; a key marked now is available at once instead of at the next wait, so
// a calculation still running sees it at its polling points.
struct ScriptKey {
  Key key;
  bool now = false;
};

// Keys from a script, handed over one at a time when the program waits for a key. The
// non-blocking calls see only keys already handed over or marked now. When the script has run
// out, a wait throws InputEnded.
class HeadlessKeyboard : public Keyboard {
 public:
  HeadlessKeyboard() { availableChanged(); }
  explicit HeadlessKeyboard(std::vector<ScriptKey> script);

  // Appends keys to the script (tests build scripts as they go).
  void append(const std::vector<ScriptKey>& keys);
  void append(Key key, bool now = false);
  // Types the bytes of text as plain keys.
  void type(std::string_view text);
  // A key pressed now, while the program works: available at once, after the keys already
  // available and before the rest of the script.
  void press(Key key);
  bool exhausted() const { return available_.empty() && next_ >= script_.size(); }

  std::optional<Key> peekKey() override;
  std::optional<Key> readKey() override;
  bool takeWaitingKey(Key key) override;
  void discardKeys() override;
  void waitKey() override;

 protected:
  // The keys available have changed: the polling points learn whether one waits.
  virtual void availableChanged() { setKeyMayWait(!available_.empty()); }

 private:
  void takeNowKeys();
  std::vector<ScriptKey> script_;
  std::size_t next_ = 0;
  KeyQueue available_;
};

// Records every sound cue as a line: "beep", "tone HZ TICKS", "play MACRO".
class HeadlessSound : public Sound {
 public:
  void beep() override;
  void tone(int hz, double ticks) override;
  void play(std::string_view macro) override;
  const std::vector<std::string>& log() const { return log_; }
  void clear() { log_.clear(); }

 private:
  std::vector<std::string> log_;
};

// Keeps every text put on the clipboard, in order.
class RecordingClipboard : public Clipboard {
 public:
  bool copy(std::string_view utf8) override {
    copies_.emplace_back(utf8);
    return true;
  }
  const std::vector<std::string>& copies() const { return copies_; }

 private:
  std::vector<std::string> copies_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(double seconds = 43200.0) : seconds_(seconds) {}
  double secondsSinceMidnight() override { return seconds_; }

 private:
  double seconds_;
};

// A whole headless platform in one object, for tests and play mode.
struct HeadlessPlatform {
  TextScreen screen;
  HeadlessKeyboard keyboard;
  HeadlessSound sound;
  FixedClock clock;
  RecordingClipboard clipboard;
  Platform platform{screen, keyboard, sound, clock, &clipboard};
};

// The lines of the sound log, one per cue: "beep", "tone 2400 0.3", "play L16N35".
inline constexpr std::string_view BeepLogLine = "beep";
std::string toneLogLine(int hz, double ticks);
std::string playLogLine(std::string_view macro);

}  // namespace formulon::platform
