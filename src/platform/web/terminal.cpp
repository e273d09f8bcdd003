#include "platform/terminal.h"

#include <emscripten.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/system_error.h"
#include "platform/signals.h"

// The terminal drawn in the page (a terminal component that speaks the
// renderer's sequences), reached through the page's telefonszamla object:
// its size, the bytes its keys send, a wait for them that the break and a
// resize cut short. Without a page (under node) standard input and output
// are plain handles.
namespace platform {

namespace {

constexpr char ProgramModeSequence[] = "\x1b[?7l";
constexpr char RestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";
bool ModesChanged = false;

// clang-format off
EM_JS(int, PageHasTerminal, (),
      { return Module.telefonszamla && Module.telefonszamla.terminal ? 1 : 0; });
EM_JS(int, PageColumns, (), { return Module.telefonszamla.columns(); });
EM_JS(int, PageRows, (), { return Module.telefonszamla.rows(); });
// 1: keys wait; 0: the time ran out; 2: woken by the break or a resize.
EM_ASYNC_JS(int, PageWaitForKeys, (int timeoutMs),
            { return await Module.telefonszamla.waitForKeys(timeoutMs); });
EM_JS(int, PageTakeKeys, (unsigned char* out, int room),
      { return Module.telefonszamla.takeKeys(HEAPU8, out, room); });
EM_JS(void, PageDropKeys, (), { Module.telefonszamla.dropKeys(); });
// clang-format on

template <std::size_t N>
std::uint16_t Send(const char (&sequence)[N]) noexcept {
  const WriteOutcome sent = WriteAll(StandardOutputHandle, {sequence, N - 1});
  // A reader gone, or a terminal that took nothing until the stop gave up,
  // lost nothing that anyone would see.
  return sent.ReaderGone || sent.GaveUp ? 0 : sent.Error;
}

}  // namespace

bool StandardStreamsAreTerminal() noexcept { return PageHasTerminal() != 0; }

bool HandleIsTerminal(Handle) noexcept { return PageHasTerminal() != 0; }

// The page's terminal component speaks UTF-8.
TextEncoding TerminalEncoding() noexcept { return TextEncoding::Utf8; }

ScreenWriting EnterProgramMode() noexcept {
  if (!ModesChanged) {
    ModesChanged = true;
    Send(ProgramModeSequence);
  }
  return ScreenWriting::Sequences;
}

std::uint16_t RestoreTerminal() noexcept {
  if (!ModesChanged) return 0;
  ModesChanged = false;
  return Send(RestoreSequence);
}

TerminalSize QueryTerminalSize() noexcept {
  TerminalSize size;
  if (PageHasTerminal() == 0) return size;
  const int columns = PageColumns();
  const int rows = PageRows();
  if (columns > 0 && rows > 0) {
    size.Columns = static_cast<std::uint16_t>(columns);
    size.Rows = static_cast<std::uint16_t>(rows);
  }
  return size;
}

Wait WaitForInput(int timeoutMs) noexcept {
  if (BreakPending() || ResizePending()) return Wait::Interrupted;
  if (PageHasTerminal() == 0) return Wait::Ready;  // a pipe is read at once
  switch (PageWaitForKeys(timeoutMs)) {
    case 1: return Wait::Ready;
    case 0: return Wait::Timeout;
    default: return Wait::Interrupted;
  }
}

Transfer ReadInput(std::span<std::uint8_t> bytes) noexcept {
  if (PageHasTerminal() != 0) {
    const int count = PageTakeKeys(bytes.data(), static_cast<int>(bytes.size()));
    if (count <= 0) return {0, 0, true};
    return {static_cast<std::size_t>(count), 0, false};
  }
  const ssize_t count = ::read(StandardInputHandle, bytes.data(), bytes.size());
  if (count >= 0) return {static_cast<std::size_t>(count), 0, false};
  if (errno == EINTR || errno == EAGAIN) return {0, 0, true};
  return {0, posix::MapSystemError(errno), false};
}

void DiscardInput() noexcept {
  if (PageHasTerminal() != 0) PageDropKeys();
}

std::uint8_t ScreenAttribute() noexcept { return 0x07; }

// Never called: the page's terminal takes sequences.
void WriteCells(std::span<const char16_t>, std::span<const std::uint8_t>, std::uint16_t,
                std::uint16_t, std::uint16_t, std::uint16_t) noexcept {}

bool TerminalShowedTheBreak() noexcept { return false; }

}  // namespace platform
