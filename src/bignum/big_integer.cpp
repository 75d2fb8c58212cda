#include "bignum/big_integer.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace formulon::bignum {

static_assert(GMP_NUMB_BITS == 64, "the low words are whole limbs");

void BigInteger::assign(std::string_view digits) {
  assert(digits.find_first_not_of("0123456789") == std::string_view::npos);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) {
    mpz_set_ui(get(), 0);
    return;
  }
  // mpn_set_str reads digit values, not characters, and wants room for one limb more than the
  // value can take (19 digits never need more than a limb).
  std::vector<unsigned char> values(digits.size());
  std::transform(digits.begin(), digits.end(), values.begin(),
                 [](char c) { return static_cast<unsigned char>(c - '0'); });
  const auto room = static_cast<mp_size_t>(digits.size() / 19 + 2);
  const mp_size_t used =
      mpn_set_str(mpz_limbs_write(get(), room), values.data(), values.size(), 10);
  mpz_limbs_finish(get(), used);
}

Text BigInteger::text(ZeroText zero) const {
  assert(mpz_sgn(get()) >= 0);
  if (isZero()) return zero == ZeroText::Digit ? Text("0") : Text();
  // mpz_sizeinbase may count one digit too many; the terminating zero tells the true length.
  Text digits(mpz_sizeinbase(get(), 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, get());
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  return digits;
}

unsigned __int128 BigInteger::low128() const {
  const unsigned __int128 high = mpz_size(get()) > 1 ? mpz_getlimbn(get(), 1) : 0;
  return high << 64 | mpz_getlimbn(get(), 0);
}

}  // namespace formulon::bignum
