#include "console/console.h"

#include <new>
#include <string>

#include "console/cell_image.h"
#include "console/console_output.h"
#include "console/editing_keys.h"
#include "console/input_bytes.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/plain_console.h"
#include "console/renderer.h"
#include "console/screen_model.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "textio/program_stop.h"

namespace console {

namespace {

using textio::CarriageReturn;
using textio::LineFeed;

// Ctrl-L, no key of the line editor: draws the whole screen anew.
constexpr std::uint8_t RepaintKeyCode = keys::CtrlL;

// What the console does differently on a terminal and without one; chosen
// once, when the console starts.
struct ConsoleHandlers {
  textio::DeviceHandler ReadLine;
  textio::DeviceHandler Write;
  void (*WriteCharacter)(std::uint8_t code) noexcept;
  void (*Clear)() noexcept;
  void (*Paint)() noexcept;  // brings the terminal up to date with the screen
  void (*DropInput)() noexcept;
};

// Everything the console owns for the run, on a terminal.
struct Console {
  ScreenModel Screen{80, 25};
  Renderer Painter;
  KeyDecoder Keys;
  InputBytes Input;
};

Console& TheConsole() noexcept {
  static Console console;
  return console;
}

void AdoptNewSize(Console& console) {
  if (!platform::ResizePending()) return;
  platform::ClearResize();
  const platform::TerminalSize size = platform::QueryTerminalSize();
  console.Screen.Resize(size.Columns, size.Rows);
  console.Painter.Invalidate();
}

// Sends the terminal what changed on the screen, in one write. Where memory
// runs out the screen stays as it is, to be drawn whole the next time.
void PaintBySequences() noexcept {
  Console& console = TheConsole();
  try {
    AdoptNewSize(console);
    const std::string bytes = console.Painter.Render(console.Screen);
    SendOutput(bytes);
  } catch (const std::bad_alloc&) {
    console.Painter.Invalidate();
  }
}

// Writes the whole screen cell by cell, on a console without sequences.
void PaintByCells() noexcept {
  Console& console = TheConsole();
  try {
    AdoptNewSize(console);
    const CellImage image = ImageOf(console.Screen);
    platform::WriteCells(image.Glyphs, image.Attributes, image.Columns, image.Rows,
                         image.Cursor.Column, image.Cursor.Row);
  } catch (const std::bad_alloc&) {
  }
}

// Brings the terminal up to date with the screen, as the console's mode
// paints it.
void PaintScreen() noexcept;

// The next key from the terminal, waiting as long as it takes.
KeyPress WaitForKey(Console& console) noexcept {
  for (;;) {
    if (console.Keys.HasKey()) return console.Keys.TakeKey();
    PaintScreen();
    const Fill fill = FillInput(console.Input, console.Keys.WaitMs(), PaintScreen);
    // The terminal went away: end the run as the break key does.
    if (fill == Fill::Ended) textio::StopOnBreak();
    if (fill == Fill::Timeout) {
      console.Keys.Timeout();
      continue;
    }
    // Bytes that find no room wait for the next key read, so a long paste
    // loses nothing.
    InputBytes& input = console.Input;
    while (!input.Empty() && !console.Keys.Full()) console.Keys.Feed(input.Bytes[input.Position++]);
  }
}

std::uint16_t ReadTerminalLine(textio::TextStream& stream) noexcept {
  Console& console = TheConsole();
  LineEditor editor({stream.Data, stream.BufferSize}, static_cast<std::uint16_t>(stream.BufferPos),
                    console.Screen);
  while (!editor.Feed(NextKey())) {
  }
  PaintScreen();
  stream.BufferEnd = static_cast<std::uint32_t>(editor.Length() + 2);
  stream.BufferPos = 0;
  return 0;
}

std::uint16_t WriteTerminal(textio::TextStream& stream) noexcept {
  Console& console = TheConsole();
  const std::uint32_t count = stream.BufferPos;
  stream.BufferPos = 0;
  for (std::uint32_t i = 0; i < count; ++i) console.Screen.Put(stream.Data[i]);
  if (count > 0) PaintScreen();
  return 0;
}

void PutOnScreen(std::uint8_t code) noexcept { TheConsole().Screen.Put(code); }

void ClearTerminal() noexcept {
  TheConsole().Screen.Clear();
  PaintScreen();
}

void DropTypedAhead() noexcept {
  Console& console = TheConsole();
  console.Keys.Discard();
  console.Input.Drop();
  platform::DiscardInput();
}

void KeepNoScreen() noexcept {}

constexpr ConsoleHandlers TerminalHandlers{ReadTerminalLine, WriteTerminal,    PutOnScreen,
                                           ClearTerminal,    PaintBySequences, DropTypedAhead};
constexpr ConsoleHandlers CellHandlers{ReadTerminalLine, WriteTerminal, PutOnScreen,
                                       ClearTerminal,    PaintByCells,  DropTypedAhead};
constexpr ConsoleHandlers PlainHandlers{plain::ReadLine, plain::Write, plain::WriteCharacter,
                                        KeepNoScreen,    KeepNoScreen, plain::DropInput};
const ConsoleHandlers* Handlers = &PlainHandlers;

void PaintScreen() noexcept { Handlers->Paint(); }

std::uint16_t WriteConsole(textio::TextStream& stream) noexcept {
  Handlers->Write(stream);
  textio::ActOnBreak();
  return 0;
}

std::uint16_t NothingToDo(textio::TextStream&) noexcept { return 0; }

// For the stop: output the terminal refused then is lost like any other.
void GiveBackTerminal() noexcept { NoteLostOutput(platform::RestoreTerminal()); }
// For a job stop and a crash, in a signal handler.
void GiveBackTerminalNow() noexcept { platform::RestoreTerminal(); }
void TakeTerminalAgain() noexcept { platform::EnterProgramMode(keys::EditingControls); }

// The screen as the console finds it, in the attribute given.
bool AdoptScreen(Console& console, std::uint8_t attribute) noexcept {
  const platform::TerminalSize size = platform::QueryTerminalSize();
  try {
    console.Screen = ScreenModel(size.Columns, size.Rows, attribute);
  } catch (const std::bad_alloc&) {
    return false;
  }
  console.Painter.Invalidate();
  return true;
}

// The break on the screen: "^C" behind what was typed, and a line end. Keys
// typed ahead are dropped.
void ShowBreak() noexcept {
  Handlers->DropInput();
  // A terminal that echoes control keys has shown the "^C" already.
  if (!platform::TerminalShowedTheBreak()) {
    WriteConsoleCharacter('^');
    WriteConsoleCharacter('C');
  }
  WriteConsoleCharacter(CarriageReturn);
  WriteConsoleCharacter(LineFeed);
  Handlers->Paint();
}

}  // namespace

void StartConsole() noexcept {
  Console& console = TheConsole();
  // A break or an ending signal that came since the text layer took them
  // over stays pending: the console's first output ends the run with it.
  Handlers = &PlainHandlers;
  // The terminal is given back by every stop, also where the console only
  // reads lines from it (nothing to give back then, on most systems).
  textio::AddStopAction(GiveBackTerminal);
  // A terminal that refuses its modes, a screen there is no memory for, or
  // signals the system would not hand over (without them nothing could give
  // the terminal back) make the console write plain text.
  if (platform::StandardStreamsAreTerminal() && platform::TakeOverSignals() &&
      AdoptScreen(console, DefaultAttribute)) {
    // Everything that gives the terminal back is in place before it is
    // taken.
    if (platform::WatchTerminalSignals(GiveBackTerminalNow, TakeTerminalAgain)) {
      const platform::ScreenWriting writing = platform::EnterProgramMode(keys::EditingControls);
      if (writing == platform::ScreenWriting::Sequences) {
        // The terminal speaks the locale's character set.
        const Charset charset(platform::TerminalEncoding());
        console.Painter.UseCharset(charset);
        console.Keys.UseCharset(charset);
        Handlers = &TerminalHandlers;
      }
      // A terminal cannot tell the colours under its cursor, so the screen
      // takes its defaults; a console written cell by cell can, and starts
      // from them, as a PC program starts from the screen it finds.
      if (writing == platform::ScreenWriting::Cells &&
          AdoptScreen(console, platform::ScreenAttribute())) {
        Handlers = &CellHandlers;
      }
    }
  }
  textio::SetBreakDisplay(ShowBreak);

  BindConsole(textio::StandardInput);
  textio::OpenRead(textio::StandardInput);
  BindConsole(textio::StandardOutput);
  textio::OpenWrite(textio::StandardOutput);
}

void ClearScreen() noexcept { Handlers->Clear(); }

void BindConsole(textio::TextStream& stream) noexcept {
  textio::BindStream(stream, "", ConsoleOpen);
}

std::uint16_t ConsoleOpen(textio::TextStream& stream) noexcept {
  if (stream.Mode == textio::StreamMode::Reading) {
    stream.TransferHandler = Handlers->ReadLine;
    stream.FlushHandler = NothingToDo;
  } else {
    stream.Mode = textio::StreamMode::Writing;
    stream.TransferHandler = WriteConsole;
    stream.FlushHandler = WriteConsole;
  }
  stream.CloseHandler = NothingToDo;
  return 0;
}

void WriteConsoleCharacter(std::uint8_t code) noexcept { Handlers->WriteCharacter(code); }

std::uint8_t NextKey() noexcept {
  Console& console = TheConsole();
  const KeyPress key = WaitForKey(console);
  textio::ActOnBreak();
  if (key.Code == RepaintKeyCode) {
    console.Painter.Invalidate();
    PaintScreen();
  }
  return key.Code;
}

std::uint16_t LostOutputError() noexcept { return FirstOutputError(); }

}  // namespace console
