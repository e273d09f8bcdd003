#include "platform/process.h"

#include <windows.h>

namespace platform {

void EndProcess(int exitCode) noexcept { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace platform
