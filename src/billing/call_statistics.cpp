#include "billing/call_statistics.h"

#include "billing/call_rules.h"

namespace billing {

std::uint64_t CountPeakCalls(std::span<const CallRecord> calls) noexcept {
  std::uint64_t peak = 0;
  for (const CallRecord& call : calls) peak += IsPeakTime(call.Start) ? 1 : 0;
  return peak;
}

MinutesByKind SumMinutesByKind(std::span<const CallRecord> calls) noexcept {
  MinutesByKind sums;
  for (const CallRecord& call : calls) {
    const std::uint16_t minutes = BilledMinutes(call.Start, call.Finish);
    (IsMobileNumber(call.Number) ? sums.Mobile : sums.Landline) += minutes;
  }
  return sums;
}

PeakChargeResult PeakCharge(std::span<const CallRecord> calls) noexcept {
  PeakChargeResult result;
  for (const CallRecord& call : calls) {
    if (!IsPeakTime(call.Start)) continue;
    const std::int32_t minutes = BilledMinutes(call.Start, call.Finish);
    textio::SixByteReal term;
    if (IsMobileNumber(call.Number)) {
      const textio::RealResult product =
          textio::RealMultiply(textio::RealFromInteger(minutes), MobileRate);
      if (product.Overflow) return {result.Total, ChargeOverflow::Multiply};
      term = product.Value;
    } else {
      term = textio::RealFromInteger(minutes * LandlineRate);
    }
    const textio::RealResult sum = textio::RealAdd(term, result.Total);
    if (sum.Overflow) return {result.Total, ChargeOverflow::Add};
    result.Total = sum.Value;
  }
  return result;
}

}  // namespace billing
