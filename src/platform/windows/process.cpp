#include "platform/process.h"

#include <windows.h>

#include <string_view>

#include "platform/files.h"
#include "platform/windows/handles.h"
#include "platform/windows/key_event.h"

namespace platform {

void EndProcess(int exitCode) noexcept { ExitProcess(static_cast<UINT>(exitCode)); }

bool LanguageIsHungarian() noexcept {
  return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_HUNGARIAN;
}

// No signals, the read-me beside the program, and "/?" as Windows programs
// take it.
SystemHelp HelpOfTheSystem() noexcept { return {false, false, true}; }

// Windows has no signals to end by; the console's events end as the break.
void EndBySignal(int signal) noexcept { ExitProcess(static_cast<UINT>(128 + signal)); }

namespace {

// Set by the break while the failure waits: the wait ends, and the run
// ends with the failure's own number.
HANDLE WaitEnded = nullptr;

BOOL WINAPI EndTheWait(DWORD event) noexcept {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  SetEvent(WaitEnded);
  return TRUE;
}

}  // namespace

void KeepFailureInView(Handle lineHandle) noexcept {
  // The console's processes: this program alone when no shell started it.
  DWORD processes[2];
  DWORD mode = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE console = windows::SystemHandleOf(lineHandle);
  if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(input, &mode) ||
      !GetConsoleMode(console, &mode)) {
    return;
  }
  // On the console itself, whatever its code page now is.
  const std::wstring_view line = LanguageIsHungarian()
                                     ? L"Az ablak az Enter lenyomására bezárul.\r\n"
                                     : L"Press Enter to close this window.\r\n";
  DWORD written = 0;
  WriteConsoleW(console, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  WaitEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const bool breakEnds = WaitEnded != nullptr && SetConsoleCtrlHandler(EndTheWait, TRUE);
  FlushConsoleInputBuffer(input);
  for (;;) {
    const HANDLE waits[] = {input, WaitEnded};
    if (WaitForMultipleObjects(breakEnds ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
      break;  // the break, or a wait that failed
    }
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read)) break;
    if (read == 1 && record.EventType == KEY_EVENT &&
        windows::IsEnterPressed(
            {record.Event.KeyEvent.bKeyDown != 0, record.Event.KeyEvent.wVirtualKeyCode})) {
      break;
    }
  }
  if (breakEnds) SetConsoleCtrlHandler(EndTheWait, FALSE);
}

// The parent reads the line on the output.
void TellFailure(std::string_view) noexcept {}

}  // namespace platform
