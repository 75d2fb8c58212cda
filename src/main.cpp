#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/factor_finder.h"
#include "core/main_loop.h"
#include "core/shell.h"
#include "core/startup.h"
#include "platform/crash_rescue.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/output.h"
#include "platform/printable.h"
#include "platform/screen_dump.h"
#include "platform/terminal.h"
#include "state/app.h"
#include "workfile/rescue_file.h"
#include "workfile/working_file.h"

namespace {

using namespace formulon;

constexpr int ExitSaveFailed = 1;
constexpr int ExitWriteFailed = 1;
constexpr int ExitUsage = 2;

// Names in messages come from the command line, the environment and key scripts: they are
// escaped, so that none can send control sequences to the terminal.
std::string messageLine(const std::string& message) {
  return "formulon: " + platform::printableText(message) + "\n";
}

int fail(int status, const std::string& message) {
  std::fputs(messageLine(message).c_str(), stderr);
  return status;
}

// --help and --version: a text that could not be written fails the run, with a note, as the
// results from the shell do; a reader that has gone is told by the status alone.
int writeStandardOutput(const std::string& text) {
  platform::DescriptorOutput out(STDOUT_FILENO);
  switch (out.write(text)) {
    case platform::WriteOutcome::Written:
      return 0;
    case platform::WriteOutcome::ReaderGone:
      return ExitWriteFailed;
    case platform::WriteOutcome::Failed:
      break;
  }
  return fail(ExitWriteFailed, "cannot write to standard output: " + out.failure());
}

// Passes every sound cue on to the device, when there is one, and writes it as one line to the
// --sounds file, when there is one, as it happens. Nothing is kept in memory: a loop that sounds
// on every pass may run for hours. A file that can no longer be written (a FIFO whose reader has
// gone) only ends the log.
class SoundLog : public platform::Sound {
 public:
  SoundLog(platform::Sound* device, std::FILE* out) : device_(device), out_(out) {}
  void beep() override {
    if (device_ != nullptr) device_->beep();
    line(std::string(platform::BeepLogLine));
  }
  void tone(int hz, double ticks) override {
    if (device_ != nullptr) device_->tone(hz, ticks);
    line(platform::toneLogLine(hz, ticks));
  }
  void play(std::string_view macro) override {
    if (device_ != nullptr) device_->play(macro);
    line(platform::playLogLine(macro));
  }

 private:
  void line(const std::string& text) {
    if (out_ == nullptr) return;
    std::fprintf(out_, "%s\n", text.c_str());
    if (std::fflush(out_) != 0) out_ = nullptr;
  }
  platform::Sound* device_;
  std::FILE* out_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The files the options ask for, opened before start-up so that a bad name stops the program
// before it touches the working file.
struct Outputs {
  std::ofstream screen;
  std::ofstream attributes;
  std::ofstream screenState;
  std::unique_ptr<std::FILE, FileCloser> sounds;
  std::optional<SoundLog> soundLog;

  bool open(const CommandLine& options, std::string& error) {
    if (!options.screenFile.empty()) {
      screen.open(options.screenFile, std::ios::binary | std::ios::trunc);
      if (!screen) error = "cannot write " + options.screenFile;
    }
    if (!options.screenAttrsFile.empty()) {
      attributes.open(options.screenAttrsFile, std::ios::binary | std::ios::trunc);
      if (!attributes) error = "cannot write " + options.screenAttrsFile;
    }
    if (!options.screenStateFile.empty()) {
      screenState.open(options.screenStateFile, std::ios::binary | std::ios::trunc);
      if (!screenState) error = "cannot write " + options.screenStateFile;
    }
    if (!options.soundsFile.empty()) {
      sounds.reset(std::fopen(options.soundsFile.c_str(), "w"));
      if (!sounds) error = "cannot write " + options.soundsFile;
    }
    return error.empty();
  }
  // The sound of the run: the device (none in play mode) with the --sounds file.
  platform::Sound& sound(platform::Sound* device) {
    soundLog.emplace(device, sounds.get());
    return *soundLog;
  }
  void writeScreens(const platform::TextScreen& page) {
    if (screen.is_open()) screen << platform::screenText(page, 0);
    if (attributes.is_open()) attributes << platform::screenAttributes(page, 0);
    if (screenState.is_open()) {
      screenState << platform::screenState(page) << platform::screenText(page, page.visiblePage());
    }
  }
};

// False when the file cannot be opened or read (a directory opens, but gives a read error).
bool readWholeFile(const std::string& path, std::string& content) {
  const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) return false;
  char block[4096];
  content.clear();
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) {
    content.append(block, got);
  }
  return std::ferror(in.get()) == 0;
}

// The message on standard error when the working file could not be saved at the end.
// Lines the sheet could not hold were written back after its last line; the user is told where.
void reportLinesBeyond(const App& app) {
  if (app.beyond.empty()) return;
  std::fputs(messageLine("the sheet did not hold every line of " + app.state.workFilePath +
                         " (it takes 2002 lines, within the text memory); the others were kept "
                         "after its last line")
                 .c_str(),
             stderr);
}

int reportSave(const App& app, const ExitOutcome& outcome) {
  if (outcome.saved) {
    reportLinesBeyond(app);
    return 0;
  }
  const std::string& path = app.state.workFilePath;
  const std::string what =
      path != app.unreadWorkFile ? "could not save the working file " + path
      : app.readOnlyWorkFile
          ? "the working file " + path + " is read-only, so it was not written over"
          : "the working file " + path + " could not be read, so it was not written over";
  if (!outcome.rescuePath.empty()) {
    return fail(ExitSaveFailed, what + "; the sheet was saved to " + outcome.rescuePath);
  }
  return fail(ExitSaveFailed, what + ", nor a rescue copy in " + workfile::rescueDirectory());
}

// What a crash writes: the sheet as it is now, to a new rescue file.
platform::CrashRescue crashRescueOf(const App& app) {
  platform::CrashRescue rescue;
  rescue.directory = workfile::rescueDirectory();
  rescue.path = workfile::nextRescuePath(app);
  rescue.bytes = workfile::workingFileImage(app);
  rescue.savedNotice = messageLine(
      "stopped by a fault; the sheet as it was at the last key wait "
      "was saved to " +
      rescue.path);
  rescue.failedNotice =
      messageLine("stopped by a fault; the sheet could not be saved to " + rescue.path);
  return rescue;
}

// Play mode: keys from the script, no terminal. When the script runs out the program ends
// without saving.
int runPlay(const CommandLine& options) {
  std::string script;
  if (!readWholeFile(options.keysFile, script)) {
    return fail(ExitUsage, "cannot read the key script " + options.keysFile);
  }
  std::vector<platform::ScriptKey> keys;
  std::string error;
  if (!platform::parseKeyScript(script, keys, error)) {
    return fail(ExitUsage, options.keysFile + ": " + error);
  }
  Outputs outputs;
  if (!outputs.open(options, error)) return fail(ExitUsage, error);
  platform::HeadlessPlatform headless;
  headless.keyboard.append(keys);
  // The headless sound would keep every cue in memory; play mode has no sound device.
  platform::Platform platform{headless.screen, headless.keyboard, outputs.sound(nullptr),
                              headless.clock, &headless.clipboard};
  App app(platform);
  app.recalculateAtStart = options.recalculate;
  int status = 0;
  try {
    status = reportSave(app, startUp(app, options.workFile));
  } catch (const platform::InputEnded&) {
    // The end of the script ends the program without saving; but when it comes at the message of
    // an exit that could not save, the sheet is rescued as after any failed exit.
    status = app.exitRequested ? reportSave(app, saveAtEnd(app)) : 0;
  }
  outputs.writeScreens(headless.screen);
  return status;
}

// The terminal: a signal or a closed terminal saves the working file too, without a key wait.
int runTerminal(const CommandLine& options) {
  std::string error;
  Outputs outputs;
  if (!outputs.open(options, error)) return fail(ExitUsage, error);
  platform::TerminalPlatform terminal(platform::TerminalOptions{options.quiet});
  if (!terminal.start(error)) return fail(ExitSaveFailed, error);
  platform::Platform& base = terminal.platform();
  platform::Platform platform{base.screen, base.keyboard, outputs.sound(&base.sound), base.clock,
                              base.clipboard};
  App app(platform);
  app.recalculateAtStart = options.recalculate;
  // The terminal ends the process after the hook; a failure is told once the terminal is back.
  terminal.setSaveHook([&app, &terminal] {
    if (app.state.workFilePath.empty()) return;
    const ExitOutcome outcome = saveAtEnd(app);
    terminal.restore();
    reportSave(app, outcome);
  });
  terminal.setIdleHook([&app] {
    if (!app.state.workFilePath.empty()) platform::keepCrashRescue(crashRescueOf(app));
  });
  ExitOutcome outcome;
  std::string failure;
  try {
    outcome = startUp(app, options.workFile);
  } catch (const platform::InputEnded&) {
    outcome = saveAtEnd(app);
  } catch (const std::exception& fault) {
    failure = fault.what();
    outcome = saveAtEnd(app);
  }
  terminal.restore();
  outputs.writeScreens(base.screen);
  const int status = reportSave(app, outcome);
  if (!failure.empty()) return fail(ExitSaveFailed, "stopped by an internal fault: " + failure);
  return status;
}

// The calculator from the shell, on the standard streams as they were given.
int runFromShell(const CommandLine& options) {
  const platform::StandardStreams streams = platform::reserveStandardStreams();
  platform::DescriptorOutput out(STDOUT_FILENO, streams.outputOpen);
  platform::DescriptorOutput err(STDERR_FILENO, streams.errorOpen);
  // Standard input is read in blocks rather than a byte at a time through the C library.
  std::ios::sync_with_stdio(false);
  return runShell(options, std::cin, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  // A write these would stop (to a --sounds FIFO whose reader has gone, beyond the file size
  // limit) fails instead, and the program handles the failure: the sounds fall silent, the save
  // shows the disk error and the sheet is rescued.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  CommandLine options;
  std::string error;
  if (!parseCommandLine(arguments, options, error)) return fail(ExitUsage, error);
  TextPool::setCapacity(options.textMemoryBytes);
  if (options.help || options.version) {
    const std::string first =
        options.help ? usageText() + "\n" : std::string("formulon ") + FORMULON_VERSION + "\n";
    // The path comes from the file system: escaped like every other name the program prints.
    return writeStandardOutput(first + platform::printableText(factorHelperReport()) + "\n");
  }
  if (runsFromShell(options)) return runFromShell(options);
  return options.keysFile.empty() ? runTerminal(options) : runPlay(options);
}
