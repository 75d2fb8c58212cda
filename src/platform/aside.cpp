#include "platform/aside.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/child_process.h"

namespace formulon::platform {

namespace {

// The answer goes over the pipe as its length and its bytes, so that an answer cut short (the
// child killed or failed half way) is told from a whole one.
using AnswerLength = std::uint64_t;

bool writeAll(int output, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(output, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// In the child: the exit status, 0 once the whole answer is written.
int answerOf(const std::function<Text()>& work, int output) {
  // The texts the child inherited are the program's; its own get a whole pool.
  TextPool::setCapacity(TextPool::capacity() + TextPool::used());
  try {
    const Text answer = work();
    const AnswerLength length = answer.size();
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    const bool written =
        writeAll(output, header, sizeof header) && writeAll(output, answer.data(), answer.size());
    return written ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

// The answer in what the child wrote, when all of it came.
bool wholeAnswer(Text& received, Text& answer) {
  AnswerLength length = 0;
  if (received.size() < sizeof length) return false;
  std::memcpy(&length, received.data(), sizeof length);
  if (received.size() - sizeof length != length) return false;
  received.erase(0, sizeof length);
  answer.swap(received);
  return true;
}

}  // namespace

Aside runAside(const std::function<Text()>& work, const std::function<bool()>& stopped,
               std::size_t longest, Text& answer) {
  std::optional<ChildProcess> child =
      ChildProcess::fork([&work](int output) { return answerOf(work, output); });
  if (!child) return Aside::NotRun;
  Text received;
  for (;;) {
    const ChildProcess::Output output = child->read(received, longest + sizeof(AnswerLength));
    if (output == ChildProcess::Output::Closed) break;
    if (output == ChildProcess::Output::TooLong) return Aside::NotRun;
    // Held while the program polls, as work here waits while the help page F1 shows waits for
    // its key.
    child->hold();
    if (stopped()) {
      child->stop();
      return Aside::Stopped;
    }
    child->letGo();
    child->waitFor(std::chrono::milliseconds(AsidePollMs));
  }
  child->stop();
  return wholeAnswer(received, answer) ? Aside::Answered : Aside::NotRun;
}

}  // namespace formulon::platform
