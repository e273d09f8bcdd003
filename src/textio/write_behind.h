#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "textio/code_location.h"
#include "textio/text_stream.h"

// Disk files are written behind: what a stream hands on, 128 bytes at a
// time, is gathered in a large block and written to the system later, in
// one call. The run cannot tell the difference: the blocks are written out
// before anything else becomes visible (console output, a close, every
// stop). Only an end that no stop sees (SIGKILL, a power cut, a crash of
// the system) shows it: the file then holds what the system was given, up
// to one block (FileBlockSize) less than one write per hand-on would have
// left, possibly cut inside a line.
// For that a block keeps, for every hand-on it gathered, the check site of
// the statement that handed it on: when the system takes only part of a
// block, or none, the failure belongs to the hand-on where it stopped, and
// it is reported with that hand-on's site and the error that hand-on alone
// would have met. The file then holds exactly what one write per hand-on
// would have left, and nothing more is ever written to it: a write that
// the system refused is never made again.
//
// Nothing here ends the program: every failure is given back as a number,
// and the first one is kept for the stop.
namespace textio {

// A hand-on that the system refused: its error and, once the statement that
// handed it on has been checked, that statement's site.
struct HandOnFailure {
  std::uint16_t Error = 0;
  bool Labelled = false;  // false: the failing hand-on's statement is the current one
  CodeLocation Site;
};

// How blocks reach the system; the file device gives platform::WriteToDisk,
// a test its own.
using BlockWriter = platform::Transfer (*)(platform::Handle,
                                           std::span<const std::uint8_t>) noexcept;

inline constexpr std::size_t FileBlockSize = std::size_t{64} * 1024;  // of every file block
// Every hand-on but a stream's last is a whole buffer.
inline constexpr std::size_t MaxHandOnsPerBlock = FileBlockSize / StreamBufferSize + 1;

// A block of a disk file: the bytes read ahead of its stream, or those on
// their way to the system behind it.
struct FileBlock {
  bool InUse = false;
  platform::Handle Handle = platform::NoHandle;
  std::array<std::uint8_t, FileBlockSize> Bytes{};
  // Reading: the bytes read from the system, and how far the stream took them.
  std::size_t ReadPosition = 0;
  std::size_t ReadEnd = 0;
  // Writing: the bytes gathered, and the error of the write the system
  // refused (then nothing more).
  std::size_t End = 0;
  std::uint16_t Refused = 0;
  // Where each hand-on ends in Bytes, and the site that handed it on.
  std::array<std::uint32_t, MaxHandOnsPerBlock> HandOnEnds{};
  std::array<CodeLocation, MaxHandOnsPerBlock> Sites{};
  std::size_t HandOns = 0;
  std::size_t Labelled = 0;
};

// The file device's one pool of blocks, for reading and for writing, and
// the write-behind of the blocks that gather.
class WriteBehind {
 public:
  static constexpr std::size_t BlockSize = FileBlockSize;
  static constexpr std::size_t BlockCount = 4;
  static constexpr std::size_t MaxHandOns = MaxHandOnsPerBlock;

  using Block = FileBlock;

  constexpr explicit WriteBehind(BlockWriter writer) noexcept : writer_(writer) {}
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // A block for a file open on the handle, empty; none when all are in use
  // (the stream then reads from or hands on straight to the system).
  Block* Take(platform::Handle handle) noexcept;
  // Forgets what the block still holds.
  void GiveBack(Block* block) noexcept;

  // Gathers one hand-on, writing the block out first when it has no room:
  // 0, or the error number of the hand-on that failed.
  std::uint16_t Gather(Block& block, std::span<const std::uint8_t> bytes) noexcept;
  // Writes out what the block holds: 0, or the error number of the
  // hand-on that failed.
  std::uint16_t WriteOut(Block& block) noexcept;

  // Names the statement of every hand-on gathered since the last call.
  void Label(CodeLocation where) noexcept {
    if (unlabelled_ != 0) LabelAll(where);
  }

  // Writes out every block in use: the first failure of a hand-on in the
  // run, met now or before (Error 0 when none).
  HandOnFailure WriteOutAll() noexcept;

 private:
  void LabelAll(CodeLocation where) noexcept;
  std::uint16_t WriteFrom(Block& block) noexcept;
  void Blame(const Block& block, std::size_t handOn, std::uint16_t error) noexcept;
  void Forget(Block& block) noexcept;

  BlockWriter writer_;
  std::array<Block, BlockCount> blocks_{};
  std::size_t unlabelled_ = 0;  // hand-ons gathered since the last Label
  HandOnFailure first_;
};

}  // namespace textio
