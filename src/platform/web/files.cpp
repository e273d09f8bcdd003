#include <emscripten.h>

#include "platform/common/c_library_files.h"

// The WebAssembly C library's files (platform/common/c_library_files.cpp),
// in memory or, under node, the machine's; what they ask of the family is
// here.
namespace platform::common {

// Under node, the WebAssembly C library reads and writes every file at the
// offset it keeps, which a pipe refuses.
// clang-format off
EM_JS(void, StreamWhereItIs, (int handle), {
  if (typeof FS !== 'undefined' && FS.getStream(handle)) FS.getStream(handle).seekable = false;
});
// clang-format on
void UseWhereItIs(Handle handle) noexcept { StreamWhereItIs(handle); }

// The page's files are its own run's; under node, the WebAssembly C
// library has no locks to take.
std::uint16_t TakeForTheRun(Handle) noexcept { return 0; }

}  // namespace platform::common
