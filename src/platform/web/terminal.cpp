#include "platform/terminal.h"

#include <emscripten.h>

#include "platform/common/c_library_files.h"
#include "platform/common/terminal_sequences.h"
#include "platform/files.h"
#include "platform/signals.h"

// The terminal drawn in the page (a terminal component that speaks the
// renderer's sequences), reached through the page's telefonszamla object:
// its size, the bytes its keys send, a wait for them that the break and a
// resize cut short. Without a page (under node) standard input and output
// are plain handles.
namespace platform {

namespace {

bool ModesChanged = false;

// clang-format off
EM_JS(int, PageHasTerminal, (),
      { return Module.telefonszamla && Module.telefonszamla.terminal ? 1 : 0; });
EM_JS(int, PageColumns, (), { return Module.telefonszamla.columns(); });
EM_JS(int, PageRows, (), { return Module.telefonszamla.rows(); });
// The page's wait for keys ends 'ready' (keys wait), 'timeout', or
// 'interrupted' (by the break or a resize): the platform's Wait, by name.
EM_ASYNC_JS(int, PageWaitForKeys, (int timeoutMs), {
  const ended = await Module.telefonszamla.waitForKeys(timeoutMs);
  return { ready: 0, timeout: 1, interrupted: 2 }[ended];
});
EM_JS(int, PageTakeKeys, (unsigned char* out, int room),
      { return Module.telefonszamla.takeKeys(HEAPU8, out, room); });
EM_JS(void, PageDropKeys, (), { Module.telefonszamla.dropKeys(); });
// clang-format on
static_assert(static_cast<int>(Wait::Ready) == 0 && static_cast<int>(Wait::Timeout) == 1 &&
              static_cast<int>(Wait::Interrupted) == 2);

// How input comes: from the page's terminal, or (under node) from plain
// handles. Decided once, at the first question.
struct Input {
  TerminalSize (*Size)() noexcept;
  Wait (*WaitFor)(int timeoutMs) noexcept;
  Transfer (*Read)(std::span<std::uint8_t> bytes) noexcept;
  void (*Discard)() noexcept;
};

TerminalSize PageSize() noexcept {
  TerminalSize size;
  const int columns = PageColumns();
  const int rows = PageRows();
  if (columns > 0 && rows > 0) {
    size.Columns = static_cast<std::uint16_t>(columns);
    size.Rows = static_cast<std::uint16_t>(rows);
  }
  return size;
}
Wait WaitForPageKeys(int timeoutMs) noexcept {
  return static_cast<Wait>(PageWaitForKeys(timeoutMs));
}
Transfer TakePageKeys(std::span<std::uint8_t> bytes) noexcept {
  const int count = PageTakeKeys(bytes.data(), static_cast<int>(bytes.size()));
  if (count <= 0) return {0, 0, true};
  return {static_cast<std::size_t>(count), 0, false};
}
void DropPageKeys() noexcept { PageDropKeys(); }

TerminalSize DefaultSize() noexcept { return {}; }
Wait ReadyAtOnce(int) noexcept { return Wait::Ready; }  // a pipe is read at once
void DropNothing() noexcept {}

constexpr Input FromThePage{PageSize, WaitForPageKeys, TakePageKeys, DropPageKeys};
constexpr Input FromHandles{DefaultSize, ReadyAtOnce, common::ReadStandardInput, DropNothing};

const Input& TheInput() noexcept {
  static const Input& input = PageHasTerminal() != 0 ? FromThePage : FromHandles;
  return input;
}

}  // namespace

bool StandardStreamsAreTerminal() noexcept { return &TheInput() == &FromThePage; }

bool HandleIsTerminal(Handle) noexcept { return StandardStreamsAreTerminal(); }

// The page's terminal component speaks UTF-8.
TextEncoding TerminalEncoding() noexcept { return TextEncoding::Utf8; }

// Nothing to let through: the page sends every key typed with Ctrl.
ScreenWriting EnterProgramMode(std::span<const std::uint8_t>) noexcept {
  if (!ModesChanged) {
    ModesChanged = true;
    common::SendSequence(common::ProgramModeSequence);
  }
  return ScreenWriting::Sequences;
}

std::uint16_t RestoreTerminal() noexcept {
  if (!ModesChanged) return 0;
  ModesChanged = false;
  return common::SendSequence(common::RestoreSequence);
}

TerminalSize QueryTerminalSize() noexcept { return TheInput().Size(); }

Wait WaitForInput(int timeoutMs) noexcept {
  if (BreakPending() || ResizePending()) return Wait::Interrupted;
  return TheInput().WaitFor(timeoutMs);
}

Transfer ReadInput(std::span<std::uint8_t> bytes) noexcept { return TheInput().Read(bytes); }

void DiscardInput() noexcept { TheInput().Discard(); }

bool TerminalShowedTheBreak() noexcept { return false; }

}  // namespace platform
