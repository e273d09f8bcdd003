#include "billing/call_statistics.h"

#include <array>

#include "billing/call_rules.h"

namespace billing {

namespace {

constexpr std::uint16_t MostBilledMinutes = 1440;  // a whole day

// The charge of one peak-time call of a given length, by kind, as its own
// six-byte operations give it, unpacked: worked out once, when the program
// is built.
struct PeakTerm {
  textio::UnpackedResult Mobile;
  textio::UnpackedReal Landline;
};

constexpr PeakTerm TermOf(std::uint16_t minutes) noexcept {
  const textio::RealResult mobile =
      textio::RealMultiply(textio::RealFromInteger(minutes), MobileRate);
  return {{textio::Unpack(mobile.Value), mobile.Overflow},
          textio::Unpack(textio::RealFromInteger(std::int32_t{minutes} * LandlineRate))};
}

constexpr auto PeakTerms = [] {
  std::array<PeakTerm, MostBilledMinutes + 1> terms{};
  for (std::uint16_t minutes = 0; minutes <= MostBilledMinutes; ++minutes) {
    terms[minutes] = TermOf(minutes);
  }
  return terms;
}();
static_assert(textio::Pack(PeakTerms[3].Mobile.Value) ==
              textio::SixByteReal{{0x88, 0x67, 0x66, 0x66, 0x86, 0x4F}});

// The running total, kept unpacked between additions. The terms and the
// total are canonical values, so each sum is bit for bit what RealAdd of
// the packed term and total gives.
struct RunningCharge {
  textio::UnpackedReal Total;
  ChargeOverflow Overflow = ChargeOverflow::None;

  // Adds the charge of one peak-time call: the new term first, as the
  // charge has always been added.
  void Add(std::uint16_t minutes, bool mobile) noexcept {
    const PeakTerm term = minutes <= MostBilledMinutes ? PeakTerms[minutes] : TermOf(minutes);
    if (mobile && term.Mobile.Overflow) {
      Overflow = ChargeOverflow::Multiply;
      return;
    }
    const textio::UnpackedResult sum =
        textio::AddUnpacked(mobile ? term.Mobile.Value : term.Landline, Total);
    if (sum.Overflow) {
      Overflow = ChargeOverflow::Add;
      return;
    }
    Total = sum.Value;
  }
};

}  // namespace

CallFigures Summarize(std::span<const CallRecord> calls) noexcept {
  CallFigures figures;
  RunningCharge charge;
  for (const CallRecord& call : calls) {
    const bool peak = IsPeakTime(call.Start);
    const std::uint16_t minutes = BilledMinutes(call.Start, call.Finish);
    const bool mobile = IsMobileNumber(call.Number);
    figures.PeakCalls += peak ? 1 : 0;
    (mobile ? figures.Minutes.Mobile : figures.Minutes.Landline) += minutes;
    if (peak && charge.Overflow == ChargeOverflow::None) charge.Add(minutes, mobile);
  }
  figures.Charge = {textio::Pack(charge.Total), charge.Overflow};
  return figures;
}

std::uint64_t CountPeakCalls(std::span<const CallRecord> calls) noexcept {
  return Summarize(calls).PeakCalls;
}

MinutesByKind SumMinutesByKind(std::span<const CallRecord> calls) noexcept {
  return Summarize(calls).Minutes;
}

PeakChargeResult PeakCharge(std::span<const CallRecord> calls) noexcept {
  return Summarize(calls).Charge;
}

}  // namespace billing
