/*
 * Runs valueToCopy over a table of lines, each a text with its stored value, and compares the
 * result with the expected copy. A formula gives its value formatted, a line that starts with = or
 * is a bare number gives its own digits, and a comment or empty line gives nothing.
 */
#include "core/clipboard_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace formulon {
namespace {

struct ValueCase {
  const char* name;
  std::string text;
  double value;
  // Nullopt means nothing to copy, which differs from "0": the comment row has value 5 and still
  // yields nullopt.
  std::optional<std::string> copied;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

const ValueCase ValueCases[] = {
    {"formula_all_16_digits", "4a1", 3.141592653589793, "3.141592653589793"},
    {"negative_below_one", "-1/2", -0.5, "-.5"},
    {"exponent_form", "10^20", 1e20, "1E+020"},
    {"small_exponent_form", "1/20", 0.05, "5E-002"},
    {"zero_is_stored_as_empty", "2-2", EmptyValue, "0"},
    {"never_evaluated", "2+3", 0, "0"},
    {"answer_in_full", "= 1.41421356237309504880168872420969807856967187537694", 0,
     "1.41421356237309504880168872420969807856967187537694"},
    {"answer_without_its_remainder", "=2 :2", 0, "2"},
    {"answer_negative", "=-123456789012345678901234567890", 0, "-123456789012345678901234567890"},
    {"answer_zero_has_no_digits", "=", 0, "0"},
    {"number_as_typed", "3.14159265358979323846264338327950288419716939937510", 3.14,
     "3.14159265358979323846264338327950288419716939937510"},
    {"comment", "'note", 5, std::nullopt},
    {"empty_line", "", 0, std::nullopt},
    {"number_with_a_comment_is_a_formula", "12 'items", 12, "12"},
};

class ValueToCopy : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueToCopy, IsTheNumberInFull) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(valueToCopy(c.text, c.value), c.copied);
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ValueToCopy, ::testing::ValuesIn(ValueCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace formulon
