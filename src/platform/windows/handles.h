#pragma once

#include <windows.h>

#include "platform/files.h"

// The Windows implementation keeps the program's small integer handles:
// 0 to 2 stand for the standard handles, the others index a table of the
// files it opened.
namespace platform::windows {

HANDLE SystemHandleOf(Handle handle) noexcept;

// The program's error number for a Windows error code.
std::uint16_t MapSystemError(DWORD systemError) noexcept;

// Signalled while the break is pending, so that a wait can wake for it.
HANDLE BreakEvent() noexcept;

}  // namespace platform::windows

namespace platform::windows {

// The console's input notes a change of the window's size here.
void NoteResize() noexcept;

}  // namespace platform::windows
