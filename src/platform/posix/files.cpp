#include <sys/file.h>

#include <cerrno>

#include "platform/common/c_library_files.h"
#include "platform/io_error.h"

// The C library's files (platform/common/c_library_files.cpp) are this
// system's own; what they ask of the family is here.
namespace platform::common {

// This system's pipes are read and written where they are already.
void UseWhereItIs(Handle) noexcept {}

// An advisory lock, which every run takes and holds until it closes the
// file (or ends): one that another run holds refuses this one at once.
std::uint16_t TakeForTheRun(Handle handle) noexcept {
  int taken = 0;
  do {
    taken = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0 && errno == EWOULDBLOCK) return IoError::AccessDenied;
  return IoError::None;
}

}  // namespace platform::common
