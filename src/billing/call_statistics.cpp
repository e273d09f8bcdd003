#include "billing/call_statistics.h"

#include <array>
#include <span>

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

// The running charge with the terms added, in their order.
struct RunningCharge {
  textio::UnpackedReal Total;
  ChargeOverflow Overflow = ChargeOverflow::None;
};

// The terms and the total are canonical values, so each sum is bit for bit
// what RealAdd of the packed term and total gives.
void AddTerms(RunningCharge& charge, std::span<const std::uint16_t> terms,
              std::uint16_t mobileTerm) noexcept {
  for (const std::uint16_t waiting : terms) {
    if (charge.Overflow != ChargeOverflow::None) return;
    const bool mobile = (waiting & mobileTerm) != 0;
    const std::uint16_t minutes = waiting & static_cast<std::uint16_t>(~mobileTerm);
    const PeakTerm term = minutes <= MostBilledMinutes ? PeakTerms[minutes] : TermOf(minutes);
    // The kind comes at random: tested as data.
    if (mobile & term.Mobile.Overflow) {
      charge.Overflow = ChargeOverflow::Multiply;
      return;
    }
    const textio::UnpackedReal& value = mobile ? term.Mobile.Value : term.Landline;
    const textio::UnpackedResult sum = textio::AddUnpacked(value, charge.Total);
    if (sum.Overflow) {
      charge.Overflow = ChargeOverflow::Add;
      return;
    }
    charge.Total = sum.Value;
  }
}

}  // namespace

void CallFigures::AddWaitingTerms() noexcept {
  RunningCharge charge{total_, overflow_};
  AddTerms(charge, std::span(waiting_).first(waitingCount_), MobileTerm);
  total_ = charge.Total;
  overflow_ = charge.Overflow;
  waitingCount_ = 0;
}

PeakChargeResult CallFigures::Charge() const noexcept {
  RunningCharge charge{total_, overflow_};
  AddTerms(charge, std::span(waiting_).first(waitingCount_), MobileTerm);
  return {textio::Pack(charge.Total), charge.Overflow};
}

}  // namespace billing
