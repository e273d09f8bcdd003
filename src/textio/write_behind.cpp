#include "textio/write_behind.h"

#include <algorithm>

#include "textio/io_error.h"

namespace textio {

namespace {

using Block = WriteBehind::Block;

std::size_t StartOf(const Block& block, std::size_t handOn) noexcept {
  return handOn == 0 ? 0 : block.HandOnEnds[handOn - 1];
}

}  // namespace

Block* WriteBehind::Take(platform::Handle handle) noexcept {
  for (Block& block : blocks_) {
    if (!block.InUse) {
      Forget(block);
      block.InUse = true;
      block.Handle = handle;
      block.Refused = IoError::None;
      block.ReadPosition = 0;
      block.ReadEnd = 0;
      return &block;
    }
  }
  return nullptr;
}

void WriteBehind::GiveBack(Block* block) noexcept {
  if (block == nullptr) return;
  Forget(*block);
  block->InUse = false;
}

void WriteBehind::Forget(Block& block) noexcept {
  unlabelled_ -= block.HandOns - block.Labelled;
  block.End = 0;
  block.HandOns = 0;
  block.Labelled = 0;
}

void WriteBehind::Blame(const Block& block, std::size_t handOn, std::uint16_t error) noexcept {
  if (first_.Error != IoError::None) return;  // the first failure stands
  first_.Error = error;
  first_.Labelled = handOn < block.Labelled;
  if (first_.Labelled) first_.Site = block.Sites[handOn];
}

// Writes the block's bytes: all at once, and narrowed to one hand-on at a
// time once the system has taken only part of them and stopped right
// between two hand-ons, so that the next one meets the failure of its own.
// An error is blamed at once on the first hand-on not written whole: the
// system refused that write, and it is not made again.
std::uint16_t WriteBehind::WriteFrom(Block& block) noexcept {
  std::size_t position = 0;
  std::size_t handOn = 0;  // the first hand-on not written whole
  bool narrowed = false;
  while (position < block.End) {
    const std::size_t until = narrowed ? block.HandOnEnds[handOn] : block.End;
    const std::span<const std::uint8_t> bytes{block.Bytes.data() + position, until - position};
    const platform::Transfer written = writer_(block.Handle, bytes);
    if (written.Error != IoError::None) {
      Blame(block, handOn, written.Error);
      return written.Error;
    }
    position += written.Count;
    while (handOn < block.HandOns && block.HandOnEnds[handOn] <= position) ++handOn;
    if (written.Count < bytes.size()) {
      if (!narrowed && position == StartOf(block, handOn)) {
        narrowed = true;
        continue;
      }
      Blame(block, handOn, IoError::DiskFull);
      return IoError::DiskFull;
    }
  }
  return IoError::None;
}

std::uint16_t WriteBehind::WriteOut(Block& block) noexcept {
  if (block.Refused != IoError::None) {
    Forget(block);
    return block.Refused;
  }
  if (block.End == 0) return IoError::None;
  const std::uint16_t error = WriteFrom(block);
  Forget(block);
  block.Refused = error;
  return error;
}

std::uint16_t WriteBehind::Gather(Block& block, std::span<const std::uint8_t> bytes) noexcept {
  if (block.Refused != IoError::None) return block.Refused;
  if (block.Bytes.size() - block.End < bytes.size() || block.HandOns == MaxHandOns) {
    if (const std::uint16_t error = WriteOut(block); error != IoError::None) return error;
  }
  std::copy(bytes.begin(), bytes.end(),
            block.Bytes.begin() + static_cast<std::ptrdiff_t>(block.End));
  block.End += bytes.size();
  block.HandOnEnds[block.HandOns++] = static_cast<std::uint32_t>(block.End);
  ++unlabelled_;
  return IoError::None;
}

void WriteBehind::LabelAll(CodeLocation where) noexcept {
  for (Block& block : blocks_) {
    for (; block.Labelled < block.HandOns; ++block.Labelled) block.Sites[block.Labelled] = where;
  }
  unlabelled_ = 0;
}

HandOnFailure WriteBehind::WriteOutAll() noexcept {
  for (Block& block : blocks_) {
    if (block.InUse) WriteOut(block);
  }
  return first_;
}

}  // namespace textio
