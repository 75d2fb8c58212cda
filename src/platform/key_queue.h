#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/platform.h"

namespace formulon::platform {

// The keys that have arrived and wait to be taken, in order of arrival. A paste makes it long (a
// megabyte of text is a million keys), so every operation takes a constant time, amortised over
// the keys: the typed extended keys are indexed by scan code as they arrive, so that F1 and F2
// are found wherever they wait, and keys leaving from the middle are marked gone where they stand.
class KeyQueue {
 public:
  // Every key pushed gets the next number; a mark is the number the next key will get.
  using Mark = std::uint64_t;

  bool empty() const { return waiting_ == 0; }
  // Requires !empty().
  Key front() const { return entries_.front().key; }
  void push(Key key);
  // Takes the front key; requires !empty().
  Key pop();
  // Takes the first waiting key equal to key, which must be a typed extended key (such as F1 or
  // F2); false when none waits.
  bool take(Key key);
  // The keys pushed from now on lie at or after this mark.
  Mark mark() const { return first_ + entries_.size(); }
  // Drops the typed keys pushed at or after mark; pasted keys stay.
  void dropTypedFrom(Mark mark);

 private:
  struct Entry {
    Key key;
    bool gone = false;
  };
  bool waits(Mark number) const {
    return number >= first_ && !entries_[static_cast<std::size_t>(number - first_)].gone;
  }
  void markGone(Mark number);
  void dropGoneFront();
  void popFront();

  std::deque<Entry> entries_;  // the front one waits; entries_[i] has the number first_ + i
  Mark first_ = 0;
  std::size_t waiting_ = 0;
  // The numbers of the typed keys, and of the typed extended keys by scan code, oldest first;
  // numbers of keys that have gone are skipped as they come up.
  std::deque<Mark> typed_;
  std::unordered_map<std::uint8_t, std::deque<Mark>> typedExtended_;
};

}  // namespace formulon::platform
