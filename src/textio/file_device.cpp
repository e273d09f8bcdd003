#include "textio/file_device.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "textio/io_error.h"
#include "textio/program_stop.h"

namespace textio {

namespace {

// Named disk files are read from the system in large blocks, and written
// to it behind (textio/write_behind.h); the stream still takes and hands
// on 128 bytes at a time. One fixed pool of blocks, for reading and
// writing, so nothing is allocated; a stream that finds none free calls
// the system for every refill or hand-on.
constinit WriteBehind Behind{platform::WriteToDisk};

void GiveBackBlocks(TextStream& stream) noexcept {
  Behind.GiveBack(stream.Behind);
  stream.Behind = nullptr;
  Behind.GiveBack(stream.ReadAhead);
  stream.ReadAhead = nullptr;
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
    if (answer.Error != IoError::None) return answer.Error;
    if (answer.Same) return IoError::AccessDenied;
  }
  return IoError::None;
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
  FileBlock* block = stream.ReadAhead;
  if (block == nullptr) {
    const platform::Transfer read = StopIfBroken(
        platform::ReadHandle(stream.Handle, {stream.Buffer.data(), stream.BufferSize}));
    if (read.Error != IoError::None) return read.Error;
    stream.BufferEnd = static_cast<std::uint16_t>(read.Count);
    return IoError::None;
  }
  if (block->ReadPosition == block->ReadEnd) {
    const platform::Transfer read = StopIfBroken(platform::ReadHandle(stream.Handle, block->Bytes));
    if (read.Error != IoError::None) return read.Error;
    block->ReadPosition = 0;
    block->ReadEnd = read.Count;
  }
  const std::size_t count =
      std::min<std::size_t>(block->ReadEnd - block->ReadPosition, stream.BufferSize);
  std::copy_n(block->Bytes.data() + block->ReadPosition, count, stream.Buffer.data());
  block->ReadPosition += count;
  stream.BufferEnd = static_cast<std::uint16_t>(count);
  return IoError::None;
}

// A disk file that takes fewer bytes than given is full, at once.
std::uint16_t FileWrite(TextStream& stream) noexcept {
  const std::span<const std::uint8_t> bytes{stream.Buffer.data(), stream.BufferPos};
  stream.BufferPos = 0;
  if (bytes.empty()) return IoError::None;
  if (stream.Behind != nullptr) return Behind.Gather(*stream.Behind, bytes);
  const platform::Transfer written = platform::WriteToDisk(stream.Handle, bytes);
  if (written.Error != IoError::None) return written.Error;
  return written.Count < bytes.size() ? IoError::DiskFull : IoError::None;
}

// A device is given the rest until it takes none. The break gives up what
// is left: the stop that follows ends the run.
std::uint16_t DeviceWrite(TextStream& stream) noexcept {
  std::span<const std::uint8_t> bytes{stream.Buffer.data(), stream.BufferPos};
  stream.BufferPos = 0;
  while (!bytes.empty()) {
    const platform::Transfer written = platform::WriteHandle(stream.Handle, bytes);
    if (written.Broken) return IoError::None;
    if (written.Error != IoError::None) return written.Error;
    if (written.Count == 0) return IoError::None;
    bytes = bytes.subspan(written.Count);
  }
  return IoError::None;
}

std::uint16_t FileClose(TextStream& stream) noexcept {
  std::uint16_t error = IoError::None;
  if (stream.Behind != nullptr) error = Behind.WriteOut(*stream.Behind);
  GiveBackBlocks(stream);
  if (stream.Handle == platform::NoHandle || platform::IsStandardHandle(stream.Handle)) {
    return error;
  }
  const platform::Handle handle = stream.Handle;
  if (stream.Mode == StreamMode::Reading) NoteReadFile(platform::NoHandle, handle);
  stream.Handle = platform::NoHandle;
  const std::uint16_t closeError = platform::CloseHandle(handle);
  return error != IoError::None ? error : closeError;
}

std::uint16_t OpenForReading(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = platform::StandardInputHandle;
  } else {
    const platform::OpenResult opened = StopIfBroken(platform::OpenForReading(stream.Name.data()));
    if (opened.Error != IoError::None) return opened.Error;
    stream.Handle = opened.Opened;
    stream.ReadAhead = Behind.Take(opened.Opened);
    NoteReadFile(opened.Opened, platform::NoHandle);
  }
  stream.TransferHandler = FileRead;
  stream.FlushHandler = nullptr;
  stream.CloseHandler = FileClose;
  return IoError::None;
}

std::uint16_t OpenForWriting(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = platform::StandardOutputHandle;
  } else {
    // Opened as it is, and emptied only once it is known not to be a file
    // that is being read, under this name or another.
    const platform::OpenResult opened = StopIfBroken(platform::OpenForWriting(stream.Name.data()));
    if (opened.Error != IoError::None) return opened.Error;
    std::uint16_t error = WhyNotEmpty(opened.Opened);
    if (error == IoError::None) error = platform::EmptyFile(opened.Opened);
    if (error != IoError::None) {
      platform::CloseHandle(opened.Opened);
      return error;
    }
    stream.Handle = opened.Opened;
  }
  if (platform::KindOf(stream.Handle) == platform::HandleKind::DiskFile) {
    if (stream.NameLength > 0) {
      stream.Behind = Behind.Take(stream.Handle);
    }
    stream.TransferHandler = FileWrite;
    stream.FlushHandler = nullptr;
  } else {
    // Terminals, pipes, sockets and character devices see every statement.
    stream.TransferHandler = DeviceWrite;
    stream.FlushHandler = DeviceWrite;
  }
  stream.CloseHandler = FileClose;
  return IoError::None;
}

// The bytes that reading on would give with no call to the system, and
// taking some of them as the items would.
std::span<const std::uint8_t> BytesAhead(const TextStream& stream) noexcept {
  const std::size_t unread = stream.BufferEnd - stream.BufferPos;
  const FileBlock* block = stream.ReadAhead;
  if (block == nullptr) return {stream.Buffer.data() + stream.BufferPos, unread};
  // The buffer holds a copy of the block's bytes right before its position.
  return {block->Bytes.data() + block->ReadPosition - unread,
          block->ReadEnd - block->ReadPosition + unread};
}

void TakeAhead(TextStream& stream, std::size_t count) noexcept {
  const std::size_t unread = stream.BufferEnd - stream.BufferPos;
  if (count <= unread) {
    stream.BufferPos = static_cast<std::uint16_t>(stream.BufferPos + count);
    return;
  }
  // The refills that reading the rest would have made, the last of them
  // in the buffer.
  FileBlock* block = stream.ReadAhead;
  const std::size_t beyond = count - unread;
  const std::size_t refills = (beyond + stream.BufferSize - 1) / stream.BufferSize;
  const std::size_t last = block->ReadPosition + (refills - 1) * stream.BufferSize;
  const std::size_t length = std::min<std::size_t>(stream.BufferSize, block->ReadEnd - last);
  std::copy_n(block->Bytes.data() + last, length, stream.Buffer.data());
  block->ReadPosition = last + length;
  stream.BufferEnd = static_cast<std::uint16_t>(length);
  stream.BufferPos = static_cast<std::uint16_t>(beyond - (refills - 1) * stream.BufferSize);
}

}  // namespace

void LabelHandOns(CodeLocation where) noexcept { Behind.Label(where); }

HandOnFailure WriteOutBehind() noexcept { return Behind.WriteOutAll(); }

bool ReadWholeRecord(TextStream& stream, const RecordShape& shape, RecordRead& record) noexcept {
  if (PendingIoError() != IoError::None || stream.Mode != StreamMode::Reading) return false;
  const std::size_t taken = ScanRecord(BytesAhead(stream), shape, record);
  if (taken == 0) return false;
  TakeAhead(stream, taken);
  return true;
}

void BindFile(TextStream& stream, std::string_view name) noexcept {
  BindStream(stream, name, FileDeviceOpen);
}

std::uint16_t FileDeviceOpen(TextStream& stream) noexcept {
  return stream.Mode == StreamMode::Reading ? OpenForReading(stream) : OpenForWriting(stream);
}

}  // namespace textio
