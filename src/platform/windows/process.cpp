#include "platform/process.h"

#include <windows.h>

namespace platform {

void EndProcess(int exitCode) noexcept { ExitProcess(static_cast<UINT>(exitCode)); }

bool LanguageIsHungarian() noexcept {
  return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_HUNGARIAN;
}

// Windows has no signals to end by; the console's events end as the break.
void EndBySignal(int signal) noexcept { ExitProcess(static_cast<UINT>(128 + signal)); }

}  // namespace platform
