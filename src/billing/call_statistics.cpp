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

}  // namespace

// The terms and the total are canonical values, so each sum is bit for bit
// what RealAdd of the packed term and total gives.
std::uint16_t CallFigures::Add(const CallRecord& call) noexcept {
  const bool peak = IsPeakTime(call.Start);
  const std::uint16_t minutes = BilledMinutes(call.Start, call.Finish);
  const bool mobile = IsMobileNumber(call.Number);
  ++calls_;
  peakCalls_ += peak ? 1 : 0;
  minutes_.Mobile += mobile ? minutes : 0;
  minutes_.Landline += mobile ? 0 : minutes;
  if (!peak || overflow_ != ChargeOverflow::None) return minutes;
  const PeakTerm term = minutes <= MostBilledMinutes ? PeakTerms[minutes] : TermOf(minutes);
  if (mobile && term.Mobile.Overflow) {
    overflow_ = ChargeOverflow::Multiply;
    return minutes;
  }
  const textio::UnpackedResult sum =
      textio::AddUnpacked(mobile ? term.Mobile.Value : term.Landline, total_);
  if (sum.Overflow) {
    overflow_ = ChargeOverflow::Add;
    return minutes;
  }
  total_ = sum.Value;
  return minutes;
}

}  // namespace billing
