#include "platform/posix/signal_kinds.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using platform::KindOfSignal;
using platform::SignalKind;

// What the run makes of each signal: the break; write errors in place of
// a broken pipe and the file-size limit; a crash; nothing, where the
// default does nothing either; and an end through the stop for all others,
// the real-time signals among them.
TEST(SignalKindTest, EverySignalHasItsKind) {
  const std::pair<int, SignalKind> cases[] = {
      {SIGINT, SignalKind::Break},     {SIGPIPE, SignalKind::Written},
      {SIGXFSZ, SignalKind::Written},  {SIGSEGV, SignalKind::Crash},
      {SIGBUS, SignalKind::Crash},     {SIGABRT, SignalKind::Crash},
      {SIGCHLD, SignalKind::Harmless}, {SIGWINCH, SignalKind::Harmless},
      {SIGTSTP, SignalKind::Harmless}, {SIGCONT, SignalKind::Harmless},
      {SIGKILL, SignalKind::Harmless}, {SIGTERM, SignalKind::Ending},
      {SIGHUP, SignalKind::Ending},    {SIGQUIT, SignalKind::Ending},
      {SIGUSR1, SignalKind::Ending},   {SIGALRM, SignalKind::Ending},
      {SIGXCPU, SignalKind::Ending},
#ifdef SIGPWR
      {SIGPWR, SignalKind::Ending},
#endif
#ifdef SIGRTMIN
      {SIGRTMIN, SignalKind::Ending},  {SIGRTMAX, SignalKind::Ending},
#endif
  };
  for (const auto& [signal, kind] : cases) {
    EXPECT_EQ(KindOfSignal(signal), kind) << "signal " << signal;
  }
}

}  // namespace
