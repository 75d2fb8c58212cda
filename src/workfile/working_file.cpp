#include "workfile/working_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "eval/evaluator.h"

namespace formulon::workfile {
namespace {

// The loader reads, and the save copies the records it did not load, through one block of this
// size: few system calls, and little memory however long the file.
constexpr std::size_t BlockSize = 256 * 1024;
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SettingsMarker = "ZQA=";
constexpr std::string_view DiskErrorText = "DISK ERROR or THE WORKING FILE MAY BE WRITE PROTECTED";

// The settings record carries these fields in the registers A..F, then palette[0..16] in G..W.
constexpr std::array<std::int16_t ProgramState::*, 6> LeadingSettings = {
    &ProgramState::extMode,       &ProgramState::currentLine,  &ProgramState::topLine,
    &ProgramState::overwriteMode, &ProgramState::cursorColumn, &ProgramState::sheetWidth};
constexpr int SettingsCount = static_cast<int>(LeadingSettings.size()) + PaletteEntries;

// The field of letter 'A' + index; State is ProgramState or const ProgramState.
template <class State>
auto& settingsField(State& state, int index) {
  const auto leading = static_cast<std::size_t>(index);
  if (leading < LeadingSettings.size()) return state.*LeadingSettings[leading];
  return state.palette[leading - LeadingSettings.size()];
}

// The first CR or LF from start on, or stop: the LF found first bounds the search for a CR, so
// each byte is looked at about once.
const char* recordEnd(const char* start, const char* stop) {
  const auto length = static_cast<std::size_t>(stop - start);
  const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', length));
  const char* bound = lineFeed != nullptr ? lineFeed : stop;
  const char* carriageReturn =
      static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(bound - start)));
  return carriageReturn != nullptr ? carriageReturn : bound;
}

// Hands out the records of the working file. A record ends at CR LF, at a bare LF or at a bare
// CR (after a CR only an LF is dropped), or at the end of the file; it may be of any length, so
// that every line the program writes is read back as one line.
class RecordReader {
 public:
  // The block is not cleared first: read() writes only the bytes it gives, so a short file costs
  // only the pages it fills.
  explicit RecordReader(platform::ByteFile* file)
      : file_(file), block_(std::make_unique_for_overwrite<char[]>(BlockSize)) {}

  // Bytes remain to be handed out.
  bool more() { return fill(); }
  // The file offset where the next record starts.
  std::int64_t offset() {
    fill();
    return blockStart_ + static_cast<std::int64_t>(position_);
  }
  // The next record into record, without its end. A record that runs on past the block is
  // moved to its front and the rest read after it, so that it goes into its text in one piece
  // (a record longer than the block goes in piece by piece).
  void next(Text& record) {
    record.clear();
    while (fill()) {
      const char* start = block_.get() + position_;
      const char* stop = block_.get() + size_;
      const char* end = recordEnd(start, stop);
      if (end == stop && position_ > 0 && record.empty() && !atEnd_) {
        refill();
        continue;
      }
      record.append(start, end);
      position_ = static_cast<std::size_t>(end - block_.get());
      if (end == stop) continue;
      ++position_;
      dropLineFeed_ = *end == '\r';
      return;
    }
  }

 private:
  // Makes a byte available at position_, dropping the LF that follows a record's CR; false at
  // the end of the file (a file that could not be opened has no bytes).
  bool fill() {
    for (;;) {
      if (position_ < size_) {
        if (!dropLineFeed_) return true;
        dropLineFeed_ = false;
        if (block_[position_] == '\n') ++position_;
        continue;
      }
      if (!refill()) return false;
    }
  }
  // Moves the bytes not yet handed out to the front of the block and reads after them; false
  // when nothing more was read.
  bool refill() {
    if (file_ == nullptr || atEnd_) return false;
    const std::size_t kept = size_ - position_;
    std::memmove(block_.get(), block_.get() + position_, kept);
    blockStart_ += static_cast<std::int64_t>(position_);
    position_ = 0;
    const std::size_t got = file_->read(block_.get() + kept, BlockSize - kept);
    size_ = kept + got;
    atEnd_ = got < BlockSize - kept;
    return got > 0;
  }

  platform::ByteFile* file_;
  std::unique_ptr<char[]> block_;
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  std::int64_t blockStart_ = 0;
  bool atEnd_ = false;
  bool dropLineFeed_ = false;
};

// Evaluates the settings record, which stores its values into the registers A..W, and copies
// them into ProgramState.
void applySettingsRecord(App& app, Text& record) {
  double scratch = 0;
  eval::evaluateFormula(app, record, scratch, app.registers.regX, app.registers.regY);
  ProgramState& state = app.state;
  for (int index = 0; index < SettingsCount; ++index) {
    // A value that does not fit is a failed step, so the field keeps its value.
    assignRoundedIfFits(settingsField(state, index),
                        app.registers.upperRegs[static_cast<std::size_t>(1 + index)]);
  }
  if (state.sheetWidth <= NarrowSheetWidth) state.viewSpan = CompactViewSpan;
  state.backColor = state.palette[13];
}

// Hands the bytes of the records the sheet holds to add, each record followed by its CR LF: the
// settings record given, every line, then the lines pushed off the end of a full sheet.
template <class Add>
void forEachRecord(const App& app, std::string_view settings, Add add) {
  add(settings);
  add(LineEnd);
  const int last = std::min<int>(app.state.lastLine, Sheet::Slots - 1);
  for (int index = 0; index <= last; ++index) {
    add(app.sheet.line(index));
    add(LineEnd);
  }
  app.beyond.forEachLine([&add](const Text& line) {
    add(line);
    add(LineEnd);
  });
}

// The records of the file the loading did not reach, copied as they stand through one block;
// false when they could not be read or written.
bool copyUnreadRecords(const LinesBeyond& beyond, platform::AtomicFileWriter& writer) {
  if (!beyond.file) return true;
  const auto block = std::make_unique_for_overwrite<char[]>(BlockSize);
  for (std::int64_t offset = beyond.fileOffset;;) {
    const std::optional<std::size_t> got = beyond.file->readAt(offset, block.get(), BlockSize);
    if (!got) return false;
    if (*got == 0) return true;
    if (!writer.write(std::string_view(block.get(), *got))) return false;
    offset += static_cast<std::int64_t>(*got);
  }
}

// Room for the texts of the records from offset on: each takes its bytes and a terminating
// zero, for which its line end makes room; the last record may have none.
std::size_t arenaBytes(const std::optional<platform::ByteFile>& file, std::int64_t offset) {
  if (!file) return 0;
  const std::int64_t rest = std::min(file->size() - offset + 1, freeTextMemory());
  return rest > 0 ? static_cast<std::size_t>(rest) : 0;
}

}  // namespace

bool loadWorkingFile(App& app, std::optional<platform::ByteFile> file) {
  ProgramState& state = app.state;
  state.lastLine = -1;
  // The file is kept while it is read, and after it when records remain that the sheet does not
  // hold: a save then copies them from there.
  LinesBeyond& beyond = app.beyond;
  beyond = LinesBeyond{};
  beyond.file = std::move(file);
  RecordReader reader(beyond.file ? &*beyond.file : nullptr);
  Text first;
  reader.next(first);
  if (first.starts_with(SettingsMarker.substr(0, 3))) applySettingsRecord(app, first);
  // Lines 0..2001 at most, while text memory lasts, their texts carved from one block as large
  // as the rest of the file (or as the free text memory, when that is less).
  TextArena::Scope arena(arenaBytes(beyond.file, reader.offset()));
  bool stopped = false;
  do {
    beyond.fileOffset = reader.offset();
    if (freeTextMemory() < LoadMemoryFloor) {
      stopped = true;
      break;
    }
    ++state.lastLine;
    try {
      reader.next(app.sheet.line(state.lastLine));
    } catch (const TextPoolExhausted&) {
      Text().swap(app.sheet.line(state.lastLine));  // a record too long for what is left
      --state.lastLine;
      stopped = true;
      break;
    }
  } while (state.lastLine <= LastLineIndex && reader.more());
  if (state.lastLine < 0) state.lastLine = 0;
  const bool readWhole = !(beyond.file && beyond.file->readFailed());
  if (!stopped && reader.more()) {
    beyond.fileOffset = reader.offset();
  } else if (!stopped || !readWhole) {
    beyond.file.reset();
  }
  return readWhole;
}

Text settingsRecord(const ProgramState& state) {
  Text record(SettingsMarker);
  for (int index = 0; index < SettingsCount; ++index) {
    if (index > 0) {
      record += ' ';
      record += static_cast<char>('A' + index);
      record += '=';
    }
    record += std::to_string(settingsField(state, index));
  }
  return record;
}

bool writeWorkingFile(const App& app, const std::string& path, platform::NewFileMode mode) {
  if (path == app.unreadWorkFile) return false;  // the sheet does not hold what the file holds
  // The new file replaces the old by a rename, which a write-protected file would not stop.
  if (platform::ByteFile::isWriteProtected(path)) return false;
  std::optional<platform::AtomicFileWriter> writer = platform::AtomicFileWriter::create(path, mode);
  if (!writer) return false;
  // The texts are written from where they lie, not gathered into a buffer first.
  const Text settings = settingsRecord(app.state);
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * (static_cast<std::size_t>(std::max<int>(app.state.lastLine, 0)) + 2 +
                      app.beyond.lineCount()));
  forEachRecord(app, settings, [&pieces](std::string_view bytes) { pieces.push_back(bytes); });
  return writer->write(pieces) && copyUnreadRecords(app.beyond, *writer) && writer->commit();
}

std::string workingFileImage(const App& app) {
  std::string image;
  forEachRecord(app, settingsRecord(app.state),
                [&image](std::string_view bytes) { image.append(bytes); });
  return image;
}

bool saveWorkingFile(App& app, const std::string& path) {
  app.state.errorCode = 0;
  if (writeWorkingFile(app, path)) return true;
  app.state.errorCode = 1;
  platform::TextScreen& screen = app.screen();
  screen.showCursor(false);
  screen.locate(14, 14);
  screen.print(DiskErrorText);
  screen.newLine();
  app.keyboard().waitKey();
  app.keyboard().readKey();
  return false;
}

}  // namespace formulon::workfile
