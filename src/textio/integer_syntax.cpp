/*
 * Scans a whole field as a signed 32-bit integer, decimal through ConvertDigits or hexadecimal
 * after a dollar sign, and reports where it stopped. Both forms gather an unsigned magnitude first
 * and apply the sign last.
 */
#include "textio/integer_syntax.h"

namespace textio {

namespace {

int HexDigitValue(std::uint8_t c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Negating unsigned bits cannot overflow: 0x80000000 maps to itself and becomes -2147483648.
constexpr std::uint32_t Negated(std::uint32_t bits) noexcept { return ~bits + 1; }

}  // namespace

IntegerScan ScanInteger(std::span<const std::uint8_t> text) noexcept {
  const std::size_t length = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const auto fail = [](std::size_t at) { return IntegerScan{0, false, at}; };

  if (i < length && text[i] == '$') {
    ++i;
    const std::size_t first = i;
    std::uint64_t pattern = 0;
    for (; i < length && HexDigitValue(text[i]) >= 0; ++i) {
      pattern = pattern << 4 | static_cast<std::uint64_t>(HexDigitValue(text[i]));
      // Tested after each digit, while the 64-bit pattern still shows the excess; leading zeros
      // never trip it.
      if (pattern > 0xFFFFFFFFu) return fail(i);
    }
    if (i == first || i < length) return fail(i);
    const auto bits = static_cast<std::uint32_t>(pattern);
    return {static_cast<std::int32_t>(negative ? Negated(bits) : bits), true, i};
  }

  const DigitRun digits =
      ConvertDigits(text.subspan(i), negative ? LargestNegativeMagnitude : LargestMagnitude);
  if (digits.Length == 0) return fail(i);
  // The index counts from the start of the field, sign included: 2147483648 stops at index 9, its
  // last digit, while -2147483648 passes.
  i += digits.Length;
  // Stopped at a byte that is not a digit, or at the digit that left the range.
  if (i < length) return fail(i);
  const auto bits = static_cast<std::uint32_t>(digits.Value);
  return {static_cast<std::int32_t>(negative ? Negated(bits) : bits), true, i};
}

}  // namespace textio
