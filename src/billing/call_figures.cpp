#include "billing/call_figures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace billing {

namespace {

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
constexpr auto PeakTermWords = [] {
  std::array<std::uint64_t, std::size_t{2} * TermsOfAKind> words{};
  for (std::uint16_t minutes = 0; minutes <= MostBilledMinutes; ++minutes) {
    words[minutes] = WordOf(PeakTerms[minutes].Landline);
    words[TermsOfAKind + minutes] = WordOf(PeakTerms[minutes].Mobile.Value);
  }
  return words;
}();
static_assert(!PeakTerms[MostBilledMinutes].Mobile.Overflow);

// The sum of two canonical positive values or zeros, bit for bit what
// AddUnpacked gives, as words, with no branch. The smaller one is shifted
// to the larger one's exponent; shifted by 41 places or more, it is below
// the rounding bit and leaves the larger one as it is, as a zero does. The
// sum carries at most once, and its rounding carries at most once more.
constexpr std::uint64_t AddAnyPositive(std::uint64_t a, std::uint64_t b) noexcept {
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
  const textio::RoundedWorking rounded = textio::RoundWorking(working);
  return (exponent + static_cast<std::uint64_t>(rounded.Carry)) << 48 | rounded.Working;
}

// The same sum of a term to a total whose exponent and working value are
// apart, where it is plain: the total's exponent is larger, and the sum
// neither carries nor rounds up to the next power of two, so that the
// exponent stays. False, and nothing changed, where it is not.
constexpr bool AddPlainly(std::uint64_t term, std::uint64_t exponent,
                          std::uint64_t& working) noexcept {
  constexpr std::uint64_t Working = textio::WorkingLimit - 1;
  const std::uint64_t termExponent = term >> 48;
  if (termExponent >= exponent) return false;
  const std::uint64_t difference = exponent - termExponent;
  const std::uint64_t plain = working + ((term & Working) >> (difference < 63 ? difference : 63));
  // A sum that carried rounds with a carry too, and so does one that
  // rounds up to the next power of two.
  const textio::RoundedWorking rounded = textio::RoundWorking(plain);
  if (rounded.Carry != 0) return false;
  working = rounded.Working;
  return true;
}

constexpr std::uint64_t AddPositive(std::uint64_t term, std::uint64_t total) noexcept {
  const std::uint64_t exponent = total >> 48;
  std::uint64_t working = total & (textio::WorkingLimit - 1);
  if (AddPlainly(term, exponent, working)) return exponent << 48 | working;
  return AddAnyPositive(term, total);
}

// Either way round, as a term to a total and the other way.
constexpr bool AddsAsUnpacked(std::uint64_t a, std::uint64_t b) noexcept {
  const std::uint64_t sum = WordOf(textio::AddUnpacked(ValueOf(a), ValueOf(b)).Value);
  return AddPositive(a, b) == sum && AddPositive(b, a) == sum && AddAnyPositive(a, b) == sum;
}
constexpr std::uint64_t WordOf(std::uint64_t exponent, std::uint64_t working) noexcept {
  return exponent << 48 | working;
}
constexpr std::uint64_t AllBitsSet = 0xFFFFFFFFFF00u;
constexpr std::uint64_t TopBit = std::uint64_t{1} << 47;
static_assert(AddsAsUnpacked(PeakTermWords[TermsOfAKind + 3], PeakTermWords[2]) &&
              AddsAsUnpacked(PeakTermWords[TermsOfAKind + 1], 0) && AddsAsUnpacked(0, 0) &&
              AddsAsUnpacked(PeakTermWords[TermsOfAKind + 1], PeakTermWords[TermsOfAKind + 1]) &&
              AddsAsUnpacked(PeakTermWords[1], WordOf(200, TopBit)));
// A sum that rounds up to the next power of two: all 40 bits of the larger
// one set, and the smaller one exactly at the rounding bit; one that carries
// by itself; and one that just does not round up.
static_assert(AddsAsUnpacked(WordOf(200, AllBitsSet), WordOf(160, TopBit)) &&
              AddsAsUnpacked(WordOf(200, AllBitsSet), WordOf(199, TopBit)) &&
              AddsAsUnpacked(WordOf(200, AllBitsSet - 0x100), WordOf(160, TopBit)));

// The running charge with the terms added, in their order.
struct RunningCharge {
  std::uint64_t Total = 0;  // as a word
  ChargeOverflow Overflow = ChargeOverflow::None;
};

// The terms and the total are canonical values, so each sum is bit for bit
// what RealAdd of the packed term and total gives. The sums form one chain,
// each waiting for the one before: they go in a loop of their own, each
// term looked up by its place in the table. Most are plain (AddPlainly):
// of each only the working value waits for the one before.
void AddTerms(RunningCharge& charge, std::span<const std::uint16_t> terms) noexcept {
  constexpr std::uint64_t Working = textio::WorkingLimit - 1;
  if (charge.Overflow != ChargeOverflow::None) return;
  std::uint64_t exponent = charge.Total >> 48;
  std::uint64_t working = charge.Total & Working;
  for (const std::uint16_t waiting : terms) {
    const std::uint64_t term = PeakTermWords[waiting];
    if (AddPlainly(term, exponent, working)) [[likely]]
      continue;
    const std::uint64_t sum = AddAnyPositive(term, exponent << 48 | working);
    if (textio::Overflows(static_cast<int>(sum >> 48))) [[unlikely]] {
      charge.Overflow = ChargeOverflow::Add;
      break;
    }
    exponent = sum >> 48;
    working = sum & Working;
  }
  charge.Total = exponent << 48 | working;
}

// The largest exponent of a term (biased by 128): none reaches 2^17.
constexpr std::uint64_t LargestTermExponent = [] {
  std::uint64_t largest = 0;
  for (const std::uint64_t term : PeakTermWords) largest = std::max(largest, term >> 48);
  return largest;
}();
static_assert(LargestTermExponent == 128 + 17);

// A whole list of waiting terms is added at once, where the total is so
// large that the sum of the list hardly ever reaches its next power of two.
// Against a total whose exponent is larger than every term's, a term adds
// its working value shifted to the total's exponent and rounded there: the
// total's rounding bits are zero, so each rounding is the term's alone, and
// while the exponent stays, the total after the list is the total plus the
// sum of the rounded terms, bit for bit the sums one by one. That holds
// where the total plus that sum stays below the next power of two, as each
// sum on the way does; where it does not, the list goes term by term.
// At least 2^26: 512 times the bound of every term, 2^17.
constexpr std::uint64_t ListExponent = LargestTermExponent + 10;

// Every term rounded to a total's exponent, which is above every term's.
static_assert(ListExponent > LargestTermExponent);
void RoundTermsTo(std::uint64_t exponent, std::span<std::uint64_t> rounded) noexcept {
  constexpr std::uint64_t Working = textio::WorkingLimit - 1;
  for (std::size_t i = 0; i < rounded.size(); ++i) {
    const std::uint64_t difference = exponent - (PeakTermWords[i] >> 48);
    const std::uint64_t shifted =
        (PeakTermWords[i] & Working) >> (difference < 63 ? difference : 63);
    rounded[i] = textio::RoundWorking(shifted).Working;
  }
}

}  // namespace

// The list added at once, where the total allows: true when it is added.
bool CallFigures::AddListAtOnce(std::span<const std::uint16_t> terms) noexcept {
  static_assert(std::tuple_size_v<decltype(waiting_)> <= 0xFFFF &&
                    std::tuple_size_v<decltype(rounded_)> == PeakTermWords.size(),
                "a list's rounded terms, each at most 2^48, sum within a word");
  const std::uint64_t exponent = total_ >> 48;
  if (overflow_ != ChargeOverflow::None || exponent < ListExponent) return false;
  if (roundedExponent_ != exponent) {
    RoundTermsTo(exponent, rounded_);
    roundedExponent_ = exponent;
  }
  // Two sums, so that no addition waits for the one before it.
  std::uint64_t even = 0;
  std::uint64_t odd = 0;
  std::size_t i = 0;
  for (; i + 2 <= terms.size(); i += 2) {
    even += rounded_[terms[i]];
    odd += rounded_[terms[i + 1]];
  }
  if (i < terms.size()) even += rounded_[terms[i]];
  const std::uint64_t working = (total_ & (textio::WorkingLimit - 1)) + even + odd;
  if (working >= textio::WorkingLimit) return false;
  total_ = exponent << 48 | working;
  return true;
}

namespace {

// Eight calls at a time, a lane each: vectors of eight 16-bit lanes, which
// every compiler we build with lowers to the machine's vector unit, or to
// plain code where it has none. The vectors pass only between functions of
// this file: where the machine has no vector registers, GCC would warn that
// such a function passes them otherwise than one built for a machine that
// has them, which concerns no caller here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using HalfBytes = std::uint8_t __attribute__((vector_size(8)));
using Lanes = std::int16_t __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = 8;

// The parts of eight calls, a part for each lane.
struct CallLanes {
  Lanes StartHour, StartMinute, StartSecond, FinishHour, FinishMinute, FinishSecond;
  Lanes Length, FirstTwo;
};

template <int... Picks>
constexpr Bytes Pick(Bytes a, Bytes b) noexcept {
  return __builtin_shufflevector(a, b, Picks...);
}

Lanes Widen(Bytes halves, bool upper) noexcept {
  const HalfBytes half = upper
                             ? __builtin_shufflevector(halves, halves, 8, 9, 10, 11, 12, 13, 14, 15)
                             : __builtin_shufflevector(halves, halves, 0, 1, 2, 3, 4, 5, 6, 7);
  return __builtin_convertvector(half, Lanes);
}

template <typename Vector, typename Element>
Vector Load(const Element* first) noexcept {
  Vector vector;
  std::memcpy(&vector, first, sizeof vector);
  return vector;
}

// Eight calls from the records at first, lane by lane. The times' bytes
// are turned into a lane each: the bytes of each call interleaved with the
// next one's, those pairs with the next pair's, those fours with the next
// four's.
static_assert(CallFieldCount <= sizeof(std::uint64_t) &&
              sizeof(textio::RecordRead::Fields) >= sizeof(std::uint64_t));
CallLanes LanesOf(std::span<const textio::RecordRead> calls, std::size_t first) noexcept {
  // Each call's times alone in a vector, from the word itself: put
  // together in memory, a vector would be read back wider than it was
  // stored, and wait for the store to reach memory.
  using Words = std::uint64_t __attribute__((vector_size(16)));
  const auto timesOf = [&](std::size_t i) {
    std::uint64_t times;
    std::memcpy(&times, calls[first + i].Fields.data(), sizeof times);
    return __builtin_bit_cast(Bytes, (Words{times, 0}));
  };
  Bytes paired[4];
  for (std::size_t i = 0; i < 4; ++i) {
    paired[i] = Pick<0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23>(timesOf(2 * i),
                                                                             timesOf(2 * i + 1));
  }
  constexpr auto Pairs = [](Bytes a, Bytes b, bool upper) {
    return upper ? Pick<8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31>(a, b)
                 : Pick<0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23>(a, b);
  };
  constexpr auto Fours = [](Bytes a, Bytes b, bool upper) {
    return upper ? Pick<8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31>(a, b)
                 : Pick<0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23>(a, b);
  };
  // Bytes 0-3 and 4-7 of calls 0-3, and of calls 4-7.
  const Bytes first03 = Pairs(paired[0], paired[1], false);
  const Bytes last03 = Pairs(paired[0], paired[1], true);
  const Bytes first47 = Pairs(paired[2], paired[3], false);
  const Bytes last47 = Pairs(paired[2], paired[3], true);
  const Bytes parts01 = Fours(first03, first47, false), parts23 = Fours(first03, first47, true);
  const Bytes parts45 = Fours(last03, last47, false);
  // The numbers' lengths and first two characters, a lane a call.
  Lanes lengths;
  Lanes firstTwo;
  for (std::size_t i = 0; i < LaneCount; ++i) {
    std::uint16_t two;
    std::memcpy(&two, calls[first + i].Text.data(), sizeof two);
    lengths[i] = static_cast<std::int16_t>(calls[first + i].TextLength);
    firstTwo[i] = static_cast<std::int16_t>(two);
  }
  return {Widen(parts01, false),
          Widen(parts01, true),
          Widen(parts23, false),
          Widen(parts23, true),
          Widen(parts45, false),
          Widen(parts45, true),
          lengths,
          firstTwo};
}

// A word of two bytes, the first in the low byte, as a word read from
// where the two bytes lie in memory.
constexpr std::uint16_t InMemoryOrder(std::uint16_t word) noexcept {
  if constexpr (std::endian::native == std::endian::little) return word;
  return static_cast<std::uint16_t>(word >> 8 | word << 8);
}

// One call of the records, as a record of its own.
CallRecord RecordOf(const textio::RecordRead& read) noexcept {
  PhoneNumber number;
  number.Length = static_cast<std::uint8_t>(read.TextLength);
  std::copy_n(read.Text.begin(), number.Characters.size(), number.Characters.begin());
  return CallOf(read.Fields, number);
}
static_assert(PhoneNumber::Capacity <= textio::MaxRecordText);

bool AllSet(Lanes mask) noexcept {
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// The sum of a vector's lanes.
std::uint64_t SumOf(Lanes lanes) noexcept {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < LaneCount; ++i) sum += static_cast<std::uint16_t>(lanes[i]);
  return sum;
}

}  // namespace

// Peak time in half minutes of the day, for the lanes: a start at a whole
// minute is an even count, one within the minute the odd count after it.
static_assert(PeakStart % 60 == 0 && PeakEnd % 60 == 0, "peak time begins and ends on a minute");
constexpr std::int16_t PeakStartHalves = PeakStart / 30;
constexpr std::int16_t PeakEndHalves = PeakEnd / 30;
static_assert(std::int32_t{MinutesPerDay} * 2 <= 0x7FFF, "a day's half minutes fit a lane");

void CallFigures::AddCalls(std::span<const textio::RecordRead> calls,
                           std::uint16_t* minutes) noexcept {
  // The minutes of each kind gather in the lanes, at most a day's a call,
  // a batch at a time: a lane's sums are folded in after each.
  constexpr std::size_t Batch = 256;
  static_assert(Batch / LaneCount * MostBilledMinutes <= 0xFFFF, "no lane passes 16 bits");
  while (calls.size() > Batch) {
    AddCalls(calls.first(Batch), minutes);
    calls = calls.subspan(Batch);
    minutes += Batch;
  }
  Lanes mobileMinutes{};
  Lanes landlineMinutes{};
  Lanes peakCalls{};
  std::size_t next = 0;
  for (; next + LaneCount <= calls.size(); next += LaneCount) {
    const CallLanes call = LanesOf(calls, next);
    // Times of the day only: any other, and the eight go one by one.
    const Lanes inDay = (call.StartHour <= LastHour) & (call.StartMinute <= LastMinute) &
                        (call.StartSecond <= LastSecond) & (call.FinishHour <= LastHour) &
                        (call.FinishMinute <= LastMinute) & (call.FinishSecond <= LastSecond);
    if (!AllSet(inDay)) [[unlikely]] {
      for (std::size_t i = 0; i < LaneCount; ++i)
        minutes[next + i] = Add(RecordOf(calls[next + i]));
      continue;
    }
    // The rules in minutes of the day: a call's seconds are 60 times the
    // minutes between its ends, plus the difference of the seconds, less
    // than a minute either way: every started minute is billed, and a
    // finish before the start runs past midnight.
    const Lanes from = call.StartHour * (LastMinute + 1) + call.StartMinute;
    const Lanes to = call.FinishHour * (LastMinute + 1) + call.FinishMinute;
    const Lanes between = to - from;
    // Comparisons give -1 in a lane where they hold.
    const Lanes secondsLater = call.FinishSecond > call.StartSecond;
    const Lanes pastMidnight =
        (between < 0) | ((between == 0) & (call.FinishSecond < call.StartSecond));
    const Lanes billed = between - secondsLater + (pastMidnight & MinutesPerDay);
    // Peak time in half minutes, a started one counted.
    const Lanes halves = from * 2 - (call.StartSecond != 0);
    const Lanes peak = (halves >= PeakStartHalves) & (halves <= PeakEndHalves);
    Lanes prefix{};
    for (const std::uint8_t mobile : MobilePrefixes) {
      prefix |= call.FirstTwo == static_cast<std::int16_t>(InMemoryOrder(DigitsOf(mobile)));
    }
    const Lanes mobile = prefix & (call.Length >= 2);

    std::memcpy(minutes + next, &billed, sizeof billed);
    calls_ += LaneCount;
    mobileMinutes += billed & mobile;
    landlineMinutes += billed & ~mobile;
    peakCalls += peak;
    // The peak calls' terms join the list in their order: with room for
    // eight before, and never full after, as Add leaves it.
    if (waitingCount_ > waiting_.size() - LaneCount) AddWaitingTerms();
    std::uint16_t terms[LaneCount];
    std::uint16_t peaks[LaneCount];
    const Lanes termLanes = billed + (mobile & TermsOfAKind);
    std::memcpy(terms, &termLanes, sizeof terms);
    std::memcpy(peaks, &peak, sizeof peaks);
    std::size_t waiting = waitingCount_;
    for (std::size_t i = 0; i < LaneCount; ++i) {
      waiting_[waiting] = terms[i];
      waiting += peaks[i] & 1;
    }
    waitingCount_ = waiting;
    if (waitingCount_ == waiting_.size()) AddWaitingTerms();
  }
  minutes_.Mobile += SumOf(mobileMinutes);
  minutes_.Landline += SumOf(landlineMinutes);
  peakCalls_ += SumOf(-peakCalls);
  for (; next < calls.size(); ++next) minutes[next] = Add(RecordOf(calls[next]));
}

void CallFigures::AddWaitingTerms() noexcept {
  if (AddListAtOnce(std::span(waiting_).first(waitingCount_))) {
    waitingCount_ = 0;
    return;
  }
  RunningCharge charge{total_, overflow_};
  AddTerms(charge, std::span(waiting_).first(waitingCount_));
  total_ = charge.Total;
  overflow_ = charge.Overflow;
  waitingCount_ = 0;
}

PeakChargeResult CallFigures::Charge() const noexcept {
  RunningCharge charge{total_, overflow_};
  AddTerms(charge, std::span(waiting_).first(waitingCount_));
  return {textio::Pack(ValueOf(charge.Total)), charge.Overflow};
}

}  // namespace billing
