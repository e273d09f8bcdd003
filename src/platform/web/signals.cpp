#include "platform/signals.h"

#include <emscripten.h>

#include "platform/common/c_library_files.h"

// In a page there are no signals: the page reports the break (Ctrl-C in its
// terminal) and a resize of its terminal, and nothing else ends a run.
namespace platform {

namespace {

volatile bool BreakFlag = false;
volatile bool ResizeFlag = false;
bool Held = false;

// clang-format off
EM_JS(void, WakeTheWait, (), {
  if (Module.telefonszamla && Module.telefonszamla.wake) Module.telefonszamla.wake();
});
// clang-format on

// The page tells the break and a resize through the two functions exported
// below; both wake a wait for keys.
void NoteBreak() noexcept {
  if (Held) return;
  BreakFlag = true;
  WakeTheWait();
}

void NoteResize() noexcept {
  ResizeFlag = true;
  WakeTheWait();
}

}  // namespace

bool TakeOverSignals() noexcept { return true; }
bool WatchTerminalSignals(void (*)() noexcept, void (*)() noexcept) noexcept { return true; }
void PutBackSignals() noexcept {}

void HoldBackBreak() noexcept {
  Held = true;
  BreakFlag = false;
}

bool BreakPending() noexcept { return BreakFlag; }
int EndingSignal() noexcept { return 0; }
bool BreakFromTheKeyboard() noexcept { return true; }
bool ResizePending() noexcept { return ResizeFlag; }
void ClearResize() noexcept { ResizeFlag = false; }

namespace common {

// The POSIX files' wait for a full handle holds back signals that a page
// does not have.
bool HoldWatchedSignals(sigset_t&) noexcept { return false; }
void LetWatchedSignalsIn(const sigset_t&) noexcept {}

}  // namespace common

}  // namespace platform

extern "C" {
EMSCRIPTEN_KEEPALIVE void telefonszamla_break() { platform::NoteBreak(); }
EMSCRIPTEN_KEEPALIVE void telefonszamla_resize() { platform::NoteResize(); }
}
