/*
 * Holds the scan that takes a record in one go to the item-by-item reading it stands in for, and
 * checks the formatting of a minutes line. The scan returns the number of bytes it took, or 0 to
 * leave the record to the items. ExpectSameAsItems compares a taken record with what ReadByItems
 * gets from the same bytes; a record left alone is not compared, so only the fixed table catches a
 * scan that refuses too much. Random bytes then look for records on which the two readings
 * disagree.
 */
#include "flow/whole_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "billing/call_rules.h"
#include "flow/clock_field.h"
#include "support/memory_device.h"
#include "support/phone_number.h"

namespace {

using billing::CallRecord;

// What the items read from the same bytes, one statement at a time.
struct ItemRead {
  CallRecord Call;
  std::size_t Taken = 0;
  std::uint16_t Error = 0;
};

ItemRead ReadByItems(const std::string& bytes) {
  MemoryDevice device;
  device.Input = bytes;
  textio::TextStream stream;
  device.Bind(stream);
  textio::OpenRead(stream);
  ItemRead read;
  std::uint8_t* fields[] = {&read.Call.Start.Hour,    &read.Call.Start.Minute,
                            &read.Call.Start.Second,  &read.Call.Finish.Hour,
                            &read.Call.Finish.Minute, &read.Call.Finish.Second};
  const std::uint8_t highest[] = {flow::LastHour, flow::LastMinute, flow::LastSecond,
                                  flow::LastHour, flow::LastMinute, flow::LastSecond};
  for (int i = 0; i < 6 && textio::PendingIoError == 0; ++i) {
    *fields[i] = flow::ReadClockField(stream, highest[i]);
  }
  // What is left of the clock line goes first, or the number would be read from the text after the
  // last field.
  textio::SkipLine(stream);
  read.Call.Number.Length =
      static_cast<std::uint8_t>(textio::ReadText(stream, read.Call.Number.Characters));
  textio::SkipLine(stream);
  read.Error = textio::PendingIoError;
  // The device's offset also counts bytes that the stream holds but has not handed out, so these
  // are subtracted. If all 31 bytes of the table's first case are buffered and "next" is still
  // unread, 31 - 4 = 27.
  read.Taken = device.ReadOffset - (stream.BufferEnd - stream.BufferPos);
  textio::PendingIoError = 0;
  return read;
}

// The whole-record scan either leaves a record to the items or reads it
// exactly as they do.
void ExpectSameAsItems(const std::string& bytes) {
  CallRecord call;
  const std::size_t taken = flow::ScanWholeRecord(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, call);
  if (taken == 0) return;
  const ItemRead items = ReadByItems(bytes);
  // The scan may only take a record that the items read without error; after a failure the
  // remaining comparisons would mean nothing, hence the assertion.
  ASSERT_EQ(items.Error, 0) << testing::PrintToString(bytes);
  EXPECT_EQ(taken, items.Taken) << testing::PrintToString(bytes);
  EXPECT_EQ(std::string(call.Number.Text()), std::string(items.Call.Number.Text()));
  EXPECT_EQ(billing::SecondsOfDay(call.Start), billing::SecondsOfDay(items.Call.Start));
  EXPECT_EQ(billing::SecondsOfDay(call.Finish), billing::SecondsOfDay(items.Call.Finish));
}

TEST(WholeRecordTest, TakesTheRecordsThatLieWholeInTheBytes) {
  struct Case {
    std::string Bytes;
    std::size_t Taken;  // 0: left to the items
  };
  // The count includes both line ends: the first case is 13 + 2 + 10 + 2 = 27. Text after the
  // sixth field is skipped but still counted, as in the fourth case. A finish earlier than the
  // start is taken too, since only the range of each field matters.
  const Case cases[] = {
      {"10 0 0 10 1 1\r\n3912345678\r\nnext", 27},
      {"10 0 0 10 1 1\n3912345678\nnext", 25},
      {"10 0 0 10 1 1\r3912345678\rnext", 25},
      {"\t10\t0 0 10 1 1 and more\r\n06\r\n", 29},
      {"10 0 0\r\n10 1 1\r\n06\r\n", 20},  // fields on two lines: the line of the last
      {"23 59 59 0 0 0\r\n391234567890123\r\n", 33},
      {"10 0 0 10 1 1\r\n\r\n", 17},         // an empty number
      {"10 0 0 10 1 1\r\n3912345678\r", 0},  // the LF may come with the next bytes
      {"10 0 0 10 1 1\r\n3912345678", 0},    // the line end is not here
      {"10 0 0 10 1 1", 0},
      {"10 0 0 10 1 1\x1a\r\n06\r\n", 0},  // 0x1A ends the text
      {"10 0 0 10 1 1\r\n06\x1a\r\n", 0},
      {"24 0 0 10 1 1\r\n06\r\n", 0},  // out of range: the items fail
      {"10 60 0 10 1 1\r\n06\r\n", 0},
      {"10 x 0 10 1 1\r\n06\r\n", 0},
      {"010 0 0 10 1 1\r\n06\r\n", 0},  // more than two digits: left to the items
      {"+1 0 0 10 1 1\r\n06\r\n", 0},
  };
  for (const Case& c : cases) {
    CallRecord call;
    const std::size_t taken = flow::ScanWholeRecord(
        {reinterpret_cast<const std::uint8_t*>(c.Bytes.data()), c.Bytes.size()}, call);
    EXPECT_EQ(taken, c.Taken) << testing::PrintToString(c.Bytes);
    ExpectSameAsItems(c.Bytes);
  }
}

TEST(WholeRecordTest, RandomRecordsReadAsTheItemsReadThem) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(5);
  // Characters listed twice are drawn twice as often; digits, blanks and line ends prevail so that
  // some strings come near to a record.
  const std::string alphabet = "0123456789012345  \t\r\n\r\n\x1a+x";
  for (int i = 0; i < 200000; ++i) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int j = 0; j < length; ++j) bytes += alphabet[random() % alphabet.size()];
    ExpectSameAsItems(bytes);
    // A failed assertion in the helper leaves only the helper, so the loop has to stop itself.
    if (HasFailure()) return;
  }
}

TEST(WholeRecordTest, MinutesLineAsTheWriteItemsWriteIt) {
  CallRecord call{{10, 0, 0}, {10, 1, 1}, Number("3912345678")};
  std::array<std::uint8_t, 40> room{};
  const std::size_t length = flow::FormatMinutesLine(call, room);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.data()), length), "2 3912345678\r\n");
  // A started minute counts whole: 86399 seconds give 1440 and 541 seconds give 10, while equal
  // times give 0.
  for (const auto& [start, finish, text] :
       {std::tuple{billing::ClockTime{0, 0, 0}, billing::ClockTime{0, 0, 0}, "0 06\r\n"},
        std::tuple{billing::ClockTime{0, 0, 0}, billing::ClockTime{23, 59, 59}, "1440 06\r\n"},
        std::tuple{billing::ClockTime{0, 0, 0}, billing::ClockTime{0, 9, 1}, "10 06\r\n"}}) {
    call = {start, finish, Number("06")};
    const std::size_t n = flow::FormatMinutesLine(call, room);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.data()), n), text);
  }
  // Without room for the longest line, the items write it.
  EXPECT_EQ(flow::FormatMinutesLine(call, std::span(room).first(16)), 0u);
}

}  // namespace
