#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "state/sheet.h"

namespace formulon {

// Where the cursor stood: its line, its column and the first line shown.
struct CursorPlace {
  std::int16_t line = 0;
  std::int16_t column = 0;
  std::int16_t topLine = 0;
  friend constexpr bool operator==(CursorPlace, CursorPlace) = default;
};

// The undo history of the sheet. It keeps its own copy of the line texts as they were when it
// last looked, and finds what a change did by comparing the sheet with that copy: the lines
// from the first that differs to the last that differs, counted from either end, so that an
// inserted or deleted line is one line in the step, not every line below it. A step holds those
// lines before and after the change, with their values, and the cursor where it was made.
//
// Only the texts tell a change: a value that an evaluation alone changes is not a step, but a
// step puts back the values of its lines with their texts, and the newest step keeps the values
// its lines have until the next step (so that redo brings back a result computed after typing).
// The sheet's content ends at its last line with a text; empty lines below it are not content,
// so moving the cursor below the end is no change.
//
// Everything here is a standard string outside the text pool: free text memory, and so the
// memory-full recovery, are what they would be without a history.
class History {
 public:
  // Enough for more than a thousand steps of a full 2000-character line.
  static constexpr std::int64_t DefaultByteLimit = std::int64_t{16} * 1024 * 1024;

  // Forgets every step and takes the sheet as it is now (after a load or a recovery).
  void restart(const Sheet& sheet);
  // The steps beyond this many bytes are dropped, the oldest first; the newest always stays.
  void setByteLimit(std::int64_t bytes);

  // The cursor at the start of a pass of the main loop. A stay on a line ends when the cursor is
  // on another line; its changes to the line's text are one step.
  void notePass(CursorPlace cursor);
  // After the line editor, which changes only the text of the line the cursor is on.
  void noteLineEdit(const Sheet& sheet, CursorPlace now);
  // After a command, which may change any line: one step for all it changed.
  void noteChanges(const Sheet& sheet, CursorPlace before, CursorPlace now);

  // From here until release, every change is held back and then taken as one step (a paste that
  // runs over several lines, a line carried along in move mode), made where the cursor came onto
  // the line it started on.
  void hold();
  bool holding() const { return holding_; }
  void release(const Sheet& sheet, CursorPlace now);

  bool canUndo() const { return applied_ > 0; }
  bool canRedo() const { return applied_ < steps_.size(); }
  // The text bytes that undoing or redoing the next step writes into the sheet.
  std::int64_t undoTextBytes() const;
  std::int64_t redoTextBytes() const;
  // Puts back the lines as they were before the newest step; returns where the cursor was when
  // it was made. lastLine follows the lines. Requires canUndo().
  CursorPlace undo(Sheet& sheet, std::int16_t& lastLine);
  // Makes the change of the step undone last again; returns where the cursor was after it.
  // Requires canRedo().
  CursorPlace redo(Sheet& sheet, std::int16_t& lastLine);

  std::size_t undoSteps() const { return applied_; }
  std::size_t redoSteps() const { return steps_.size() - applied_; }
  std::int64_t bytes() const { return bytes_; }

 private:
  struct Line {
    std::string text;
    double value = 0;
  };
  // Lines at `at`: `before` stood there before the change, `after` after it.
  struct Step {
    int at = 0;
    std::vector<Line> before;
    std::vector<Line> after;
    CursorPlace cursorBefore;
    CursorPlace cursorAfter;
    bool lineText = false;  // the text of one line in a stay
    std::int64_t bytes = 0;
  };

  static std::int64_t textBytes(const std::vector<Line>& lines);
  static std::int64_t measure(const Step& step);
  std::string_view copied(int index) const;
  void push(Step step);
  void keepWithinLimit();
  void followValues(const Sheet& sheet);
  void takeValues(const Sheet& sheet);
  bool joinStay(const Sheet& sheet, int line, CursorPlace now);
  void replaceCopied(int at, std::size_t count, const std::vector<Line>& lines);
  CursorPlace apply(Sheet& sheet, std::int16_t& lastLine, bool undoing);

  // The texts of the content when the history last looked, and every slot's value then.
  std::vector<std::string> texts_;
  std::array<double, Sheet::Slots> values_{};
  std::deque<Step> steps_;
  std::size_t applied_ = 0;  // steps_[0..applied_) are done, the rest undone
  std::int64_t bytes_ = 0;
  std::int64_t byteLimit_ = DefaultByteLimit;
  int passLine_ = -1;       // the line the cursor was on at the last pass
  int stayLine_ = -1;       // the line whose step the next edit of it joins
  CursorPlace stayCursor_;  // where the cursor came onto the line
  bool holding_ = false;
  CursorPlace heldCursor_;
};

}  // namespace formulon
