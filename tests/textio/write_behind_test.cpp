#include "textio/write_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/io_error.h"

namespace textio {
namespace {

// A disk behind a fake writer: it takes bytes until it holds Capacity of
// them (a write that finds some room is cut short), then refuses every
// write with FullError; or it refuses the FailingCall-th write with
// CallError whatever the room.
struct FakeDisk {
  std::vector<std::uint8_t> Bytes;
  std::size_t Capacity = SIZE_MAX;
  std::uint16_t FullError = platform::IoError::DeviceFault;
  int FailingCall = 0;
  std::uint16_t CallError = 0;
  bool TakesNothing = false;           // every write takes 0 bytes, with no error
  std::size_t MostPerCall = SIZE_MAX;  // a write takes at most this many bytes
  int Calls = 0;
  std::vector<std::size_t> Asked;  // the size of every write asked for
};
FakeDisk Disk;

platform::Transfer WriteToFake(platform::Handle, std::span<const std::uint8_t> bytes) noexcept {
  ++Disk.Calls;
  Disk.Asked.push_back(bytes.size());
  if (Disk.Calls == Disk.FailingCall) return {0, Disk.CallError, false};
  if (Disk.TakesNothing) return {0, 0, false};
  const std::size_t room = Disk.Capacity - std::min(Disk.Capacity, Disk.Bytes.size());
  if (room == 0) return {0, Disk.FullError, false};
  const std::size_t taken = std::min({room, bytes.size(), Disk.MostPerCall});
  Disk.Bytes.insert(Disk.Bytes.end(), bytes.begin(), bytes.begin() + static_cast<long>(taken));
  return {taken, 0, false};
}

constexpr std::size_t HandOns = 6;
constexpr std::size_t HandOnSize = StreamBufferSize;

CodeLocation SiteOf(std::size_t handOn) {
  return {0x0002, static_cast<std::uint16_t>(0x0100 + handOn)};
}

class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Disk = FakeDisk{};
    behind = std::make_unique<WriteBehind>(WriteToFake);
    block = behind->Take(3);
    ASSERT_NE(block, nullptr);
  }

  // Hand-on i is size bytes of the value i, put at the block's window as a
  // stream puts them, and handed on by the statement of site i.
  std::uint16_t HandOn(FileBlock& into, std::size_t i, std::size_t size = HandOnSize) {
    std::fill_n(WriteBehind::Window(into), size, static_cast<std::uint8_t>(i));
    return behind->HandOn(into, size, SiteOf(i));
  }
  void HandOnMany(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(HandOn(*block, i), platform::IoError::None);
  }

  std::unique_ptr<WriteBehind> behind;
  FileBlock* block = nullptr;
};

// Whatever the room left, the file holds exactly what one write per
// hand-on would have left, and the failure is that hand-on's: cut short
// inside it is a full disk (101); a cut right in front of it leaves it to
// meet the disk's own error alone.
TEST_F(WriteBehindTest, ShortWritesAtEveryOffsetBlameTheHandOnTheyCut) {
  const std::size_t total = HandOns * HandOnSize;
  for (std::size_t capacity = 0; capacity <= total; ++capacity) {
    SCOPED_TRACE(::testing::Message() << "room for " << capacity << " bytes");
    SetUp();
    Disk.Capacity = capacity;
    HandOnMany(HandOns);
    const std::uint16_t error = behind->WriteOut(*block);
    const HandOnFailure failure = behind->WriteOutAll();
    EXPECT_EQ(Disk.Bytes.size(), capacity);
    if (capacity == total) {
      EXPECT_EQ(error, platform::IoError::None);
      EXPECT_EQ(failure.Error, platform::IoError::None);
      continue;
    }
    const std::size_t cut = capacity / HandOnSize;
    const std::uint16_t expected =
        capacity % HandOnSize == 0 ? Disk.FullError : platform::IoError::DiskFull;
    EXPECT_EQ(error, expected);
    EXPECT_EQ(failure.Error, expected);
    EXPECT_EQ(failure.Site, SiteOf(cut));
  }
}

// A system that takes part of the block and stops between two hand-ons
// is given the rest one hand-on a write, so that each meets what the
// system does with it alone: here the second such write is refused, and
// the blame is that hand-on's, with the system's error.
TEST_F(WriteBehindTest, AfterAShortWriteBetweenHandOnsEachIsWrittenAlone) {
  Disk.MostPerCall = 2 * HandOnSize;
  Disk.FailingCall = 3;
  Disk.CallError = platform::IoError::WriteProtected;
  HandOnMany(HandOns);
  EXPECT_EQ(behind->WriteOut(*block), platform::IoError::WriteProtected);
  EXPECT_EQ(Disk.Asked, (std::vector<std::size_t>{HandOns * HandOnSize, HandOnSize, HandOnSize}));
  EXPECT_EQ(Disk.Bytes.size(), 3 * HandOnSize);
  const HandOnFailure failure = behind->WriteOutAll();
  EXPECT_EQ(failure.Error, platform::IoError::WriteProtected);
  EXPECT_EQ(failure.Site, SiteOf(3));
}

struct RefusedCase {
  int FailingCall;
  std::size_t Capacity;       // room before the refusal is met
  std::size_t ExpectedBytes;  // what the file holds after
  std::size_t BlamedHandOn;
};

// A refused write is never made again, and nothing is written after it:
// neither the rest of the block, nor what is gathered later, nor a later
// write-out. An error on the first, whole-block write blames the first
// hand-on; one on a narrowed write, the hand-on it was for.
TEST_F(WriteBehindTest, ARefusedWriteIsNeitherRetriedNorFollowed) {
  const RefusedCase cases[] = {
      {1, SIZE_MAX, 0, 0},                     // the whole block refused
      {2, 2 * HandOnSize, 2 * HandOnSize, 2},  // cut between hand-ons, then refused
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "refused call " << c.FailingCall);
    SetUp();
    Disk.FailingCall = c.FailingCall;
    Disk.CallError = platform::IoError::DeviceFault;
    Disk.Capacity = c.Capacity;
    Disk.FullError = platform::IoError::DiskFull;  // never met: the refusal comes first
    HandOnMany(HandOns);
    EXPECT_EQ(behind->WriteOut(*block), platform::IoError::DeviceFault);
    const int callsAfterRefusal = Disk.Calls;
    Disk.Capacity = SIZE_MAX;  // the disk would take everything now
    EXPECT_EQ(HandOn(*block, 0xEE), platform::IoError::DeviceFault);
    EXPECT_EQ(behind->WriteOut(*block), platform::IoError::DeviceFault);
    const HandOnFailure failure = behind->WriteOutAll();
    EXPECT_EQ(Disk.Calls, callsAfterRefusal);
    EXPECT_EQ(Disk.Bytes.size(), c.ExpectedBytes);
    EXPECT_EQ(failure.Error, platform::IoError::DeviceFault);
    EXPECT_EQ(failure.Site, SiteOf(c.BlamedHandOn));
  }
}

// A disk whose every write takes nothing is full at once: the block's
// write, then the first hand-on's alone, and no write after.
TEST_F(WriteBehindTest, AWriteThatTakesNothingAgainAndAgainIsAFullDisk) {
  Disk.TakesNothing = true;
  HandOnMany(HandOns);
  EXPECT_EQ(behind->WriteOut(*block), platform::IoError::DiskFull);
  EXPECT_LE(Disk.Calls, 2);
  const HandOnFailure failure = behind->WriteOutAll();
  EXPECT_EQ(failure.Error, platform::IoError::DiskFull);
  EXPECT_EQ(failure.Site, SiteOf(0));
  EXPECT_TRUE(Disk.Bytes.empty());
}

// A stream's last hand-on, at its close, may be short; a cut inside it
// blames it. The first failure of the run is the one kept.
TEST_F(WriteBehindTest, AShortLastHandOnAndTheFirstFailureStand) {
  HandOnMany(2);
  ASSERT_EQ(HandOn(*block, 2, 5), platform::IoError::None);
  Disk.Capacity = 2 * HandOnSize + 3;
  EXPECT_EQ(behind->WriteOut(*block), platform::IoError::DiskFull);
  HandOnFailure failure = behind->WriteOutAll();
  EXPECT_EQ(failure.Error, platform::IoError::DiskFull);
  EXPECT_EQ(failure.Site, SiteOf(2));
  EXPECT_EQ(Disk.Bytes.size(), 2 * HandOnSize + 3);

  FileBlock* other = behind->Take(4);
  ASSERT_NE(other, nullptr);
  Disk.Capacity = 0;
  Disk.FullError = platform::IoError::WriteProtected;
  ASSERT_EQ(HandOn(*other, 7), platform::IoError::None);
  EXPECT_EQ(behind->WriteOut(*other), platform::IoError::WriteProtected);
  failure = behind->WriteOutAll();
  EXPECT_EQ(failure.Error, platform::IoError::DiskFull);
  EXPECT_EQ(failure.Site, SiteOf(2));
}

// A block that fills up is written out whole at once, and the next
// hand-on starts it anew, in the order of the hand-ons.
TEST_F(WriteBehindTest, AFullBlockIsWrittenBeforeTheNextHandOn) {
  const std::size_t perBlock = FileBlockSize / HandOnSize;
  HandOnMany(perBlock - 1);
  EXPECT_EQ(Disk.Calls, 0);
  for (std::size_t i = perBlock - 1; i < perBlock + 2; ++i) {
    ASSERT_EQ(HandOn(*block, i), platform::IoError::None);
  }
  EXPECT_EQ(Disk.Calls, 1);
  EXPECT_EQ(Disk.Bytes.size(), FileBlockSize);
  EXPECT_EQ(behind->WriteOut(*block), platform::IoError::None);
  ASSERT_EQ(Disk.Bytes.size(), (perBlock + 2) * HandOnSize);
  for (std::size_t i = 0; i < perBlock + 2; ++i) {
    EXPECT_EQ(Disk.Bytes[i * HandOnSize], static_cast<std::uint8_t>(i)) << "hand-on " << i;
  }
}

}  // namespace
}  // namespace textio

namespace textio {
namespace {

// A block that reads ahead of a stream shares the pool, and is never
// written: the log it reads must stay as it is.
TEST_F(WriteBehindTest, ABlockThatReadsIsNeverWritten) {
  std::fill(block->Bytes.begin(), block->Bytes.end(), 0x41);  // as a read leaves it
  EXPECT_EQ(behind->WriteOutAll().Error, platform::IoError::None);
  EXPECT_EQ(behind->WriteOut(*block), platform::IoError::None);
  EXPECT_EQ(Disk.Calls, 0);
}

}  // namespace
}  // namespace textio
