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

// A value of the charge, positive or zero, as one word: its exponent above
// its working value, so that words compare as the values do. Zero is 0.
constexpr std::uint64_t WordOf(const textio::UnpackedReal& value) noexcept {
  return value.Exponent == 0 ? 0 : std::uint64_t(value.Exponent) << 48 | value.Working;
}

constexpr textio::UnpackedReal ValueOf(std::uint64_t word) noexcept {
  if (word == 0) return {};
  return {false, static_cast<int>(word >> 48), word & (textio::WorkingLimit - 1)};
}

// The terms of every length a call can bill as words, the landline ones
// first, then the mobile ones: none of them overflows.
constexpr std::size_t TermLengths = MostBilledMinutes + 1;
constexpr auto PeakTermWords = [] {
  std::array<std::uint64_t, 2 * TermLengths> words{};
  for (std::uint16_t minutes = 0; minutes <= MostBilledMinutes; ++minutes) {
    words[minutes] = WordOf(PeakTerms[minutes].Landline);
    words[TermLengths + minutes] = WordOf(PeakTerms[minutes].Mobile.Value);
  }
  return words;
}();
static_assert(!PeakTerms[MostBilledMinutes].Mobile.Overflow);

// The sum of two canonical positive values or zeros, bit for bit what
// AddUnpacked gives, as words, with no branch. The smaller one is shifted
// to the larger one's exponent; shifted by 41 places or more, it is below
// the rounding bit and leaves the larger one as it is, as a zero does. The
// sum carries at most once, and its rounding carries at most once more.
constexpr std::uint64_t AddPositive(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t Working = textio::WorkingLimit - 1;
  const std::uint64_t larger = a > b ? a : b;
  const std::uint64_t smaller = a > b ? b : a;
  const std::uint64_t difference = (larger >> 48) - (smaller >> 48);
  std::uint64_t exponent = larger >> 48;
  std::uint64_t working =
      (larger & Working) + ((smaller & Working) >> (difference < 63 ? difference : 63));
  const std::uint64_t carry = working >> 48;
  working >>= carry;
  exponent += carry;
  working += 0x80;
  const std::uint64_t roundingCarry = working >> 48;
  working >>= roundingCarry;
  exponent += roundingCarry;
  return exponent << 48 | (working & ~std::uint64_t{0xFF});
}

constexpr bool AddsAsUnpacked(std::uint64_t a, std::uint64_t b) noexcept {
  return AddPositive(a, b) == WordOf(textio::AddUnpacked(ValueOf(a), ValueOf(b)).Value);
}
static_assert(AddsAsUnpacked(PeakTermWords[TermLengths + 3], PeakTermWords[2]) &&
              AddsAsUnpacked(PeakTermWords[TermLengths + 1], 0) && AddsAsUnpacked(0, 0) &&
              AddsAsUnpacked(PeakTermWords[TermLengths + 1], PeakTermWords[TermLengths + 1]) &&
              AddsAsUnpacked(PeakTermWords[1],
                             std::uint64_t{200} << 48 | (std::uint64_t{1} << 47)));
// A sum that rounds up to the next power of two: all 40 bits of the larger
// one set, and the smaller one exactly at the rounding bit.
static_assert(AddsAsUnpacked(std::uint64_t{200} << 48 | 0xFFFFFFFFFF00u,
                             std::uint64_t{160} << 48 | std::uint64_t{1} << 47));

// The running charge with the terms added, in their order.
struct RunningCharge {
  textio::UnpackedReal Total;
  ChargeOverflow Overflow = ChargeOverflow::None;
};

// A term of a length no call bills, by the operations themselves.
void AddRareTerm(RunningCharge& charge, std::uint16_t minutes, bool mobile) noexcept {
  const PeakTerm term = TermOf(minutes);
  if (mobile & term.Mobile.Overflow) {
    charge.Overflow = ChargeOverflow::Multiply;
    return;
  }
  const textio::UnpackedResult sum =
      textio::AddUnpacked(mobile ? term.Mobile.Value : term.Landline, charge.Total);
  if (sum.Overflow) {
    charge.Overflow = ChargeOverflow::Add;
    return;
  }
  charge.Total = sum.Value;
}

// The terms and the total are canonical values, so each sum is bit for bit
// what RealAdd of the packed term and total gives. The sums form one chain,
// each waiting for the one before: they go in a loop of their own, with the
// kind and the length of every term looked up as data.
void AddTerms(RunningCharge& charge, std::span<const std::uint16_t> terms,
              std::uint16_t mobileTerm) noexcept {
  if (charge.Overflow != ChargeOverflow::None) return;
  std::uint64_t total = WordOf(charge.Total);
  for (const std::uint16_t waiting : terms) {
    const bool mobile = (waiting & mobileTerm) != 0;
    const std::uint16_t minutes = waiting & static_cast<std::uint16_t>(~mobileTerm);
    if (minutes > MostBilledMinutes) [[unlikely]] {
      charge.Total = ValueOf(total);
      AddRareTerm(charge, minutes, mobile);
      if (charge.Overflow != ChargeOverflow::None) return;
      total = WordOf(charge.Total);
      continue;
    }
    const std::uint64_t term = PeakTermWords[TermLengths * mobile + minutes];
    const std::uint64_t sum = AddPositive(term, total);
    if ((sum >> 48) > textio::LargestExponent) [[unlikely]] {
      charge.Total = ValueOf(total);
      charge.Overflow = ChargeOverflow::Add;
      return;
    }
    total = sum;
  }
  charge.Total = ValueOf(total);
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
