#include "textio/integer_syntax.h"

namespace textio {

namespace {

int HexDigitValue(std::uint8_t c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

IntegerScan ScanInteger(const std::uint8_t* text, std::size_t length) noexcept {
  // Up to nine plain digits cannot leave the range: the common case.
  if (length > 0 && length <= 9) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; digits < length; ++digits) {
      const unsigned digit = text[digits] - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (digits == length) return {static_cast<std::int32_t>(value), true, length};
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const auto fail = [&](std::size_t at) { return IntegerScan{0, false, at}; };

  if (i < length && text[i] == '$') {
    ++i;
    const std::size_t first = i;
    std::uint64_t pattern = 0;
    for (; i < length && HexDigitValue(text[i]) >= 0; ++i) {
      pattern = pattern << 4 | static_cast<std::uint64_t>(HexDigitValue(text[i]));
      if (pattern > 0xFFFFFFFFu) return fail(i);
    }
    if (i == first) return fail(i);
    if (i < length) return fail(i);
    std::uint32_t bits = static_cast<std::uint32_t>(pattern);
    if (negative) bits = ~bits + 1;
    return {static_cast<std::int32_t>(bits), true, i};
  }

  const std::size_t first = i;
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > limit) return fail(i);
  }
  if (i == first) return fail(i);
  if (i < length) return fail(i);
  const std::uint32_t bits =
      negative ? ~static_cast<std::uint32_t>(magnitude) + 1 : static_cast<std::uint32_t>(magnitude);
  return {static_cast<std::int32_t>(bits), true, i};
}

ParsedInteger ParseInteger(std::string_view text) noexcept {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  const IntegerScan scan =
      ScanInteger(reinterpret_cast<const std::uint8_t*>(text.data()) + start, text.size() - start);
  if (scan.Valid) return {scan.Value, 0};
  return {0, static_cast<std::uint16_t>(start + scan.StopIndex + 1)};
}

}  // namespace textio
