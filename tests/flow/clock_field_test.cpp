/*
 * Feeds short texts through a stream bound to a memory device and checks both results of reading
 * one clock field: the value returned and the pending I/O error left behind. A refused field gives
 * value 0 with error 106, so the value alone cannot tell it from a valid "0".
 */
#include "flow/clock_field.h"

#include <gtest/gtest.h>

#include "support/memory_device.h"

namespace {

struct ClockCase {
  std::string Input;
  std::uint8_t Highest;
  std::uint8_t Value;
  std::uint16_t Error;
};

class ReadClockFieldTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ReadClockFieldTest, AcceptsOnlyValuesInRange) {
  ClearPendingError clear;
  MemoryDevice device;
  device.Input = GetParam().Input;
  textio::TextStream stream;
  device.Bind(stream);
  textio::OpenRead(stream);
  EXPECT_EQ(flow::ReadClockField(stream, GetParam().Highest), GetParam().Value)
      << '"' << GetParam().Input << '"';
  EXPECT_EQ(textio::PendingIoError(), GetParam().Error) << '"' << GetParam().Input << '"';
}

// The highest value is itself accepted: 23 passes a limit of 23, 24 does not. "$17" is
// hexadecimal, 16 + 7 = 23. The last literal is split because "\x1A5" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(Fields, ReadClockFieldTest,
                         testing::Values(ClockCase{"0", 23, 0, 0}, ClockCase{"23", 23, 23, 0},
                                         ClockCase{"24", 23, 0, 106}, ClockCase{"59", 59, 59, 0},
                                         ClockCase{"60", 59, 0, 106}, ClockCase{"300", 23, 0, 106},
                                         ClockCase{"-1", 59, 0, 106}, ClockCase{"$17", 23, 23, 0},
                                         ClockCase{"abc", 23, 0, 106}, ClockCase{"", 23, 0, 106},
                                         ClockCase{"  \r\n", 59, 0, 106},
                                         ClockCase{"\x1A"
                                                   "5",
                                                   59, 0, 106}));

}  // namespace
