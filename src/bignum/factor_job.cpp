#include "bignum/factor_job.h"

#include <unistd.h>

#include "bignum/factor_wire.h"
#include "bignum/word_factorization.h"

namespace formulon::bignum {

namespace {

// The helper's answer: its prime lines up to the end line, which closes the output.
bool parseAnswer(std::string_view text, Factorization& factors) {
  factors.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line == wire::EndLine) return text.empty();
    const std::optional<wire::PrimeLine> parsed = wire::parsePrimeLine(line);
    if (!parsed) return false;
    factors.push_back({BigInteger(parsed->prime), parsed->exponent});
  }
  return false;
}

}  // namespace

std::vector<std::string> factorHelperPlaces(const std::string& programDirectory) {
  if (programDirectory.empty()) return {};
  const std::string name(FactorHelperName);
  return {programDirectory + name,
          programDirectory + std::string(InstalledHelperFolder) + "/" + name};
}

std::string factorHelperFor(const std::string& programDirectory) {
  for (const std::string& path : factorHelperPlaces(programDirectory)) {
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

FactorJob::FactorJob(const BigInteger& n, const std::string& helper) : n_(n) {
  if (n.fitsBits(64)) {
    result_ = factorWord(n.low64());
    state_ = State::Done;
    return;
  }
  if (helper.empty()) return;
  const std::string digits{std::string_view(n_.text(ZeroText::Digit))};
  digits_ = digits.size();
  child_ = platform::ChildProcess::spawn(helper, {digits});
  if (child_) state_ = State::Running;
}

FactorJob::State FactorJob::poll() {
  if (state_ != State::Running) return state_;
  using Output = platform::ChildProcess::Output;
  Output output = child_->read(received_, wire::longestAnswer(digits_));
  // A child that has ended while something else holds its output has said all it will.
  if (output == Output::Open && childEnded_) output = Output::Closed;
  if (output == Output::TooLong || lineTooLong()) {
    state_ = State::Failed;
  } else if (output == Output::Closed || answerComplete()) {
    state_ = finish();
  }
  if (state_ != State::Running) child_.reset();
  return state_;
}

void FactorJob::waitFor(std::chrono::milliseconds time) {
  if (state_ != State::Running) return;
  child_->waitFor(time);
  childEnded_ = child_->ended();
}

// The end line has come: the helper has nothing more to say, and need not be waited for.
bool FactorJob::answerComplete() const {
  const std::string end = "\n" + std::string(wire::EndLine) + "\n";
  return received_.ends_with(end) || received_ == end.substr(1);
}

FactorJob::State FactorJob::finish() {
  const bool checked =
      parseAnswer(received_, result_) && product(result_) == n_ && ascendingPrimes(result_);
  return checked ? State::Done : State::Failed;
}

// The line being written, or any line before it, runs past the bound.
bool FactorJob::lineTooLong() const {
  const std::size_t bound = wire::longestLine(digits_);
  std::size_t start = 0;
  for (std::size_t end; (end = received_.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end - start > bound) return true;
  }
  return received_.size() - start > bound;
}

}  // namespace formulon::bignum
