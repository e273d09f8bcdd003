#include "flow/minutes_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "flow/check_sites.h"
#include "platform/io_error.h"
#include "support/memory_device.h"

namespace {

using Writer = MemoryWriter;

constexpr std::array<textio::CodeLocation, 3> LineSites = {
    flow::LocationOf(flow::CheckSite::MinutesValue),
    flow::LocationOf(flow::CheckSite::MinutesBlank),
    flow::LocationOf(flow::CheckSite::MinutesNumber)};

// The three statements the line stands for.
void WriteLineByStatements(textio::TextStream& stream, std::uint32_t value,
                           const std::string& text) {
  textio::WriteInteger(stream, value, 0);
  textio::FinishStatement(stream);
  textio::WriteCharacter(stream, ' ', 0);
  textio::FinishStatement(stream);
  textio::WriteText(stream, text, 0);
  textio::EndLine(stream);
}

// A record's text of at most 16 bytes, the bytes after it other than
// blanks, so that a line that wrote them shows.
textio::RecordRead TextOf(const std::string& text) {
  textio::RecordRead read;
  read.TextLength = text.size();
  read.Text.fill('#');
  std::copy(text.begin(), text.end(), read.Text.begin());
  return read;
}

// Lines of every width from every position of the buffer, on a disk file,
// on one whose windows have slack after them and on a device that sees
// every statement: the same hand-ons and flushes as the statements,
// minutes of four digits and more included.
TEST(MinutesLineTest, HandsOnWhatTheStatementsHandOn) {
  const std::uint16_t values[] = {0, 7, 10, 99, 100, 999, 1000, 1440, 9999, 10000, 65535};
  const std::string texts[] = {
      "", "3", "0612", "0612345678", "0612345", std::string(15, 'y'), std::string(16, 'x')};
  const std::pair<bool, bool> kinds[] = {{false, false}, {false, true}, {true, false}};
  for (const auto& [device, windows] : kinds) {
    for (int before = 0; before < 130; ++before) {
      for (const std::uint16_t value : values) {
        for (const std::string& text : texts) {
          Writer line(device, windows);
          Writer items(device, windows);
          for (Writer* writer : {&line, &items}) {
            textio::WriteText(writer->Stream, std::string(static_cast<std::size_t>(before), '.'),
                              0);
            textio::FinishStatement(writer->Stream);
          }
          // Twice: the second line starts where the first left the buffer.
          const textio::RecordRead twice[] = {TextOf(text), TextOf(text)};
          const std::uint16_t twiceValue[] = {value, value};
          flow::WriteMinutesLines(line.Stream, twice, twiceValue);
          WriteLineByStatements(items.Stream, value, text);
          WriteLineByStatements(items.Stream, value, text);
          EXPECT_EQ(textio::PendingIoError(), 0);
          EXPECT_EQ(line.Device.Transfers, items.Device.Transfers)
              << before << " bytes before " << value << " " << text
              << (windows ? " in windows" : "");
          EXPECT_EQ(line.Device.Flushes, items.Device.Flushes);
          textio::CloseStream(line.Stream);
          textio::CloseStream(items.Stream);
          ASSERT_EQ(line.Device.Output, items.Device.Output);
        }
      }
    }
  }
}

// A hand-on that fails is the failure of the statement that made it: the
// value's, the blank's or the number's, as the buffer's last byte falls;
// the line stops there, with that statement under way.
TEST(MinutesLineTest, AFailedHandOnLeavesItsStatementUnderWay) {
  const std::string text = "0612345678";  // "1440 0612345678" is 15 bytes, then CR LF
  const std::pair<int, std::size_t> cases[] = {{124, 0}, {125, 0}, {127, 0}, {123, 1},
                                               {122, 2}, {111, 2}, {110, 3}};
  for (const bool windows : {false, true}) {
    for (const auto& [before, failing] : cases) {
      Writer writer(false, windows);
      textio::WriteText(writer.Stream, std::string(static_cast<std::size_t>(before), '.'), 0);
      textio::FinishStatement(writer.Stream);
      writer.Device.FailWith = platform::IoError::DiskFull;
      const textio::RecordRead line[] = {TextOf(text)};
      const std::uint16_t minutes = 1440;
      flow::WriteMinutesLines(writer.Stream, line, &minutes);
      EXPECT_EQ(textio::PendingIoError(), failing < 3 ? platform::IoError::DiskFull : 0)
          << before << " bytes before" << (windows ? " in windows" : "");
      if (failing < 3) {
        EXPECT_EQ(writer.Stream.Statement, LineSites[failing]) << before;
      }
      textio::StoreIoError(0);
    }
  }
}

}  // namespace
