#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "billing/call_record.h"
#include "billing/call_rules.h"
#include "textio/record_shape.h"
#include "textio/six_byte_real.h"

// The figures of the summary, made from the calls of the log in their order.
namespace billing {

// 69.175 as a six-byte real: 297104362701 / 2^32, slightly above 69.175.
inline constexpr textio::SixByteReal MobileRate{{0x87, 0x9A, 0x99, 0x99, 0x59, 0x0A}};
inline constexpr std::int32_t LandlineRate = 30;

// Three peak minutes on a mobile: 207.525, rounded to six bytes.
static_assert(textio::RealMultiply(textio::RealFromInteger(3), MobileRate).Value ==
              textio::SixByteReal{{0x88, 0x67, 0x66, 0x66, 0x86, 0x4F}});

// The peak terms of each kind, one for every count of minutes a call bills:
// a waiting term is its place among the landline ones, then the mobile ones.
inline constexpr std::uint16_t TermsOfAKind = MostBilledMinutes + 1;

struct MinutesByKind {
  std::uint64_t Mobile = 0;
  std::uint64_t Landline = 0;
};

// Which operation of the charge went beyond the six-byte range, if any.
enum class ChargeOverflow : std::uint8_t { None, Multiply, Add };

struct PeakChargeResult {
  textio::SixByteReal Total;
  ChargeOverflow Overflow = ChargeOverflow::None;
};

// The figures of the summary, folded in one call at a time, in the order of
// the log; nothing is kept of a call once it is added. The charge is the
// amount due for the calls that started in peak time: each term is rounded
// to six bytes and added to the running total as it comes (the new term
// first), and the first overflow ends the sum. The peak calls' terms wait
// in a short list and are added in their order when it is full or the
// charge is asked for, so that adding a call tests nothing by a branch.
class CallFigures {
 public:
  // Adds the call; gives its billed minutes, which the caller may want too.
  std::uint16_t Add(const CallRecord& call) noexcept {
    const bool peak = IsPeakTime(call.Start);
    const std::uint16_t minutes = BilledMinutes(call.Start, call.Finish);
    const bool mobile = IsMobileNumber(call.Number);
    ++calls_;
    peakCalls_ += peak;
    // The kind picks the sum by a mask, not by a branch: it comes at random.
    const std::uint64_t mobileMask = 0 - std::uint64_t{mobile};
    minutes_.Mobile += minutes & mobileMask;
    minutes_.Landline += minutes & ~mobileMask;
    waiting_[waitingCount_] = static_cast<std::uint16_t>(minutes + (TermsOfAKind & (0u - mobile)));
    waitingCount_ += peak;
    if (waitingCount_ == waiting_.size()) AddWaitingTerms();
    return minutes;
  }

  // Adds the calls of records read whole from the log (their fields and
  // number as CallOf takes them) in their order, as Add does one by one,
  // and gives the billed minutes of each in minutes; eight at a time in
  // the lanes of a vector.
  void AddCalls(std::span<const textio::RecordRead> calls, std::uint16_t* minutes) noexcept;

  std::uint64_t Calls() const noexcept { return calls_; }
  std::uint64_t PeakCalls() const noexcept { return peakCalls_; }
  MinutesByKind Minutes() const noexcept { return minutes_; }
  PeakChargeResult Charge() const noexcept;

 private:
  void AddWaitingTerms() noexcept;
  bool AddListAtOnce(std::span<const std::uint16_t> terms) noexcept;

  std::uint64_t calls_ = 0;
  std::uint64_t peakCalls_ = 0;
  MinutesByKind minutes_;
  // The running charge, kept unpacked between additions: its exponent
  // above its working value (0 for zero).
  std::uint64_t total_ = 0;
  ChargeOverflow overflow_ = ChargeOverflow::None;
  // The peak calls' terms not yet added, in their order: never full
  // between calls, so that a call may always put its own in.
  std::array<std::uint16_t, 256> waiting_{};
  std::size_t waitingCount_ = 0;
  // Every term rounded to the total's exponent when it was last so large
  // that the waiting terms could be added at once (0: never).
  std::uint64_t roundedExponent_ = 0;
  std::array<std::uint64_t, std::size_t{2} * TermsOfAKind> rounded_{};
};

}  // namespace billing
