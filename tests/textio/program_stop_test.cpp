#include "textio/program_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/io_error.h"
#include "support/stop_capture.h"
#include "textio/file_device.h"

namespace {

std::string LineOf(std::uint16_t error, textio::CodeLocation where) {
  const auto line = textio::FormatFailureLine(error, where);
  return {line.data(), line.size()};
}

TEST(FailureLineTest, IsExactToTheByte) {
  EXPECT_EQ(LineOf(2, {0x0002, 0x0012}), "Runtime error 002 at 0002:0012.\r\n");
  EXPECT_EQ(LineOf(106, {0x0001, 0x00AB}), "Runtime error 106 at 0001:00AB.\r\n");
  EXPECT_EQ(LineOf(205, {0xFFFF, 0xC0DE}), "Runtime error 205 at FFFF:C0DE.\r\n");
}

TEST_F(StopTest, CheckIoWithAPendingErrorIsTheFailureStop) {
  EXPECT_EXIT(
      {
        SendOutputToFile();
        textio::WriteText(textio::StandardOutput, "before", 0);
        textio::StoreIoError(106);
        textio::CheckIo({0x0001, 0x0024});
      },
      testing::ExitedWithCode(106), "");
  // StandardOutput is a disk file here, so its bytes reach it at the stop.
  EXPECT_EQ(Dir.Read("stdout"), "beforeRuntime error 106 at 0001:0024.\r\n");
}

// The failure line goes to standard error when standard output cannot
// take it: a full device, or no standard output at all.
TEST_F(StopTest, AFailureLineStandardOutputCannotTakeGoesToStandardError) {
  for (const char* output : {"/dev/full", ""}) {
    SCOPED_TRACE(*output == '\0' ? "standard output closed" : output);
    EXPECT_EXIT(
        {
          textio::StartTextLayer();
          if (*output == '\0') {
            ::close(1);
          } else {
            ::dup2(::open(output, O_WRONLY), 1);
          }
          textio::FailureStop(106, {0x0001, 0x0024});
        },
        testing::ExitedWithCode(106), "^Runtime error 106 at 0001:0024\\.\r\n$");
  }
  EXPECT_EXIT(
      {
        SendOutputToFile();
        textio::FailureStop(106, {0x0001, 0x0024});
      },
      testing::ExitedWithCode(106), "^$");
  EXPECT_EQ(Dir.Read("stdout"), "Runtime error 106 at 0001:0024.\r\n");
}

TEST_F(StopTest, NormalStopWritesNothingAndEndsWithItsCode) {
  EXPECT_EXIT(
      {
        SendOutputToFile();
        textio::StopProgram(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Dir.Read("stdout"), "");
  EXPECT_EXIT(textio::StopProgram(255), testing::ExitedWithCode(255), "");
}

TEST_F(StopTest, FailureStopHandsOnWhatOpenFilesStillHold) {
  EXPECT_EXIT(
      {
        SendOutputToFile();
        static textio::TextStream minutes;
        textio::BindFile(minutes, Dir.File("minutes.txt"));
        textio::OpenWrite(minutes);
        textio::WriteText(minutes, "1 0612345678", 0);
        textio::EndLine(minutes);
        textio::FailureStop(106, {2, 0x4A});
      },
      testing::ExitedWithCode(106), "");
  EXPECT_EQ(Dir.Read("minutes.txt"), "1 0612345678\r\n");
}

void MarkStopped() noexcept {
  if (::write(1, "undone ", 7) < 0) std::abort();
}

TEST_F(StopTest, StopActionsRunBeforeTheFailureLine) {
  EXPECT_EXIT(
      {
        SendOutputToFile();
        textio::AddStopAction(MarkStopped);
        textio::FailureStop(2, {2, 0x12});
      },
      testing::ExitedWithCode(2), "");
  EXPECT_EQ(Dir.Read("stdout"), "undone Runtime error 002 at 0002:0012.\r\n");
}

TEST_F(StopTest, SystemBreakDuringAFileCallEndsWith255) {
  EXPECT_EXIT(
      {
        SendOutputToFile();
        ::raise(SIGINT);
        textio::TextStream log;
        textio::BindFile(log, Dir.File("log"));
        textio::OpenRead(log);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(Dir.Read("stdout"), "");
}

// Two failures met in one run, in every order that the program can meet
// them: the first one wins. A loss of output met before the stop came
// before whatever stops the run; one met by the stop's own output, like a
// refused hand-on of the stop's own, wins only over a normal end, the break
// and a signal.
enum class Loss : std::uint8_t { None, BeforeTheStop, InTheStop };
enum class End : std::uint8_t { Normal, Failure, Break, Signal };

constexpr textio::CodeLocation LostOutputSite{0x0001, 0x0162};
constexpr textio::CodeLocation CloseSite{0x0002, 0x0119};
constexpr textio::CodeLocation RecordSite{0x0002, 0x006E};

// The stop asks about lost output as it begins and once more after its own
// output: the first answer says what was lost before it.
Loss PlannedLoss = Loss::None;
int LossQueries = 0;
std::uint16_t LostOutputNow() noexcept {
  ++LossQueries;
  if (PlannedLoss == Loss::BeforeTheStop) return 162;
  return PlannedLoss == Loss::InTheStop && LossQueries > 1 ? 162 : 0;
}

struct Pairing {
  const char* Name;
  Loss Lost;
  bool DiskRefusesTheStop;  // the minutes file's last lines meet a full disk
  End Ending;
  int ExitCode;       // a signal's end is -SIGTERM
  const char* Line;   // the failure line, empty for none
  bool LineOnStderr;  // where it goes: standard error after lost output
};

constexpr Pairing Pairings[] = {
    {"lost output, then a bad record", Loss::BeforeTheStop, false, End::Failure, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"lost output, then a normal end", Loss::BeforeTheStop, false, End::Normal, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"lost output, then the break", Loss::BeforeTheStop, false, End::Break, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"lost output, then a signal", Loss::BeforeTheStop, false, End::Signal, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"lost output, then the stop's full disk", Loss::BeforeTheStop, true, End::Normal, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"a bad record, then the stop's lost output", Loss::InTheStop, false, End::Failure, 106,
     "Runtime error 106 at 0002:006E.", false},
    {"a normal end, then the stop's lost output", Loss::InTheStop, false, End::Normal, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"the break, then the stop's lost output", Loss::InTheStop, false, End::Break, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"a signal, then the stop's lost output", Loss::InTheStop, false, End::Signal, 162,
     "Runtime error 162 at 0001:0162.", true},
    {"a bad record, then the stop's full disk", Loss::None, true, End::Failure, 106,
     "Runtime error 106 at 0002:006E.", false},
    {"a normal end, then the stop's full disk", Loss::None, true, End::Normal, 101,
     "Runtime error 101 at 0002:0119.", false},
    {"the break, then the stop's full disk", Loss::None, true, End::Break, 101,
     "Runtime error 101 at 0002:0119.", false},
    {"a signal, then the stop's full disk", Loss::None, true, End::Signal, 101,
     "Runtime error 101 at 0002:0119.", false},
    {"a signal alone", Loss::None, false, End::Signal, -SIGTERM, "", false},
};

constexpr char MinutesLine[] = "1 0612345678 and a long line beyond the file-size limit";

[[noreturn]] void RunThePairing(const Pairing& pairing, TempDir& dir) {
  PlannedLoss = pairing.Lost;
  LossQueries = 0;
  textio::SetOutputLossCheck(LostOutputNow, LostOutputSite);
  static textio::TextStream minutes;
  textio::BindFile(minutes, dir.File("minutes.txt"));
  textio::OpenWrite(minutes);
  textio::NameClose(minutes, CloseSite);
  textio::WriteText(minutes, MinutesLine, 0);
  textio::EndLine(minutes);
  if (pairing.DiskRefusesTheStop) {
    // Room for the failure line on standard output, a file here, but not
    // for the minutes line.
    const struct rlimit limit { 40, 40 };
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  switch (pairing.Ending) {
    case End::Normal: textio::StopProgram(0);
    case End::Failure: textio::FailureStop(106, RecordSite);
    case End::Break: textio::StopOnBreak();
    case End::Signal: ::raise(SIGTERM); textio::ActOnBreak();
  }
  std::abort();
}

TEST_F(StopTest, OfTwoFailuresTheFirstWins) {
  for (const Pairing& pairing : Pairings) {
    const std::string line = pairing.Line;
    const auto exit = [&](int status) {
      return pairing.ExitCode < 0 ? testing::KilledBySignal(-pairing.ExitCode)(status)
                                  : testing::ExitedWithCode(pairing.ExitCode)(status);
    };
    EXPECT_EXIT(
        {
          SendOutputToFile();
          RunThePairing(pairing, Dir);
        },
        exit, pairing.LineOnStderr ? line : "")
        << pairing.Name;
    const std::string out = Dir.Read("stdout");
    if (pairing.LineOnStderr || line.empty()) {
      EXPECT_EQ(out.find("Runtime error"), std::string::npos) << pairing.Name << ": " << out;
    } else {
      EXPECT_EQ(out, line + "\r\n") << pairing.Name;
    }
    // The full disk takes what fits of the last line; otherwise it is all there.
    const std::string whole = std::string(MinutesLine) + "\r\n";
    EXPECT_EQ(Dir.Read("minutes.txt"), pairing.DiskRefusesTheStop ? whole.substr(0, 40) : whole)
        << pairing.Name;
  }
}

}  // namespace
