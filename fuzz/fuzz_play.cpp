// A whole run of the program on a random key script, as `formulon --keys` plays it, over a small
// working file in a scratch folder: start-up, the main loop, every command, the F1 page, Find,
// the picker, big numbers, loops and the save. The run must end: a calculation that polls the
// keyboard long enough is sent F1 and then Escape, as a user would press them, so that endless
// loops and long factor searches stop; the end of the script ends the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/hooks.h"
#include "core/startup.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "state/app.h"

namespace {

using namespace formulon;

// Polls of the keyboard without a key wait before F1 or Escape is pressed.
constexpr long PollBudget = 20000;

class BoundedKeyboard : public platform::HeadlessKeyboard {
 public:
  BoundedKeyboard() { setKeyMayWait(true); }
  std::optional<platform::Key> peekKey() override {
    polled();
    return HeadlessKeyboard::peekKey();
  }
  std::optional<platform::Key> readKey() override {
    polled();
    return HeadlessKeyboard::readKey();
  }
  bool takeWaitingKey(platform::Key key) override {
    polled();
    return HeadlessKeyboard::takeWaitingKey(key);
  }
  void waitKey() override {
    polls_ = 0;
    HeadlessKeyboard::waitKey();
  }

 protected:
  // Its keys come from being looked at, as a terminal's do: every polling point looks (the flag
  // set by the constructor stays).
  void availableChanged() override {}

 private:
  void polled() {
    if (++polls_ % PollBudget != 0) return;
    const bool help = (polls_ / PollBudget) % 2 == 1;
    press(help ? platform::Key::extended(platform::scan::F1)
               : platform::Key::plain(platform::keycode::Escape));
  }
  long polls_ = 0;
};

// One scratch folder for the process, removed at its end; every run starts from the same working
// file in it, and rescue files go to its data folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "formulon-play-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

void writeWorkingFile(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "ZQA=0 B=2 C=0 D=0 E=0 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 S=-1 "
         "T=1 U=62 V=55 W=0\r\n"
         "2+3*4\r\n'a comment\r\nx+\x9C"
         "1:lbl\r\n12345678901234567890\r\n+\r\n98765432109876543210\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<platform::ScriptKey> keys;
  std::string error;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  if (!platform::parseKeyScript(script, keys, error)) return 0;
  const std::filesystem::path path = scratchFolder() / "TALLY.FML";
  writeWorkingFile(path);

  platform::HeadlessPlatform headless;
  BoundedKeyboard keyboard;
  keyboard.append(keys);
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app(platform);
  wireHooks(app);
  try {
    startUp(app, path.string());
  } catch (const platform::InputEnded&) {
    // The script ran out: the run ends without saving, as play mode does.
  }
  // The cursor within the sheet, the sheet within its slots, and every nested evaluation
  // unwound, also when the script ended inside one.
  const ProgramState& state = app.state;
  if (state.currentLine < 0 || state.currentLine > LastLineIndex ||
      state.lastLine >= Sheet::Slots || state.topLine < 0 || app.references.nestingDepth != 0) {
    std::abort();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder() / "data", ignored);
  return 0;
}
