#include "platform/osc52.h"

#include <gtest/gtest.h>

#include <string>

namespace formulon::platform {
namespace {

// RFC 4648's test vectors, and bytes that are no text.
TEST(Base64, EncodesInGroupsOfThreeWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe\x1b", 4), "AP/+Gw=="},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(base64Of(bytes), expected) << testing::PrintToString(bytes);
  }
}

// Whatever the text holds (the terminal's control bytes, the sequence's own end), between the
// sequence's start and its BEL there are only the digits of base 64.
TEST(ClipboardSequence, CarriesAnyTextAsDigitsOnly) {
  std::string text = "£ 1.5\n";
  for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
  const std::string sequence = clipboardSequence(text);
  const std::string start = "\x1b]52;c;";
  ASSERT_TRUE(sequence.starts_with(start));
  ASSERT_TRUE(sequence.ends_with("\a"));
  const std::string digits = sequence.substr(start.size(), sequence.size() - start.size() - 1);
  EXPECT_EQ(digits, base64Of(text));
  EXPECT_EQ(
      digits.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
      std::string::npos);
}

}  // namespace
}  // namespace formulon::platform
