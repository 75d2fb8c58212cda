/*
 * Keeps waiting keys in arrival order under rising numbers, with the typed ones also indexed by
 * number. A key taken from the middle is only marked gone, and its entry is erased once it reaches
 * the front. Numbers in the indexes can therefore be stale, and are checked against the entries
 * before a key is marked gone through them.
 */
#include "platform/key_queue.h"

#include <cassert>

namespace formulon::platform {

void KeyQueue::push(Key key) {
  // Read before the push, since mark() counts the entries.
  const Mark number = mark();
  entries_.push_back(Entry{key});
  ++waiting_;
  if (key.pasted) return;
  typed_.push_back(number);
  if (key.isExtended()) typedExtended_[key.scan].push_back(number);
}

Key KeyQueue::pop() {
  assert(!empty());
  const Key key = front();
  markGone(first_);
  dropGoneFront();
  return key;
}

bool KeyQueue::take(Key key) {
  assert(key.isExtended() && !key.pasted);
  const auto found = typedExtended_.find(key.scan);
  if (found == typedExtended_.end()) return false;
  // dropTypedFrom() leaves its numbers in this index, so stale ones are skipped first.
  std::deque<Mark>& numbers = found->second;
  while (!numbers.empty() && !waits(numbers.front())) numbers.pop_front();
  if (numbers.empty()) return false;
  const Mark number = numbers.front();
  numbers.pop_front();
  markGone(number);
  dropGoneFront();
  return true;
}

void KeyQueue::dropTypedFrom(Mark from) {
  while (!typed_.empty() && typed_.back() >= from) {
    const Mark number = typed_.back();
    typed_.pop_back();
    // take() leaves its number in typed_; marking that key again would count waiting_ down twice.
    if (waits(number)) markGone(number);
  }
  dropGoneFront();
}

void KeyQueue::markGone(Mark number) {
  // With first_ at 5, number 7 is entries_[2].
  entries_[static_cast<std::size_t>(number - first_)].gone = true;
  --waiting_;
}

// The entries that have gone leave the front, and their numbers leave the indexes, so that the
// front entry waits.
void KeyQueue::dropGoneFront() {
  while (!entries_.empty() && entries_.front().gone) popFront();
}

void KeyQueue::popFront() {
  const Key key = entries_.front().key;
  const Mark number = first_++;
  entries_.pop_front();
  if (key.pasted) return;
  while (!typed_.empty() && typed_.front() <= number) typed_.pop_front();
  if (!key.isExtended()) return;
  std::deque<Mark>& numbers = typedExtended_[key.scan];
  while (!numbers.empty() && numbers.front() <= number) numbers.pop_front();
}

}  // namespace formulon::platform
