#pragma once

#include <cstdint>
#include <string_view>

#include "textio/integer_syntax.h"

// The integer syntax applied to a whole text, as the rule of the mobile
// prefix states it: leading blanks (0x20 only) skipped, then the rest
// converted. Gives the value and 0, or 0 and the 1-based position at which
// the conversion stopped.
struct ParsedInteger {
  std::int32_t Value = 0;
  std::uint16_t ErrorPosition = 0;
};

inline ParsedInteger ParseInteger(std::string_view text) noexcept {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  const textio::IntegerScan scan = textio::ScanInteger(
      {reinterpret_cast<const std::uint8_t*>(text.data()) + start, text.size() - start});
  if (scan.Valid) return {scan.Value, 0};
  return {0, static_cast<std::uint16_t>(start + scan.StopIndex + 1)};
}
