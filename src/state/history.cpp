/*
 * Keeps undo and redo for the sheet by comparing it with a private copy of its texts and values.
 * noteLineEdit compares one line and noteChanges the whole content; either turns a difference into
 * a step of old and new lines, brings the copy up to date and pushes the step. applied_ divides
 * steps_: the steps before it can be undone, those from it on redone. undo and redo share apply,
 * which also updates the copy, so that restored text is not taken for a new edit later.
 */
#include "state/history.h"

#include <algorithm>
#include <cassert>

#include "state/program_state.h"

namespace formulon {

namespace {

// The number of slots up to the last one with a text.
int contentLength(const Sheet& sheet) {
  // Empty lines above the last text count: texts in slots 0 and 2 give 3, an empty sheet gives 0.
  int length = Sheet::Slots;
  while (length > 0 && sheet.line(length - 1).empty()) --length;
  return length;
}

void clearSlot(Sheet& sheet, int index) {
  releaseText(sheet.line(index));
  sheet.value(index) = 0;
}

// Moves the lines first..end-1 by `by` slots, down for a positive count; the slots they leave
// are emptied (moving up) or are overwritten by the caller (moving down).
void shiftLines(Sheet& sheet, int first, int end, int by) {
  if (by > 0) {
    assert(end + by <= Sheet::Slots);
    for (int i = end - 1; i >= first; --i) sheet.swap(i, i + by);
    return;
  }
  const int up = -by;
  // Top line first here. The swaps carry the displaced lines downwards, so the last `up` slots
  // hold just what is to be dropped.
  for (int i = first; i < end; ++i) sheet.swap(i - up, i);
  for (int i = end - up; i < end; ++i) clearSlot(sheet, i);
}

struct Difference {
  int at = 0;
  std::size_t oldCount = 0;
  std::size_t newCount = 0;
};

}  // namespace

std::string_view History::copied(int index) const {
  const auto at = static_cast<std::size_t>(index);
  // texts_ ends at its last line with a text, so a slot past that end reads as empty, as it does
  // in the sheet.
  return at < texts_.size() ? std::string_view(texts_[at]) : std::string_view();
}

void History::restart(const Sheet& sheet) {
  texts_.clear();
  const int length = contentLength(sheet);
  for (int i = 0; i < length; ++i) texts_.emplace_back(sheet.line(i));
  takeValues(sheet);
  steps_.clear();
  applied_ = 0;
  bytes_ = 0;
  stayLine_ = -1;
  passLine_ = -1;
  holding_ = false;
}

void History::setByteLimit(std::int64_t bytes) {
  byteLimit_ = bytes;
  keepWithinLimit();
}

void History::notePass(CursorPlace cursor) {
  // Only arriving at another line counts, so stayCursor_ keeps the place where the cursor entered
  // the line, and undoing the edit returns there.
  if (cursor.line == passLine_) return;
  passLine_ = cursor.line;
  stayLine_ = -1;
  stayCursor_ = cursor;
}

void History::noteLineEdit(const Sheet& sheet, CursorPlace now) {
  const int line = now.line;
  if (holding_ || !Sheet::holds(line)) return;
  const Text& text = sheet.line(line);
  if (std::string_view(text) == copied(line)) return;
  if (joinStay(sheet, line, now)) return;
  Step step;
  step.at = line;
  // The old value comes from the copy, as the sheet's value may already belong to the new text.
  step.before.push_back(Line{std::string(copied(line)), values_[static_cast<std::size_t>(line)]});
  step.after.push_back(Line{std::string(text), sheet.value(line)});
  step.cursorBefore = stayCursor_;
  step.cursorAfter = now;
  step.lineText = true;
  // The copy is updated before push, which moves the step's lines away.
  replaceCopied(line, 1, step.after);
  push(std::move(step));
  stayLine_ = line;
}

// A change of the line the stay's step is about goes into that step; a step that ends where it
// started is no step.
bool History::joinStay(const Sheet& sheet, int line, CursorPlace now) {
  if (stayLine_ != line || applied_ != steps_.size() || steps_.empty()) return false;
  Step& top = steps_.back();
  if (!top.lineText || top.at != line) return false;
  // The old size is taken off before the step changes; a step dropped below then needs no further
  // accounting.
  bytes_ -= top.bytes;
  top.after.front() = Line{std::string(sheet.line(line)), sheet.value(line)};
  top.cursorAfter = now;
  replaceCopied(line, 1, top.after);
  // Only the texts decide: "ab" typed to "abc" and back to "ab" leaves no step, even if the value
  // differs.
  if (top.after.front().text == top.before.front().text) {
    steps_.pop_back();
    --applied_;
    return true;
  }
  top.bytes = measure(top);
  bytes_ += top.bytes;
  return true;
}

// Finds the changed block by skipping equal lines from the top and then from the bottom. From a,
// b, c, d to a, x, c, d, at is 1 and sameEnd 2, so the step replaces b by x.
void History::noteChanges(const Sheet& sheet, CursorPlace before, CursorPlace now) {
  if (holding_) return;
  const auto oldLength = texts_.size();
  const auto newLength = static_cast<std::size_t>(contentLength(sheet));
  const std::size_t common = std::min(oldLength, newLength);
  const auto same = [&](std::size_t oldIndex, std::size_t newIndex) {
    return std::string_view(texts_[oldIndex]) == sheet.line(static_cast<int>(newIndex));
  };
  std::size_t at = 0;
  while (at < common && same(at, at)) ++at;
  if (at == oldLength && at == newLength) {
    // With the texts unchanged only values can differ; they are refreshed in the copy and the
    // newest step, without a new step.
    takeValues(sheet);
    followValues(sheet);
    return;
  }
  std::size_t sameEnd = 0;
  // The bound keeps the two equal runs from overlapping. From a, a to a, a, a, at is 2 and no line
  // is left to match from the end, so the step inserts one line at 2.
  while (sameEnd < common - at && same(oldLength - 1 - sameEnd, newLength - 1 - sameEnd)) {
    ++sameEnd;
  }
  Step step;
  step.at = static_cast<int>(at);
  for (std::size_t i = at; i < oldLength - sameEnd; ++i) {
    step.before.push_back(Line{texts_[i], values_[i]});
  }
  for (std::size_t i = at; i < newLength - sameEnd; ++i) {
    const int index = static_cast<int>(i);
    step.after.push_back(Line{std::string(sheet.line(index)), sheet.value(index)});
  }
  step.cursorBefore = before;
  step.cursorAfter = now;
  replaceCopied(step.at, step.before.size(), step.after);
  takeValues(sheet);
  push(std::move(step));
  stayLine_ = -1;
  passLine_ = -1;
}

void History::hold() {
  // A second hold keeps the cursor of the first, and everything up to release becomes one step.
  if (holding_) return;
  holding_ = true;
  heldCursor_ = stayCursor_;
}

void History::release(const Sheet& sheet, CursorPlace now) {
  // Cleared first, because noteChanges returns at once while holding_ is set.
  holding_ = false;
  noteChanges(sheet, heldCursor_, now);
}

std::int64_t History::textBytes(const std::vector<Line>& lines) {
  std::int64_t bytes = 0;
  for (const Line& line : lines) bytes += static_cast<std::int64_t>(line.text.size());
  return bytes;
}

std::int64_t History::measure(const Step& step) {
  const auto lines = static_cast<std::int64_t>(step.before.size() + step.after.size());
  return textBytes(step.before) + textBytes(step.after) +
         lines * static_cast<std::int64_t>(sizeof(Line)) + static_cast<std::int64_t>(sizeof(Step));
}

std::int64_t History::undoTextBytes() const {
  return canUndo() ? textBytes(steps_[applied_ - 1].before) : 0;
}

std::int64_t History::redoTextBytes() const {
  return canRedo() ? textBytes(steps_[applied_].after) : 0;
}

// A new step drops the steps undone before it.
void History::push(Step step) {
  while (steps_.size() > applied_) {
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
  }
  step.bytes = measure(step);
  bytes_ += step.bytes;
  steps_.push_back(std::move(step));
  applied_ = steps_.size();
  keepWithinLimit();
}

void History::keepWithinLimit() {
  // One step stays however large it is: with a limit of 100 bytes, a lone step of 500 is kept.
  while (bytes_ > byteLimit_ && steps_.size() > 1) {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
    // applied_ counts from the front, so it moves with the steps when the oldest goes.
    if (applied_ > 0) --applied_;
  }
}

// The newest step keeps the values its lines have until the next step comes.
void History::followValues(const Sheet& sheet) {
  // After an undo, the last step's new lines no longer stand in the sheet, so no values may be
  // taken for them.
  if (steps_.empty() || applied_ != steps_.size()) return;
  Step& top = steps_.back();
  for (std::size_t i = 0; i < top.after.size(); ++i) {
    const int index = top.at + static_cast<int>(i);
    if (Sheet::holds(index)) top.after[i].value = sheet.value(index);
  }
}

void History::takeValues(const Sheet& sheet) {
  for (int i = 0; i < Sheet::Slots; ++i) values_[static_cast<std::size_t>(i)] = sheet.value(i);
}

void History::replaceCopied(int at, std::size_t count, const std::vector<Line>& lines) {
  const auto first = static_cast<std::size_t>(at);
  if (texts_.size() < first + count) texts_.resize(first + count);
  const auto start = texts_.begin() + static_cast<std::ptrdiff_t>(first);
  texts_.erase(start, start + static_cast<std::ptrdiff_t>(count));
  std::vector<std::string> inserted;
  inserted.reserve(lines.size());
  for (const Line& line : lines) inserted.push_back(line.text);
  // The position is worked out anew, since the erase has made start invalid.
  texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(first),
                std::make_move_iterator(inserted.begin()), std::make_move_iterator(inserted.end()));
  while (!texts_.empty() && texts_.back().empty()) texts_.pop_back();
}

// The lines of the step that stand in the sheet give way to the others. Lines below them move
// with them; at the end of the content nothing moves, so lastLine keeps the empty lines below.
CursorPlace History::apply(Sheet& sheet, std::int16_t& lastLine, bool undoing) {
  Step& step = undoing ? steps_[applied_ - 1] : steps_[applied_];
  const std::vector<Line>& from = undoing ? step.after : step.before;
  const std::vector<Line>& to = undoing ? step.before : step.after;
  const int end = contentLength(sheet);
  const int fromEnd = step.at + static_cast<int>(from.size());
  const int toEnd = step.at + static_cast<int>(to.size());
  int last = lastLine;
  if (fromEnd < end && toEnd != fromEnd) {
    // Undoing a step that turned 1 line at 4 into 3 gives fromEnd 7 and toEnd 5: the lines from 7
    // on move up by 2, and last drops by 2.
    shiftLines(sheet, fromEnd, end, toEnd - fromEnd);
    last += toEnd - fromEnd;
  } else {
    for (int i = toEnd; i < fromEnd; ++i) clearSlot(sheet, i);
  }
  for (std::size_t i = 0; i < to.size(); ++i) {
    const int index = step.at + static_cast<int>(i);
    sheet.line(index).assign(to[i].text);
    sheet.value(index) = to[i].value;
  }
  // Lines put back below the last line extend it.
  if (!to.empty()) last = std::max(last, toEnd - 1);
  lastLine = static_cast<std::int16_t>(std::clamp(last, -1, LastLineIndex));
  replaceCopied(step.at, from.size(), to);
  takeValues(sheet);
  // Ends the stay, so that typing after an undo or redo opens a step of its own.
  stayLine_ = -1;
  passLine_ = -1;
  if (undoing) {
    --applied_;
    return step.cursorBefore;
  }
  ++applied_;
  return step.cursorAfter;
}

CursorPlace History::undo(Sheet& sheet, std::int16_t& lastLine) {
  // The caller checks canUndo first; with applied_ at 0 there is no step before it to take.
  assert(canUndo());
  return apply(sheet, lastLine, true);
}

CursorPlace History::redo(Sheet& sheet, std::int16_t& lastLine) {
  assert(canRedo());
  return apply(sheet, lastLine, false);
}

}  // namespace formulon
