#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"
#include "state/app.h"

namespace formulon::workfile {

// The working file's name when the command line names none.
inline constexpr std::string_view DefaultWorkFile = "TALLY.FML";

// Reads the open working file into the sheet and ProgramState: the "ZQA=" settings record, then
// one record per line, lines 0..2001 at most; sets lastLine. A record ends at CR LF, at a bare LF
// or at a bare CR, and may be of any length. Loading stops below LoadMemoryFloor free bytes;
// records the sheet does not take stay in the file, which is kept open in App::beyond so that a
// save writes them back after the last line. file may be absent (an open that failed): the sheet
// then keeps what it holds and lastLine becomes 0. False when a read failed.
bool loadWorkingFile(App& app, std::optional<platform::ByteFile> file);

// The settings record without its line end: "ZQA=" and the values of A..W.
Text settingsRecord(const ProgramState& state);
// Writes the settings record, lines 0..lastLine and the lines beyond the sheet to path, each with
// CR LF. The new file takes
// the place of the old one only once it is complete: false leaves the old file as it was. A
// working file that could not be read (App::unreadWorkFile) is never written.
bool writeWorkingFile(const App& app, const std::string& path,
                      platform::NewFileMode mode = platform::NewFileMode::LikeReplaced);
// The bytes writeWorkingFile would write, in memory.
std::string workingFileImage(const App& app);
// Writes the working file to path (workFilePath, or the memory-full recovery's backup). When that
// fails, shows the disk-error message on the active page and waits for a key; returns false. The
// line texts stay as they are: after a save the program ends, or the memory-full recovery clears
// and reloads the sheet itself.
bool saveWorkingFile(App& app, const std::string& path);

}  // namespace formulon::workfile
