#include "platform/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "platform/common/c_library_files.h"
#include "platform/posix/break_key.h"
#include "platform/posix/signal_kinds.h"

namespace platform {

namespace {

volatile std::sig_atomic_t BreakFlag = 0;
volatile std::sig_atomic_t EndingFlag = 0;  // the ending signal that asked, or 0
volatile std::sig_atomic_t BreakFromKeyboard = 0;
volatile std::sig_atomic_t ResizeFlag = 0;
void (*volatile RestoreHook)() noexcept = nullptr;
void (*volatile ResumeHook)() noexcept = nullptr;

// Room for every signal number of the systems we know (MIPS has 128).
constexpr int SignalCount = 129;

int HighestSignal() noexcept {
#ifdef SIGRTMAX
  const int highest = SIGRTMAX;
#else
  const int highest = NSIG - 1;
#endif
  return highest < SignalCount ? highest : SignalCount - 1;
}

bool IsEndingSignal(int signal) noexcept { return KindOfSignal(signal) == SignalKind::Ending; }

// What each signal had before the run took it.
struct sigaction Saved[SignalCount] {};
bool Taken[SignalCount]{};
// The ending signals that the run took over (with the break, when taken):
// those that the flow watches.
sigset_t Watched;

// Gives the signal the action, unless the process was started to ignore
// it, which then stays ignored. False when the system refused: a number
// that the C library keeps for itself is no refusal (those are held
// blocked instead, HoldLibrarySignals).
bool Take(int signal, const struct sigaction& action) noexcept {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0) return errno == EINVAL;
  if (current.sa_handler == SIG_IGN) return true;
  Taken[signal] = sigaction(signal, &action, &Saved[signal]) == 0;
  return Taken[signal];
}

void PutBack(int signal) noexcept {
  if (!Taken[signal]) return;
  Taken[signal] = false;
  sigaction(signal, &Saved[signal], nullptr);
}

// The signal numbers that the C library keeps for itself below the first
// real-time one it hands out (glibc's 32 and 33, musl's 32 to 34): it
// refuses them an action and will not block them, yet another process can
// send them, and their default action would end the process with no stop.
// They are held blocked for the whole run by the kernel's own call: sent
// to the program, they change nothing. The program starts no thread, so
// nothing of the C library waits for them.
void HoldLibrarySignals() noexcept {
#if defined(__linux__) && defined(SIGRTMIN) && defined(SYS_rt_sigprocmask)
  std::uint64_t kept = 0;
  for (int signal = 32; signal < SIGRTMIN && signal <= 64; ++signal) {
    kept |= std::uint64_t{1} << (signal - 1);
  }
  if (kept != 0) ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &kept, nullptr, sizeof kept);
#endif
}

struct sigaction SavedResize {};
struct sigaction SavedSuspend {};
bool SuspendTaken = false;
bool SignalsTaken = false;
bool SignalsComplete = false;  // every reaction of TakeOverSignals in place
bool BreakIgnored = false;     // SIGINT was ignored when the run started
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
  // An ending signal or the break that came meanwhile (while giving the
  // terminal back waited on a terminal that takes nothing, say) ends the
  // run rather than leave it stopped: the terminal is given back already.
  if (BreakFlag != 0) {
    errno = savedErrno;
    return;
  }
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

// A crash signal that another process sent (by kill, sigqueue, tgkill or
// any other call: a code of 0 or below, which is where the sender's process
// is told) asks the run to end; the processor's own, and the program's own
// abort, are a crash.
extern "C" void NoteCrash(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0 && info->si_pid != ::getpid()) {
    NoteEnding(signal);
    return;
  }
  if (auto* restore = RestoreHook; restore != nullptr) restore();
  // With what the signal had before (its default, or a sanitizer's report)
  // and not held back in here, raising it again ends the process as the
  // crash would have; a handler that returns meets the fault again.
  sigaction(signal, &Saved[signal], nullptr);
  ::raise(signal);
}

struct sigaction Action(void (*handler)(int), int flags) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: a waiting call must wake up
  return action;
}

// The signals that the flow watches (the break and the ending signals that
// the run took), with one more.
sigset_t WatchedWith(int extra) noexcept {
  sigset_t set = Watched;
  if (extra != 0) sigaddset(&set, extra);
  return set;
}

}  // namespace

namespace common {

bool HoldWatchedSignals(sigset_t& previous) noexcept {
  const sigset_t watched = WatchedWith(SIGWINCH);
  return sigprocmask(SIG_BLOCK, &watched, &previous) == 0;
}

// Only what HoldWatchedSignals held anew is let in: a mask set whole
// through the C library would let in the signals it keeps, which the run
// holds blocked (HoldLibrarySignals).
void LetWatchedSignalsIn(const sigset_t& previous) noexcept {
  const sigset_t watched = WatchedWith(SIGWINCH);
  sigset_t held;
  sigemptyset(&held);
  for (int signal = 1; signal <= HighestSignal(); ++signal) {
    if (sigismember(&watched, signal) == 1 && sigismember(&previous, signal) == 0) {
      sigaddset(&held, signal);
    }
  }
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

}  // namespace common

namespace posix {

bool BreakSignalIgnored() noexcept { return BreakIgnored; }

void NoteBreakKey() noexcept {
  BreakFromKeyboard = 1;
  EndingFlag = 0;
  BreakFlag = 1;
}

}  // namespace posix

bool TakeOverSignals() noexcept {
  if (SignalsTaken) return SignalsComplete;
  SignalsTaken = true;
  BreakFlag = 0;
  EndingFlag = 0;
  sigemptyset(&Watched);
  bool taken = true;
  struct sigaction current {};
  BreakIgnored = sigaction(BreakSignal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
  struct sigaction onBreak = Action(SIG_DFL, SA_SIGINFO);
  onBreak.sa_sigaction = NoteBreak;
  taken &= Take(BreakSignal, onBreak);
  const struct sigaction ignore = Action(SIG_IGN, 0);
  taken &= Take(SIGPIPE, ignore);
  taken &= Take(SIGXFSZ, ignore);
  const struct sigaction onEnding = Action(NoteEnding, 0);
  for (int signal = 1; signal <= HighestSignal(); ++signal) {
    if (IsEndingSignal(signal)) taken &= Take(signal, onEnding);
  }
  struct sigaction onCrash = Action(SIG_DFL, SA_SIGINFO | SA_NODEFER);
  onCrash.sa_sigaction = NoteCrash;
  for (const int signal : CrashSignals) taken &= Take(signal, onCrash);
  HoldLibrarySignals();
  for (int signal = 1; signal <= HighestSignal(); ++signal) {
    if (Taken[signal] && (signal == BreakSignal || IsEndingSignal(signal))) {
      sigaddset(&Watched, signal);
    }
  }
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
  }
  if (SignalsTaken) {
    SignalsTaken = false;
    // SIGPIPE and SIGXFSZ stay ignored: the failure line, written after
    // this, must meet an error rather than end the process.
    for (int signal = 1; signal <= HighestSignal(); ++signal) {
      if (signal != SIGPIPE && signal != SIGXFSZ) PutBack(signal);
    }
  }
}

void HoldBackBreak() noexcept {
  const sigset_t held = WatchedWith(0);
  // Should the system refuse, a signal that comes during the stop only
  // sets its flag again, which nothing reads any more.
  sigprocmask(SIG_BLOCK, &held, nullptr);
  BreakFlag = 0;
}

bool BreakPending() noexcept { return BreakFlag != 0; }
int EndingSignal() noexcept { return EndingFlag; }
bool BreakFromTheKeyboard() noexcept { return BreakFromKeyboard != 0; }
bool ResizePending() noexcept { return ResizeFlag != 0; }
void ClearResize() noexcept { ResizeFlag = 0; }

}  // namespace platform
