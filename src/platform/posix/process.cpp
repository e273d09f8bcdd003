#include "platform/process.h"

#include <unistd.h>

#include <csignal>

namespace platform {

void EndProcess(int exitCode) noexcept { ::_exit(exitCode); }

void EndBySignal(int signal) noexcept {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace platform
