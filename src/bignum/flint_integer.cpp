/*
 * Converts between decimal text and FLINT integers, in base 10 both ways.
 */
#include "bignum/flint_integer.h"

#include <cassert>

namespace formulon::bignum {

FlintInteger::FlintInteger(std::string_view digits) {
  fmpz_init(value_);
  assert(digits.find_first_not_of("0123456789") == std::string_view::npos);
  if (digits.empty()) return;
  const Text copy(digits);
  fmpz_set_str(value_, copy.c_str(), 10);
}

Text FlintInteger::text() const {
  // The two extra bytes hold a minus sign and the closing NUL; the resize drops what is unused.
  Text out(fmpz_sizeinbase(value_, 10) + 2, '\0');
  fmpz_get_str(out.data(), 10, value_);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

}  // namespace formulon::bignum
