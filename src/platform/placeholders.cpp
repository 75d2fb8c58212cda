#include "platform/cp437.h"
#include "platform/key_script.h"
#include "platform/screen_dump.h"
#include "platform/terminal.h"

// placeholder until built
namespace formulon::platform {
char32_t codePointOf(std::uint8_t byte) { return byte; }
std::string_view glyphUtf8(std::uint8_t) { return "?"; }
std::optional<std::uint8_t> byteOfCodePoint(char32_t) { return std::nullopt; }
std::string toUtf8(std::string_view cp437) { return std::string(cp437); }
bool parseKeyScript(std::string_view, std::vector<ScriptKey>&, std::string& error) {
  error = "not built";
  return false;
}
std::string screenText(const TextScreen&, int) { return {}; }
std::string screenAttributes(const TextScreen&, int) { return {}; }
struct TerminalPlatform::Impl {};
TerminalPlatform::TerminalPlatform(TerminalOptions) {}
TerminalPlatform::~TerminalPlatform() = default;
bool TerminalPlatform::start(std::string& error) {
  error = "not built";
  return false;
}
void TerminalPlatform::setSaveHook(std::function<void()>) {}
void TerminalPlatform::restore() {}
Platform& TerminalPlatform::platform() { throw std::logic_error("not built"); }
}  // namespace formulon::platform
