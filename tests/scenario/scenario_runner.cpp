#include "scenario_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/startup.h"
#include "platform/cp437.h"
#include "platform/key_script.h"
#include "platform/screen_dump.h"
#include "platform/utf8.h"
#include "scratch_dir.h"
#include "settings_text.h"
#include "test_app.h"

namespace formulon::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string cp437Of(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const platform::Utf8Lead shape = platform::utf8Lead(lead);
    char32_t code = lead;
    std::size_t length = 1;
    // Each following byte adds six bits: £ is C2 A3, so 0x02 shifted by six gives 0x80, and the
    // low bits 0x23 of A3 make it 0xA3. The bound on i + k stops a sequence cut off at the end
    // from reading past the text.
    if (lead >= 0x80) {
      code = shape.bits;
      length = 1 + static_cast<std::size_t>(shape.following);
      for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
        code = (code << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
      }
    }
    // A code point without a code page 437 byte becomes a question mark.
    bytes += static_cast<char>(lead < 0x80 ? lead : platform::byteOfCodePoint(code).value_or('?'));
    i += length;
  }
  return bytes;
}

std::string workFileOf(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + "\r\n";
  return bytes;
}

std::vector<std::string> sheetLinesOf(const std::string& workFile) {
  std::vector<std::string> lines;
  for (std::size_t at = workFile.find("\r\n") + 2; at < workFile.size();) {
    const std::size_t end = workFile.find("\r\n", at);
    lines.push_back(workFile.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string defaultSettings(int currentLine, int cursorColumn) {
  return settingsWith("B=" + std::to_string(currentLine) + " E=" + std::to_string(cursorColumn));
}

ScenarioResult runScenario(const ScenarioRun& run) {
  ScratchDir scratch;
  const std::string path = scratch.path("TALLY.FML");
  if (run.workFile) scratch.write("TALLY.FML", *run.workFile);
  if (run.prepareFolder) run.prepareFolder(scratch.path(""));
  std::vector<platform::ScriptKey> keys;
  std::string error;
  EXPECT_TRUE(platform::parseKeyScript(run.keys, keys, error)) << error;
  TestApp test;
  test.keys().append(keys);
  if (run.prepare) run.prepare(test.app);
  ScenarioResult result;
  try {
    result.outcome = startUp(test.app, path);
  } catch (const platform::InputEnded&) {
    result.scriptRanOut = true;
  }
  result.rows = linesOf(platform::screenText(test.screen(), 0));
  result.attributes = linesOf(platform::screenAttributes(test.screen(), 0));
  result.screenState = linesOf(platform::screenState(test.screen()));
  result.shownRows = linesOf(platform::screenText(test.screen(), test.screen().visiblePage()));
  result.sounds = test.sounds();
  result.clipboard = test.headless.clipboard.copies();
  if (scratch.exists("TALLY.FML")) result.saved = scratch.read("TALLY.FML");
  if (scratch.exists("TALLY.FM_")) result.backup = scratch.read("TALLY.FM_");
  result.state = test.app.state;
  return result;
}

}  // namespace formulon::testing
