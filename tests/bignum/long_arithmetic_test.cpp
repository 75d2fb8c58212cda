// Long products against GMP's own products of the same numbers. The engine packs decimal groups
// of 16 digits for one binary product and carries the slot sums back into digits; GMP converts
// to binary and back, so it is an independent check at sizes too long for the literal algorithm.
#include "bignum/long_arithmetic.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace formulon::bignum {
namespace {

// The digits of a * b by binary conversion; both without leading zeros and not zero.
Text binaryProduct(const Text& a, const Text& b) {
  mpz_t left;
  mpz_t right;
  mpz_init_set_str(left, a.c_str(), 10);
  mpz_init_set_str(right, b.c_str(), 10);
  mpz_mul(left, left, right);
  Text product(mpz_sizeinbase(left, 10) + 2, '\0');
  mpz_get_str(product.data(), 10, left);
  product.resize(std::char_traits<char>::length(product.c_str()));
  mpz_clears(left, right, nullptr);
  return product;
}

class RandomDigits {
 public:
  explicit RandomDigits(unsigned seed) : random_(seed) {}

  // count digits, the first not zero.
  Text number(std::size_t count) {
    Text text(count, '0');
    for (char& c : text) c = static_cast<char>('0' + upTo(9));
    text[0] = static_cast<char>('1' + upTo(8));
    return text;
  }

  // Up to maxDigits digits with leading zeros now and then, of nines (the largest slot sums and
  // the longest carries) or at random.
  Text operand(int maxDigits) {
    Text text(static_cast<std::size_t>(upTo(3) == 0 ? upTo(3) : 0), '0');
    int count = upTo(maxDigits);
    bool nines = upTo(2) == 0;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + (nines ? 9 : upTo(9)));
    return text;
  }

 private:
  std::mt19937 random_;
  int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }
};

TEST(Products, MatchBinaryProductsAtGroupBoundaries) {
  RandomDigits digits(21);
  for (std::size_t left : {1U, 15U, 16U, 17U, 31U, 32U, 33U, 255U, 256U, 257U, 4096U}) {
    for (std::size_t right : {1U, 2U, 15U, 16U, 17U, 32U, 33U, 257U}) {
      Text a = digits.number(left);
      Text b = digits.number(right);
      EXPECT_EQ(productDigits(a, b), binaryProduct(a, b)) << left << " x " << right;
      EXPECT_EQ(productDigits(b, a), binaryProduct(a, b)) << right << " x " << left;
    }
  }
}

// 2^15 groups of 17 digits (557,056 digits) is as long a multiplier as 17-digit groups in slots
// of 128 bits could take; 16-digit groups reach past 54 million digits.
TEST(Products, MatchBinaryProductsOfHalfAMillionDigits) {
  RandomDigits digits(22);
  for (std::size_t n : {std::size_t{557055}, std::size_t{557056}, std::size_t{557057}}) {
    Text a = digits.number(n);
    Text b = digits.number(n);
    EXPECT_TRUE(productDigits(a, b) == binaryProduct(a, b)) << n;
    EXPECT_TRUE(productDigits(a, a) == binaryProduct(a, a)) << n << " squared";
    Text nines(n, '9');
    EXPECT_TRUE(productDigits(nines, nines) == binaryProduct(nines, nines)) << n << " nines";
  }
  Text a = digits.number(600000);
  Text b = digits.number(17);
  EXPECT_TRUE(productDigits(a, b) == binaryProduct(a, b)) << "600000 x 17";
}

// A multiplier longer than one binary product can hold is multiplied a chunk at a time and the
// chunks' products added in; short chunks take that path with short operands.
TEST(Products, ChunkedMultiplierGivesTheSameText) {
  RandomDigits digits(23);
  for (std::size_t chunkGroups : {1U, 2U, 3U, 5U}) {
    for (int i = 0; i < 300; ++i) {
      Text a = digits.operand(200);
      Text b = digits.operand(200);
      EXPECT_EQ(productDigits(a, b, chunkGroups), productDigits(a, b))
          << a << " x " << b << " in chunks of " << chunkGroups;
    }
    Text nines(1000, '9');
    EXPECT_EQ(productDigits(nines, nines, chunkGroups), binaryProduct(nines, nines));
  }
}

// Dividends of a few hundred thousand digits are converted on two threads; quotients and
// remainders known in closed form: (10^2k + 4) / (10^k - 1) = 10^k + 1 rest 5, and
// (10^2k - 1) / (10^k - 1) = 10^k + 1 exactly.
TEST(Division, LongOperandsGiveTheQuotientAndRemainderTexts) {
  for (std::size_t k : {std::size_t{150000}, std::size_t{300001}}) {
    const Text divisor(k, '9');
    const Text quotient = "1" + Text(k - 1, '0') + "1";
    const DivisionDigits rest = divideDigits("1" + Text(2 * k - 1, '0') + "4", divisor);
    EXPECT_TRUE(rest.quotient == quotient) << k;
    EXPECT_EQ(rest.remainder, "5") << k;
    const DivisionDigits exact = divideDigits(Text(2 * k, '9'), divisor);
    EXPECT_TRUE(exact.quotient == quotient) << k;
    EXPECT_EQ(exact.remainder, "0") << k;
  }
  // The digits brought down after the last non-zero quotient digit stay in the remainder:
  // (10^k - 1) * 10^6 + 5 leaves 000005.
  const DivisionDigits zeros = divideDigits(Text(150000, '9') + "000005", Text(150000, '9'));
  EXPECT_TRUE(zeros.quotient == "1000000");
  EXPECT_EQ(zeros.remainder, "000005");
}

}  // namespace
}  // namespace formulon::bignum
