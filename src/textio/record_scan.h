#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A record of a text file as its read statements take it, in one pass over
// bytes already read: integer fields (each as ReadIntegerField reads it),
// the rest of their line, then a text (as ReadText with a maximum length
// reads it) and the rest of its line. The scan gives exactly what the items
// give, or declines, and the items then run one by one: it takes only
// fields of plain digits within their range, and only a record whose bytes
// are all there, its last line end included.
namespace textio {

inline constexpr std::size_t MaxRecordFields = 8;
inline constexpr std::size_t MaxRecordText = 16;

// The caller's record: the largest value of each field (their count is the
// count of fields), and the longest text.
struct RecordShape {
  std::span<const std::uint8_t> Highest;
  std::size_t TextLength = 0;
};

struct RecordRead {
  std::array<std::uint8_t, MaxRecordFields> Fields{};
  std::array<std::uint8_t, MaxRecordText> Text{};
  std::size_t TextLength = 0;
};

// The count of bytes the record's statements would take from the start of
// bytes, or 0 when the scan declines (record as it may have become).
std::size_t ScanRecord(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                       RecordRead& record) noexcept;

// The same scan, byte by byte, as the items read: for the test that the fast
// scan agrees with it.
std::size_t ScanRecordByteByByte(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                                 RecordRead& record) noexcept;

}  // namespace textio
