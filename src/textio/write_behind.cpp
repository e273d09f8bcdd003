#include "textio/write_behind.h"

#include <algorithm>

#include "textio/io_error.h"

namespace textio {

namespace {

using Block = WriteBehind::Block;

// The hand-on that holds the byte at position of a block.
constexpr std::size_t HandOnAt(std::size_t position) noexcept {
  return position / StreamBufferSize;
}

}  // namespace

Block* WriteBehind::Take(platform::Handle handle) noexcept {
  for (Block& block : blocks_) {
    if (!block.InUse) {
      block.InUse = true;
      block.Handle = handle;
      block.End = 0;
      block.Written = 0;
      block.Refused = IoError::None;
      return &block;
    }
  }
  return nullptr;
}

void WriteBehind::GiveBack(Block* block) noexcept {
  if (block == nullptr) return;
  block->End = 0;
  block->Written = 0;
  block->HoldsOutput = false;
  block->InUse = false;
}

void WriteBehind::Blame(const Block& block, std::size_t position, std::uint16_t error) noexcept {
  if (first_.Error != IoError::None) return;  // the first failure stands
  first_ = {error, block.Sites[HandOnAt(position)]};
}

// Writes the block's bytes: all at once, and narrowed to one hand-on at a
// time once the system has taken only part of them and stopped right
// between two hand-ons, so that the next one meets the failure of its own.
// An error is blamed at once on the first hand-on not written whole: the
// system refused that write, and it is not made again.
std::uint16_t WriteBehind::WriteFrom(Block& block) noexcept {
  std::size_t position = block.Written;
  bool narrowed = false;
  while (position < block.End) {
    const std::size_t until =
        narrowed ? std::min(block.End, (HandOnAt(position) + 1) * StreamBufferSize) : block.End;
    const std::span<const std::uint8_t> bytes{block.Bytes.data() + position, until - position};
    const platform::Transfer written = writer_(block.Handle, bytes);
    if (written.Error != IoError::None) {
      Blame(block, position, written.Error);
      return written.Error;
    }
    position += written.Count;
    if (written.Count < bytes.size()) {
      if (!narrowed && position % StreamBufferSize == 0) {
        narrowed = true;
        continue;
      }
      Blame(block, position, IoError::DiskFull);
      return IoError::DiskFull;
    }
  }
  return IoError::None;
}

std::uint16_t WriteBehind::WriteOut(Block& block) noexcept {
  if (block.Refused == IoError::None && block.Written < block.End) {
    block.Refused = WriteFrom(block);
  }
  block.Written = block.End;
  return block.Refused;
}

std::uint16_t WriteBehind::HandOn(Block& block, std::size_t count, CodeLocation site) noexcept {
  if (block.Refused != IoError::None) return block.Refused;
  if (count == 0) return IoError::None;
  block.Sites[HandOnAt(block.End)] = site;
  block.End += count;
  if (FileBlockSize - block.End >= StreamBufferSize) return IoError::None;
  // Full: written out, and started anew.
  const std::uint16_t error = WriteOut(block);
  block.End = 0;
  block.Written = 0;
  return error;
}

HandOnFailure WriteBehind::WriteOutAll() noexcept {
  for (Block& block : blocks_) {
    if (block.InUse) WriteOut(block);
  }
  return first_;
}

}  // namespace textio
