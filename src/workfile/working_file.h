#pragma once

#include "core/program_state.h"
#include "platform/files.h"
#include "platform/text.h"

namespace formulon::workfile {

// Holds bytes read from the working file but not yet handed out as records.
struct ReadBuffer {
  Text bytes;
};

// Reads the open working file into the sheet and ProgramState (the "ZQA=" settings record, then
// one record per line); sets lastLine. file may be absent (an open that failed): the sheet then
// stays as it is and lastLine becomes 0.
void loadWorkingFile(App& app, platform::ByteFile* file);
// Hands out the next record of the file.
void readRecord(App& app, platform::ByteFile* file, Text& record, ReadBuffer& buffer);
// Writes the settings and lines 0..lastLine to workFilePath (leaving every line text empty).
// Returns false when the file could not be written; the old file is then kept.
bool saveWorkingFile(App& app);

}  // namespace formulon::workfile
