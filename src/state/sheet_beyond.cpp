#include "state/sheet_beyond.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace formulon {

void LinesBeyond::pushFront(Text line) {
  passed_.push_front(std::move(line));
  moved_ = true;
}

// The typing line must come first: the lines before it join the others behind it, each line
// moving so at most once.
void LinesBeyond::startTyping(Text line, std::size_t column) {
  while (!passed_.empty()) {
    pushedOff_.push_front(std::move(passed_.back()));
    passed_.pop_back();
  }
  pushedOff_.push_front(std::move(line));
  column_ = column;
  typing_ = true;
  moved_ = true;
}

Text& LinesBeyond::typingLine() {
  assert(typing_ && !pushedOff_.empty());
  return pushedOff_.front();
}

void LinesBeyond::breakTypingLine() {
  Text& line = typingLine();
  const std::size_t cut = std::min(column_, line.size());
  passed_.push_back(line.substr(0, cut));
  line.erase(0, cut);
  column_ = 0;
}

void LinesBeyond::clearLines() {
  passed_.clear();
  pushedOff_.clear();
  column_ = 0;
  typing_ = false;
}

}  // namespace formulon
