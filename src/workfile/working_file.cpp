#include "workfile/working_file.h"
namespace formulon::workfile {
void loadWorkingFile(App& app, platform::ByteFile*) { app.state.lastLine = 0; }  // placeholder until built
void readRecord(App&, platform::ByteFile*, Text& record, ReadBuffer&) { record.clear(); }
bool saveWorkingFile(App&) { return true; }
}
