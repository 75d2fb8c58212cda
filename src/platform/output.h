#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace formulon::platform {

// How a write ended: every byte taken, the reader of a pipe gone (EPIPE), or another failure (a
// full disk, a closed descriptor, an I/O error).
enum class WriteOutcome { Written, ReaderGone, Failed };

// Where the lines of the calculator from the shell go: standard output or standard error, or a
// text in a test.
class Output {
 public:
  virtual ~Output() = default;
  // Writes every byte, or tells why it could not.
  virtual WriteOutcome write(std::string_view bytes) = 0;
  // What the system said about the last failed write, such as "No space left on device".
  virtual std::string failure() const = 0;
};

// A file descriptor, written until every byte is taken: an interrupted or short write goes on with
// the rest. One that was closed when the program started (see reserveStandardStreams) fails every
// write as the closed descriptor would.
class DescriptorOutput final : public Output {
 public:
  explicit DescriptorOutput(int fd, bool open = true) : fd_(fd), error_(open ? 0 : EBADF) {}
  WriteOutcome write(std::string_view bytes) override;
  std::string failure() const override;

 private:
  int fd_;
  int error_ = 0;
};

// Which of standard output and error were open at the start.
struct StandardStreams {
  bool outputOpen = true;
  bool errorOpen = true;
};
// Puts /dev/null on standard input, output and error where they are closed (a script's <&- or
// >&-), so that no file or pipe the program opens takes their numbers and receives lines meant
// for them.
StandardStreams reserveStandardStreams();

}  // namespace formulon::platform
