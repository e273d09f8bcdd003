#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/posix/watched_signals.h"

namespace platform {

namespace {

volatile std::sig_atomic_t BreakFlag = 0;
volatile std::sig_atomic_t BreakFromKeyboard = 0;
volatile std::sig_atomic_t ResizeFlag = 0;
void (*volatile RestoreHook)() noexcept = nullptr;
void (*volatile ResumeHook)() noexcept = nullptr;

// Signals that end the process and that the terminal must be given back
// for first: those from outside and those of a crash.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,
                                 SIGABRT, SIGILL,  SIGTRAP,   SIGSYS,  SIGXCPU, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};
struct sigaction SavedEnding[std::size(EndingSignals)]{};
bool EndingTaken[std::size(EndingSignals)]{};

struct sigaction SavedBreak {};
struct sigaction SavedBrokenPipe {};
struct sigaction SavedFileLimit {};
struct sigaction SavedResize {};
struct sigaction SavedSuspend {};
bool SuspendTaken = false;
bool SignalsTaken = false;
bool TerminalWatched = false;

extern "C" void NoteBreak(int, siginfo_t* info, void*) {
  // The terminal's driver sends the break of its keyboard itself; where the
  // system does not say so, the break counts as sent by a process.
#ifdef SI_KERNEL
  BreakFromKeyboard = info != nullptr && info->si_code == SI_KERNEL ? 1 : 0;
#else
  BreakFromKeyboard = 0;
  static_cast<void>(info);
#endif
  BreakFlag = 1;
}
extern "C" void NoteResize(int) { ResizeFlag = 1; }

struct sigaction Action(void (*handler)(int), int flags) noexcept;

extern "C" void SuspendAndResume(int signal) {
  const int savedErrno = errno;
  if (auto* restore = RestoreHook; restore != nullptr) restore();
  // Stop as the signal would have, with its default reaction for the moment.
  struct sigaction ours {};
  const struct sigaction stop = Action(SIG_DFL, 0);
  sigaction(signal, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Continued.
  sigaction(signal, &ours, nullptr);
  if (auto* resume = ResumeHook; resume != nullptr) resume();
  ResizeFlag = 1;
  errno = savedErrno;
}

extern "C" void RestoreAndEnd(int signal) {
  if (auto* restore = RestoreHook; restore != nullptr) restore();
  // The handler was reset to the default and the signal is not held back in
  // here, so raising it again ends the process as the signal would have.
  ::raise(signal);
}

struct sigaction Action(void (*handler)(int), int flags) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: a waiting call must wake up
  return action;
}

}  // namespace

namespace posix {

void HoldWatchedSignals(sigset_t& previous) noexcept {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGWINCH);
  sigprocmask(SIG_BLOCK, &watched, &previous);
}

void LetWatchedSignalsIn(const sigset_t& previous) noexcept {
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace posix

void TakeOverSignals() noexcept {
  if (SignalsTaken) return;
  SignalsTaken = true;
  BreakFlag = 0;
  struct sigaction onBreak = Action(SIG_DFL, SA_SIGINFO);
  onBreak.sa_sigaction = NoteBreak;
  sigaction(SIGINT, &onBreak, &SavedBreak);
  const struct sigaction ignore = Action(SIG_IGN, 0);
  sigaction(SIGPIPE, &ignore, &SavedBrokenPipe);
  sigaction(SIGXFSZ, &ignore, &SavedFileLimit);
}

void WatchTerminalSignals(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept {
  if (TerminalWatched) return;
  TerminalWatched = true;
  RestoreHook = giveBack;
  ResumeHook = takeAgain;
  ResizeFlag = 0;
  const struct sigaction onResize = Action(NoteResize, 0);
  sigaction(SIGWINCH, &onResize, &SavedResize);
  struct sigaction suspend {};
  sigaction(SIGTSTP, nullptr, &suspend);
  if (suspend.sa_handler != SIG_IGN) {
    const struct sigaction onSuspend = Action(SuspendAndResume, 0);
    sigaction(SIGTSTP, &onSuspend, &SavedSuspend);
    SuspendTaken = true;
  }
  const struct sigaction ending = Action(RestoreAndEnd, SA_RESETHAND | SA_NODEFER);
  for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
    struct sigaction current {};
    sigaction(EndingSignals[i], nullptr, &current);
    // A signal that the process was started to ignore stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    sigaction(EndingSignals[i], &ending, &SavedEnding[i]);
    EndingTaken[i] = true;
  }
}

void PutBackSignals() noexcept {
  if (TerminalWatched) {
    TerminalWatched = false;
    sigaction(SIGWINCH, &SavedResize, nullptr);
    if (SuspendTaken) {
      SuspendTaken = false;
      sigaction(SIGTSTP, &SavedSuspend, nullptr);
    }
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
      if (!EndingTaken[i]) continue;
      EndingTaken[i] = false;
      sigaction(EndingSignals[i], &SavedEnding[i], nullptr);
    }
  }
  if (SignalsTaken) {
    SignalsTaken = false;
    sigaction(SIGINT, &SavedBreak, nullptr);
    sigaction(SIGPIPE, &SavedBrokenPipe, nullptr);
    sigaction(SIGXFSZ, &SavedFileLimit, nullptr);
  }
}

void HoldBackBreak() noexcept {
  sigset_t breakSignal;
  sigemptyset(&breakSignal);
  sigaddset(&breakSignal, SIGINT);
  sigprocmask(SIG_BLOCK, &breakSignal, nullptr);
  BreakFlag = 0;
}

bool BreakPending() noexcept { return BreakFlag != 0; }
bool BreakFromTheKeyboard() noexcept { return BreakFromKeyboard != 0; }
void ClearBreak() noexcept { BreakFlag = 0; }
bool ResizePending() noexcept { return ResizeFlag != 0; }
void ClearResize() noexcept { ResizeFlag = 0; }

}  // namespace platform
