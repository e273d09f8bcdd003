#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/posix/watched_signals.h"

namespace platform {

namespace {

volatile std::sig_atomic_t BreakFlag = 0;
volatile std::sig_atomic_t EndingFlag = 0;  // the ending signal that asked, or 0
volatile std::sig_atomic_t BreakFromKeyboard = 0;
volatile std::sig_atomic_t ResizeFlag = 0;
void (*volatile RestoreHook)() noexcept = nullptr;
void (*volatile ResumeHook)() noexcept = nullptr;

// Signals from outside that end the process: the run ends through the stop,
// as for the break, and then by the same signal.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// Signals of a crash, which cannot wait for the main flow: the terminal is
// given back in the handler, then the signal ends the process.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};

// A group of signals given one reaction, and what each had before.
template <std::size_t N>
struct SignalGroup {
  const int (&Signals)[N];
  struct sigaction Saved[N] {};
  bool Taken[N]{};

  // Gives every signal of the group the action, but those that the process
  // was started to ignore, which stay ignored: false when the system
  // refused any.
  bool Take(const struct sigaction& action) noexcept {
    bool all = true;
    for (std::size_t i = 0; i < N; ++i) {
      struct sigaction current {};
      if (sigaction(Signals[i], nullptr, &current) != 0) {
        all = false;
        continue;
      }
      if (current.sa_handler == SIG_IGN) continue;
      Taken[i] = sigaction(Signals[i], &action, &Saved[i]) == 0;
      all &= Taken[i];
    }
    return all;
  }
  void PutBack() noexcept {
    for (std::size_t i = 0; i < N; ++i) {
      if (!Taken[i]) continue;
      Taken[i] = false;
      sigaction(Signals[i], &Saved[i], nullptr);
    }
  }
};
SignalGroup<std::size(EndingSignals)> Ending{EndingSignals};
SignalGroup<std::size(CrashSignals)> Crash{CrashSignals};

struct sigaction SavedBreak {};
struct sigaction SavedBrokenPipe {};
struct sigaction SavedFileLimit {};
struct sigaction SavedResize {};
struct sigaction SavedSuspend {};
bool SuspendTaken = false;
bool SignalsTaken = false;
bool SignalsComplete = false;  // every reaction of TakeOverSignals in place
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
extern "C" void NoteEnding(int signal) {
  EndingFlag = signal;
  BreakFlag = 1;
}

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

bool HoldWatchedSignals(sigset_t& previous) noexcept {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGWINCH);
  for (const int signal : EndingSignals) sigaddset(&watched, signal);
  return sigprocmask(SIG_BLOCK, &watched, &previous) == 0;
}

void LetWatchedSignalsIn(const sigset_t& previous) noexcept {
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace posix

bool TakeOverSignals() noexcept {
  if (SignalsTaken) return SignalsComplete;
  SignalsTaken = true;
  BreakFlag = 0;
  EndingFlag = 0;
  bool taken = true;
  struct sigaction onBreak = Action(SIG_DFL, SA_SIGINFO);
  onBreak.sa_sigaction = NoteBreak;
  taken &= sigaction(SIGINT, &onBreak, &SavedBreak) == 0;
  const struct sigaction ignore = Action(SIG_IGN, 0);
  taken &= sigaction(SIGPIPE, &ignore, &SavedBrokenPipe) == 0;
  taken &= sigaction(SIGXFSZ, &ignore, &SavedFileLimit) == 0;
  taken &= Ending.Take(Action(NoteEnding, 0));
  SignalsComplete = taken;
  return taken;
}

bool WatchTerminalSignals(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept {
  if (TerminalWatched) return true;
  TerminalWatched = true;
  RestoreHook = giveBack;
  ResumeHook = takeAgain;
  ResizeFlag = 0;
  bool taken = true;
  const struct sigaction onResize = Action(NoteResize, 0);
  taken &= sigaction(SIGWINCH, &onResize, &SavedResize) == 0;
  struct sigaction suspend {};
  if (sigaction(SIGTSTP, nullptr, &suspend) != 0) {
    taken = false;
  } else if (suspend.sa_handler != SIG_IGN) {
    const struct sigaction onSuspend = Action(SuspendAndResume, 0);
    SuspendTaken = sigaction(SIGTSTP, &onSuspend, &SavedSuspend) == 0;
    taken &= SuspendTaken;
  }
  taken &= Crash.Take(Action(RestoreAndEnd, SA_RESETHAND | SA_NODEFER));
  return taken;
}

void PutBackSignals() noexcept {
  if (TerminalWatched) {
    TerminalWatched = false;
    sigaction(SIGWINCH, &SavedResize, nullptr);
    if (SuspendTaken) {
      SuspendTaken = false;
      sigaction(SIGTSTP, &SavedSuspend, nullptr);
    }
    Crash.PutBack();
  }
  if (SignalsTaken) {
    SignalsTaken = false;
    sigaction(SIGINT, &SavedBreak, nullptr);
    Ending.PutBack();
    // SIGPIPE and SIGXFSZ stay ignored: the failure line, written after
    // this, must meet an error rather than end the process.
  }
}

void HoldBackBreak() noexcept {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  for (const int signal : EndingSignals) sigaddset(&held, signal);
  // Should the system refuse, a signal that comes during the stop only
  // sets its flag again, which nothing reads any more.
  sigprocmask(SIG_BLOCK, &held, nullptr);
  BreakFlag = 0;
}

bool BreakPending() noexcept { return BreakFlag != 0; }
int EndingSignal() noexcept { return EndingFlag; }
bool BreakFromTheKeyboard() noexcept { return BreakFromKeyboard != 0; }
void ClearBreak() noexcept {
  BreakFlag = 0;
  EndingFlag = 0;
}
bool ResizePending() noexcept { return ResizeFlag != 0; }
void ClearResize() noexcept { ResizeFlag = 0; }

}  // namespace platform
