#pragma once

#include <csignal>
#include <cstddef>

// What the run makes of each signal of a POSIX system.
namespace platform {

enum class SignalKind {
  Break,     // the break, as Ctrl-C
  Written,   // a broken pipe or the file-size limit: write errors instead
  Crash,     // a crash, which cannot wait for the main flow
  Harmless,  // its default does not end the process
  Ending,    // every other: it asks the run to end, through the stop
};

// The break.
inline constexpr int BreakSignal = SIGINT;
// Signals of a crash, which cannot wait for the main flow when the
// processor raised them: the terminal is given back in the handler, then
// the signal ends the process. The same signal sent by another process asks
// the process to end, as SIGTERM does.
inline constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGTRAP, SIGSYS};
// Signals whose default action does not end the process.
inline constexpr int HarmlessSignals[] = {
    SIGCHLD, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH, SIGKILL,
#ifdef SIGINFO
    SIGINFO,
#endif
#ifdef SIGTHR
    SIGTHR,
#endif
};

template <std::size_t N>
constexpr bool Listed(const int (&signals)[N], int signal) noexcept {
  for (const int listed : signals) {
    if (listed == signal) return true;
  }
  return false;
}

// Every signal that ends the process by default and is not treated
// otherwise, the real-time ones included, asks the run to end: it ends
// through the stop, as for the break, and then by the same signal.
constexpr SignalKind KindOfSignal(int signal) noexcept {
  if (signal == BreakSignal) return SignalKind::Break;
  if (signal == SIGPIPE || signal == SIGXFSZ) return SignalKind::Written;
  if (Listed(CrashSignals, signal)) return SignalKind::Crash;
  if (Listed(HarmlessSignals, signal)) return SignalKind::Harmless;
  return SignalKind::Ending;
}

}  // namespace platform
