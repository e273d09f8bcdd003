/*
 * Prints the closing figures from the totals gathered in RunState, so the call log has to be
 * processed first. Each line is checked under its own site, and the charge comes last because its
 * calculation can overflow.
 */
#include "flow/summary.h"

#include "billing/call_figures.h"
#include "flow/check_sites.h"
#include "flow/messages.h"
#include "flow/run_state.h"
#include "platform/io_error.h"
#include "textio/fixed_text.h"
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

// Returns just for None. The site tells whether the multiplication or the addition overflowed. The
// Multiply case has no break, so it relies on FailureStop not returning.
void StopOnChargeOverflow(billing::ChargeOverflow overflow) noexcept {
  switch (overflow) {
    case billing::ChargeOverflow::None: return;
    case billing::ChargeOverflow::Multiply:
      textio::FailureStop(platform::IoError::RealOverflow, LocationOf(CheckSite::ChargeMultiply));
    case billing::ChargeOverflow::Add:
      textio::FailureStop(platform::IoError::RealOverflow, LocationOf(CheckSite::ChargeAdd));
  }
}

void PrintSummary() noexcept {
  const billing::CallFigures& figures = TheRunState().Figures;
  WriteFigureLine(Message::PeakCalls, figures.PeakCalls(), CheckSite::PeakCallsLine);
  // Off-peak calls are the remainder: 10 calls with 4 at peak give 6. This needs every peak call
  // to be counted in Calls() too.
  WriteFigureLine(Message::OffPeakCalls, figures.Calls() - figures.PeakCalls(),
                  CheckSite::OffPeakCallsLine);
  const billing::MinutesByKind minutes = figures.Minutes();
  WriteFigureLine(Message::MobileMinutes, minutes.Mobile, CheckSite::MobileMinutesLine);
  WriteFigureLine(Message::LandlineMinutes, minutes.Landline, CheckSite::LandlineMinutesLine);

  const billing::PeakChargeResult charge = figures.Charge();
  // Tested before the label is written, so an overflow leaves no charge line begun.
  StopOnChargeOverflow(charge.Overflow);
  textio::WriteText(StandardOutput, Message::PeakCharge, 0);
  textio::WriteFixed(StandardOutput, charge.Total, 3, 2);
  textio::EndLine(StandardOutput);
  Check(CheckSite::ChargeLine);
}

}  // namespace flow
