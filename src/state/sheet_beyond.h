#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/files.h"
#include "platform/text.h"

namespace formulon {

// Lines that belong after the sheet's last line but are not in it: those pushed off the end of a
// full sheet, then the records of the working file that loading did not reach (text memory ran
// short, or the sheet was full). A save writes them after the last line in this order, so that
// no line of the file is ever lost.
//
// A line break on a full sheet's last line gives the line after it here, with the typing point
// in it, where the cursor would stand if the sheet had room: the rest of a paste goes on there,
// so that the lines keep the order they would have on the sheet.
class LinesBeyond {
 public:
  // A line pushed off the end of the sheet: it comes first, nearest to the sheet.
  void pushFront(Text line);
  // The line that follows a full sheet's last line, first of all, with the typing point at
  // column; it stays there until stopTyping.
  void startTyping(Text line, std::size_t column);
  bool typing() const { return typing_; }
  // The line at the typing point, and the typing point's column in it (beyond its end while
  // typing() is false).
  Text& typingLine();
  std::size_t typingColumn() const { return column_; }
  void setTypingColumn(std::size_t column) { column_ = column; }
  // A line break at the typing point: the text before it becomes a line of its own, and the
  // typing point goes on at the start of what follows.
  void breakTypingLine();
  void stopTyping() { typing_ = false; }

  // A line has moved beyond the sheet since clearLineMoved: the status line says so.
  bool lineMoved() const { return moved_; }
  void clearLineMoved() { moved_ = false; }

  bool holdsLines() const { return !passed_.empty() || !pushedOff_.empty(); }
  std::size_t lineCount() const { return passed_.size() + pushedOff_.size(); }
  // Forgets every line beyond the sheet and the typing point: a fresh sheet starts.
  void clearLines();
  // Every line, in the order of the file.
  template <class Visit>
  void forEachLine(Visit visit) const {
    for (const Text& line : passed_) visit(line);
    for (const Text& line : pushedOff_) visit(line);
  }

  // The file the loading stopped in, kept open: its unread records start at fileOffset. The open
  // file still reads as it was when a save has since replaced it under its name.
  std::optional<platform::ByteFile> file;
  std::int64_t fileOffset = 0;

  bool empty() const { return !holdsLines() && !file; }

 private:
  // passed_ holds the lines the typing point has left behind, nearest to the sheet first;
  // pushedOff_ the typing line (at its front while typing) and the lines after it. Each operation
  // takes a constant time, so a paste of any length goes on in a time linear in its length.
  std::deque<Text> passed_;
  std::deque<Text> pushedOff_;
  std::size_t column_ = 0;
  bool typing_ = false;
  bool moved_ = false;
};

}  // namespace formulon
