#include "platform/windows/console_attribute.h"

#include <gtest/gtest.h>

namespace {

// The screen starts from the console's colours: every colour of the PC's
// sixteen foregrounds and eight backgrounds comes through, dark grey (8)
// and the bright ones included; what is no colour does not.
TEST(ConsoleAttributeTest, TheColoursComeThroughAndNothingElse) {
  struct Case {
    std::uint16_t Console;
    std::uint8_t Pc;
  };
  const Case cases[] = {
      {0x0007, 0x07},  // light grey on black, the default
      {0x0008, 0x08},  // dark grey, not black
      {0x000F, 0x0F},  // white
      {0x0017, 0x17},  // light grey on blue
      {0x0070, 0x70},  // black on light grey
      {0x00F0, 0x70},  // a bright background is no PC colour
      {0x4007, 0x07},  // reverse video is no colour
      {0x8C01, 0x01},  // nor the grid lines
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::windows::PcAttributeOf(c.Console), c.Pc) << std::hex << c.Console;
  }
}

}  // namespace
