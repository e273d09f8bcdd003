#include "textio/program_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/stop_capture.h"
#include "textio/file_device.h"
#include "textio/io_error.h"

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
        textio::PendingIoError = 106;
        textio::CheckIo({0x0001, 0x0024});
      },
      testing::ExitedWithCode(106), "");
  // StandardOutput is a disk file here, so its bytes reach it at the stop.
  EXPECT_EQ(Dir.Read("stdout"), "beforeRuntime error 106 at 0001:0024.\r\n");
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

}  // namespace
