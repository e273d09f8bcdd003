#include "platform/common/c_library_files.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/io_error.h"
#include "platform/signals.h"

namespace platform {

namespace common {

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

Transfer ReadStandardInput(std::span<std::uint8_t> bytes) noexcept {
  const ssize_t count = ::read(StandardInputHandle, bytes.data(), bytes.size());
  if (count >= 0) return {static_cast<std::size_t>(count), 0, false};
  if (errno == EINTR || errno == EAGAIN) return {0, 0, true};
  return {0, MapSystemError(errno), false};
}

}  // namespace common

namespace {

// Makes a system call until no signal interrupts it; gives up, with
// broken set, when the break is pending before or after a try.
template <typename Call>
auto RepeatUnlessBroken(Call call, bool& broken) noexcept {
  for (;;) {
    if (BreakPending()) {
      broken = true;
      return decltype(call()){-1};
    }
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

OpenResult Open(const char* name, int flags) noexcept {
  OpenResult result;
  const int handle =
      RepeatUnlessBroken([&] { return ::open(name, flags | O_CLOEXEC, 0666); }, result.Broken);
  if (result.Broken) return result;
  if (handle < 0) {
    result.Error = common::MapSystemError(errno);
    return result;
  }
  result.Opened = handle;
  return result;
}

// A read or a write, as a transfer.
template <typename Call>
Transfer Transferred(Call call) noexcept {
  Transfer result;
  const ssize_t count = RepeatUnlessBroken(call, result.Broken);
  if (result.Broken) return result;
  if (count < 0) {
    result.Error = common::MapSystemError(errno);
  } else {
    result.Count = static_cast<std::size_t>(count);
  }
  return result;
}

// The standard handles that the process was started without.
bool Missing[StandardErrorHandle + 1] = {};

bool IsMissing(Handle handle) noexcept { return IsStandardHandle(handle) && Missing[handle]; }

constexpr std::uint16_t BadHandle = IoError::DeviceFault;

// Once the stop has begun, how long WriteAll may still wait in all.
bool Bounded = false;
struct timespec WriteDeadline {};

long MillisecondsLeft() noexcept {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long left =
      (WriteDeadline.tv_sec - now.tv_sec) * 1000 + (WriteDeadline.tv_nsec - now.tv_nsec) / 1000000;
  return left > 0 ? left : 0;
}

// Waits until the handle takes bytes again: false when the stop's time for
// writing has run out first. The break and the signals that ask the run to
// end wake the wait (true: the caller sees the break), so that a reader that
// takes nothing cannot keep the run from its stop; they are held back
// around the test of their flag, so that one cannot come unseen just before
// the wait.
bool WaitUntilWritable(Handle handle) noexcept {
  for (;;) {
    sigset_t previous;
    const bool held = common::HoldWatchedSignals(previous);
    const long timeout = Bounded ? MillisecondsLeft() : -1;
    int ready = 1;
    if (!BreakPending() && timeout != 0) {
      fd_set output;
      FD_ZERO(&output);
      FD_SET(handle, &output);
      const struct timespec limit { timeout / 1000, timeout % 1000 * 1000000L };
      ready = ::pselect(handle + 1, nullptr, &output, nullptr, timeout < 0 ? nullptr : &limit,
                        held ? &previous : nullptr);
    } else if (timeout == 0) {
      ready = 0;
    }
    const int error = errno;
    if (held) common::LetWatchedSignalsIn(previous);
    if (ready > 0) return true;
    if (ready == 0) return false;
    // After a failure, the write that follows meets it.
    if (error != EINTR || BreakPending()) return true;
  }
}

// While the stop writes, a handle is written without blocking, so that a
// reader that takes nothing cannot hold the stop; its flags are put back
// after, since the terminal or pipe is shared with others.
class NonBlocking {
 public:
  explicit NonBlocking(Handle handle) noexcept : handle_(handle) {
    if (!Bounded) return;
    flags_ = ::fcntl(handle, F_GETFL);
    if (flags_ >= 0 && (flags_ & O_NONBLOCK) == 0) {
      changed_ = ::fcntl(handle, F_SETFL, flags_ | O_NONBLOCK) == 0;
    }
  }
  ~NonBlocking() {
    if (changed_) ::fcntl(handle_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  Handle handle_;
  int flags_ = -1;
  bool changed_ = false;
};

}  // namespace

void EnsureStandardHandles() noexcept {
  for (Handle handle = StandardInputHandle; handle <= StandardErrorHandle; ++handle) {
    if (::fcntl(handle, F_GETFD) >= 0 || errno != EBADF) continue;
    Missing[handle] = true;
    // The lowest free number is the missing handle itself.
    const int opened = ::open("/dev/null", handle == StandardInputHandle ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != handle) ::close(opened);
  }
}

OpenResult OpenForReading(const char* name) noexcept {
  OpenResult result = Open(name, O_RDONLY);
  if (result.Opened == NoHandle) return result;
  struct stat status {};
  if (::fstat(result.Opened, &status) != 0) return result;
  if (S_ISDIR(status.st_mode)) {
    ::close(result.Opened);
    return {NoHandle, IoError::AccessDenied, false};
  }
  if (!S_ISREG(status.st_mode)) common::UseWhereItIs(result.Opened);
  return result;
}

OpenResult OpenForWriting(const char* name) noexcept {
  OpenResult result = Open(name, O_WRONLY | O_CREAT);
  // A file that may be created is never missing itself: what is missing is
  // a folder on the way (or where a link points).
  if (result.Error == IoError::FileNotFound) result.Error = IoError::PathNotFound;
  if (result.Opened == NoHandle) return result;
  // A disk file is the run's alone, before anything of it is emptied; any
  // other is written where it is.
  struct stat status {};
  if (::fstat(result.Opened, &status) != 0) return result;
  if (!S_ISREG(status.st_mode)) {
    common::UseWhereItIs(result.Opened);
  } else if (const std::uint16_t error = common::TakeForTheRun(result.Opened); error != 0) {
    ::close(result.Opened);
    return {NoHandle, error, false};
  }
  return result;
}

std::uint16_t EmptyFile(Handle handle) noexcept {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return common::MapSystemError(errno);
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  bool broken = false;
  if (RepeatUnlessBroken([&] { return ::ftruncate(handle, 0); }, broken) < 0 && !broken) {
    return common::MapSystemError(errno);
  }
  return 0;
}

SameFileAnswer SameFile(Handle a, Handle b) noexcept {
  struct stat first {};
  struct stat second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) {
    return {false, common::MapSystemError(errno)};
  }
  return {first.st_dev == second.st_dev && first.st_ino == second.st_ino, 0};
}

HandleKind KindOf(Handle handle) noexcept {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) ? HandleKind::DiskFile
                                                                  : HandleKind::Other;
}

Transfer ReadHandle(Handle handle, std::span<std::uint8_t> bytes) noexcept {
  return Transferred([&] { return ::read(handle, bytes.data(), bytes.size()); });
}

Transfer WriteHandle(Handle handle, std::span<const std::uint8_t> bytes) noexcept {
  if (IsMissing(handle)) return {0, BadHandle, false};
  return Transferred([&] { return ::write(handle, bytes.data(), bytes.size()); });
}

Transfer WriteToDisk(Handle handle, std::span<const std::uint8_t> bytes) noexcept {
  if (IsMissing(handle)) return {0, BadHandle, false};
  for (;;) {
    const ssize_t count = ::write(handle, bytes.data(), bytes.size());
    if (count >= 0) return {static_cast<std::size_t>(count), 0, false};
    if (errno != EINTR) return {0, common::MapSystemError(errno), false};
  }
}

std::uint16_t CloseHandle(Handle handle) noexcept {
  if (::close(handle) < 0 && errno != EINTR) return common::MapSystemError(errno);
  return 0;
}

WriteOutcome WriteAll(Handle handle, std::span<const char> bytes) noexcept {
  if (IsMissing(handle)) return {BadHandle, false};
  const NonBlocking nonBlocking(handle);
  const char* next = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0) {
    // The break that is pending already would not interrupt a write that
    // blocks, and every write until the flow acts on the break could block
    // for good on a terminal that takes nothing: what is left no longer
    // matters. (The stop forgets the break first, and its writes are bounded.)
    if (BreakPending()) return {};
    const ssize_t count = ::write(handle, next, length);
    if (count < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        if (!WaitUntilWritable(handle)) return {IoError::DeviceFault, false, true};
        continue;
      }
      if (error == EPIPE) return {IoError::DeviceFault, true};
      return {common::MapSystemError(error), false};
    }
    if (count == 0) return {IoError::DiskFull, false};
    next += count;
    length -= static_cast<std::size_t>(count);
  }
  return {};
}

void BoundWrites() noexcept {
  if (Bounded) return;
  ::clock_gettime(CLOCK_MONOTONIC, &WriteDeadline);
  WriteDeadline.tv_sec += 1;
  Bounded = true;
}

}  // namespace platform
