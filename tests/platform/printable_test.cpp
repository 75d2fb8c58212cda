#include "platform/printable.h"

#include <gtest/gtest.h>

namespace formulon::platform {
namespace {

TEST(PrintableText, ControlBytesAndBrokenUtf8AreEscaped) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"TALLY.FML", "TALLY.FML"},
      {"/home/åsa/£.FML", "/home/åsa/£.FML"},
      {"\x1b]0;owned\x07.FML", "\\x1b]0;owned\\x07.FML"},  // an OSC title sequence
      {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},  // a C1 CSI in UTF-8
      {"\x9b"
       "31m\xff\xc3",
       "\\x9b31m\\xff\\xc3"},               // bytes that are no UTF-8
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"☺ \xc2\xa0", "☺ \xc2\xa0"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(printableText(text), expected) << text;
}

}  // namespace
}  // namespace formulon::platform
