#include "console/console_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string_view>

namespace {

// Each case in a process of its own (the output's first failure lasts the
// run), with standard output where the case puts it; the exit code is the
// error number kept.
void Send(std::string_view text) { console::SendOutput({text.data(), text.size()}); }

TEST(ConsoleOutputTest, TheFirstFailureIsKeptAndNothingFollowsIt) {
  EXPECT_EXIT(
      {
        ::dup2(::open("/dev/full", O_WRONLY), 1);
        Send("lost");
        console::NoteLostOutput(162);  // a later failure changes nothing
        std::_Exit(console::FirstOutputError());
      },
      testing::ExitedWithCode(101), "");
  EXPECT_EXIT(
      {
        console::NoteLostOutput(162);  // the terminal's modes not given back, say
        std::_Exit(console::FirstOutputError());
      },
      testing::ExitedWithCode(162), "");
}

TEST(ConsoleOutputTest, AReaderThatWentAwayIsNoFailure) {
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(99);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        Send("nobody reads this");
        Send("nor this");
        std::_Exit(console::FirstOutputError());
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
