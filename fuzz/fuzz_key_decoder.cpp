// Feeds arbitrary terminal bytes to the key decoder, split into reads at points the input
// chooses, with escape and paste timeouts in between. The decoder must never crash, never leave a
// sequence open after a timeout, and never yield more keys than it has been given bytes (a read
// may yield more than its own bytes: the start of a paste's end marker, held back until it turns
// out to be text, comes out with the next read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using formulon::platform::DecodedInput;
  using formulon::platform::KeyDecoder;
  using formulon::platform::TerminalFamily;
  if (size == 0) return 0;
  // The first byte chooses the terminal family and how the rest is cut into reads.
  std::uint8_t control = data[0];
  KeyDecoder decoder((control & 1) ? TerminalFamily::Rxvt : TerminalFamily::Xterm);
  std::size_t chunk = (control >> 1) % 16 + 1;
  bool timeouts = (control & 0x80) != 0;
  bool pasteTimeouts = (control & 0x40) != 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<DecodedInput> out;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    std::string_view read = bytes.substr(at, chunk);
    decoder.feed(read, out);
    if (out.size() > at + read.size()) std::abort();
    if (timeouts) {
      decoder.timeout(out);
      if (decoder.waiting()) std::abort();
    }
    if (pasteTimeouts) {
      decoder.endPaste(out);
      if (decoder.inPaste()) std::abort();
    }
  }
  decoder.timeout(out);
  if (decoder.waiting()) std::abort();
  return 0;
}
