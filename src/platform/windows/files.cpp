#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/io_error.h"
#include "platform/signals.h"
#include "platform/windows/handles.h"

namespace platform {

namespace windows {

// Many Windows codes fold into few program numbers; a code without a case of its own, such as
// ERROR_BROKEN_PIPE, comes out as DeviceFault. Callers that must tell such a code apart therefore
// test it before mapping.
std::uint16_t MapSystemError(DWORD systemError) noexcept {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND: return IoError::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return IoError::PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return IoError::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return IoError::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return IoError::DiskFull;
    case ERROR_WRITE_PROTECT: return IoError::WriteProtected;
    case ERROR_NOT_READY: return IoError::DriveNotReady;
    default: return IoError::DeviceFault;
  }
}

}  // namespace windows

namespace {

constexpr std::size_t MaxOpenFiles = 32;
// INVALID_HANDLE_VALUE marks a free slot. The fill is needed because a zeroed array would hold
// null handles, which Adopt would take for slots in use.
std::array<HANDLE, MaxOpenFiles> OpenFiles = [] {
  std::array<HANDLE, MaxOpenFiles> files{};
  files.fill(INVALID_HANDLE_VALUE);
  return files;
}();

constexpr DWORD StandardHandleIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// Takes ownership of a fresh handle. Must be called straight after the open, because a failed one
// is explained by GetLastError.
OpenResult Adopt(HANDLE opened) noexcept {
  if (opened == INVALID_HANDLE_VALUE) return {NoHandle, windows::MapSystemError(GetLastError())};
  // Slots 0 to 2 stay unused, as those numbers mean the standard handles, so 29 of the 32 can hold
  // files. With none free the new handle is closed rather than leaked.
  for (std::size_t i = StandardErrorHandle + 1; i < OpenFiles.size(); ++i) {
    if (OpenFiles[i] == INVALID_HANDLE_VALUE) {
      OpenFiles[i] = opened;
      return {static_cast<Handle>(i), 0};
    }
  }
  ::CloseHandle(opened);
  return {NoHandle, IoError::TooManyOpenFiles};
}

bool IsDiskFile(HANDLE handle) noexcept { return GetFileType(handle) == FILE_TYPE_DISK; }

// The standard handles that the process was started without.
bool Missing[StandardErrorHandle + 1] = {};

bool IsMissing(Handle handle) noexcept { return IsStandardHandle(handle) && Missing[handle]; }

// A pipe whose reader has gone away, however Windows says so.
bool ReaderGone(DWORD error) noexcept {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

// A transfer that the break, pending already, keeps from starting.
bool BrokenBefore(Transfer& result) noexcept {
  // Count and Error keep their defaults, so the caller can return the result as it stands.
  result.Broken = BreakPending();
  return result.Broken;
}

}  // namespace

namespace windows {

// Standard handles are asked for anew at each call, so a replacement set by EnsureStandardHandles
// is seen. Numbers outside the table give INVALID_HANDLE_VALUE.
HANDLE SystemHandleOf(Handle handle) noexcept {
  if (IsStandardHandle(handle)) return GetStdHandle(StandardHandleIds[handle]);
  if (handle < 0 || static_cast<std::size_t>(handle) >= OpenFiles.size()) {
    return INVALID_HANDLE_VALUE;
  }
  return OpenFiles[static_cast<std::size_t>(handle)];
}

}  // namespace windows

void EnsureStandardHandles() noexcept {
  for (std::size_t i = 0; i < std::size(StandardHandleIds); ++i) {
    const DWORD id = StandardHandleIds[i];
    const HANDLE handle = GetStdHandle(id);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    // Remembered because the NUL device put in its place would accept output and lose it silently;
    // with the mark, writes report DeviceFault. Reads are not refused and find NUL at its end.
    Missing[i] = true;
    const HANDLE null =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(id, null);
  }
}

OpenResult OpenForReading(const char* name) noexcept {
  if (BreakPending()) return {NoHandle, 0, true};
  // Without backup semantics a folder cannot be opened: access denied (5).
  return Adopt(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

OpenResult OpenForWriting(const char* name) noexcept {
  if (BreakPending()) return {NoHandle, 0, true};
  // Shared with readers alone, so that two runs never write into one file:
  // another run that has it refuses this one with a sharing violation (5).
  return Adopt(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::uint16_t EmptyFile(Handle handle) noexcept {
  const HANDLE file = windows::SystemHandleOf(handle);
  // A pipe or device has no length to cut, which counts as success.
  if (!IsDiskFile(file)) return 0;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(file)) {
    return windows::MapSystemError(GetLastError());
  }
  return 0;
}

SameFileAnswer SameFile(Handle a, Handle b) noexcept {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  const HANDLE fileA = windows::SystemHandleOf(a);
  const HANDLE fileB = windows::SystemHandleOf(b);
  if (!GetFileInformationByHandle(fileA, &first) || !GetFileInformationByHandle(fileB, &second)) {
    // Kept at once, since the GetFileType calls in IsDiskFile may change the last error.
    const DWORD error = GetLastError();
    // Devices and pipes have no file identity to give: they are no disk
    // file, so neither can be the other.
    if (!IsDiskFile(fileA) || !IsDiskFile(fileB)) return {};
    return {false, windows::MapSystemError(error)};
  }
  return {first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
              first.nFileIndexHigh == second.nFileIndexHigh &&
              first.nFileIndexLow == second.nFileIndexLow,
          0};
}

HandleKind KindOf(Handle handle) noexcept {
  return IsDiskFile(windows::SystemHandleOf(handle)) ? HandleKind::DiskFile : HandleKind::Other;
}

Transfer ReadHandle(Handle handle, std::span<std::uint8_t> bytes) noexcept {
  Transfer result;
  if (BrokenBefore(result)) return result;
  DWORD count = 0;
  if (!ReadFile(windows::SystemHandleOf(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                &count, nullptr)) {
    const DWORD error = GetLastError();
    // The console handler sets the break flag before it cancels the main thread's I/O, so a read
    // cancelled by a break finds it pending here. A cancellation without a break is reported as an
    // error.
    if (error == ERROR_OPERATION_ABORTED && BreakPending()) {
      result.Broken = true;
    } else if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
      result.Error = windows::MapSystemError(error);
    }
    return result;  // a pipe whose writer went away has ended
  }
  result.Count = count;
  return result;
}

// Unlike WriteHandle, starts even when a break is pending. Count may be less than was asked for.
Transfer WriteToDisk(Handle handle, std::span<const std::uint8_t> bytes) noexcept {
  if (IsMissing(handle)) return {0, IoError::DeviceFault, false};
  DWORD count = 0;
  if (!WriteFile(windows::SystemHandleOf(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                 &count, nullptr)) {
    return {0, windows::MapSystemError(GetLastError()), false};
  }
  return {count, 0, false};
}

Transfer WriteHandle(Handle handle, std::span<const std::uint8_t> bytes) noexcept {
  Transfer result;
  if (BrokenBefore(result)) return result;
  if (IsMissing(handle)) return {0, IoError::DeviceFault, false};
  DWORD count = 0;
  if (!WriteFile(windows::SystemHandleOf(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                 &count, nullptr)) {
    result.Error = windows::MapSystemError(GetLastError());
    return result;
  }
  result.Count = count;
  return result;
}

std::uint16_t CloseHandle(Handle handle) noexcept {
  if (IsStandardHandle(handle) || handle < 0 ||
      static_cast<std::size_t>(handle) >= OpenFiles.size()) {
    return 0;
  }
  HANDLE& file = OpenFiles[static_cast<std::size_t>(handle)];
  const bool closed = ::CloseHandle(file) != 0;
  // The slot is freed even when the close fails. Nothing between the close and GetLastError calls
  // the system, so the error is still the close's.
  file = INVALID_HANDLE_VALUE;
  return closed ? 0 : windows::MapSystemError(GetLastError());
}

namespace {

// Text for a console goes through the console's own call, from UTF-8 to its
// UTF-16, whatever its code page: a console of code page 437 or 852 would
// show the UTF-8 bytes of the accented letters as two wrong glyphs each.
WriteOutcome WriteConsoleText(HANDLE console, std::span<const char> bytes) noexcept {
  std::array<wchar_t, 1024> units{};
  while (!bytes.empty()) {
    // A piece that ends at a character's end.
    std::size_t piece = std::min<std::size_t>(bytes.size(), units.size());
    // Steps back while the first byte left out is a continuation byte (10xxxxxx). If a two-byte
    // letter has its bytes at 1023 and 1024, piece drops from 1024 to 1023 and the whole letter
    // opens the next piece. The units always suffice, as UTF-8 never needs more UTF-16 units than
    // it has bytes.
    while (piece < bytes.size() && piece > 0 &&
           (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80) {
      --piece;
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(piece),
                                          units.data(), static_cast<int>(units.size()));
    for (int done = 0; done < count;) {
      DWORD written = 0;
      if (!WriteConsoleW(console, units.data() + done, static_cast<DWORD>(count - done), &written,
                         nullptr)) {
        return {windows::MapSystemError(GetLastError()), false};
      }
      if (written == 0) return {IoError::DiskFull, false};
      done += static_cast<int>(written);
    }
    bytes = bytes.subspan(piece);
  }
  return {};
}

}  // namespace

WriteOutcome WriteAll(Handle handle, std::span<const char> bytes) noexcept {
  if (IsMissing(handle)) return {IoError::DeviceFault, false};
  const HANDLE file = windows::SystemHandleOf(handle);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console, which makes it the test; files and pipes get the
  // bytes unchanged.
  if (GetConsoleMode(file, &mode)) return WriteConsoleText(file, bytes);
  while (!bytes.empty()) {
    DWORD count = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) {
      const DWORD error = GetLastError();
      if (ReaderGone(error)) return {IoError::DeviceFault, true};
      return {windows::MapSystemError(error), false};
    }
    // A write that succeeds but takes nothing would repeat forever, so it ends as a full disk.
    if (count == 0) return {IoError::DiskFull, false};
    bytes = bytes.subspan(count);
  }
  return {};
}

// A console or pipe that takes nothing blocks a write on Windows alike; the
// stop's writes there are not bounded.
void BoundWrites() noexcept {}

}  // namespace platform
