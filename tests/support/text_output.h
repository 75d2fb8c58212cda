#pragma once

#include <string>
#include <string_view>

#include "platform/output.h"

namespace formulon::testing {

// An output that keeps what is written, or fails every write with the outcome given.
class TextOutput final : public platform::Output {
 public:
  explicit TextOutput(platform::WriteOutcome outcome = platform::WriteOutcome::Written)
      : outcome_(outcome) {}
  platform::WriteOutcome write(std::string_view bytes) override {
    if (outcome_ == platform::WriteOutcome::Written) text.append(bytes);
    return outcome_;
  }
  std::string failure() const override { return "No space left on device"; }

  std::string text;

 private:
  platform::WriteOutcome outcome_;
};

}  // namespace formulon::testing
