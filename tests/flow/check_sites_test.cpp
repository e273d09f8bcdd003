#include "flow/check_sites.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stop_capture.h"
#include "textio/text_stream.h"

namespace {

using flow::CheckSite;

struct Pinned {
  CheckSite Site;
  const char* Line;
};

// The sites that no input reaches: the dialogue's and the summary's own
// writes (the console never fails a statement) and the charge's overflow
// (no log can reach the format's limit). Each still stops with its own
// location, within the ranges the README gives for them. Every other site
// is met by a real input in tests/e2e/test_failure_sites.py.
constexpr Pinned Unreachable[] = {
    {CheckSite::NumberPrompt, "Runtime error 105 at 0001:0010.\r\n"},
    {CheckSite::NumberKindLabel, "Runtime error 105 at 0001:0031.\r\n"},
    {CheckSite::NumberKind, "Runtime error 105 at 0001:0046.\r\n"},
    {CheckSite::StartHeading, "Runtime error 105 at 0001:0058.\r\n"},
    {CheckSite::StartHourPrompt, "Runtime error 105 at 0001:0063.\r\n"},
    {CheckSite::StartMinutePrompt, "Runtime error 105 at 0001:0082.\r\n"},
    {CheckSite::StartSecondPrompt, "Runtime error 105 at 0001:00A1.\r\n"},
    {CheckSite::FinishHeading, "Runtime error 105 at 0001:00C5.\r\n"},
    {CheckSite::FinishHourPrompt, "Runtime error 105 at 0001:00D0.\r\n"},
    {CheckSite::FinishMinutePrompt, "Runtime error 105 at 0001:00EF.\r\n"},
    {CheckSite::FinishSecondPrompt, "Runtime error 105 at 0001:010E.\r\n"},
    {CheckSite::MinutesLine, "Runtime error 105 at 0001:0139.\r\n"},
    {CheckSite::PeakCallsLine, "Runtime error 105 at 0003:0015.\r\n"},
    {CheckSite::OffPeakCallsLine, "Runtime error 105 at 0003:002E.\r\n"},
    {CheckSite::MobileMinutesLine, "Runtime error 105 at 0003:0047.\r\n"},
    {CheckSite::LandlineMinutesLine, "Runtime error 105 at 0003:0060.\r\n"},
    {CheckSite::ChargeMultiply, "Runtime error 105 at 0003:0072.\r\n"},
    {CheckSite::ChargeAdd, "Runtime error 105 at 0003:0079.\r\n"},
    {CheckSite::ChargeLine, "Runtime error 105 at 0003:0089.\r\n"},
};

TEST_F(StopTest, SitesNoInputReachesNameTheirOwnLocation) {
  for (const Pinned& pinned : Unreachable) {
    SCOPED_TRACE(pinned.Line);
    EXPECT_EXIT(
        {
          SendOutputToFile();
          textio::StoreIoError(105);
          flow::Check(pinned.Site);
        },
        testing::ExitedWithCode(105), "");
    EXPECT_EQ(Dir.Read("stdout"), pinned.Line);
  }
}

}  // namespace
