#include "platform/signals.h"

#include <windows.h>

#include "platform/windows/handles.h"

namespace platform {

namespace {

volatile LONG BreakFlag = 0;
volatile LONG ResizeFlag = 0;
volatile LONG Held = 0;
volatile LONG FromKeyboard = 0;
HANDLE BreakSignal = nullptr;
HANDLE MainThread = nullptr;
bool Taken = false;

// Runs in a thread of its own that the system starts for the event. The
// break and the closing of the console window end the run alike; for the
// latter the system ends the process once this returns, so it waits while
// the main flow hands on every checked line and exits.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  if (Held == 0) {
    FromKeyboard = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 1 : 0;
    BreakFlag = 1;
    SetEvent(BreakSignal);
    if (MainThread != nullptr) CancelSynchronousIo(MainThread);
  }
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(5000);
  return TRUE;
}

void ClearBreak() noexcept {
  BreakFlag = 0;
  if (BreakSignal != nullptr) ResetEvent(BreakSignal);
}

}  // namespace

namespace windows {

HANDLE BreakEvent() noexcept { return BreakSignal; }
void NoteResize() noexcept { ResizeFlag = 1; }

}  // namespace windows

bool TakeOverSignals() noexcept {
  static bool complete = false;
  if (Taken) return complete;
  Taken = true;
  BreakSignal = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  complete = BreakSignal != nullptr;
  complete &= DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                              &MainThread, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
  // A parent may have started the process with Ctrl-C disabled (a new
  // process group): the break is the break in every case.
  SetConsoleCtrlHandler(nullptr, FALSE);
  complete &= SetConsoleCtrlHandler(OnControl, TRUE) != 0;
  return complete;
}

// A console sends no signals: resizes come as input events, and the
// terminal is given back by the stop.
bool WatchTerminalSignals(void (*)() noexcept, void (*)() noexcept) noexcept { return true; }

void PutBackSignals() noexcept {
  if (!Taken) return;
  Taken = false;
  SetConsoleCtrlHandler(OnControl, FALSE);
}

void HoldBackBreak() noexcept {
  Held = 1;
  ClearBreak();
}

bool BreakPending() noexcept { return BreakFlag != 0; }
// Every console event that ends the run is the break.
int EndingSignal() noexcept { return 0; }
bool BreakFromTheKeyboard() noexcept { return FromKeyboard != 0; }
bool ResizePending() noexcept { return ResizeFlag != 0; }
void ClearResize() noexcept { ResizeFlag = 0; }

}  // namespace platform
