#include "flow/summary.h"

#include <gtest/gtest.h>

#include "support/stop_capture.h"

namespace {

using SummaryOverflowTest = StopTest;

TEST_F(SummaryOverflowTest, EachOperationStopsAtItsOwnSite) {
  const std::pair<billing::ChargeOverflow, const char*> cases[] = {
      {billing::ChargeOverflow::Multiply, "Runtime error 205 at 0003:0072.\r\n"},
      {billing::ChargeOverflow::Add, "Runtime error 205 at 0003:0079.\r\n"},
  };
  for (const auto& [overflow, line] : cases) {
    EXPECT_EXIT(
        {
          SendOutputToFile();
          flow::StopOnChargeOverflow(overflow);
        },
        testing::ExitedWithCode(205), "");
    EXPECT_EQ(Dir.Read("stdout"), line);
  }
}

TEST_F(SummaryOverflowTest, NoOverflowGoesOn) {
  flow::StopOnChargeOverflow(billing::ChargeOverflow::None);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

}  // namespace
