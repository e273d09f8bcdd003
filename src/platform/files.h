#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The operating system's files and standard handles, in the program's
// terms: small integer handles, and failures as the program's error numbers
// (platform/io_error.h).
//
// Every call that a signal interrupts is made again, unless the signal was
// the break: then the call gives up with Broken set and nothing moved, so
// that the caller can end the run at once.
namespace platform {

using Handle = int;
inline constexpr Handle StandardInputHandle = 0;
inline constexpr Handle StandardOutputHandle = 1;
inline constexpr Handle StandardErrorHandle = 2;
inline constexpr Handle NoHandle = -1;

// The process's own handles, which the program never closes.
constexpr bool IsStandardHandle(Handle handle) noexcept {
  return handle >= StandardInputHandle && handle <= StandardErrorHandle;
}

// Gives each standard handle that the process was started without the null
// device, so that no file the program opens later can take its number. The
// handle is remembered as missing all the same: every write to it fails
// with the bad-handle error (162), so that output that went nowhere never
// passes for shown.
void EnsureStandardHandles() noexcept;

struct OpenResult {
  Handle Opened = NoHandle;
  std::uint16_t Error = 0;
  bool Broken = false;
};

// Opens an existing file for reading only. A directory is refused (5).
OpenResult OpenForReading(const char* name) noexcept;
// Opens a file for writing, creating it when there is none, and leaves
// what it holds; EmptyFile then empties it. A disk file is taken for the
// run alone: while another run has it open for writing, the open is
// refused with 5 (access denied), and the file is left as it is.
OpenResult OpenForWriting(const char* name) noexcept;
// Empties a disk file; other files (devices, pipes) have nothing to empty.
std::uint16_t EmptyFile(Handle handle) noexcept;
// Whether both handles stand for the same file, under whatever names. When
// either cannot be asked, the error number says so and Same is false: the
// caller must then assume the worst.
struct SameFileAnswer {
  bool Same = false;
  std::uint16_t Error = 0;
};
SameFileAnswer SameFile(Handle a, Handle b) noexcept;

enum class HandleKind : std::uint8_t { DiskFile, Other };
// Disk files, as opposed to terminals, pipes and other devices.
HandleKind KindOf(Handle handle) noexcept;

struct Transfer {
  std::size_t Count = 0;
  std::uint16_t Error = 0;
  bool Broken = false;
};

// One read of at most bytes.size() bytes; a count of 0 is the end of the data.
Transfer ReadHandle(Handle handle, std::span<std::uint8_t> bytes) noexcept;
// One write; the system may take fewer bytes than given.
Transfer WriteHandle(Handle handle, std::span<const std::uint8_t> bytes) noexcept;
// One write to a disk file, made again after every interruption, the
// break's included: it ends in bounded time, and giving it up would cut the
// file. Never Broken.
Transfer WriteToDisk(Handle handle, std::span<const std::uint8_t> bytes) noexcept;
// Never made again after an interruption: the handle is gone either way.
std::uint16_t CloseHandle(Handle handle) noexcept;

struct WriteOutcome {
  std::uint16_t Error = 0;  // 0 when every byte went
  bool ReaderGone = false;  // a pipe whose reader has closed it
  bool GaveUp = false;      // the stop's time for writing ran out
};
// Writes every byte, waiting while a handle that does not block is full,
// and gives up at the first failure, or when the break is pending or
// interrupts the write. For the screen and the failure line. Safe in a
// signal handler.
WriteOutcome WriteAll(Handle handle, std::span<const char> bytes) noexcept;

// From now on WriteAll waits at most about a second in all for handles that
// take nothing, then gives up: for the stop, whose own writes must end
// whatever the terminal or the reader of a pipe does.
void BoundWrites() noexcept;

}  // namespace platform
