// ParseInteger against a plain reading of the integer syntax, written apart
// from the scanner: value and error position must agree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/parse_integer.h"
#include "textio/integer_syntax.h"

namespace {

struct Expected {
  std::int32_t Value = 0;
  std::uint16_t Position = 0;
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

Expected Model(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const auto fail = [](std::size_t at) { return Expected{0, static_cast<std::uint16_t>(at + 1)}; };
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i < text.size() && text[i] == '$') {
    ++i;
    const std::size_t first = i;
    while (i < text.size() && text[i] == '0') ++i;  // leading zeros are not significant
    const std::size_t significant = i;
    while (i < text.size() && IsHex(text[i])) ++i;
    if (i == first) return fail(i);
    if (i - significant > 8) return fail(significant + 8);
    if (i < text.size()) return fail(i);
    const std::string digits(text.substr(significant, i - significant));
    std::uint32_t bits =
        digits.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    if (negative) bits = 0u - bits;
    return {static_cast<std::int32_t>(bits), 0};
  }
  const std::size_t first = i;
  while (i < text.size() && text[i] == '0') ++i;
  const std::size_t significant = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == first) return fail(i);
  const std::string digits(text.substr(significant, i - significant));
  // Compare as decimal strings: at most 10 digits and not above the limit.
  const std::string limit = negative ? "2147483648" : "2147483647";
  if (digits.size() > 10 || (digits.size() == 10 && digits > limit)) {
    // The conversion stops at the digit that takes the value past the limit:
    // the tenth when the first ten are too many, else the eleventh.
    return fail(significant + (digits.substr(0, 10) > limit ? 9 : 10));
  }
  if (i < text.size()) return fail(i);
  const long long magnitude = digits.empty() ? 0 : std::stoll(digits);
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 255) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedInteger parsed = ParseInteger(text);
  const Expected expected = Model(text);
  if (parsed.Value != expected.Value || parsed.ErrorPosition != expected.Position) std::abort();
  return 0;
}
