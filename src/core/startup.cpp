#include "core/startup.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "core/hooks.h"
#include "core/recovery.h"
#include "screen/colours.h"
#include "screen/layout.h"
#include "workfile/working_file.h"

namespace formulon {
namespace {

constexpr std::string_view UnreadableNotice =
    "' It is there but cannot be read: it stays as it is.";
constexpr std::string_view ReadOnlyNotice = "' It is there but read-only: it stays as it is.";
constexpr std::string_view ReadErrorNotice =
    "' The working file could not be read whole: it is kept.";
constexpr std::string_view RescueNotice = "' At the end this sheet is saved to a rescue file.";

// The hooks, the events, the layout and the registers.
void initialiseState(App& app) {
  wireHooks(app);
  app.events = Events{};
  app.state.sheetWidth = FullSheetWidth;
  app.state.viewSpan = NormalViewSpan;
  Registers& registers = app.registers;
  registers.regX = registers.regY = registers.regZ = registers.regF = EmptyValue;
  app.random.seed(std::bit_cast<std::uint64_t>(app.platform.clock.secondsSinceMidnight()));
  registers.upperRegs.fill(0);
}

// The palette and the band colours.
void initialiseColours(App& app) {
  app.screen().setPaletteRegister(11, 9);
  app.state.palette = DefaultPalette;
  app.state.bandColor1 = 11;
  app.state.bandColor2 = 7;
}

// The working file opened for byte access, created when absent.
std::optional<platform::ByteFile> openWorkingFile(App& app) {
  app.state.errorCode = 0;
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate(app.state.workFilePath);
  if (!file) {
    app.state.errorCode = 1;
    app.sound().beep();
    app.sheet.line(1) = "' Could'nt open a working file.";
    app.sheet.line(2) = "' Check that it is not write protected.";
    // A file that is there keeps what it holds: the empty sheet is never saved over it.
    if (platform::pathExists(app.state.workFilePath)) {
      app.unreadWorkFile = app.state.workFilePath;
      app.readOnlyWorkFile = platform::ByteFile::canOpenForReading(app.state.workFilePath);
      app.sheet.line(3) = app.readOnlyWorkFile ? ReadOnlyNotice : UnreadableNotice;
      app.sheet.line(4) = RescueNotice;
    }
  }
  return file;
}

// A read error cut the loading short: the notice goes on top of the lines that were read, and
// the cursor to it.
void reportReadError(App& app) {
  ProgramState& state = app.state;
  for (const std::string_view notice : {RescueNotice, ReadErrorNotice}) {
    const int last = std::min<int>(state.lastLine + 1, LastLineIndex + 1);
    app.sheet.insert(0, last);
    app.sheet.line(0) = notice;
    state.lastLine = static_cast<std::int16_t>(last);
  }
  state.currentLine = state.topLine = state.cursorColumn = 0;
  app.sound().beep();
}

// The sheet and the settings from the file, which is closed afterwards unless records remain in it
// that the sheet could not take; the registers that carried the settings are emptied. Until the
// file has been read whole, the sheet does not hold it, and a save on a signal meanwhile goes to
// a rescue file.
void loadSheet(App& app, std::optional<platform::ByteFile> file) {
  const bool unreadBefore = !app.unreadWorkFile.empty();
  app.unreadWorkFile = app.state.workFilePath;
  if (!workfile::loadWorkingFile(app, std::move(file))) {
    reportReadError(app);
  } else if (!unreadBefore) {
    app.unreadWorkFile.clear();
  }
  resetRegisters(app);
}

// The first redraw is forced, the stored colour scheme is applied again and the
// screen is drawn.
void drawScreen(App& app) {
  ProgramState& state = app.state;
  state.bottomLine = state.currentLine;
  assignIfFits(state.redrawMark, state.redrawMark - 1);
  assignIfFits(state.palette[16], state.palette[16] - 1);
  screen::nextColourScheme(app);
  screen::rebuildScreen(app);
  screen::drawRegisterPanel(app);
}

}  // namespace

std::string chooseWorkFilePath(std::string_view argumentText, const std::string& programDirectory) {
  const std::size_t start = std::min(argumentText.find_first_not_of(' '), argumentText.size());
  const std::string_view argument = argumentText.substr(start);
  const std::string path(argument.size() > 3 ? argument : workfile::DefaultWorkFile);
  if (platform::ByteFile::canOpenForReading(path)) return path;
  const std::string beside = programDirectory + path;
  if (!programDirectory.empty() && path.front() != '/' &&
      platform::ByteFile::canOpenForReading(beside)) {
    return beside;
  }
  return path;
}

void setUpSheet(App& app, std::optional<platform::ByteFile> file) {
  initialiseState(app);
  loadSheet(app, std::move(file));
}

ExitOutcome startUp(App& app, std::string_view argumentText) {
  initialiseState(app);
  app.state.workFilePath = chooseWorkFilePath(argumentText, platform::programDirectory());
  platform::removeStaleTemporaries(app.state.workFilePath);
  initialiseColours(app);
  std::optional<platform::ByteFile> file = openWorkingFile(app);
  bool reload = true;
  for (;;) {
    if (reload) loadSheet(app, std::move(file));
    drawScreen(app);
    try {
      return mainLoop(app);
    } catch (const TextMemoryFull&) {
      // Typing or an insertion with the text pool nearly full, or a text too large for what was
      // left of it.
    }
    file = recoverFromMemoryFull(app);
    reload = file.has_value();  // else the sheet stayed as it was and is only drawn again
  }
}

}  // namespace formulon
