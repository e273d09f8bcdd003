#include "textio/record_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/memory_device.h"

namespace {

// The record of a call log: six clock fields, then a number of 10.
constexpr std::uint8_t Highest[] = {23, 59, 59, 23, 59, 59};
constexpr textio::RecordShape Clock{Highest, 10};

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What the items read from the same bytes, one statement at a time: each
// field by ReadIntegerField, kept when it is there and in its range.
struct ItemRead {
  textio::RecordRead Record;
  std::size_t Taken = 0;
  bool Failed = false;
};

ItemRead ReadByItems(const std::string& bytes) {
  MemoryDevice device;
  device.Input = bytes;
  textio::TextStream stream;
  device.Bind(stream);
  textio::OpenRead(stream);
  ItemRead read;
  for (std::size_t i = 0; i < Clock.Highest.size() && !read.Failed; ++i) {
    const textio::IntegerField field = textio::ReadIntegerField(stream);
    read.Failed = textio::PendingIoError() != 0 || !field.Found || field.Value < 0 ||
                  field.Value > Clock.Highest[i];
    read.Record.Fields[i] = static_cast<std::uint8_t>(field.Value);
  }
  textio::SkipLine(stream);
  read.Record.TextLength = textio::ReadText(stream, std::span(read.Record.Text).first(10));
  textio::SkipLine(stream);
  read.Failed |= textio::PendingIoError() != 0;
  read.Taken = device.ReadOffset - (stream.BufferEnd - stream.BufferPos);
  textio::StoreIoError(0);
  return read;
}

// The scan either leaves a record to the items or reads it exactly as they
// do; the fast scan and the byte-by-byte one agree.
void ExpectSameAsItems(const std::string& bytes) {
  textio::RecordRead fast;
  textio::RecordRead slow;
  const std::size_t taken = textio::ScanRecord(BytesOf(bytes), Clock, fast);
  const std::size_t takenSlowly = textio::ScanRecordByteByByte(BytesOf(bytes), Clock, slow);
  ASSERT_EQ(taken, takenSlowly) << testing::PrintToString(bytes);
  if (taken == 0) return;
  const ItemRead items = ReadByItems(bytes);
  ASSERT_FALSE(items.Failed) << testing::PrintToString(bytes);
  EXPECT_EQ(taken, items.Taken) << testing::PrintToString(bytes);
  for (const textio::RecordRead* read : {&fast, &slow}) {
    EXPECT_EQ(
        std::string(read->Text.begin(), read->Text.begin() + read->TextLength),
        std::string(items.Record.Text.begin(), items.Record.Text.begin() + items.Record.TextLength))
        << testing::PrintToString(bytes);
    for (std::size_t i = 0; i < Clock.Highest.size(); ++i) {
      EXPECT_EQ(read->Fields[i], items.Record.Fields[i]) << testing::PrintToString(bytes);
    }
  }
}

TEST(RecordScanTest, TakesTheRecordsThatLieWholeInTheBytes) {
  struct Case {
    std::string Bytes;
    std::size_t Taken;  // 0: left to the items
  };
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
    textio::RecordRead record;
    EXPECT_EQ(textio::ScanRecord(BytesOf(c.Bytes), Clock, record), c.Taken)
        << testing::PrintToString(c.Bytes);
    ExpectSameAsItems(c.Bytes);
    // The same record with more bytes behind it, so the fast scan has room.
    const std::string padded = c.Bytes + std::string(64, 'z');
    if (c.Taken > 0) {
      EXPECT_EQ(textio::ScanRecord(BytesOf(padded), Clock, record), c.Taken)
          << testing::PrintToString(padded);
    }
    ExpectSameAsItems(padded);
  }
}

TEST(RecordScanTest, RandomBytesReadAsTheItemsReadThem) {
  std::mt19937 random(5);
  const std::string alphabet = "0123456789012345  \t\r\n\r\n\x1a+x";
  for (int i = 0; i < 200000; ++i) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int j = 0; j < length; ++j) bytes += alphabet[random() % alphabet.size()];
    ExpectSameAsItems(bytes);
    if (HasFailure()) return;
  }
}

// Records of the plain form and near it, as the fast scan meets them: one
// or two digits, a blank or two, numbers of every length near the longest,
// line ends of every kind, then more records.
TEST(RecordScanTest, RandomRecordsOfThePlainFormReadAsTheItemsReadThem) {
  std::mt19937 random(7);
  const auto pick = [&random](std::initializer_list<const char*> choices) {
    return std::string(*(choices.begin() + random() % choices.size()));
  };
  for (int i = 0; i < 100000; ++i) {
    std::string bytes;
    for (int field = 0; field < 6; ++field) {
      if (field > 0) bytes += pick({" ", " ", " ", "  ", "\t", "\r\n"});
      bytes += std::to_string(random() % (field % 3 == 0 ? 26 : 62));
      if (random() % 50 == 0) bytes += pick({"0", "x", "\x1a"});
    }
    bytes += pick({"\r\n", "\r\n", "\n", "\r", " x\r\n"});
    bytes += std::string(9 + random() % 4, static_cast<char>('0' + random() % 10));
    bytes += pick({"\r\n", "\r\n", "\n", "\r", "\x1a"});
    bytes += pick({"", "10 0 0 10 1 1\r\n3912345678\r\n"});
    if (random() % 2 == 0) bytes += std::string(48, '9');
    ExpectSameAsItems(bytes);
    if (HasFailure()) return;
  }
}

}  // namespace
