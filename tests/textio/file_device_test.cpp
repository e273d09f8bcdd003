/*
 * Drives text streams bound to real paths through opening, writing, reading and closing, then
 * checks the bytes that arrive and the error number left behind. Failures stay in one pending
 * number shared by all streams, so tests read it after the calls they cover. A stream is bound
 * before it is opened, and after its close it can be opened for reading without a new binding.
 */
#include "textio/file_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/io_error.h"
#include "support/memory_device.h"
#include "support/temp_dir.h"

namespace {

struct FileDeviceTest : testing::Test, ClearPendingError {
  TempDir Dir;
  textio::TextStream Stream;
};

TEST_F(FileDeviceTest, OpenFailuresLeaveTheirNumberAndTheStreamClosed) {
  // A regular file, so that plain/below.txt has a file where a folder should be.
  Dir.Write("plain", "x");
  struct Case {
    std::string Name;
    bool Reading;
    std::uint16_t Error;
  };
  const Case cases[] = {
      {"missing.txt", true, 2},
      {"no/such/dir.txt", false, 3},  // a file to create is never missing: its folder is
      {"plain/below.txt", true, 3},
      {"", true, 5},   // the folder itself, read as a file
      {"", false, 5},  // and written as one
  };
  for (const Case& c : cases) {
    // Neighbouring cases expect the same number (3 twice, then 5 twice), so one left pending could
    // pass for the next.
    textio::StoreIoError(0);
    // An empty name bound as it is would mean a standard handle, so these cases bind the
    // directory's own path.
    textio::BindFile(Stream, c.Name.empty() ? Dir.Path.string() : Dir.File(c.Name));
    c.Reading ? textio::OpenRead(Stream) : textio::OpenWrite(Stream);
    EXPECT_EQ(textio::PendingIoError(), c.Error) << c.Name << (c.Reading ? " read" : " written");
    EXPECT_EQ(Stream.Mode, textio::StreamMode::Closed) << c.Name;
  }
}

TEST_F(FileDeviceTest, DiskFileIsWrittenAtCloseAndReadBack) {
  // At 25 bytes this is longer than the 7 written below, so leftovers would show if opening did
  // not cut the file.
  Dir.Write("out.txt", "an old and longer content");
  textio::BindFile(Stream, Dir.File("out.txt"));
  textio::OpenWrite(Stream);
  textio::WriteText(Stream, "12 ab", 0);
  textio::EndLine(Stream);
  EXPECT_EQ(Dir.Read("out.txt"), "") << "a disk file sees bytes at 128 or at close";
  textio::CloseStream(Stream);
  EXPECT_EQ(Dir.Read("out.txt"), "12 ab\r\n");

  textio::OpenRead(Stream);
  EXPECT_EQ(textio::ReadIntegerField(Stream).Value, 12);
  textio::SkipLine(Stream);
  EXPECT_TRUE(textio::AtEnd(Stream));
  textio::CloseStream(Stream);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

TEST_F(FileDeviceTest, ManyOpenFilesAndFilesLargerThanABlock) {
  // More streams than the device has blocks: the others call the system
  // for every hand-on, with the same result.
  constexpr int Files = 7;
  std::array<textio::TextStream, Files> streams;
  std::string expected;
  // Each file comes to 168,890 bytes: 88,890 digits and 4 more bytes on each of the 20,000 lines.
  for (int line = 0; line < 20000; ++line) expected += std::to_string(line) + " x\r\n";
  for (int i = 0; i < Files; ++i) {
    textio::BindFile(streams[i], Dir.File("file" + std::to_string(i)));
    textio::OpenWrite(streams[i]);
  }
  for (int line = 0; line < 20000; ++line) {
    // Taking turns line by line keeps all seven streams in use at once, so bytes mixed up between
    // them break the comparison.
    for (auto& stream : streams) {
      textio::WriteInteger(stream, line, 0);
      textio::WriteText(stream, " x", 0);
      textio::EndLine(stream);
    }
  }
  for (auto& stream : streams) textio::CloseStream(stream);
  ASSERT_EQ(textio::PendingIoError(), 0);
  for (int i = 0; i < Files; ++i) {
    ASSERT_EQ(Dir.Read("file" + std::to_string(i)), expected) << "file " << i;
    textio::OpenRead(streams[i]);
  }
  for (int line = 0; line < 20000; ++line) {
    for (auto& stream : streams) {
      ASSERT_EQ(textio::ReadIntegerField(stream).Value, line);
      textio::SkipLine(stream);
    }
  }
  for (auto& stream : streams) {
    EXPECT_TRUE(textio::AtEnd(stream));
    textio::CloseStream(stream);
  }
  EXPECT_EQ(textio::PendingIoError(), 0);
}

TEST_F(FileDeviceTest, APipeIsWrittenEveryStatement) {
  std::array<int, 2> pipe{};
  ASSERT_EQ(::pipe(pipe.data()), 0);
  textio::BindFile(Stream, "/dev/fd/" + std::to_string(pipe[1]));
  textio::OpenWrite(Stream);
  textio::WriteText(Stream, "12", 0);
  textio::FinishStatement(Stream);
  ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
  std::array<char, 8> read{};
  // The write end is still open, so without O_NONBLOCK a read from an empty pipe would hang the
  // test instead of giving -1.
  EXPECT_EQ(::read(pipe[0], read.data(), read.size()), 2) << "the statement is in the pipe";
  EXPECT_EQ(std::string(read.data(), 2), "12");
  textio::CloseStream(Stream);
  EXPECT_EQ(textio::PendingIoError(), 0);
  ::close(pipe[0]);
  ::close(pipe[1]);
}

TEST_F(FileDeviceTest, FullDeviceIsADiskFullError) {
  // This device opens normally and refuses each write with ENOSPC, so the error comes from handing
  // on the byte.
  textio::BindFile(Stream, "/dev/full");
  textio::OpenWrite(Stream);
  textio::WriteText(Stream, "x", 0);
  textio::FinishStatement(Stream);
  EXPECT_EQ(textio::PendingIoError(), 101);
}

TEST_F(FileDeviceTest, StandardHandlesStayOpenWhenClosed) {
  textio::BindFile(Stream, "");
  textio::OpenRead(Stream);
  EXPECT_EQ(Stream.Handle, 0);
  textio::CloseStream(Stream);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

}  // namespace
