/*
 * Shifts and swaps sheet slots, moving texts_ and values_ together so that a result follows its
 * line.
 */
#include "state/sheet.h"

#include <algorithm>
#include <utility>

namespace formulon {

void Sheet::insert(int at, int last) {
  assert(holds(at) && holds(last));
  if (at < last) {
    // Runs from the end because the ranges overlap: insert(3, 5) moves 4 to 5, then 3 to 4.
    std::move_backward(texts_.begin() + at, texts_.begin() + last, texts_.begin() + last + 1);
    std::move_backward(values_.begin() + at, values_.begin() + last, values_.begin() + last + 1);
  }
  releaseText(line(at));
  value(at) = 0;
}

void Sheet::remove(int at, int last) {
  assert(holds(at) && holds(last));
  if (at < last) {
    std::move(texts_.begin() + at + 1, texts_.begin() + last + 1, texts_.begin() + at);
    std::move(values_.begin() + at + 1, values_.begin() + last + 1, values_.begin() + at);
  }
  // After a shift, slot last still holds a moved-from text and a stale value.
  releaseText(line(last));
  value(last) = 0;
}

void Sheet::swap(int a, int b) {
  std::swap(line(a), line(b));
  std::swap(value(a), value(b));
}

void Sheet::clearTexts() {
  for (Text& text : texts_) releaseText(text);
}

}  // namespace formulon
