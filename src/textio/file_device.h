#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "textio/code_location.h"
#include "textio/record_scan.h"
#include "textio/text_stream.h"
#include "textio/write_behind.h"

// The device of named files and of the process's standard handles.
namespace textio {

// Binds the stream to a file name; an empty name stands for the standard
// input (when opened for reading) or standard output (for writing) handle.
void BindFile(TextStream& stream, std::string_view name) noexcept;

// The OpenHandler that BindFile installs.
std::uint16_t FileDeviceOpen(TextStream& stream) noexcept;

// What disk files gather behind (textio/write_behind.h): CheckIo names the
// statement that handed it on, and everything that makes output visible,
// and the stop, write it out first. WriteOutBehind gives the first hand-on
// of the run that failed, now or before (Error 0 when none).
void LabelHandOns(CodeLocation where) noexcept;
HandOnFailure WriteOutBehind() noexcept;

// The batched read of a record (textio/record_scan.h): takes the next
// record whole from the bytes that reading on would give with no call to
// the system (those buffered and, for a disk file, those its block holds
// after them), leaving the stream exactly as the record's statements
// would; false, with nothing taken, when the scan declines, an error is
// pending or the stream is not reading. The statements then run one by one.
bool ReadWholeRecord(TextStream& stream, const RecordShape& shape, RecordRead& record) noexcept;

}  // namespace textio
