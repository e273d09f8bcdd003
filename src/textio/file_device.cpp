#include "textio/file_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "textio/io_error.h"
#include "textio/program_stop.h"

namespace textio {

namespace {

constexpr int StandardInputHandle = 0;
constexpr int StandardOutputHandle = 1;
constexpr int LastStandardHandle = 2;

// Runs a system call, retrying when a signal interrupted it, unless that
// signal was the break, which ends the run here.
template <typename Call>
auto RetryInterrupted(Call call) noexcept {
  for (;;) {
    ActOnSystemBreak();
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Named disk files are read from and written to the system in large blocks;
// the stream still hands on 128 bytes at a time. A fixed pool of blocks, so
// nothing is allocated; a stream that finds none free calls the system for
// every hand-on.
struct Block {
  std::array<std::uint8_t, std::size_t{64} * 1024> Bytes{};
  std::size_t Position = 0;
  std::size_t End = 0;
  bool InUse = false;
};
std::array<Block, 4> BlockPool;

Block* TakeBlock() noexcept {
  for (Block& block : BlockPool) {
    if (!block.InUse) {
      block.Position = 0;
      block.End = 0;
      block.InUse = true;
      return &block;
    }
  }
  return nullptr;
}

void GiveBackBlock(TextStream& stream) noexcept {
  if (auto* block = static_cast<Block*>(stream.Device); block != nullptr) {
    block->InUse = false;
    stream.Device = nullptr;
  }
}

ssize_t ReadFromSystem(int handle, std::uint8_t* bytes, std::size_t capacity) noexcept {
  return RetryInterrupted([&] { return ::read(handle, bytes, capacity); });
}

std::uint16_t FileRead(TextStream& stream) noexcept {
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  auto* block = static_cast<Block*>(stream.Device);
  if (block == nullptr) {
    const ssize_t count = ReadFromSystem(stream.Handle, stream.Buffer.data(), stream.BufferSize);
    if (count < 0) return MapSystemError(errno);
    stream.BufferEnd = static_cast<std::uint16_t>(count);
    return IoError::None;
  }
  if (block->Position == block->End) {
    const ssize_t filled = ReadFromSystem(stream.Handle, block->Bytes.data(), block->Bytes.size());
    if (filled < 0) return MapSystemError(errno);
    block->Position = 0;
    block->End = static_cast<std::size_t>(filled);
  }
  const std::size_t count = std::min<std::size_t>(block->End - block->Position, stream.BufferSize);
  std::copy_n(block->Bytes.data() + block->Position, count, stream.Buffer.data());
  block->Position += count;
  stream.BufferEnd = static_cast<std::uint16_t>(count);
  return IoError::None;
}

// Writes bytes to the system, all of them: the error number of a failure,
// a full disk when the system takes no more.
std::uint16_t WriteToSystem(int handle, const std::uint8_t* bytes, std::size_t length,
                            bool shortWriteIsError) noexcept {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count =
        RetryInterrupted([&] { return ::write(handle, bytes + done, length - done); });
    if (count < 0) return MapSystemError(errno);
    if (count == 0) return shortWriteIsError ? IoError::DiskFull : IoError::None;
    done += static_cast<std::size_t>(count);
  }
  return IoError::None;
}

// Writes out what the write block of a disk file has gathered.
std::uint16_t WriteOutBlock(TextStream& stream) noexcept {
  auto* block = static_cast<Block*>(stream.Device);
  if (block == nullptr || block->End == 0) return IoError::None;
  const std::size_t length = block->End;
  block->End = 0;
  return WriteToSystem(stream.Handle, block->Bytes.data(), length, true);
}

std::uint16_t FileWrite(TextStream& stream) noexcept {
  const std::size_t length = stream.BufferPos;
  stream.BufferPos = 0;
  auto* block = static_cast<Block*>(stream.Device);
  if (block == nullptr) return WriteToSystem(stream.Handle, stream.Buffer.data(), length, true);
  if (block->Bytes.size() - block->End < length) {
    if (const std::uint16_t error = WriteOutBlock(stream); error != IoError::None) return error;
  }
  std::copy_n(stream.Buffer.data(), length, block->Bytes.data() + block->End);
  block->End += length;
  return IoError::None;
}

std::uint16_t DeviceWrite(TextStream& stream) noexcept {
  const std::size_t length = stream.BufferPos;
  stream.BufferPos = 0;
  return WriteToSystem(stream.Handle, stream.Buffer.data(), length, false);
}

std::uint16_t FileClose(TextStream& stream) noexcept {
  std::uint16_t error = stream.Mode == StreamMode::Writing ? WriteOutBlock(stream) : IoError::None;
  GiveBackBlock(stream);
  if (stream.Handle <= LastStandardHandle) return error;
  const int handle = stream.Handle;
  stream.Handle = 0;
  // Never retried: after an interrupted close the handle is gone anyway.
  if (::close(handle) < 0 && errno != EINTR && error == IoError::None)
    error = MapSystemError(errno);
  return error;
}

std::uint16_t OpenForReading(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = StandardInputHandle;
  } else {
    const int handle =
        RetryInterrupted([&] { return ::open(stream.Name.data(), O_RDONLY | O_CLOEXEC); });
    if (handle < 0) return MapSystemError(errno);
    struct stat status {};
    if (::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(handle);
      return IoError::AccessDenied;
    }
    stream.Handle = handle;
    stream.Device = TakeBlock();
  }
  stream.TransferHandler = FileRead;
  stream.FlushHandler = nullptr;
  stream.CloseHandler = FileClose;
  return IoError::None;
}

std::uint16_t OpenForWriting(TextStream& stream) noexcept {
  if (stream.NameLength == 0) {
    stream.Handle = StandardOutputHandle;
  } else {
    const int handle = RetryInterrupted(
        [&] { return ::open(stream.Name.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (handle < 0) return MapSystemError(errno);
    stream.Handle = handle;
  }
  struct stat status {};
  const bool diskFile = ::fstat(stream.Handle, &status) == 0 && S_ISREG(status.st_mode);
  if (diskFile) {
    if (stream.NameLength > 0) stream.Device = TakeBlock();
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

}  // namespace

std::uint16_t FileDeviceOpen(TextStream& stream) noexcept {
  return stream.Mode == StreamMode::Reading ? OpenForReading(stream) : OpenForWriting(stream);
}

void WriteToHandle(int handle, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t count = ::write(handle, bytes, length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes += count;
    length -= static_cast<std::size_t>(count);
  }
}

std::uint16_t MapSystemError(int systemError) noexcept {
  switch (systemError) {
    case ENOENT: return IoError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return IoError::PathNotFound;
    case EMFILE:
    case ENFILE: return IoError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return IoError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return IoError::DiskFull;
    case EROFS: return IoError::WriteProtected;
    case ENXIO:
    case ENODEV: return IoError::DriveNotReady;
    default: return IoError::DeviceFault;
  }
}

}  // namespace textio
