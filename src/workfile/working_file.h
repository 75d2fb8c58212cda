#pragma once

#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "state/app.h"

namespace formulon::workfile {

// Holds bytes read from the working file but not yet handed out as records.
struct ReadBuffer {
  Text bytes;
};

// Reads the open working file into the sheet and ProgramState: the "ZQA=" settings record, then
// one record per line, lines 0..2001 at most; sets lastLine. file may be absent (an open that
// failed): the sheet then keeps what it holds and lastLine becomes 0.
void loadWorkingFile(App& app, platform::ByteFile* file);
// Hands out the next record of the file. A record ends at CR LF, at a bare LF or at a bare CR,
// and holds at most 2000 characters (a longer one is handed out in pieces of 2000).
void readRecord(App& app, platform::ByteFile* file, Text& record, ReadBuffer& buffer);

// The settings record without its line end: "ZQA=" and the values of A..W.
Text settingsRecord(const ProgramState& state);
// Writes the settings record and lines 0..lastLine to path, each with CR LF. The new file takes
// the place of the old one only once it is complete: false leaves the old file as it was. A
// working file that could not be read (App::unreadWorkFile) is never written.
bool writeWorkingFile(const App& app, const std::string& path,
                      platform::NewFileMode mode = platform::NewFileMode::LikeReplaced);
// The bytes writeWorkingFile would write, in memory.
std::string workingFileImage(const App& app);
// Writes the working file to workFilePath. When that fails, shows the disk-error message on the
// active page and waits for a key; returns false. The line texts stay as they are: after a save
// the program ends, or the memory-full recovery clears and reloads the sheet itself.
bool saveWorkingFile(App& app);

}  // namespace formulon::workfile
