#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The fast way through a record of a text file that the read statements
// would take in the plain form: integer fields of one or two digits within
// their range, one blank between them, CR LF, a text no longer than its
// longest with no control byte in it, CR LF. The scan looks at the bytes
// already read and gives exactly what the statements would give, or
// declines anything else; the statements (ReadIntegerField, SkipLine,
// ReadText) then read the record, and they alone say what every other
// form means.
namespace textio {

inline constexpr std::size_t MaxRecordFields = 8;
inline constexpr std::size_t MaxRecordText = 16;
// The scan declines with fewer bytes than this ahead: it reads a whole
// stretch at once, and a record of the plain form lies inside its first 32.
inline constexpr std::size_t RecordScanReach = 64;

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

// The records taken from the start of bytes, one after another, up to the
// first the scan declines or the room for them ends: how many, and the
// count of bytes their statements would take (a declined record as it may
// have become).
struct RecordsScanned {
  std::size_t Records = 0;
  std::size_t Bytes = 0;
};
RecordsScanned ScanRecords(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                           std::span<RecordRead> records) noexcept;

// The ways to tell the classes of 32 bytes at once: machine words, which
// every machine has, and on x86-64 the vector units, the widest that the
// processor has chosen when the program starts. For the test that every
// way scans alike.
enum class ScanUnit : std::uint8_t { Words, Sse41, Avx2 };
bool ScanUnitAvailable(ScanUnit unit) noexcept;
RecordsScanned ScanRecordsWith(ScanUnit unit, std::span<const std::uint8_t> bytes,
                               const RecordShape& shape, std::span<RecordRead> records) noexcept;

}  // namespace textio
