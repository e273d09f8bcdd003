#include "platform/terminal.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/common/terminal_sequences.h"
#include "platform/signals.h"
#include "platform/utf8.h"
#include "platform/windows/console_attribute.h"
#include "platform/windows/handles.h"
#include "platform/windows/key_event.h"

namespace platform {

namespace {

DWORD SavedInputMode = 0;
DWORD SavedOutputMode = 0;
UINT SavedInputPage = 0;
UINT SavedOutputPage = 0;
volatile LONG ModesChanged = 0;
bool WithoutSequences = false;

HANDLE Input() noexcept { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Output() noexcept { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

windows::PendingHalf PendingHighSurrogate;
// The control keys that the program acts on, let through as they type.
std::span<const std::uint8_t> ControlKeys;

// The visible window's size when last looked at: the classic console
// reports a resize of its buffer only, not of the window, so the window is
// looked at after every batch of events and every timeout of a wait.
TerminalSize SeenSize{0, 0};

TerminalSize VisibleSize() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  TerminalSize size;
  if (GetConsoleScreenBufferInfo(Output(), &info)) {
    size.Columns = static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    size.Rows = static_cast<std::uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
  }
  return size;
}

void NoteWindowSize() noexcept {
  const TerminalSize size = VisibleSize();
  if (SeenSize.Columns != 0 && (size.Columns != SeenSize.Columns || size.Rows != SeenSize.Rows)) {
    windows::NoteResize();
  }
  SeenSize = size;
}

// Plain mode on a console: lines that the console edits and echoes itself,
// read as UTF-16 and handed on as UTF-8.
DWORD SavedLineInputMode = 0;
bool LineInputSet = false;

Transfer ReadConsoleLine(HANDLE input, std::span<std::uint8_t> bytes) noexcept {
  constexpr DWORD LineModes = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  DWORD mode = 0;
  if (!LineInputSet && GetConsoleMode(input, &mode) && (mode & LineModes) != LineModes) {
    SavedLineInputMode = mode;
    LineInputSet = SetConsoleMode(input, mode | LineModes) != 0;
  }
  std::array<wchar_t, 256> units{};
  DWORD count = 0;
  // At most a quarter of the room: a unit takes up to four bytes.
  const DWORD most = static_cast<DWORD>(std::min(units.size(), bytes.size() / 4));
  if (!ReadConsoleW(input, units.data(), most, &count, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) return {0, 0, true};
    return {0, windows::MapSystemError(error), false};
  }
  if (count == 0) return {};
  std::size_t length = 0;
  for (DWORD i = 0; i < count; ++i) {
    const char32_t character =
        windows::CharacterOfUnit(static_cast<char16_t>(units[i]), PendingHighSurrogate);
    if (character == 0) continue;
    char encoded[MaxUtf8Bytes];
    const std::size_t n = EncodeUtf8(character, encoded);
    std::memcpy(bytes.data() + length, encoded, n);
    length += n;
  }
  if (length == 0) return {0, 0, true};
  return {length, 0, false};
}

// The bytes a terminal would send for a key event, so that one key decoder
// serves both kinds of system (platform/windows/key_event.h).
std::size_t TranslateKey(const KEY_EVENT_RECORD& key, std::uint8_t* out,
                         std::size_t room) noexcept {
  const windows::KeyEvent event{key.bKeyDown != 0, key.wVirtualKeyCode,
                                static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState,
                                key.wRepeatCount};
  return windows::BytesOfKey(event, PendingHighSurrogate, ControlKeys, out, room);
}

}  // namespace

// The console is switched to UTF-8 for the run (EnterProgramMode).
TextEncoding TerminalEncoding() noexcept { return TextEncoding::Utf8; }

bool StandardStreamsAreTerminal() noexcept { return IsConsole(Input()) && IsConsole(Output()); }

bool HandleIsTerminal(Handle handle) noexcept { return IsConsole(windows::SystemHandleOf(handle)); }

ScreenWriting EnterProgramMode(std::span<const std::uint8_t> controlKeys) noexcept {
  ControlKeys = controlKeys;
  if (ModesChanged != 0) return WithoutSequences ? ScreenWriting::Cells : ScreenWriting::Sequences;
  if (!GetConsoleMode(Input(), &SavedInputMode) || !GetConsoleMode(Output(), &SavedOutputMode)) {
    return ScreenWriting::Refused;
  }
  // Whole keys as events, Ctrl-C still the break; output through the
  // console's terminal sequences, which the renderer speaks, or cell by
  // cell where the console has none.
  if (!SetConsoleMode(Input(),
                      ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS)) {
    return ScreenWriting::Refused;
  }
  WithoutSequences =
      !SetConsoleMode(Output(), ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                    DISABLE_NEWLINE_AUTO_RETURN);
  SavedInputPage = GetConsoleCP();
  SavedOutputPage = GetConsoleOutputCP();
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  ModesChanged = 1;
  if (WithoutSequences) return ScreenWriting::Cells;
  common::SendSequence(common::ProgramModeSequence);
  return ScreenWriting::Sequences;
}

std::uint16_t RestoreTerminal() noexcept {
  if (LineInputSet) {
    LineInputSet = false;
    SetConsoleMode(Input(), SavedLineInputMode);
  }
  if (ModesChanged == 0) return 0;
  ModesChanged = 0;
  const std::uint16_t sent = WithoutSequences ? 0 : common::SendSequence(common::RestoreSequence);
  SetConsoleMode(Input(), SavedInputMode);
  SetConsoleMode(Output(), SavedOutputMode);
  SetConsoleCP(SavedInputPage);
  SetConsoleOutputCP(SavedOutputPage);
  return sent;
}

TerminalSize QueryTerminalSize() noexcept {
  SeenSize = VisibleSize();
  return SeenSize;
}

Wait WaitForInput(int timeoutMs) noexcept {
  if (BreakPending() || ResizePending()) return Wait::Interrupted;
  // A pipe or a file is read at once; the break cancels a read that waits.
  if (!IsConsole(Input())) return Wait::Ready;
  const HANDLE watched[] = {Input(), windows::BreakEvent()};
  const DWORD woke = WaitForMultipleObjects(
      2, watched, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (woke == WAIT_TIMEOUT) {
    NoteWindowSize();
    return ResizePending() ? Wait::Interrupted : Wait::Timeout;
  }
  return woke == WAIT_OBJECT_0 ? Wait::Ready : Wait::Interrupted;
}

Transfer ReadInput(std::span<std::uint8_t> bytes) noexcept {
  const HANDLE input = Input();
  if (!IsConsole(input)) {
    DWORD count = 0;
    if (ReadFile(input, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) {
      return {count, 0, false};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};
    if (error == ERROR_OPERATION_ABORTED) return {0, 0, true};
    return {0, windows::MapSystemError(error), false};
  }
  if (ModesChanged == 0) return ReadConsoleLine(input, bytes);
  std::array<INPUT_RECORD, 32> events{};
  DWORD count = 0;
  if (!ReadConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &count)) {
    return {0, windows::MapSystemError(GetLastError()), false};
  }
  std::size_t length = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (events[i].EventType == KEY_EVENT) {
      length +=
          TranslateKey(events[i].Event.KeyEvent, bytes.data() + length, bytes.size() - length);
    }
    if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) windows::NoteResize();
  }
  NoteWindowSize();
  // Events that make no bytes (the mouse, focus, keys let go): wait again.
  if (length == 0) return {0, 0, true};
  return {length, 0, false};
}

void DiscardInput() noexcept { FlushConsoleInputBuffer(Input()); }

std::uint8_t ScreenAttribute() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Output(), &info)) return 0x07;
  return windows::PcAttributeOf(info.wAttributes);
}

void WriteCells(std::span<const char16_t> glyphs, std::span<const std::uint8_t> attributes,
                std::uint16_t columns, std::uint16_t rows, std::uint16_t cursorColumn,
                std::uint16_t cursorRow) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Output(), &info)) return;
  std::vector<CHAR_INFO> cells(glyphs.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].Char.UnicodeChar = static_cast<WCHAR>(glyphs[i]);
    cells[i].Attributes = attributes[i];  // the console's attributes are the PC's
  }
  SMALL_RECT area{info.srWindow.Left, info.srWindow.Top,
                  static_cast<SHORT>(info.srWindow.Left + columns - 1),
                  static_cast<SHORT>(info.srWindow.Top + rows - 1)};
  WriteConsoleOutputW(Output(), cells.data(),
                      {static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, {0, 0}, &area);
  SetConsoleCursorPosition(Output(), {static_cast<SHORT>(info.srWindow.Left + cursorColumn),
                                      static_cast<SHORT>(info.srWindow.Top + cursorRow)});
}

bool TerminalShowedTheBreak() noexcept { return false; }

}  // namespace platform
