#include "flow/summary.h"

#include "billing/call_statistics.h"
#include "flow/check_sites.h"
#include "flow/messages.h"
#include "flow/run_state.h"
#include "textio/fixed_text.h"
#include "textio/io_error.h"
#include "textio/text_stream.h"

namespace flow {

namespace {

using textio::StandardOutput;

void WriteFigureLine(std::string_view label, std::uint64_t value, CheckSite site) noexcept {
  textio::WriteText(StandardOutput, label, 0);
  textio::WriteInteger(StandardOutput, static_cast<std::int64_t>(value), 0);
  textio::EndLine(StandardOutput);
  Check(site);
}

}  // namespace

void StopOnChargeOverflow(billing::ChargeOverflow overflow) noexcept {
  switch (overflow) {
    case billing::ChargeOverflow::None: return;
    case billing::ChargeOverflow::Multiply:
      textio::FailureStop(textio::IoError::RealOverflow, LocationOf(CheckSite::ChargeMultiply));
    case billing::ChargeOverflow::Add:
      textio::FailureStop(textio::IoError::RealOverflow, LocationOf(CheckSite::ChargeAdd));
  }
}

void PrintSummary() noexcept {
  RunState& run = TheRunState();
  const std::span<const billing::CallRecord> calls(run.Calls);

  const billing::CallFigures figures = billing::Summarize(calls);
  run.PeakCalls = figures.PeakCalls;
  WriteFigureLine(Message::PeakCalls, run.PeakCalls, CheckSite::PeakCallsLine);
  WriteFigureLine(Message::OffPeakCalls, run.CallCount() - run.PeakCalls,
                  CheckSite::OffPeakCallsLine);

  run.MobileMinutes = figures.Minutes.Mobile;
  run.LandlineMinutes = figures.Minutes.Landline;
  WriteFigureLine(Message::MobileMinutes, run.MobileMinutes, CheckSite::MobileMinutesLine);
  WriteFigureLine(Message::LandlineMinutes, run.LandlineMinutes, CheckSite::LandlineMinutesLine);

  const billing::PeakChargeResult& charge = figures.Charge;
  StopOnChargeOverflow(charge.Overflow);
  textio::WriteText(StandardOutput, Message::PeakCharge, 0);
  textio::WriteFixed(StandardOutput, charge.Total, 3, 2);
  textio::EndLine(StandardOutput);
  Check(CheckSite::ChargeLine);
}

}  // namespace flow
