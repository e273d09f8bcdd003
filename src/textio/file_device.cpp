#include "textio/file_device.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/io_error.h"
#include "textio/program_stop.h"
#include "textio/write_behind.h"

namespace textio {

namespace {

// Named disk files are read from the system in large blocks, and written
// to it behind (textio/write_behind.h): a stream reads straight from its
// block and hands on 128 bytes at a time straight into it. One fixed pool
// of blocks, for reading and writing, so nothing is allocated; a stream
// that finds none free calls the system for every refill or hand-on of its
// own buffer.
constinit WriteBehind Behind{platform::WriteToDisk};

FileBlock* BlockOf(const TextStream& stream) noexcept {
  return static_cast<FileBlock*>(stream.Device);
}

HandOnFailure WriteOutBlocks() noexcept { return Behind.WriteOutAll(); }

// The stream works on the block's bytes from now on.
void UseBlock(TextStream& stream, FileBlock* block) noexcept {
  if (block == nullptr) return;
  stream.Device = block;
  stream.Data = block->Bytes.data();
  if (stream.Mode == StreamMode::Writing) {
    // What it hands on is held out of sight, and written out before any
    // visible output.
    block->HoldsOutput = true;
    SetBeforeVisibleOutput(WriteOutBlocks);
    // Every window but the last lies before more of the block, and the
    // last before the block's own slack.
    stream.BufferSlack = WindowSlack;
  } else {
    stream.BufferSize = FileBlockSize;
  }
}

void GiveBackBlock(TextStream& stream) noexcept {
  Behind.GiveBack(BlockOf(stream));
  stream.Device = nullptr;
  stream.Data = stream.Buffer.data();
  stream.BufferSize = StreamBufferSize;
  stream.BufferSlack = 0;
}

// The named files open for reading, so that no file is opened for writing
// while it is being read: emptying it would destroy what is still to read.
constexpr std::size_t MaxReadFiles = 16;
std::array<platform::Handle, MaxReadFiles> ReadFiles = [] {
  std::array<platform::Handle, MaxReadFiles> handles{};
  handles.fill(platform::NoHandle);
  return handles;
}();

void NoteReadFile(platform::Handle handle, platform::Handle replaced) noexcept {
  for (platform::Handle& entry : ReadFiles) {
    if (entry == replaced) {
      entry = handle;
      return;
    }
  }
}

// 0, or why the handle must not be emptied: it is a file being read (5),
// or the system could not say whether it is (its error number).
std::uint16_t WhyNotEmpty(platform::Handle handle) noexcept {
  for (const platform::Handle entry : ReadFiles) {
    if (entry == platform::NoHandle) continue;
    const platform::SameFileAnswer answer = platform::SameFile(entry, handle);
    if (answer.Error != platform::IoError::None) return answer.Error;
    if (answer.Same) return platform::IoError::AccessDenied;
  }
  return platform::IoError::None;
}

// A file call that the break interrupted ends the run there. Only opens
// and reads do: a write never ends the run halfway.
template <typename Result>
Result StopIfBroken(Result result) noexcept {
  if (result.Broken) ActOnBreak();
  return result;
}

std::uint16_t FileRead(TextStream& stream) noexcept {
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  const platform::Transfer read =
      StopIfBroken(platform::ReadHandle(stream.Handle, {stream.Data, stream.BufferSize}));
  if (read.Error != platform::IoError::None) return read.Error;
  stream.BufferEnd = static_cast<std::uint32_t>(read.Count);
  return platform::IoError::None;
}

// A disk file that takes fewer bytes than given is full, at once.
std::uint16_t FileWrite(TextStream& stream) noexcept {
  const std::size_t count = stream.BufferPos;
  stream.BufferPos = 0;
  if (FileBlock* block = BlockOf(stream); block != nullptr) {
    const std::uint16_t error = Behind.HandOn(*block, count, stream.Statement);
    stream.Data = WriteBehind::Window(*block);
    return error;
  }
  if (count == 0) return platform::IoError::None;
  const platform::Transfer written = platform::WriteToDisk(stream.Handle, {stream.Data, count});
  if (written.Error != platform::IoError::None) return written.Error;
  return written.Count < count ? platform::IoError::DiskFull : platform::IoError::None;
}

// A terminal, pipe or socket is given the rest until it takes none. The break gives up what
// is left: the stop that follows ends the run.
std::uint16_t StreamingWrite(TextStream& stream) noexcept {
  std::span<const std::uint8_t> bytes{stream.Data, stream.BufferPos};
  stream.BufferPos = 0;
  while (!bytes.empty()) {
    const platform::Transfer written = platform::WriteHandle(stream.Handle, bytes);
    if (written.Broken) return platform::IoError::None;
    if (written.Error != platform::IoError::None) return written.Error;
    if (written.Count == 0) return platform::IoError::None;
    bytes = bytes.subspan(written.Count);
  }
  return platform::IoError::None;
}

std::uint16_t FileClose(TextStream& stream) noexcept {
  std::uint16_t error = platform::IoError::None;
  FileBlock* block = BlockOf(stream);
  if (block != nullptr && stream.Mode == StreamMode::Writing) error = Behind.WriteOut(*block);
  GiveBackBlock(stream);
  if (stream.Handle == platform::NoHandle || platform::IsStandardHandle(stream.Handle)) {
    return error;
  }
  const platform::Handle handle = stream.Handle;
  if (stream.Mode == StreamMode::Reading) NoteReadFile(platform::NoHandle, handle);
  stream.Handle = platform::NoHandle;
  const std::uint16_t closeError = platform::CloseHandle(handle);
  return error != platform::IoError::None ? error : closeError;
}

std::uint16_t OpenForReading(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = platform::StandardInputHandle;
  } else {
    const platform::OpenResult opened = StopIfBroken(platform::OpenForReading(stream.Name.data()));
    if (opened.Error != platform::IoError::None) return opened.Error;
    stream.Handle = opened.Opened;
    UseBlock(stream, Behind.Take(opened.Opened));
    NoteReadFile(opened.Opened, platform::NoHandle);
  }
  stream.TransferHandler = FileRead;
  stream.FlushHandler = nullptr;
  stream.CloseHandler = FileClose;
  return platform::IoError::None;
}

std::uint16_t OpenForWriting(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = platform::StandardOutputHandle;
  } else {
    // Opened as it is, and emptied only once it is known not to be a file
    // that is being read, under this name or another.
    const platform::OpenResult opened = StopIfBroken(platform::OpenForWriting(stream.Name.data()));
    if (opened.Error != platform::IoError::None) return opened.Error;
    std::uint16_t error = WhyNotEmpty(opened.Opened);
    if (error == platform::IoError::None) error = platform::EmptyFile(opened.Opened);
    if (error != platform::IoError::None) {
      platform::CloseHandle(opened.Opened);
      return error;
    }
    stream.Handle = opened.Opened;
  }
  if (platform::KindOf(stream.Handle) == platform::HandleKind::DiskFile) {
    if (stream.NameLength > 0) UseBlock(stream, Behind.Take(stream.Handle));
    stream.TransferHandler = FileWrite;
    stream.FlushHandler = nullptr;
  } else {
    // Terminals, pipes, sockets and character devices see every statement.
    stream.TransferHandler = StreamingWrite;
    stream.FlushHandler = StreamingWrite;
  }
  stream.CloseHandler = FileClose;
  return platform::IoError::None;
}

}  // namespace

void BindFile(TextStream& stream, std::string_view name) noexcept {
  BindStream(stream, name, FileDeviceOpen);
}

std::uint16_t FileDeviceOpen(TextStream& stream) noexcept {
  return stream.Mode == StreamMode::Reading ? OpenForReading(stream) : OpenForWriting(stream);
}

}  // namespace textio
