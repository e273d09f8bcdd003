/*
 * Wraps the POSIX file calls so that callers get results with the program's own error numbers
 * instead of errno. Opens, reads and writes of handles run through Repeat, which ties them to the
 * break flag kept by the signal code: an interrupted call is made again unless a break is pending.
 * WriteAll has its own loop, because it must also finish partial writes and wait on handles that
 * do not block. EnsureStandardHandles has to run before other files are opened, while a missing
 * standard number is still free.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io_error.h"
#include "platform/posix/system_error.h"
#include "platform/signals.h"

namespace platform {

namespace posix {

// Takes errno as the failed call left it, so it must be read before another call can change it.
// Codes not listed become DeviceFault.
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

}  // namespace posix

namespace {

// Makes a system call until no signal interrupts it; gives up, with
// broken set, when the break is pending before or after a try.
template <typename Call>
auto Repeat(Call call, bool& broken) noexcept {
  for (;;) {
    if (BreakPending()) {
      broken = true;
      return decltype(call()){-1};
    }
    const auto result = call();
    // A resize signal, for example, interrupts a read with EINTR but sets no break, so the read is
    // made again; after SIGINT the next pass finds the flag and gives up.
    if (result >= 0 || errno != EINTR) return result;
  }
}

OpenResult Open(const char* name, int flags) noexcept {
  OpenResult result;
  const int handle = Repeat([&] { return ::open(name, flags | O_CLOEXEC, 0666); }, result.Broken);
  // Tested before the handle: after a break the -1 comes from Repeat and errno tells nothing about
  // this open.
  if (result.Broken) return result;
  if (handle < 0) {
    result.Error = posix::MapSystemError(errno);
    return result;
  }
  result.Opened = handle;
  return result;
}

// A read or a write, as a transfer.
template <typename Call>
Transfer Move(Call call) noexcept {
  Transfer result;
  const ssize_t count = Repeat(call, result.Broken);
  if (result.Broken) return result;
  if (count < 0) {
    result.Error = posix::MapSystemError(errno);
  } else {
    result.Count = static_cast<std::size_t>(count);
  }
  return result;
}

// For a handle that does not block (set so by whoever shares it with us).
void WaitUntilWritable(Handle handle) noexcept {
  fd_set output;
  FD_ZERO(&output);
  FD_SET(handle, &output);
  ::select(handle + 1, nullptr, &output, nullptr, nullptr);
}

}  // namespace

void EnsureStandardHandles() noexcept {
  for (Handle handle = StandardInputHandle; handle <= StandardErrorHandle; ++handle) {
    // Only EBADF means that the number is closed. Left closed, number 1 could go to the next file
    // opened, which would then receive the standard output.
    if (::fcntl(handle, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the missing handle itself.
    const int opened = ::open("/dev/null", handle == StandardInputHandle ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != handle) ::close(opened);
  }
}

OpenResult OpenForReading(const char* name) noexcept {
  OpenResult result = Open(name, O_RDONLY);
  if (result.Opened == NoHandle) return result;
  struct stat status {};
  // Opening a directory for reading succeeds and only the read would fail, so it is refused here
  // with the error that EISDIR maps to.
  if (::fstat(result.Opened, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(result.Opened);
    return {NoHandle, IoError::AccessDenied, false};
  }
  return result;
}

// Without O_TRUNC an existing file keeps its contents until EmptyFile is called.
OpenResult OpenForWriting(const char* name) noexcept { return Open(name, O_WRONLY | O_CREAT); }

std::uint16_t EmptyFile(Handle handle) noexcept {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return posix::MapSystemError(errno);
  // Pipes and devices have no length to cut, so they count as success.
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  bool broken = false;
  if (Repeat([&] { return ::ftruncate(handle, 0); }, broken) < 0 && !broken) {
    return posix::MapSystemError(errno);
  }
  return 0;
}

// An inode number is unique only within its device, so both are compared; two hard links to one
// file match.
bool SameFile(Handle a, Handle b) noexcept {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

HandleKind KindOf(Handle handle) noexcept {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) ? HandleKind::DiskFile
                                                                  : HandleKind::Other;
}

// Gives 0 alike for an empty file, a handle that is no regular file and a failed query.
std::uint64_t DiskFileSize(Handle handle) noexcept {
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

Transfer ReadHandle(Handle handle, std::span<std::uint8_t> bytes) noexcept {
  return Move([&] { return ::read(handle, bytes.data(), bytes.size()); });
}

Transfer WriteHandle(Handle handle, std::span<const std::uint8_t> bytes) noexcept {
  return Move([&] { return ::write(handle, bytes.data(), bytes.size()); });
}

std::uint16_t CloseHandle(Handle handle) noexcept {
  // Not repeated after EINTR: on Linux the number is already free, and a second close could hit a
  // file opened since.
  if (::close(handle) < 0 && errno != EINTR) return posix::MapSystemError(errno);
  return 0;
}

// Unlike WriteHandle, tries the write even when a break is already pending; the flag counts only
// once a write is interrupted.
WriteOutcome WriteAll(Handle handle, std::span<const char> bytes) noexcept {
  const char* next = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0) {
    const ssize_t count = ::write(handle, next, length);
    if (count < 0) {
      const int error = errno;
      if (error == EINTR && !BreakPending()) continue;
      if (error == EINTR) return {};  // the break: what is left no longer matters
      if (error == EAGAIN || error == EWOULDBLOCK) {
        WaitUntilWritable(handle);
        continue;
      }
      if (error == EPIPE) return {IoError::DeviceFault, true};
      return {posix::MapSystemError(error), false};
    }
    // With no progress the loop would never end, so a zero count is taken as a full disk.
    if (count == 0) return {IoError::DiskFull, false};
    // A write may take only part: of 10 bytes with 4 taken, the next pass sends the remaining 6.
    next += count;
    length -= static_cast<std::size_t>(count);
  }
  return {};
}

}  // namespace platform
