#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"
#include "textio/code_location.h"
#include "textio/text_stream.h"

// Disk files are written behind: what a stream hands on, 128 bytes at a
// time, goes straight into a large block and is written to the system
// later, in one call. The run cannot tell the difference: the blocks are
// written out before anything else becomes visible (console output, a
// close, every stop). Only an end that no stop sees (SIGKILL, a power cut,
// a crash of the system) shows it: the file then holds what the system was
// given, up to one block (FileBlockSize) less than one write per hand-on
// would have left, possibly cut inside a line.
//
// Every hand-on but a stream's last (at its close) is a whole buffer, so
// the hand-ons lie at fixed places in a block: the k-th holds the bytes
// from k * StreamBufferSize on. A block keeps, for each, the site of the
// statement that handed it on. When the system takes only part of a block,
// or none, the failure belongs to the hand-on where it stopped, and it is
// reported with that hand-on's site and the error that hand-on alone would
// have met. The file then holds exactly what one write per hand-on would
// have left, and nothing more is ever written to it: a write that the
// system refused is never made again.
//
// Nothing here ends the program: every failure is given back as a number,
// and the first one is kept for the stop.
namespace textio {

// How blocks reach the system; the file device gives platform::WriteToDisk,
// a test its own.
using BlockWriter = platform::Transfer (*)(platform::Handle,
                                           std::span<const std::uint8_t>) noexcept;

inline constexpr std::size_t FileBlockSize = std::size_t{64} * 1024;  // of every file block
inline constexpr std::size_t HandOnsPerBlock = FileBlockSize / StreamBufferSize;
static_assert(FileBlockSize % StreamBufferSize == 0, "a block holds whole hand-ons");

// A block of a disk file: the bytes read ahead of its stream (the stream's
// window), or those on their way to the system behind it. It is the file
// device's record of the stream.
struct FileBlock : DeviceState {
  bool InUse = false;
  platform::Handle Handle = platform::NoHandle;
  // The block's bytes, and the slack of the last window (WindowSlack).
  std::array<std::uint8_t, FileBlockSize + WindowSlack> Bytes{};
  // Writing: the bytes handed on, those of them written to the system (the
  // block starts anew only once it is full: until then, what the stream
  // puts in its window stays where it is), the error of the write the
  // system refused (then nothing more), and the site of every hand-on.
  std::size_t End = 0;
  std::size_t Written = 0;
  std::uint16_t Refused = 0;
  std::array<CodeLocation, HandOnsPerBlock> Sites{};
};

// The file device's one pool of blocks, for reading and for writing, and
// the write-behind of the blocks that gather.
class WriteBehind {
 public:
  static constexpr std::size_t BlockCount = 4;

  constexpr explicit WriteBehind(BlockWriter writer) noexcept : writer_(writer) {}
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // A block for a file open on the handle, empty; none when all are in use
  // (the stream then reads from or hands on straight to the system).
  FileBlock* Take(platform::Handle handle) noexcept;
  // Forgets what the block still holds.
  void GiveBack(FileBlock* block) noexcept;

  // Where the next hand-on's bytes go: room for a whole buffer.
  static std::uint8_t* Window(FileBlock& block) noexcept { return block.Bytes.data() + block.End; }
  // Takes the count bytes put at the window as one hand-on of the statement
  // at site, and writes the block out once it is full: 0, or the error
  // number of the hand-on that failed.
  std::uint16_t HandOn(FileBlock& block, std::size_t count, CodeLocation site) noexcept;
  // Writes out what the block holds: 0, or the error number of the
  // hand-on that failed.
  std::uint16_t WriteOut(FileBlock& block) noexcept;

  // Writes out every block in use: the first failure of a hand-on in the
  // run, met now or before (Error 0 when none).
  HandOnFailure WriteOutAll() noexcept;

 private:
  std::uint16_t WriteFrom(FileBlock& block) noexcept;
  void Blame(const FileBlock& block, std::size_t position, std::uint16_t error) noexcept;

  BlockWriter writer_;
  std::array<FileBlock, BlockCount> blocks_{};
  HandOnFailure first_;
};

}  // namespace textio
