/*
 * Feeds scripted keys to a program through a queue of available keys, and records sound cues as
 * text lines. A wait moves one script key into the empty queue; taking or discarding keys then
 * lets in the now keys that come next in the script. The non-blocking calls look only at the
 * queue, so they never step past an ordinary script key.
 */
#include "platform/headless.h"

#include <cstdio>

namespace formulon::platform {

HeadlessKeyboard::HeadlessKeyboard(std::vector<ScriptKey> script) : script_(std::move(script)) {
  // During construction this reaches this class's own availableChanged(), not a derived override.
  takeNowKeys();
}

void HeadlessKeyboard::append(const std::vector<ScriptKey>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
  takeNowKeys();
}

void HeadlessKeyboard::append(Key key, bool now) {
  append({ScriptKey{key, now}});
}

void HeadlessKeyboard::type(std::string_view text) {
  std::vector<ScriptKey> keys;
  for (char c : text) keys.push_back(ScriptKey{Key::plain(static_cast<std::uint8_t>(c)), false});
  append(keys);
}

void HeadlessKeyboard::press(Key key) {
  available_.push(key);
  availableChanged();
}

// Keys marked now become available as soon as the key before them has been handed over.
void HeadlessKeyboard::takeNowKeys() {
  if (available_.empty()) {
    while (next_ < script_.size() && script_[next_].now) available_.push(script_[next_++].key);
  }
  // Runs even when nothing moved in, because callers such as readKey() have changed the queue and
  // rely on this call to report it.
  availableChanged();
}

std::optional<Key> HeadlessKeyboard::peekKey() {
  if (available_.empty()) return std::nullopt;
  return available_.front();
}

std::optional<Key> HeadlessKeyboard::readKey() {
  if (available_.empty()) return std::nullopt;
  const Key key = available_.pop();
  // With the script a, b (now), c, reading a makes b available, while c stays until a wait.
  takeNowKeys();
  return key;
}

bool HeadlessKeyboard::takeWaitingKey(Key key) {
  if (!available_.take(key)) return false;
  takeNowKeys();
  return true;
}

// Pasted keys are never typed ahead: they stay.
void HeadlessKeyboard::discardKeys() {
  // Marks count from 0, so this reaches every typed key still waiting.
  available_.dropTypedFrom(0);
  takeNowKeys();
}

void HeadlessKeyboard::waitKey() {
  if (!available_.empty()) return;
  if (next_ >= script_.size()) throw InputEnded();
  available_.push(script_[next_++].key);
  availableChanged();
}

std::string toneLogLine(int hz, double ticks) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "tone %d %g", hz, ticks);
  return buffer;
}

std::string playLogLine(std::string_view macro) {
  return "play " + std::string(macro);
}

void HeadlessSound::beep() {
  log_.emplace_back(BeepLogLine);
}
void HeadlessSound::tone(int hz, double ticks) {
  log_.push_back(toneLogLine(hz, ticks));
}
void HeadlessSound::play(std::string_view macro) {
  log_.push_back(playLogLine(macro));
}

}  // namespace formulon::platform
