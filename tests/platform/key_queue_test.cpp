#include "platform/key_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace formulon::platform {
namespace {

// The queue as a plain list searched from end to end, which the indexed one must match.
struct ModelQueue {
  struct Entry {
    Key key;
    KeyQueue::Mark number;
  };
  std::deque<Entry> entries;
  KeyQueue::Mark next = 0;

  void push(Key key) { entries.push_back({key, next++}); }
  Key pop() {
    const Key key = entries.front().key;
    entries.pop_front();
    return key;
  }
  bool take(Key key) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [key](const Entry& entry) { return entry.key == key; });
    if (found == entries.end()) return false;
    entries.erase(found);
    return true;
  }
  void dropTypedFrom(KeyQueue::Mark mark) {
    std::erase_if(entries,
                  [mark](const Entry& entry) { return entry.number >= mark && !entry.key.pasted; });
  }
};

// Random runs of every operation, with typed and pasted keys, plain and extended, F1 and F2 among
// them, and marks old and new: the queue always gives what the plain list gives.
TEST(KeyQueue, MatchesAPlainListSearchedWhole) {
  const Key keys[] = {Key::plain('a'),
                      Key::pastedText('b'),
                      Key::extended(scan::F1),
                      Key::extended(scan::F2),
                      Key::extended(scan::Down),
                      Key::pastedLineBreak(),
                      Key::plain(keycode::Escape)};
  std::mt19937 random(7);
  for (int run = 0; run < 200; ++run) {
    KeyQueue queue;
    ModelQueue model;
    std::vector<KeyQueue::Mark> marks{0};
    for (int step = 0; step < 300; ++step) {
      const int operation = static_cast<int>(random() % 10);
      if (operation < 5) {
        const Key key = keys[random() % std::size(keys)];
        queue.push(key);
        model.push(key);
      } else if (operation < 7) {
        ASSERT_EQ(queue.empty(), model.entries.empty());
        if (!model.entries.empty()) {
          ASSERT_EQ(queue.pop(), model.pop());
        }
      } else if (operation < 9) {
        const Key key = Key::extended(random() % 2 == 0 ? scan::F1 : scan::F2);
        ASSERT_EQ(queue.take(key), model.take(key));
      } else {
        const KeyQueue::Mark mark = marks[random() % marks.size()];
        queue.dropTypedFrom(mark);
        model.dropTypedFrom(mark);
      }
      ASSERT_EQ(queue.mark(), model.next);
      marks.push_back(queue.mark());
      ASSERT_EQ(queue.empty(), model.entries.empty()) << "run " << run << ", step " << step;
      if (!model.entries.empty()) {
        ASSERT_EQ(queue.front(), model.entries.front().key);
      }
    }
    while (!model.entries.empty()) ASSERT_EQ(queue.pop(), model.pop());
    EXPECT_TRUE(queue.empty());
  }
}

}  // namespace
}  // namespace formulon::platform
