// The six-byte operations on arbitrary operands against the exact model of
// the tests, and the decimal conversion's bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/exact_real.h"
#include "textio/fixed_text.h"
#include "textio/six_byte_real.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 13) return 0;
  textio::SixByteReal a, b;
  std::memcpy(a.Bytes.data(), data, 6);
  std::memcpy(b.Bytes.data(), data + 6, 6);
  const int decimals = data[12] % 16;

  const textio::RealResult product = textio::RealMultiply(a, b);
  const exact::Rounded wantProduct = exact::Product(a, b);
  if (product.Overflow != wantProduct.Overflow) std::abort();
  if (!product.Overflow && !(product.Value == wantProduct.Value)) std::abort();

  // Equal signs: the sum is exactly rounded.
  textio::SixByteReal sameSign = b;
  sameSign.Bytes[5] = static_cast<std::uint8_t>((b.Bytes[5] & 0x7F) | (a.Bytes[5] & 0x80));
  const textio::RealResult sum = textio::RealAdd(a, sameSign);
  const exact::Rounded wantSum = exact::Sum(a, sameSign);
  if (sum.Overflow != wantSum.Overflow) std::abort();
  if (!sum.Overflow && !(sum.Value == wantSum.Value)) std::abort();
  // Any signs: the sum does not depend on the order, but for zeros, which
  // keep the other operand's bytes (an exponent of 0 is zero whatever the
  // other five bytes hold).
  const textio::SixByteReal ab = textio::RealAdd(a, b).Value;
  const textio::SixByteReal ba = textio::RealAdd(b, a).Value;
  if (!(ab == ba) && !(ab.Bytes[0] == 0 && ba.Bytes[0] == 0)) std::abort();

  if (b.Bytes[0] != 0 && a.Bytes[0] >= 70 && a.Bytes[0] <= 190 && b.Bytes[0] >= 70 &&
      b.Bytes[0] <= 190) {
    if (!(textio::RealDivide(a, b) == exact::Quotient(a, b).Value)) std::abort();
  }

  const textio::Digits digits = textio::DecimalDigits(a);
  for (char digit : digits.Chars) {
    if (digit < '0' || digit > '9') std::abort();
  }
  if (a.Bytes[0] != 0 && digits.Chars[0] == '0') std::abort();
  if (textio::FixedText(a, decimals).Length > textio::MaxFixedTextLength) std::abort();
  return 0;
}
