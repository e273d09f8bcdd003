#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "textio/record_shape.h"
#include "textio/text_stream.h"

// The fast way through a record of a text file that the read statements
// would take in the plain form: integer fields of one or two digits within
// their range, one blank between them, CR LF, a text no longer than its
// longest with no control byte in it, CR LF. The scan looks at the bytes
// already read and gives exactly what the statements would give, or
// declines anything else; the statements (ReadIntegerField, SkipLine,
// ReadText) then read the record, and they alone say what every other
// form means.
namespace textio {

// The scan declines with fewer bytes than this ahead: it reads a whole
// stretch at once, and a record of the plain form lies inside its first 32.
inline constexpr std::size_t RecordScanReach = 64;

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

// Records of the given shape read whole from the bytes the stream holds
// ahead, one after another into records, leaving the stream as their
// statements would: how many. None when the scan declines the first, an
// error is pending or the stream is not reading.
std::size_t ReadWholeRecords(TextStream& stream, const RecordShape& shape,
                             std::span<RecordRead> records) noexcept;

}  // namespace textio
