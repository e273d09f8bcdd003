#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A record of a text file as its read statements take it: integer fields
// on one line, then a text on the next. The shape says what the caller
// reads; a record read whole holds what the statements would give.
namespace textio {

inline constexpr std::size_t MaxRecordFields = 8;
inline constexpr std::size_t MaxRecordText = 16;
// The caller's record: the largest value of each field (their count, 1 to
// MaxRecordFields, is the count of fields), and the longest text.
struct RecordShape {
  constexpr RecordShape(std::span<const std::uint8_t> highest, std::size_t textLength) noexcept
      : Highest(highest), TextLength(textLength) {
    // The largest values a byte each, as far as a field of two digits
    // reaches, for the scan to test all fields at once.
    for (std::size_t i = 0; i < highest.size() && i < MaxRecordFields; ++i) {
      const std::uint64_t most = highest[i] < 99 ? highest[i] : 99;
      HighestBytes |= most << (8 * i);
    }
  }

  std::span<const std::uint8_t> Highest;
  std::size_t TextLength = 0;
  std::uint64_t HighestBytes = 0;
};

struct RecordRead {
  std::array<std::uint8_t, MaxRecordFields> Fields{};
  // The text's bytes, and after them bytes that follow it.
  std::array<std::uint8_t, MaxRecordText> Text{};
  std::size_t TextLength = 0;
};

}  // namespace textio
