#pragma once

// What the factorising helper and the factor job say to each other. The job runs
//   formulon-factor FOLDER N
// with N >= 1 in decimal digits and FOLDER a private folder for the helper's files. The helper
// answers on its standard output with one line per prime of N, smallest first, each prime once:
//   PRIME EXPONENT
// in decimal, then the line "end". Anything else, or an output that stops before "end", is no
// answer. Header-only and plain C++, so that the helper, which links none of the program's
// libraries, can use it.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formulon::bignum::wire {

inline constexpr std::string_view EndLine = "end";

inline bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

inline std::string primeLine(std::string_view prime, std::uint64_t exponent) {
  return std::string(prime) + " " + std::to_string(exponent) + "\n";
}

// The bounds of an answer for a number of this many digits, far above any real one: no prime
// has more digits than N, N has fewer than 3.33 prime factors per digit, and each line adds an
// exponent of at most 20 digits.
inline std::size_t longestLine(std::size_t digits) {
  return digits + 32;
}
inline std::size_t longestAnswer(std::size_t digits) {
  return 32 * longestLine(digits);
}

struct PrimeLine {
  std::string_view prime;
  std::uint64_t exponent = 0;
};

// One line without its line break; nothing when it is not "PRIME EXPONENT" with an exponent of at
// least 1.
inline std::optional<PrimeLine> parsePrimeLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  PrimeLine parsed{line.substr(0, blank)};
  const std::string_view exponent = line.substr(blank + 1);
  if (!isDigits(parsed.prime) || !isDigits(exponent)) return std::nullopt;
  const auto [end, error] =
      std::from_chars(exponent.data(), exponent.data() + exponent.size(), parsed.exponent);
  if (error != std::errc() || end != exponent.data() + exponent.size() || parsed.exponent == 0) {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace formulon::bignum::wire
