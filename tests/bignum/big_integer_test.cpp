/*
 * Checks that BigInteger reads decimal texts and writes them back, and that its bit width and low
 * words come out right at the 64- and 128-bit limits. Zero can be written as an empty text or as
 * one digit, and an empty input reads as zero.
 */
#include "bignum/big_integer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_memory.h"

namespace formulon::bignum {
namespace {

TEST(BigInteger, WritesZeroAsItIsAskedTo) {
  for (const char* zero : {"", "0", "000"}) {
    BigInteger value(zero);
    EXPECT_TRUE(value.isZero()) << zero;
    EXPECT_EQ(value.text(ZeroText::Empty), "") << zero;
    EXPECT_EQ(value.text(ZeroText::Digit), "0") << zero;
  }
}

TEST(BigInteger, ReadsDigitStringsWithoutTheirLeadingZeros) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"7", "7"},
      {"007", "7"},
      {"18446744073709551616", "18446744073709551616"},
      {"0000000000000000000000123456789012345678901234567890", "123456789012345678901234567890"},
      {std::string(1000, '9'), std::string(1000, '9')},
  };
  for (const auto& [digits, expected] : cases) {
    EXPECT_EQ(BigInteger(digits).text(ZeroText::Empty), expected) << digits;
  }
  // A second assign replaces the old value instead of extending it, and drops leading zeros as the
  // constructor does: "12" followed by "0345" gives 345.
  BigInteger value("12");
  value.assign("0345");
  EXPECT_EQ(value.text(ZeroText::Digit), "345");
}

TEST(BigInteger, TellsItsWidthAndLowWords) {
  BigInteger word("18446744073709551615");  // 2^64 - 1
  EXPECT_TRUE(word.fitsBits(64));
  EXPECT_FALSE(word.fitsBits(63));
  EXPECT_EQ(word.low64(), 18446744073709551615ULL);
  EXPECT_EQ(word.low128(), static_cast<unsigned __int128>(18446744073709551615ULL));
  BigInteger doubleWord("340282366920938463463374607431768211455");  // 2^128 - 1
  EXPECT_FALSE(doubleWord.fitsBits(64));
  EXPECT_TRUE(doubleWord.fitsBits(128));
  EXPECT_EQ(doubleWord.low128(), ~static_cast<unsigned __int128>(0));
  // The extra 1 matters: 2^128 alone would give a low part of 0, which a wrongly cleared result
  // would give too.
  BigInteger beyond("340282366920938463463374607431768211457");  // 2^128 + 1
  EXPECT_FALSE(beyond.fitsBits(128));
  EXPECT_EQ(beyond.low128(), static_cast<unsigned __int128>(1));
  EXPECT_EQ(BigInteger("").low64(), 0u);
}

}  // namespace
}  // namespace formulon::bignum
