#include "workfile/working_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "eval/evaluator.h"

namespace formulon::workfile {
namespace {

constexpr std::size_t FirstReadSize = 1100;
constexpr std::size_t FollowReadSize = 2010;
constexpr std::size_t RecordLimit = LineCapacity;  // 2000
// The save collects records into pieces shorter than this before writing them.
constexpr std::size_t PieceLimit = 254;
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

void appendRead(platform::ByteFile* file, Text& bytes, std::size_t count) {
  if (file == nullptr) return;  // reading from a file that is not open yields nothing
  const std::size_t old = bytes.size();
  bytes.resize(old + count);
  const std::size_t got = file->read(bytes.data() + old, count);
  bytes.resize(old + got);
}

// The first record end: a CR or an LF. npos when there is none.
std::size_t findRecordEnd(const Text& bytes) {
  return std::min(bytes.find('\r'), bytes.find('\n'));  // two memchr scans beat find_first_of
}

// How many bytes the end at position end takes: CR LF two, a bare CR or LF one.
std::size_t recordEndLength(const Text& bytes, std::size_t end) {
  if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') return 2;
  return 1;
}

bool atEnd(platform::ByteFile* file) {
  return file == nullptr || file->atEnd();
}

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

// Collects the bytes of the file into pieces shorter than PieceLimit and writes each piece once
// the next record would not fit; a record too long for a piece is written by itself.
class PieceWriter {
 public:
  explicit PieceWriter(platform::AtomicFileWriter& writer) : writer_(writer) {}
  void add(std::string_view record) {
    if (piece_.size() + record.size() >= PieceLimit) flush();
    if (record.size() >= PieceLimit) {
      ok_ = writer_.write(record) && ok_;
    } else {
      piece_.append(record);
    }
  }
  bool finish() {
    flush();
    return ok_;
  }

 private:
  void flush() {
    if (piece_.empty()) return;
    ok_ = writer_.write(piece_) && ok_;
    piece_.clear();
  }
  platform::AtomicFileWriter& writer_;
  std::string piece_;
  bool ok_ = true;
};

// Hands the records of the file, each with its CR LF, to add: the settings, then every line.
template <class Add>
void forEachRecord(const App& app, Add add) {
  Text record = settingsRecord(app.state);
  record += LineEnd;
  add(record);
  const int last = std::min<int>(app.state.lastLine, Sheet::Slots - 1);
  for (int index = 0; index <= last; ++index) {
    record = app.sheet.line(index);
    record += LineEnd;
    add(record);
  }
}

}  // namespace

void readRecord(App& app, platform::ByteFile* file, Text& record, ReadBuffer& buffer) {
  Text& bytes = buffer.bytes;
  if (bytes.empty()) appendRead(file, bytes, FirstReadSize);
  std::size_t end = findRecordEnd(bytes);
  // A CR as the last byte read may have its LF still in the file.
  if (end == Text::npos || (bytes[end] == '\r' && end + 1 == bytes.size())) {
    appendRead(file, bytes, FollowReadSize);
    end = findRecordEnd(bytes);
  }
  if (freeTextMemory(app) < LoadMemoryFloor && file != nullptr) file->seekEnd();
  if (end == Text::npos || end > RecordLimit) {
    const std::size_t length = std::min(bytes.size(), RecordLimit);
    record.assign(bytes, 0, length);
    bytes.erase(0, length);
    return;
  }
  // Also a record of exactly 2000 characters: its end is dropped with it.
  record.assign(bytes, 0, end);
  bytes.erase(0, end + recordEndLength(bytes, end));
}

void loadWorkingFile(App& app, platform::ByteFile* file) {
  ProgramState& state = app.state;
  state.lastLine = -1;
  ReadBuffer buffer;
  Text first;
  readRecord(app, file, first, buffer);
  if (first.starts_with(SettingsMarker.substr(0, 3))) applySettingsRecord(app, first);
  // Lines 0..2001 at most; a record beyond them stays unread.
  do {
    ++state.lastLine;
    readRecord(app, file, app.sheet.line(state.lastLine), buffer);
  } while (state.lastLine <= LastLineIndex && (!atEnd(file) || !buffer.bytes.empty()));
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
  if (platform::ByteFile::canOpenForReading(path) && !platform::ByteFile::openForUpdate(path)) {
    return false;
  }
  std::optional<platform::AtomicFileWriter> writer = platform::AtomicFileWriter::create(path, mode);
  if (!writer) return false;
  PieceWriter pieces(*writer);
  forEachRecord(app, [&pieces](std::string_view record) { pieces.add(record); });
  return pieces.finish() && writer->commit();
}

std::string workingFileImage(const App& app) {
  std::string image;
  forEachRecord(app, [&image](std::string_view record) { image.append(record); });
  return image;
}

bool saveWorkingFile(App& app) {
  app.state.errorCode = 0;
  if (writeWorkingFile(app, app.state.workFilePath)) return true;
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
