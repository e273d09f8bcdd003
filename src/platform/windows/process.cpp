#include "platform/process.h"

#include <windows.h>

#include <string_view>

#include "platform/files.h"

namespace platform {

void EndProcess(int exitCode) noexcept { ExitProcess(static_cast<UINT>(exitCode)); }

bool LanguageIsHungarian() noexcept {
  return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_HUNGARIAN;
}

// Windows has no signals to end by; the console's events end as the break.
void EndBySignal(int signal) noexcept { ExitProcess(static_cast<UINT>(128 + signal)); }

void KeepFailureInView() noexcept {
  // The console's processes: this program alone when no shell started it.
  DWORD processes[2];
  DWORD mode = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(input, &mode)) return;
  const std::string_view line = LanguageIsHungarian() ? "Az ablak az Enter lenyomására bezárul.\r\n"
                                                      : "Press Enter to close this window.\r\n";
  WriteAll(StandardOutputHandle, {line.data(), line.size()});
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN) {
      return;
    }
  }
}

// The parent reads the line on the output.
void TellFailure(std::string_view) noexcept {}

}  // namespace platform
