#include "textio/write_behind.h"

#include <algorithm>
#include <array>

#include "textio/io_error.h"
#include "textio/program_stop.h"
#include "textio/text_stream.h"

namespace textio {

inline constexpr std::size_t WriteBlockSize = std::size_t{64} * 1024;
inline constexpr std::size_t WriteBlockCount = 4;
// Every hand-on but a stream's last is a whole buffer.
inline constexpr std::size_t MaxHandOns = WriteBlockSize / StreamBufferSize + 1;

class WriteBlock {
 public:
  bool InUse = false;
  platform::Handle Handle = platform::NoHandle;  // of the last gathering
  std::array<std::uint8_t, WriteBlockSize> Bytes{};
  std::size_t End = 0;
  // Where each hand-on ends in Bytes, and the site that handed it on.
  std::array<std::uint32_t, MaxHandOns> HandOnEnds{};
  std::array<CodeLocation, MaxHandOns> Sites{};
  std::size_t HandOns = 0;
  std::size_t Labelled = 0;

  std::size_t StartOf(std::size_t handOn) const noexcept {
    return handOn == 0 ? 0 : HandOnEnds[handOn - 1];
  }
  void Clear() noexcept {
    End = 0;
    HandOns = 0;
    Labelled = 0;
  }
  // Forgets the hand-ons before the given one, which are written.
  void DropWritten(std::size_t handOn) noexcept {
    const std::size_t written = StartOf(handOn);
    std::copy(Bytes.begin() + static_cast<std::ptrdiff_t>(written),
              Bytes.begin() + static_cast<std::ptrdiff_t>(End), Bytes.begin());
    End -= written;
    for (std::size_t i = handOn; i < HandOns; ++i) {
      HandOnEnds[i - handOn] = static_cast<std::uint32_t>(HandOnEnds[i] - written);
      Sites[i - handOn] = Sites[i];
    }
    HandOns -= handOn;
    Labelled = Labelled > handOn ? Labelled - handOn : 0;
  }
};

namespace {

std::array<WriteBlock, WriteBlockCount> WriteBlocks;

void Blame(const WriteBlock& block, std::size_t handOn, std::uint16_t error) noexcept {
  if (Deferred.Error != IoError::None) return;  // the first failure stands
  Deferred.Error = error;
  Deferred.Labelled = handOn < block.Labelled;
  if (Deferred.Labelled) Deferred.Site = block.Sites[handOn];
}

// Writes bytes of the block from position on; narrowed to one hand-on at a
// time once the system has refused a whole block, so that every hand-on it
// would have taken is written and the failing one meets its own error.
std::uint16_t WriteFrom(WriteBlock& block, platform::Handle handle) noexcept {
  std::size_t position = 0;
  std::size_t handOn = 0;  // the first hand-on not written whole
  bool narrowed = false;
  while (position < block.End) {
    const bool atStart = position == block.StartOf(handOn);
    const std::size_t until = narrowed ? block.HandOnEnds[handOn] : block.End;
    const std::span<const std::uint8_t> bytes{block.Bytes.data() + position, until - position};
    const platform::Transfer written = platform::WriteHandle(handle, bytes);
    if (written.Broken) {
      // The stop that the break begins writes out the rest.
      block.DropWritten(handOn);
      ActOnBreak();
      position = 0;
      handOn = 0;
      continue;
    }
    if (written.Error != IoError::None) {
      if (atStart && !narrowed) {
        narrowed = true;  // learn which hand-on the failure belongs to
        continue;
      }
      Blame(block, handOn, written.Error);
      return written.Error;
    }
    position += written.Count;
    while (handOn < block.HandOns && block.HandOnEnds[handOn] <= position) ++handOn;
    if (written.Count < bytes.size()) {
      if (position == block.StartOf(handOn)) {
        narrowed = true;  // cut between two hand-ons: the next one alone tells why
        continue;
      }
      Blame(block, handOn, IoError::DiskFull);
      return IoError::DiskFull;
    }
  }
  return IoError::None;
}

}  // namespace

WriteBlock* TakeWriteBlock() noexcept {
  for (WriteBlock& block : WriteBlocks) {
    if (!block.InUse) {
      block.Clear();
      block.InUse = true;
      return &block;
    }
  }
  return nullptr;
}

void GiveBackWriteBlock(WriteBlock* block) noexcept {
  if (block == nullptr) return;
  UnlabelledHandOns -= static_cast<std::uint32_t>(block->HandOns - block->Labelled);
  block->Clear();
  block->InUse = false;
}

std::uint16_t WriteOut(WriteBlock& block, platform::Handle handle) noexcept {
  if (block.End == 0) return IoError::None;
  const std::uint16_t error = WriteFrom(block, handle);
  UnlabelledHandOns -= static_cast<std::uint32_t>(block.HandOns - block.Labelled);
  block.Clear();
  return error;
}

std::uint16_t GatherHandOn(WriteBlock& block, platform::Handle handle,
                           std::span<const std::uint8_t> bytes) noexcept {
  if (block.Bytes.size() - block.End < bytes.size() || block.HandOns == MaxHandOns) {
    if (const std::uint16_t error = WriteOut(block, handle); error != IoError::None) return error;
  }
  std::copy(bytes.begin(), bytes.end(),
            block.Bytes.begin() + static_cast<std::ptrdiff_t>(block.End));
  block.End += bytes.size();
  block.HandOnEnds[block.HandOns++] = static_cast<std::uint32_t>(block.End);
  block.Handle = handle;
  ++UnlabelledHandOns;
  return IoError::None;
}

void LabelHandOns(CodeLocation where) noexcept {
  for (WriteBlock& block : WriteBlocks) {
    for (; block.Labelled < block.HandOns; ++block.Labelled) block.Sites[block.Labelled] = where;
  }
  UnlabelledHandOns = 0;
}

void WriteOutAllBlocks() noexcept {
  for (WriteBlock& block : WriteBlocks) {
    if (block.InUse) WriteOut(block, block.Handle);
  }
}

}  // namespace textio
