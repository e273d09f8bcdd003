#include "textio/write_behind.h"

#include <algorithm>

#include "platform/io_error.h"

namespace textio {

namespace {

// The hand-on that holds the byte at position of a block.
constexpr std::size_t HandOnAt(std::size_t position) noexcept {
  return position / StreamBufferSize;
}

}  // namespace

FileBlock* WriteBehind::Take(platform::Handle handle) noexcept {
  for (FileBlock& block : blocks_) {
    if (!block.InUse) {
      block.InUse = true;
      block.Handle = handle;
      block.End = 0;
      block.Written = 0;
      block.Refused = platform::IoError::None;
      return &block;
    }
  }
  return nullptr;
}

void WriteBehind::GiveBack(FileBlock* block) noexcept {
  if (block == nullptr) return;
  block->End = 0;
  block->Written = 0;
  block->HoldsOutput = false;
  block->InUse = false;
}

void WriteBehind::Blame(const FileBlock& block, std::size_t position,
                        std::uint16_t error) noexcept {
  if (first_.Error != platform::IoError::None) return;  // the first failure stands
  first_ = {error, block.Sites[HandOnAt(position)]};
}

// Writes the block's bytes: all at once, and narrowed to one hand-on at a
// time once the system has taken only part of them and stopped right
// between two hand-ons, so that the next one meets the failure of its own.
// An error is blamed at once on the first hand-on not written whole: the
// system refused that write, and it is not made again.
std::uint16_t WriteBehind::WriteFrom(FileBlock& block) noexcept {
  std::size_t position = block.Written;
  bool narrowed = false;
  while (position < block.End) {
    const std::size_t until =
        narrowed ? std::min(block.End, (HandOnAt(position) + 1) * StreamBufferSize) : block.End;
    const std::span<const std::uint8_t> bytes{block.Bytes.data() + position, until - position};
    const platform::Transfer written = writer_(block.Handle, bytes);
    if (written.Error != platform::IoError::None) {
      Blame(block, position, written.Error);
      return written.Error;
    }
    position += written.Count;
    if (written.Count < bytes.size()) {
      if (!narrowed && position % StreamBufferSize == 0) {
        narrowed = true;
        continue;
      }
      Blame(block, position, platform::IoError::DiskFull);
      return platform::IoError::DiskFull;
    }
  }
  return platform::IoError::None;
}

std::uint16_t WriteBehind::WriteOut(FileBlock& block) noexcept {
  if (block.Refused == platform::IoError::None && block.Written < block.End) {
    block.Refused = WriteFrom(block);
  }
  block.Written = block.End;
  return block.Refused;
}

std::uint16_t WriteBehind::HandOn(FileBlock& block, std::size_t count, CodeLocation site) noexcept {
  if (block.Refused != platform::IoError::None) return block.Refused;
  if (count == 0) return platform::IoError::None;
  block.Sites[HandOnAt(block.End)] = site;
  block.End += count;
  if (FileBlockSize - block.End >= StreamBufferSize) return platform::IoError::None;
  // Full: written out, and started anew.
  const std::uint16_t error = WriteOut(block);
  block.End = 0;
  block.Written = 0;
  return error;
}

HandOnFailure WriteBehind::WriteOutAll() noexcept {
  for (FileBlock& block : blocks_) {
    if (block.InUse) WriteOut(block);
  }
  return first_;
}

}  // namespace textio
