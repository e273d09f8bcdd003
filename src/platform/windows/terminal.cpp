#include "platform/terminal.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "platform/utf8.h"
#include "platform/windows/handles.h"

namespace platform {

namespace {

constexpr char ProgramModeSequence[] = "\x1b[?7l";
constexpr char RestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";

DWORD SavedInputMode = 0;
DWORD SavedOutputMode = 0;
UINT SavedInputPage = 0;
UINT SavedOutputPage = 0;
volatile LONG ModesChanged = 0;
bool WithoutSequences = false;
wchar_t PendingHighSurrogate = 0;

HANDLE Input() noexcept { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Output() noexcept { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

template <std::size_t N>
void Send(const char (&sequence)[N]) noexcept {
  WriteAll(StandardOutputHandle, {sequence, N - 1});
}

// The bytes a terminal sends for a key, so that one decoder serves both.
class KeyBytes {
 public:
  KeyBytes(std::uint8_t* bytes, std::size_t capacity) : bytes_(bytes), capacity_(capacity) {}
  bool Room(std::size_t count) const noexcept { return length_ + count <= capacity_; }
  void Put(std::string_view text) noexcept {
    std::memcpy(bytes_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  void PutCharacter(char32_t c) noexcept {
    char out[MaxUtf8Bytes];
    Put({out, EncodeUtf8(c, out)});
  }
  std::size_t Length() const noexcept { return length_; }

 private:
  std::uint8_t* bytes_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// The bytes of the keys the line editor acts on, as a terminal sends them;
// Esc in the CSI-u form, so that it needs no wait to be told from a
// sequence. Cursor and function keys type no character, so they give no
// bytes: the editor would ignore them.
std::string_view SequenceOf(WORD key) noexcept {
  switch (key) {
    case VK_ESCAPE: return "\x1b[27u";
    case VK_BACK: return "\x7f";
    case VK_RETURN: return "\r";
    case VK_TAB: return "\t";
    default: return {};
  }
}

void TranslateKey(const KEY_EVENT_RECORD& key, KeyBytes& out) noexcept {
  if (!key.bKeyDown) return;
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                   (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  const wchar_t unit = key.uChar.UnicodeChar;
  for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
    if (!out.Room(8)) return;
    if (const std::string_view sequence = SequenceOf(key.wVirtualKeyCode); !sequence.empty()) {
      out.Put(sequence);
      continue;
    }
    if (unit == 0) continue;  // a shift or control key alone
    if (unit >= 0xD800 && unit < 0xDC00) {
      PendingHighSurrogate = unit;
      continue;
    }
    char32_t character = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
      if (PendingHighSurrogate == 0) continue;
      character = 0x10000 + ((PendingHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
      PendingHighSurrogate = 0;
    }
    if (alt) out.Put("\x1b");  // Alt with a key
    out.PutCharacter(character);
  }
}

}  // namespace

bool StandardStreamsAreTerminal() noexcept { return IsConsole(Input()) && IsConsole(Output()); }

ScreenWriting EnterProgramMode() noexcept {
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
  Send(ProgramModeSequence);
  return ScreenWriting::Sequences;
}

void RestoreTerminal() noexcept {
  if (ModesChanged == 0) return;
  ModesChanged = 0;
  if (!WithoutSequences) Send(RestoreSequence);
  SetConsoleMode(Input(), SavedInputMode);
  SetConsoleMode(Output(), SavedOutputMode);
  SetConsoleCP(SavedInputPage);
  SetConsoleOutputCP(SavedOutputPage);
}

TerminalSize QueryTerminalSize() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  TerminalSize size;
  if (GetConsoleScreenBufferInfo(Output(), &info)) {
    size.Columns = static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    size.Rows = static_cast<std::uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
  }
  return size;
}

Wait WaitForInput(int timeoutMs) noexcept {
  if (BreakPending() || ResizePending()) return Wait::Interrupted;
  // A pipe or a file is read at once; the break cancels a read that waits.
  if (!IsConsole(Input())) return Wait::Ready;
  const HANDLE watched[] = {Input(), windows::BreakEvent()};
  const DWORD woke = WaitForMultipleObjects(
      2, watched, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (woke == WAIT_TIMEOUT) return Wait::Timeout;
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
  std::array<INPUT_RECORD, 32> events{};
  DWORD count = 0;
  if (!ReadConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &count)) {
    return {0, windows::MapSystemError(GetLastError()), false};
  }
  KeyBytes out(bytes.data(), bytes.size());
  for (DWORD i = 0; i < count; ++i) {
    if (events[i].EventType == KEY_EVENT) TranslateKey(events[i].Event.KeyEvent, out);
    if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) windows::NoteResize();
  }
  // Events that make no bytes (the mouse, focus, keys let go): wait again.
  if (out.Length() == 0) return {0, 0, true};
  return {out.Length(), 0, false};
}

void DiscardInput() noexcept { FlushConsoleInputBuffer(Input()); }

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
