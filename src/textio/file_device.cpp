#include "textio/file_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::uint16_t FileRead(TextStream& stream) noexcept {
  const ssize_t count = RetryInterrupted(
      [&] { return ::read(stream.Handle, stream.Buffer.data(), stream.BufferSize); });
  stream.BufferPos = 0;
  if (count < 0) {
    stream.BufferEnd = 0;
    return MapSystemError(errno);
  }
  stream.BufferEnd = static_cast<std::uint16_t>(count);
  return IoError::None;
}

// Hands on the first BufferPos bytes; a short write counts as a full disk
// only for disk files.
std::uint16_t WriteBuffer(TextStream& stream, bool shortWriteIsError) noexcept {
  std::size_t done = 0;
  const std::size_t wanted = stream.BufferPos;
  stream.BufferPos = 0;
  while (done < wanted) {
    const ssize_t count = RetryInterrupted(
        [&] { return ::write(stream.Handle, stream.Buffer.data() + done, wanted - done); });
    if (count < 0) return MapSystemError(errno);
    if (count == 0) return shortWriteIsError ? IoError::DiskFull : IoError::None;
    done += static_cast<std::size_t>(count);
  }
  return IoError::None;
}

std::uint16_t FileWrite(TextStream& stream) noexcept { return WriteBuffer(stream, true); }
std::uint16_t DeviceWrite(TextStream& stream) noexcept { return WriteBuffer(stream, false); }

std::uint16_t FileClose(TextStream& stream) noexcept {
  if (stream.Handle <= LastStandardHandle) return IoError::None;
  const int handle = stream.Handle;
  stream.Handle = 0;
  // Never retried: after an interrupted close the handle is gone anyway.
  if (::close(handle) < 0 && errno != EINTR) return MapSystemError(errno);
  return IoError::None;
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
    const int handle = RetryInterrupted([&] {
      return ::open(stream.Name.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    });
    if (handle < 0) return MapSystemError(errno);
    stream.Handle = handle;
  }
  struct stat status {};
  const bool diskFile = ::fstat(stream.Handle, &status) == 0 && S_ISREG(status.st_mode);
  if (diskFile) {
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

std::uint16_t MapSystemError(int systemError) noexcept {
  switch (systemError) {
    case ENOENT:
      return IoError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return IoError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return IoError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return IoError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoError::DiskFull;
    case EROFS:
      return IoError::WriteProtected;
    case ENXIO:
    case ENODEV:
      return IoError::DriveNotReady;
    default:
      return IoError::DeviceFault;
  }
}

}  // namespace textio
