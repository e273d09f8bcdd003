/*
 * Drives text streams over in-memory devices and checks what is read, what reaches the device and
 * when. A Reader serves its input in refills of a chosen size, so that fields and line ends can be
 * split between them; a Writer's device records transfers and flushes separately. The pending I/O
 * error is shared by all streams and stays until StoreIoError(0), so tests clear it before the
 * next step that has to work. Output of a disk-like stream is looked at after CloseStream, since
 * short text waits in the buffer until then.
 */
#include "textio/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/io_error.h"
#include "support/memory_device.h"
#include "textio/file_device.h"

namespace {

using platform::IoError::InvalidInteger;

// A stream open for reading over the given bytes, refilled in chunks.
struct Reader : ClearPendingError {
  MemoryDevice Device;
  textio::TextStream Stream;
  explicit Reader(std::string input, std::size_t chunk = textio::StreamBufferSize) {
    Device.Input = std::move(input);
    Device.ChunkSize = chunk;
    Device.Bind(Stream);
    textio::OpenRead(Stream);
  }
  // max may be at most 255, the size of the local array. The string is built from the returned
  // count, not up to a zero byte, so it holds exactly the bytes that were read.
  std::string Text(std::size_t max = 10) {
    std::array<std::uint8_t, 255> text{};
    const std::size_t n = textio::ReadText(Stream, std::span(text).first(max));
    return {reinterpret_cast<char*>(text.data()), n};
  }
  std::string Rest() { return Text(255); }
};

using Writer = MemoryWriter;

// --- ReadInteger ---------------------------------------------------------

struct IntegerReadCase {
  std::string Input;
  std::size_t Chunk;
  std::int32_t Value;
  std::uint16_t Error;
  std::string LeftOver;  // what a following ReadText of the line gives
};

class ReadIntegerTest : public testing::TestWithParam<IntegerReadCase> {};

TEST_P(ReadIntegerTest, ReadsOneField) {
  const IntegerReadCase& c = GetParam();
  Reader reader(c.Input, c.Chunk);
  const std::int32_t value = textio::ReadIntegerField(reader.Stream).Value;
  EXPECT_EQ(value, c.Value);
  EXPECT_EQ(textio::PendingIoError(), c.Error);
  // ReadText does nothing while an error is pending, so the number is cleared before the leftover
  // is looked at. For "12abc x" the whole bad field is already used up and " x" remains.
  textio::StoreIoError(0);
  EXPECT_EQ(reader.Rest(), c.LeftOver);
}

// Blanks and line ends in front of a field are skipped. A bad field gives 0 with an error, an
// absent one 0 without. Chunk 3 cuts the seven digits into "  1", "234", "567" and " ". With 31
// zeros in front, the 32nd byte is the 1, so the value is 1 and the 7 stays. The literal with 0x1A
// is written in two pieces because the hex escape would otherwise take in the 5 as a further
// digit.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadIntegerTest,
    testing::Values(IntegerReadCase{"12 34", 128, 12, 0, " 34"},
                    IntegerReadCase{" \t\r\n  -5\r\n", 128, -5, 0, ""},
                    IntegerReadCase{"$1A", 128, 26, 0, ""},
                    IntegerReadCase{"   \r\n\r\n", 128, 0, 0, ""},
                    IntegerReadCase{"  \x1A"
                                    "5",
                                    128, 0, 0, ""},  // stops in front of 0x1A
                    IntegerReadCase{"7\x1A", 128, 7, 0, ""},
                    IntegerReadCase{"12abc x", 128, 0, InvalidInteger, " x"},
                    IntegerReadCase{"-", 128, 0, InvalidInteger, ""},
                    IntegerReadCase{"2147483648", 128, 0, InvalidInteger, ""},
                    IntegerReadCase{"", 128, 0, 0, ""},
                    // A field split across refills.
                    IntegerReadCase{"  1234567 ", 3, 1234567, 0, " "},
                    // 32 bytes at most: the rest stays for the next read.
                    IntegerReadCase{std::string(32, '0') + "17", 128, 0, 0, "17"},
                    IntegerReadCase{std::string(31, '0') + "17", 128, 1, 0, "7"}));

TEST(ReadIntegerTest, FieldLongerThan32BytesIsCutAcrossRefills) {
  // The first 32 bytes are thirty zeros and "12"; the 3 then reads as a field of its own. With
  // refills of 7 bytes the limit falls inside the fifth one, so it has to be counted across
  // refills.
  Reader reader(std::string(30, '0') + "123 9", 7);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 12);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 3);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 9);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

TEST(ReadIntegerTest, FieldReportsWhetherAValueWasThere) {
  Reader reader("5\r\n  ");
  EXPECT_TRUE(textio::ReadIntegerField(reader.Stream).Found);
  const textio::IntegerField none = textio::ReadIntegerField(reader.Stream);
  EXPECT_FALSE(none.Found);
  EXPECT_EQ(none.Value, 0);
}

// --- ReadText, SkipLine, AtEnd ------------------------------------------

struct LineCase {
  std::string Input;
  std::size_t Chunk;
  std::vector<std::string> Lines;  // ReadText(10) then SkipLine, until AtEnd
};

class LineReadTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineReadTest, SplitsIntoLines) {
  const LineCase& c = GetParam();
  Reader reader(c.Input, c.Chunk);
  std::vector<std::string> lines;
  // The limit of 10 lines turns an AtEnd that stays false into a failed comparison instead of an
  // endless loop.
  while (!textio::AtEnd(reader.Stream) && lines.size() < 10) {
    lines.push_back(reader.Text());
    textio::SkipLine(reader.Stream);
  }
  EXPECT_EQ(lines, c.Lines);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

// CR, LF and CR LF each end one line, but LF CR counts as two ends, hence the empty line. With
// chunk 4 the refills are "abc\r", "\nde\r" and "\n", so a CR has to be matched with an LF that is
// not in the buffer yet. A last line without an end still counts.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineReadTest,
    testing::Values(
        LineCase{"", 128, {}},
        LineCase{"\x1A"
                 "abc\r\n",
                 128,
                 {}},
        LineCase{"ab\r\ncd\r\n", 128, {"ab", "cd"}}, LineCase{"ab\ncd\n", 128, {"ab", "cd"}},
        LineCase{"ab\rcd\r", 128, {"ab", "cd"}}, LineCase{"ab\r\n\r\ncd", 128, {"ab", "", "cd"}},
        LineCase{"ab\n\rcd", 128, {"ab", "", "cd"}},
        // CR at the end of one refill, its LF at the start of the next.
        LineCase{"abc\r\nde\r\n", 4, {"abc", "de"}}, LineCase{"abc\r\nde", 1, {"abc", "de"}},
        // Longer than 10: the rest of the line is dropped by SkipLine.
        LineCase{"123456789012345\r\nx\r\n", 128, {"1234567890", "x"}},
        LineCase{"123456789012345\nx", 6, {"1234567890", "x"}},
        LineCase{"ab\r\n\x1A"
                 "cd\r\n",
                 128,
                 {"ab"}},
        LineCase{"a\tb\x01\r\n", 128, {"a\tb\x01"}}));

TEST(LineReadTest, TextStopsInFrontOfEndOfTextAndSkipLineDoesNotPassIt) {
  Reader reader(
      "ab\x1A"
      "cd");
  EXPECT_EQ(reader.Text(), "ab");
  textio::SkipLine(reader.Stream);
  EXPECT_TRUE(textio::AtEnd(reader.Stream));
  EXPECT_EQ(reader.Text(), "");
}

TEST(LineReadTest, TextBeyondTheMaximumStaysInTheBuffer) {
  Reader reader("abcdef\r\n");
  EXPECT_EQ(reader.Text(4), "abcd");
  EXPECT_EQ(reader.Text(4), "ef");
}

// --- Writing -------------------------------------------------------------

struct WidthCase {
  std::int64_t Value;
  std::int16_t Width;
  std::string Text;
};

class WriteIntegerTest : public testing::TestWithParam<WidthCase> {};

TEST_P(WriteIntegerTest, PlacesTheNumberInItsWidth) {
  Writer writer;
  textio::WriteInteger(writer.Stream, GetParam().Value, GetParam().Width);
  textio::CloseStream(writer.Stream);
  EXPECT_EQ(writer.Device.Output, GetParam().Text);
}

// The width is a minimum: shorter numbers are padded on the left, longer ones are not cut, and
// zero or a negative width adds nothing. INT64_MIN is a case of its own because its magnitude does
// not fit a signed 64-bit number.
INSTANTIATE_TEST_SUITE_P(Widths, WriteIntegerTest,
                         testing::Values(WidthCase{-5, 4, "  -5"}, WidthCase{-5, 0, "-5"},
                                         WidthCase{0, 0, "0"}, WidthCase{123, 2, "123"},
                                         WidthCase{7, -3, "7"}, WidthCase{42, 5, "   42"},
                                         WidthCase{INT32_MIN, 0, "-2147483648"},
                                         WidthCase{INT64_MIN, 0, "-9223372036854775808"},
                                         WidthCase{40000, 0, "40000"}));

TEST(WriteTest, TextAndCharacterWidths) {
  Writer writer;
  textio::WriteText(writer.Stream, "14 characters!", 3);
  textio::WriteText(writer.Stream, "ab", 4);
  textio::WriteCharacter(writer.Stream, 'x', 3);
  textio::WriteCharacter(writer.Stream, 'y', 0);
  textio::EndLine(writer.Stream);
  textio::CloseStream(writer.Stream);
  EXPECT_EQ(writer.Device.Output, "14 characters!  ab  xy\r\n");
}

// --- The line of three statements ----------------------------------------

// What a device holds out of sight is written out before every hand-on of
// a stream whose output is visible, and only then; a failure it meets is
// the visible statement's, and nothing of it is shown.
std::vector<std::string> HeldWrites;
std::uint16_t HeldFailure = 0;
textio::HandOnFailure WriteOutHeld() noexcept {
  HeldWrites.push_back("held");
  return {HeldFailure, {2, 0xCE}};
}

TEST(HandlerPatternTest, HeldOutputIsWrittenOutBeforeVisibleOutput) {
  HeldWrites.clear();
  HeldFailure = 0;
  textio::SetBeforeVisibleOutput(WriteOutHeld);
  Writer held;
  held.Device.HoldsOutput = true;
  Writer visible(true);
  // 300 characters fill the 128-byte buffer twice, so this stream does hand on during the call,
  // and the empty list below is no accident of a short text.
  textio::WriteText(held.Stream, std::string(300, 'h'), 0);
  EXPECT_TRUE(HeldWrites.empty()) << "a held stream's own hand-ons write nothing out";
  textio::WriteText(visible.Stream, "v", 0);
  textio::FinishStatement(visible.Stream);
  EXPECT_EQ(HeldWrites.size(), 1u);
  EXPECT_EQ(visible.Device.Flushes, (std::vector<std::string>{"v"}));

  HeldFailure = platform::IoError::DiskFull;
  textio::WriteText(visible.Stream, "lost", 0);
  textio::FinishStatement(visible.Stream);
  EXPECT_EQ(textio::PendingIoError(), platform::IoError::DiskFull);
  EXPECT_EQ(visible.Device.Flushes.size(), 1u) << "nothing shown after the held output failed";
  textio::StoreIoError(0);
  // The hook stays set until it is replaced, and would otherwise run for the visible streams of
  // later tests.
  textio::SetBeforeVisibleOutput(nullptr);
}

TEST(HandlerPatternTest, DiskFileHandsOnAt128BytesAndAtClose) {
  Writer writer;
  // 300 = 128 + 128 + 44: FinishStatement hands nothing on for a disk file, the full buffer does
  // it twice, and the last 44 bytes wait for the close.
  for (int i = 0; i < 300; ++i) {
    textio::WriteCharacter(writer.Stream, static_cast<std::uint8_t>('a' + i % 26), 0);
    textio::FinishStatement(writer.Stream);
  }
  EXPECT_EQ(writer.Device.Transfers.size(), 2u);
  EXPECT_EQ(writer.Device.Output.size(), 256u);
  textio::CloseStream(writer.Stream);
  ASSERT_EQ(writer.Device.Transfers.size(), 3u);
  EXPECT_EQ(writer.Device.Transfers[0].size(), 128u);
  EXPECT_EQ(writer.Device.Transfers[2].size(), 44u);
  EXPECT_TRUE(writer.Device.Flushes.empty());
  EXPECT_TRUE(writer.Device.Closed);
}

TEST(HandlerPatternTest, CloseTransfersEvenAnEmptyBuffer) {
  Writer writer;
  textio::CloseStream(writer.Stream);
  ASSERT_EQ(writer.Device.Transfers.size(), 1u);
  EXPECT_EQ(writer.Device.Transfers[0], "");
}

TEST(HandlerPatternTest, CharacterDeviceSeesEveryStatement) {
  Writer writer(true);
  textio::WriteText(writer.Stream, "ab", 0);
  textio::WriteInteger(writer.Stream, 5, 0);
  // Both items go out in one flush, since the hand-on comes at the end of the statement and not
  // after each item. EndLine below needs no such call; it ends the statement itself.
  textio::FinishStatement(writer.Stream);
  textio::WriteText(writer.Stream, "c", 0);
  textio::EndLine(writer.Stream);
  EXPECT_EQ(writer.Device.Flushes, (std::vector<std::string>{"ab5", "c\r\n"}));
}

TEST(HandlerPatternTest, ReadingRefillsOnlyWhenTheBufferIsUsedUp) {
  // The refills are "1 ", "2 " and "3". The blank after the 1 is already in the first, so that
  // field ends without asking for the second.
  Reader reader("1 2 3", 2);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 1);
  EXPECT_EQ(reader.Device.Refills, 1);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 2);
  EXPECT_EQ(reader.Device.Refills, 2);
}

// --- Errors 102 to 106 and the sticky pending error ------------------------

TEST(StreamErrorTest, EachMisuseLeavesItsNumber) {
  ClearPendingError clear;
  textio::TextStream never;
  textio::OpenRead(never);
  EXPECT_EQ(textio::PendingIoError(), 102);

  textio::StoreIoError(0);
  textio::TextStream bound;
  textio::BindFile(bound, "x");
  textio::CloseStream(bound);
  EXPECT_EQ(textio::PendingIoError(), 103);

  textio::StoreIoError(0);
  // The answer on a stream that is not open is true, so a loop that reads until AtEnd stops.
  EXPECT_TRUE(textio::AtEnd(bound));
  EXPECT_EQ(textio::PendingIoError(), 104);

  textio::StoreIoError(0);
  textio::ReadIntegerField(bound);
  EXPECT_EQ(textio::PendingIoError(), 104);

  textio::StoreIoError(0);
  textio::WriteText(bound, "x", 0);
  EXPECT_EQ(textio::PendingIoError(), 105);
}

TEST(StreamErrorTest, ReadingAWriteStreamAndWritingAReadStream) {
  Writer writer;
  textio::SkipLine(writer.Stream);
  EXPECT_EQ(textio::PendingIoError(), 104);
  // The 104 is still pending here. The test relies on the Reader's ClearPendingError base to drop
  // it; otherwise EndLine would do nothing and 105 would not be seen.
  Reader reader("x");
  textio::EndLine(reader.Stream);
  EXPECT_EQ(textio::PendingIoError(), 105);
}

TEST(StreamErrorTest, APendingErrorMakesEveryItemDoNothing) {
  Reader reader("12 34\r\nabc");
  textio::StoreIoError(InvalidInteger);
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 0);
  EXPECT_EQ(reader.Text(), "");
  EXPECT_TRUE(textio::AtEnd(reader.Stream));
  EXPECT_EQ(reader.Device.Refills, 0);

  MemoryDevice device;
  device.IsCharacterDevice = true;
  textio::TextStream stream;
  device.Bind(stream);
  textio::StoreIoError(0);
  textio::OpenWrite(stream);
  textio::StoreIoError(InvalidInteger);
  textio::WriteText(stream, "lost", 0);
  textio::EndLine(stream);
  EXPECT_TRUE(device.Flushes.empty());
  EXPECT_EQ(textio::PendingIoError(), InvalidInteger);
  // With the error cleared, the close sends whatever the buffer holds; empty output shows that the
  // two items were dropped and not just put off.
  textio::StoreIoError(0);
  textio::CloseStream(stream);
  EXPECT_EQ(device.Output, "") << "nothing went into the buffer either";
}

TEST(StreamErrorTest, AFailedTransferStopsTheWriteAndStaysPending) {
  Writer writer;
  writer.Device.FailWith = 101;
  // 200 characters fill the buffer once, so the transfer fails inside WriteText. The later close
  // finds nothing to send: neither the 128 refused bytes nor the other 72 are kept.
  textio::WriteText(writer.Stream, std::string(200, 'x'), 0);
  EXPECT_EQ(textio::PendingIoError(), 101);
  EXPECT_TRUE(writer.Device.Transfers.empty());
  writer.Device.FailWith = 0;
  textio::StoreIoError(0);
  textio::CloseStream(writer.Stream);
  EXPECT_EQ(writer.Device.Output, "") << "nothing is written after the failure";
}

TEST(StreamErrorTest, AFailedRefillEndsTheScan) {
  Reader reader("12");
  reader.Device.FailWith = 5;
  EXPECT_EQ(textio::ReadIntegerField(reader.Stream).Value, 0);
  EXPECT_EQ(textio::PendingIoError(), 5);
}

TEST(BindTest, NameIsCutTo79Characters) {
  textio::TextStream stream;
  textio::BindFile(stream, std::string(100, 'n'));
  EXPECT_EQ(stream.NameLength, 79);
  // Reading Name as a C string also needs a zero byte right behind the 79 characters.
  EXPECT_EQ(std::string(stream.Name.data()), std::string(79, 'n'));
  EXPECT_EQ(stream.Mode, textio::StreamMode::Closed);
}

TEST(BindTest, ReopeningAnOpenStreamClosesItFirst) {
  Writer writer;
  // Four bytes do not fill the buffer, so it is the close inside the second OpenWrite that puts
  // them into Output.
  textio::WriteText(writer.Stream, "kept", 0);
  textio::OpenWrite(writer.Stream);
  EXPECT_EQ(writer.Device.Output, "kept");
  EXPECT_EQ(writer.Stream.Mode, textio::StreamMode::Writing);
}

}  // namespace
