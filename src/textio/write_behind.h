#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "textio/code_location.h"

// Disk files are written behind: what a stream hands on, 128 bytes at a
// time, is gathered in a large block and written to the system later, in
// one call. The run cannot tell the difference, because nothing that
// happens in between is visible outside the process, and the block is
// written out before anything is (console output, a close, every stop).
// For that the block keeps, for every hand-on it gathered, the check site
// of the statement that handed it on: when the system takes only part of a
// block, or none, the failure belongs to the hand-on where it stopped, and
// it is reported with that hand-on's site and the error that hand-on alone
// would have met. The file then holds exactly what one write per hand-on
// would have left.
namespace textio {

class WriteBlock;

// Takes a block from a fixed pool; none when all are in use (the stream
// then hands on straight to the system).
WriteBlock* TakeWriteBlock() noexcept;
void GiveBackWriteBlock(WriteBlock* block) noexcept;

// Gathers one hand-on, writing the block out first when it has no room:
// 0, or the error number of the hand-on that failed.
std::uint16_t GatherHandOn(WriteBlock& block, platform::Handle handle,
                           std::span<const std::uint8_t> bytes) noexcept;
// Writes out what the block holds: 0, or the error number of the hand-on
// that failed.
std::uint16_t WriteOut(WriteBlock& block, platform::Handle handle) noexcept;

// Hand-ons gathered since the last check; CheckIo labels them with its site.
inline std::uint32_t UnlabelledHandOns = 0;
void LabelHandOns(CodeLocation where) noexcept;

// The first failure of a hand-on found after its statement had passed.
struct DeferredFailure {
  std::uint16_t Error = 0;
  bool Labelled = false;  // false: the failing hand-on's statement is the current one
  CodeLocation Site;
};
inline DeferredFailure Deferred;

// Writes out every block in use; a hand-on that fails is noted in Deferred.
void WriteOutAllBlocks() noexcept;

}  // namespace textio
