/*
 * start() fails every time with an error text and platform() throws, so a caller must check the
 * result of start() before asking for the platform.
 */
#include "platform/terminal.h"

// placeholder until built
namespace formulon::platform {
struct TerminalPlatform::Impl {};
TerminalPlatform::TerminalPlatform(TerminalOptions) {}
TerminalPlatform::~TerminalPlatform() = default;
bool TerminalPlatform::start(std::string& error) {
  error = "not built";
  return false;
}
void TerminalPlatform::setSaveHook(std::function<void()>) {}
void TerminalPlatform::restore() {}
Platform& TerminalPlatform::platform() {
  throw std::logic_error("not built");
}
}  // namespace formulon::platform
