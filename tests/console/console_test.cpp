#include "console/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "textio/text_layer.h"
#include "textio/text_stream.h"

namespace {

// A signal that comes once the text layer has taken the signals over, but
// before the console has started, is not forgotten: the console's first
// output ends the run through the stop, and then by that signal.
TEST(ConsoleStartTest, ASignalBeforeTheConsoleStartsEndsTheRun) {
  for (const int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          textio::StartTextLayer();
          std::raise(signal);
          console::StartConsole();
          textio::WriteText(textio::StandardOutput, "first output", 0);
          textio::FinishStatement(textio::StandardOutput);
          std::_Exit(0);
        },
        testing::KilledBySignal(signal), "");
  }
}

}  // namespace
