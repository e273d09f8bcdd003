#include "textio/record_scan.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "support/memory_device.h"

namespace {

// The record of a call log: six clock fields, then a number of 10.
constexpr std::uint8_t Highest[] = {23, 59, 59, 23, 59, 59};
constexpr textio::RecordShape Clock{Highest, 10};

// The text's bytes in memory of their own, exactly as long, so that the
// sanitized build sees a scan that reads past them.
struct BytesOf {
  explicit BytesOf(const std::string& text) : Bytes(text.begin(), text.end()) {}
  operator std::span<const std::uint8_t>() const { return Bytes; }
  std::span<const std::uint8_t> subspan(std::size_t at) const {
    return std::span<const std::uint8_t>(Bytes).subspan(at);
  }
  std::vector<std::uint8_t> Bytes;
};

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

// The scan units this machine has: words everywhere, the vector units
// where the processor has them.
std::vector<textio::ScanUnit> Units() {
  std::vector<textio::ScanUnit> units;
  for (const auto unit :
       {textio::ScanUnit::Words, textio::ScanUnit::Sse41, textio::ScanUnit::Avx2}) {
    if (textio::ScanUnitAvailable(unit)) units.push_back(unit);
  }
  return units;
}

// Every unit either leaves a record to the items or reads it exactly as
// they do, and all take the same; gives what they took.
std::size_t ExpectSameAsItems(const std::string& bytes) {
  std::size_t taken = 0;
  for (const textio::ScanUnit unit : Units()) {
    textio::RecordRead read;
    const std::size_t count =
        textio::ScanRecordsWith(unit, BytesOf(bytes), Clock, std::span(&read, 1)).Bytes;
    const auto name =
        testing::PrintToString(bytes) + " by unit " + std::to_string(static_cast<int>(unit));
    if (unit == textio::ScanUnit::Words) taken = count;
    EXPECT_EQ(count, taken) << name;
    if (count == 0) continue;
    const ItemRead items = ReadByItems(bytes);
    EXPECT_FALSE(items.Failed) << name;
    EXPECT_EQ(count, items.Taken) << name;
    EXPECT_EQ(
        std::string(read.Text.begin(), read.Text.begin() + read.TextLength),
        std::string(items.Record.Text.begin(), items.Record.Text.begin() + items.Record.TextLength))
        << name;
    for (std::size_t i = 0; i < Clock.Highest.size(); ++i) {
      EXPECT_EQ(read.Fields[i], items.Record.Fields[i]) << name;
    }
  }
  textio::RecordRead chosen;
  EXPECT_EQ(textio::ScanRecords(BytesOf(bytes), Clock, std::span(&chosen, 1)).Bytes, taken);
  return taken;
}

// The units the differential tests below run, said in the test's output:
// a machine without a vector unit runs the word unit alone.
TEST(RecordScanTest, TheWordUnitRunsEverywhere) {
  const std::vector<textio::ScanUnit> units = Units();
  std::string names;
  for (const textio::ScanUnit unit : units) {
    names += unit == textio::ScanUnit::Words   ? " words"
             : unit == textio::ScanUnit::Sse41 ? " sse4.1"
                                               : " avx2";
  }
  std::cout << "record scan units on this machine:" << names << "\n";
  RecordProperty("units", names);
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.front(), textio::ScanUnit::Words);
}

// The record in front of more bytes, as in the middle of a log: the scan
// looks at a whole stretch at once, and declines near the end of what it
// was given.
std::string Padded(const std::string& record) { return record + std::string(64, 'z'); }

TEST(RecordScanTest, TakesOnlyRecordsOfThePlainForm) {
  struct Case {
    std::string Bytes;
    std::size_t Taken;  // 0: left to the items
  };
  const Case cases[] = {
      {"10 0 0 10 1 1\r\n3912345678\r\n", 27},
      {"23 59 59 0 0 0\r\n0612345678\r\n", 28},
      {"1 2 3 4 5 6\r\n\r\n", 15},             // an empty number
      {"10 0 0 10 1 1\r\n3\x80\xff\r\n", 20},  // any byte but a control is text
      {"10 0 0 10 1 1\n3912345678\n", 0},      // the items say what other line ends mean
      {"10 0 0 10 1 1\r3912345678\r", 0},
      {"\t10\t0 0 10 1 1\r\n06\r\n", 0},
      {"10  0 0 10 1 1\r\n06\r\n", 0},
      {"10 0 0 10 1 1 \r\n06\r\n", 0},
      {"10 0 0\r\n10 1 1\r\n06\r\n", 0},
      {"23 59 59 0 0 0\r\n391234567890123\r\n", 0},  // longer than the number
      {"10 0 0 10 1 1\r\n3912345678\r", 0},
      {"10 0 0 10 1 1\r\n3912345678", 0},
      {"10 0 0 10 1 1\x1a\r\n06\r\n", 0},
      {"10 0 0 10 1 1\r\n06\x1a\r\n", 0},
      {"10 0 0 10 1 1\r\n0\t6\r\n", 0},
      {"24 0 0 10 1 1\r\n06\r\n", 0},  // out of range: the items fail
      {"10 60 0 10 1 1\r\n06\r\n", 0},
      {"10 0 0 10 1 60\r\n06\r\n", 0},
      {"10 x 0 10 1 1\r\n06\r\n", 0},
      {"A 0 0 10 0 0\r\n06\r\n", 0},
      {"010 0 0 10 1 1\r\n06\r\n", 0},  // more than two digits
      {"+1 0 0 10 1 1\r\n06\r\n", 0},
      {"10 0 0 10 1 1 2\r\n06\r\n", 0},  // a field too many
      {"1 2 3 4 5 6 7 8\r\n06\r\n", 0},
      {"10 0 0 10 1\r\n06\r\n", 0},
      {"1 2 3 4 5\r\n06\r\n", 0},
      // A blank in front of the first field, with as many fields, fewer
      // (its blank must not stand for a field) and more.
      {" 10 0 0 10 1 1\r\n06\r\n", 0},
      {" 10 20 11 21 31\r\n0612\r\n", 0},
      {" 1 2 3 4 5\r\n06\r\n", 0},
      {" 1 2 3 4 5 6 7\r\n06\r\n", 0},
      {"  1 2 3 4\r\n06\r\n", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpectSameAsItems(Padded(c.Bytes)), c.Taken) << testing::PrintToString(c.Bytes);
    EXPECT_EQ(ExpectSameAsItems(c.Bytes), 0u) << "too near the end";
  }
}

// A plain record with one byte changed or put in at every position: a
// control byte, a line end, a blank, a letter, a digit, a high byte. Each
// is read as the items read it, or left to them.
TEST(RecordScanTest, EveryByteOfARecordChangedReadsAsTheItems) {
  const std::string record = "13 2 5 13 27 35\r\n4121780235\r\n";
  const std::string next = "7 45 0 8 0 1\r\n0630000000\r\n";
  const char changes[] = {'\x1a', '\r', '\n', ' ', '\t', 'A', '0', '9', '\x80', '\0'};
  std::size_t taken = 0;
  for (std::size_t at = 0; at <= record.size(); ++at) {
    for (const char change : changes) {
      for (const bool insert : {false, true}) {
        if (!insert && at == record.size()) continue;
        std::string bytes = record;
        if (insert) {
          bytes.insert(at, 1, change);
        } else {
          bytes[at] = change;
        }
        taken += ExpectSameAsItems(Padded(bytes + next)) > 0;
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(taken, 0u);
}

TEST(RecordScanTest, RandomBytesReadAsTheItemsReadThem) {
  std::mt19937 random(5);
  const std::string alphabet = "0123456789012345  \t\r\n\r\n\x1a+x";
  for (int i = 0; i < 200000; ++i) {
    std::string bytes;
    const int length = static_cast<int>(random() % 72);
    for (int j = 0; j < length; ++j) bytes += alphabet[random() % alphabet.size()];
    ExpectSameAsItems(bytes);
    if (HasFailure()) return;
  }
}

// Records of the plain form and near it, as the scan meets them: one or
// two digits, a blank or two, numbers of every length near the longest,
// line ends of every kind, then more records.
TEST(RecordScanTest, RandomRecordsOfThePlainFormReadAsTheItemsReadThem) {
  std::mt19937 random(7);
  const auto pick = [&random](std::initializer_list<const char*> choices) {
    return std::string(*(choices.begin() + random() % choices.size()));
  };
  // Mostly the plain form, now and then something near it.
  const auto plainOr = [&random, &pick](const char* plain,
                                        std::initializer_list<const char*> others) {
    return random() % 8 != 0 ? std::string(plain) : pick(others);
  };
  std::size_t taken = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string bytes;
    for (int field = 0; field < 6; ++field) {
      if (field > 0) bytes += plainOr(" ", {"  ", "\t", "\r\n", "\x1a", ""});
      bytes += std::to_string(random() % (field % 3 == 0 ? 25 : 61));
      if (random() % 50 == 0) bytes += pick({"0", "x", "\x1a"});
    }
    bytes += plainOr("\r\n", {"\n", "\r", " x\r\n", "\r\r\n"});
    bytes += std::string(random() % 12, static_cast<char>('0' + random() % 10));
    bytes += plainOr("\r\n", {"\n", "\r", "\x1a", "\t\r\n"});
    bytes += pick({"", "10 0 0 10 1 1\r\n3912345678\r\n"});
    if (random() % 8 != 0) bytes += std::string(48, '9');
    taken += ExpectSameAsItems(bytes) > 0;
    if (HasFailure()) return;
  }
  EXPECT_GT(taken, 20000u) << "the scan takes records of the plain form";
}

// A record of the widest shape, eight fields of two digits, with texts of
// every length up to the longest: every unit takes those within the first
// 32 bytes and leaves those reaching past them to the items.
TEST(RecordScanTest, RecordsPastThirtyTwoBytesAreLeftToTheItems) {
  static constexpr std::uint8_t Wide[] = {99, 99, 99, 99, 99, 99, 99, 99};
  constexpr textio::RecordShape Shape{Wide, textio::MaxRecordText};
  const std::string line = "10 11 12 13 14 15 16 17\r\n";
  for (std::size_t length = 0; length <= textio::MaxRecordText; ++length) {
    const std::string record = line + std::string(length, 'n') + "\r\n";
    for (const textio::ScanUnit unit : Units()) {
      textio::RecordRead read;
      const std::size_t taken =
          textio::ScanRecordsWith(unit, BytesOf(Padded(record)), Shape, std::span(&read, 1)).Bytes;
      EXPECT_EQ(taken, record.size() <= 32 ? record.size() : 0)
          << "unit " << static_cast<int>(unit) << ", a text of " << length;
      if (taken != 0) {
        EXPECT_EQ(read.Fields[7], 17);
        EXPECT_EQ(read.TextLength, length);
      }
    }
  }
}

// Many records at once are the single records one after another: the
// same records, up to the first declined, the room for records or the
// reach of the bytes, whichever comes first.
void ExpectManyAsOneByOne(const std::string& log) {
  for (const textio::ScanUnit unit : Units()) {
    for (const std::size_t room :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{400}}) {
      std::size_t at = 0;
      std::size_t singles = 0;
      std::vector<textio::RecordRead> one(room);
      for (textio::RecordRead& record : one) {
        const std::size_t taken =
            textio::ScanRecordsWith(unit, BytesOf(log).subspan(at), Clock, std::span(&record, 1))
                .Bytes;
        if (taken == 0) break;
        at += taken;
        ++singles;
      }
      std::vector<textio::RecordRead> many(room);
      const textio::RecordsScanned scanned =
          textio::ScanRecordsWith(unit, BytesOf(log), Clock, many);
      EXPECT_EQ(scanned.Records, singles) << "room " << room << ", " << log.size() << " bytes";
      EXPECT_EQ(scanned.Bytes, at) << "room " << room;
      for (std::size_t i = 0; i < singles; ++i) {
        EXPECT_EQ(many[i].Fields, one[i].Fields);
        EXPECT_EQ(many[i].TextLength, one[i].TextLength);
      }
    }
  }
}

std::string RandomLog(std::mt19937& random, int records) {
  std::string log;
  for (int i = 0; i < records; ++i) {
    log += std::to_string(random() % 24) + " " + std::to_string(random() % 60) + " 5 " +
           std::to_string(random() % 24) + " 0 " + std::to_string(random() % 60) + "\r\n" +
           std::string(random() % 11, static_cast<char>('0' + random() % 10)) + "\r\n";
  }
  return log;
}

TEST(RecordScanTest, ManyAtOnceAreOneAfterAnother) {
  std::mt19937 random(11);
  // A blank line after the first 251: the items' business.
  ExpectManyAsOneByOne(RandomLog(random, 251) + "\r\n" + RandomLog(random, 49));
  // Logs that end in records, each as many bytes as it is, so that a scan
  // that reads past the end is seen by the sanitized build.
  for (const int records : {2, 3, 5, 40, 63, 64, 65, 70, 130}) {
    ExpectManyAsOneByOne(RandomLog(random, records));
  }
}

}  // namespace
