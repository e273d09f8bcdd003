#include "platform/process.h"

#include <unistd.h>

namespace platform {

void EndProcess(int exitCode) noexcept { ::_exit(exitCode); }

}  // namespace platform
