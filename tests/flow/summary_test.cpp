/*
 * Call records are added up in the run state's Figures, PrintSummary writes them to
 * textio::StandardOutput, and a memory device bound to that stream catches the bytes for
 * comparison. Figures and stream are shared by the whole process, so they are set up anew before
 * each summary. The cases that stop the run end their process, so they run in a child under
 * EXPECT_EXIT, and the parent reads the message from the file that took the child's output.
 */
#include "flow/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/call_record.h"
#include "flow/run_state.h"
#include "platform/io_error.h"
#include "support/memory_device.h"
#include "support/phone_number.h"
#include "support/stop_capture.h"

namespace {

// The summary's five lines, as the program writes them (code page 437),
// for the calls of a log.
std::string SummaryOf(const std::vector<billing::CallRecord>& calls) {
  // Without this reset the calls of the previous case would be counted again.
  flow::TheRunState().Figures = billing::CallFigures{};
  for (const billing::CallRecord& call : calls) flow::TheRunState().Figures.Add(call);
  MemoryDevice device;
  device.Bind(textio::StandardOutput);
  textio::OpenWrite(textio::StandardOutput);
  flow::PrintSummary();
  // Closing comes before Output is read, because text may still wait in the stream's buffer.
  textio::CloseStream(textio::StandardOutput);
  return device.Output;
}

std::string Lines(const std::string& peak, const std::string& offPeak, const std::string& mobile,
                  const std::string& landline, const std::string& charge) {
  // The literals are split after \xA3 because a hex escape takes in every hex digit that follows,
  // and the c of the next letters is one.
  return "A cs\xA3"
         "csid\x93s h\xA1v\xA0sok sz\xA0ma: " +
         peak +
         "\r\nA cs\xA3"
         "csid\x93n k\xA1v\x81li h\xA1v\xA0sok sz\xA0ma: " +
         offPeak + "\r\nA mobil sz\xA0mos h\xA1v\xA0sok sz\xA0ml\xA0zott percei: " + mobile +
         "\r\nA vezet\x82kes h\xA1v\xA0sok sz\xA0ml\xA0zott percei:" + landline +
         "\r\nA cs\xA3"
         "csd\xA1jas h\xA1v\xA0sok\x82rt fizetend\x93 : " +
         charge + "\r\n";
}

// Every figure as wide as its digits, the landline minutes right after
// their colon, the charge with two decimals.
TEST(SummaryTest, TheFiveLines) {
  ClearPendingError clear;
  // 61 seconds count as 2 minutes, charged 138.35, and 30 seconds at night as 1 minute, charged
  // nothing. The ten hours are exactly 600 minutes with no extra one, charged 18000, so all three
  // calls give 601 landline minutes and 18138.35.
  const billing::CallRecord peakMobile{{10, 0, 0}, {10, 1, 1}, Number("3912345678")};
  const billing::CallRecord nightLandline{{2, 0, 0}, {2, 0, 30}, Number("0612345678")};
  const billing::CallRecord longPeakLandline{{7, 0, 0}, {17, 0, 0}, Number("06")};
  struct Case {
    std::vector<billing::CallRecord> Calls;
    std::string Expected;
  };
  const Case cases[] = {
      {{}, Lines("0", "0", "0", "0", "0.00")},
      {{peakMobile}, Lines("1", "0", "2", "0", "138.35")},
      {{nightLandline}, Lines("0", "1", "0", "1", "0.00")},
      {{longPeakLandline, peakMobile, nightLandline}, Lines("2", "1", "2", "601", "18138.35")},
      {std::vector<billing::CallRecord>(40, longPeakLandline),
       Lines("40", "0", "0", "24000", "720000.00")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SummaryOf(c.Calls), c.Expected) << c.Calls.size() << " calls";
  }
}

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
  // Returning is part of the check: a stop here would end the test process itself.
  flow::StopOnChargeOverflow(billing::ChargeOverflow::None);
  EXPECT_EQ(textio::PendingIoError(), 0);
}

// A line that its device refuses stops the run at that line's own site.
TEST_F(SummaryOverflowTest, EachLineFailsAtItsOwnSite) {
  const char* sites[] = {"0003:0015", "0003:002E", "0003:0047", "0003:0060", "0003:0089"};
  // As a character device it is handed every line separately, so FailFrom = 3 lets two lines pass
  // and refuses the third, whose site is sites[2]. The stop message still reaches the file,
  // although StandardOutput is bound to the refusing device.
  for (int line = 1; line <= 5; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EXIT(
        {
          SendOutputToFile();
          static MemoryDevice device;
          device.IsCharacterDevice = true;
          device.FailWith = platform::IoError::DiskFull;
          device.FailFrom = line;
          device.Bind(textio::StandardOutput);
          textio::OpenWrite(textio::StandardOutput);
          flow::PrintSummary();
        },
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(Dir.Read("stdout"), std::string("Runtime error 101 at ") + sites[line - 1] + ".\r\n");
  }
}

}  // namespace
