#include "console/console.h"

#include <array>
#include <string>

#include "console/code_page.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/renderer.h"
#include "console/screen_model.h"
#include "console/terminal.h"
#include "textio/program_stop.h"

namespace console {

namespace {

constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t BreakExitCode = 255;
constexpr int EscapeWaitMs = 50;  // silence after ESC that makes it the Esc key

// Typed bytes waiting to be decoded, on a terminal or a pipe.
struct InputBytes {
  std::array<std::uint8_t, 4096> Bytes{};
  std::size_t Position = 0;
  std::size_t End = 0;
  bool Ended = false;
  bool SkipLineFeed = false;  // the last line ended with CR: an LF after it belongs to it
  Utf8Decoder Utf8;
};

// Everything the console owns for the run.
struct Console {
  ConsoleState State;
  bool OnTerminal = false;
  ScreenModel Screen{80, 25};
  Renderer Painter;
  KeyDecoder Keys;
  InputBytes Input;
  std::string Output;
};

Console& TheConsole() noexcept {
  static Console console;
  return console;
}

extern "C" void ResizeHandler(int) { TheConsole().State.ResizePending = 1; }

void PutBack() noexcept {
  terminal::Restore();
  terminal::RestoreSignals();
}

void AdoptNewSize(Console& console) noexcept {
  if (console.State.ResizePending == 0) return;
  console.State.ResizePending = 0;
  const terminal::Size size = terminal::QuerySize();
  console.Screen.Resize(size.Columns, size.Rows);
  console.Painter.Invalidate();
}

// Sends the terminal what changed on the screen, in one write.
void ShowScreen(Console& console) noexcept {
  AdoptNewSize(console);
  const std::string bytes = console.Painter.Render(console.Screen);
  terminal::WriteAll(bytes.data(), bytes.size());
}

// Fills the input bytes when they are used up; false at the end of the
// input. Acts on the break and on resizes while it waits.
bool FillInput(Console& console, int timeoutMs, bool& timedOut) noexcept {
  timedOut = false;
  InputBytes& input = console.Input;
  while (input.Position == input.End) {
    if (input.Ended) return false;
    ActOnBreak();
    if (console.OnTerminal && console.State.ResizePending != 0) ShowScreen(console);
    const terminal::Wait wait =
        terminal::WaitForInput(timeoutMs, console.State.BreakPending, console.State.ResizePending);
    if (wait == terminal::Wait::Timeout) {
      timedOut = true;
      return true;
    }
    if (wait == terminal::Wait::Interrupted) continue;
    const long count = terminal::ReadInput(input.Bytes.data(), input.Bytes.size());
    if (count == terminal::ReadInterrupted) continue;
    if (count <= 0) {
      input.Ended = true;
      return false;
    }
    input.Position = 0;
    input.End = static_cast<std::size_t>(count);
  }
  return true;
}

// The next key from the terminal, waiting as long as it takes.
KeyPress WaitForKey(Console& console) noexcept {
  for (;;) {
    if (console.Keys.HasKey()) return console.Keys.TakeKey();
    ShowScreen(console);
    bool timedOut = false;
    const int timeout = console.Keys.AwaitingSequence() ? EscapeWaitMs : -1;
    if (!FillInput(console, timeout, timedOut)) {
      // The terminal went away: end the run as the break key does.
      console.State.BreakPending = 1;
      ActOnBreak();
    }
    if (timedOut) {
      console.Keys.Timeout();
      continue;
    }
    // Bytes that find no room wait for the next key read, so a long paste
    // loses nothing.
    InputBytes& input = console.Input;
    while (input.Position < input.End && !console.Keys.Full()) {
      console.Keys.Feed(input.Bytes[input.Position++]);
    }
  }
}

// A line from a pipe or file: it ends at CR, LF or CR LF, or at the end of
// the input; characters past the 126th are dropped.
std::uint16_t ReadPipedLine(Console& console, textio::TextStream& stream) noexcept {
  InputBytes& input = console.Input;
  std::uint16_t length = 0;
  bool any = false;
  for (;;) {
    bool timedOut = false;
    if (!FillInput(console, -1, timedOut)) break;
    const std::uint8_t byte = input.Bytes[input.Position++];
    if (input.SkipLineFeed) {
      input.SkipLineFeed = false;
      if (byte == LineFeed) continue;
    }
    any = true;
    if (byte == CarriageReturn || byte == LineFeed) {
      input.SkipLineFeed = byte == CarriageReturn;
      break;
    }
    const Utf8Decoder::Result decoded = input.Utf8.Feed(byte);
    if (decoded.Kind != Utf8Decoder::Step::Character) continue;
    const int code = CodeOfCharacter(decoded.Character);
    if (code >= 0 && length < MaxLineLength)
      stream.Buffer[length++] = static_cast<std::uint8_t>(code);
  }
  if (!any) return 0;
  stream.Buffer[length] = CarriageReturn;
  stream.Buffer[length + 1u] = LineFeed;
  return static_cast<std::uint16_t>(length + 2);
}

std::uint16_t ReadConsoleLine(textio::TextStream& stream) noexcept {
  Console& console = TheConsole();
  std::uint16_t end = 0;
  if (console.OnTerminal) {
    LineEditor editor(stream.Buffer, stream.BufferPos, console.Screen);
    for (;;) {
      console.State.PendingScanCode = 0;
      if (editor.Feed(NextKey())) break;
    }
    ShowScreen(console);
    end = static_cast<std::uint16_t>(editor.Length() + 2);
  } else {
    end = ReadPipedLine(console, stream);
  }
  stream.BufferEnd = end;
  stream.BufferPos = 0;
  return 0;
}

// Without a screen: CR and LF stay line controls, every other code is its
// glyph in UTF-8.
void AppendPlainText(std::string& out, std::uint8_t code) {
  if (code == CarriageReturn || code == LineFeed) {
    out += static_cast<char>(code);
    return;
  }
  char glyph[4];
  out.append(glyph, EncodeGlyph(code, glyph));
}

std::uint16_t WriteConsole(textio::TextStream& stream) noexcept {
  Console& console = TheConsole();
  const std::uint16_t count = stream.BufferPos;
  stream.BufferPos = 0;
  if (console.OnTerminal) {
    for (std::uint16_t i = 0; i < count; ++i) console.Screen.Show(stream.Buffer[i]);
    if (count > 0) ShowScreen(console);
  } else if (count > 0) {
    std::string& out = console.Output;
    out.clear();
    for (std::uint16_t i = 0; i < count; ++i) AppendPlainText(out, stream.Buffer[i]);
    terminal::WriteAll(out.data(), out.size());
  }
  ActOnBreak();
  return 0;
}

std::uint16_t DoNothing(textio::TextStream&) noexcept { return 0; }

}  // namespace

extern "C" void BreakKeyHandler(int) { TheConsole().State.BreakPending = 1; }

void StartConsole() noexcept {
  Console& console = TheConsole();
  console.OnTerminal = terminal::StandardStreamsAreTerminal();
  if (console.OnTerminal) {
    terminal::EnterProgramMode();
    const terminal::Size size = terminal::QuerySize();
    // A terminal cannot tell the colours under its cursor: take its defaults.
    console.Screen = ScreenModel(size.Columns, size.Rows, DefaultAttribute);
    console.Painter.Invalidate();
  }
  console.State.BreakPending = 0;
  console.State.ResizePending = 0;
  console.State.PendingScanCode = 0;
  terminal::InstallSignals(BreakKeyHandler, ResizeHandler, console.OnTerminal);
  textio::AddStopAction(PutBack);

  BindConsole(textio::StandardInput);
  textio::OpenRead(textio::StandardInput);
  BindConsole(textio::StandardOutput);
  textio::OpenWrite(textio::StandardOutput);
}

void ClearScreen() noexcept {
  Console& console = TheConsole();
  if (!console.OnTerminal) return;
  console.Screen.Clear();
  ShowScreen(console);
}

void BindConsole(textio::TextStream& stream) noexcept {
  stream.Mode = textio::StreamMode::Closed;
  stream.BufferSize = textio::StreamBufferSize;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  stream.NameLength = 0;
  stream.Name[0] = '\0';
  stream.Device = nullptr;
  stream.OpenHandler = ConsoleOpen;
  stream.TransferHandler = nullptr;
  stream.FlushHandler = nullptr;
  stream.CloseHandler = nullptr;
}

std::uint16_t ConsoleOpen(textio::TextStream& stream) noexcept {
  if (stream.Mode == textio::StreamMode::Reading) {
    stream.TransferHandler = ReadConsoleLine;
    stream.FlushHandler = DoNothing;
  } else {
    stream.Mode = textio::StreamMode::Writing;
    stream.TransferHandler = WriteConsole;
    stream.FlushHandler = WriteConsole;
  }
  stream.CloseHandler = DoNothing;
  return 0;
}

void WriteConsoleCharacter(std::uint8_t code) noexcept {
  Console& console = TheConsole();
  if (console.OnTerminal) {
    console.Screen.Show(code);
  } else {
    std::string& out = console.Output;
    out.clear();
    AppendPlainText(out, code);
    terminal::WriteAll(out.data(), out.size());
  }
}

std::uint8_t NextKey() noexcept {
  Console& console = TheConsole();
  if (console.State.PendingScanCode != 0) {
    const std::uint8_t scan = console.State.PendingScanCode;
    console.State.PendingScanCode = 0;
    ActOnBreak();
    return scan;
  }
  const KeyPress key = WaitForKey(console);
  ActOnBreak();
  if (key.Code != 0) return key.Code;
  if (key.Scan != 0) {
    console.State.PendingScanCode = key.Scan;
    return 0;
  }
  return 3;
}

void ActOnBreak() noexcept {
  Console& console = TheConsole();
  if (console.State.BreakPending == 0) return;
  console.State.BreakPending = 0;
  console.Keys.Discard();
  console.Input.Position = console.Input.End;
  if (console.OnTerminal) terminal::DiscardInput();
  for (const std::uint8_t code : {std::uint8_t{'^'}, std::uint8_t{'C'}, CarriageReturn, LineFeed}) {
    WriteConsoleCharacter(code);
  }
  if (console.OnTerminal) ShowScreen(console);
  textio::StopProgram(BreakExitCode);
}

}  // namespace console
