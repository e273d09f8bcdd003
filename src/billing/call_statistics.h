#pragma once

#include <cstdint>
#include <span>

#include "billing/call_record.h"
#include "textio/six_byte_real.h"

// The figures of the summary, read from the call table in table order.
namespace billing {

// 69.175 as a six-byte real: 297104362701 / 2^32, slightly above 69.175.
inline constexpr textio::SixByteReal MobileRate{{0x87, 0x9A, 0x99, 0x99, 0x59, 0x0A}};
inline constexpr std::int32_t LandlineRate = 30;

// Three peak minutes on a mobile: 207.525, rounded to six bytes.
static_assert(textio::RealMultiply(textio::RealFromInteger(3), MobileRate).Value ==
              textio::SixByteReal{{0x88, 0x67, 0x66, 0x66, 0x86, 0x4F}});

std::uint64_t CountPeakCalls(std::span<const CallRecord> calls) noexcept;

struct MinutesByKind {
  std::uint64_t Mobile = 0;
  std::uint64_t Landline = 0;
};
MinutesByKind SumMinutesByKind(std::span<const CallRecord> calls) noexcept;

// Which operation of the charge went beyond the six-byte range, if any.
enum class ChargeOverflow : std::uint8_t { None, Multiply, Add };

struct PeakChargeResult {
  textio::SixByteReal Total;
  ChargeOverflow Overflow = ChargeOverflow::None;
};

// The amount due for the calls that started in peak time. Each term is
// rounded to six bytes and added to the running total as it comes; the
// first overflow ends the sum.
PeakChargeResult PeakCharge(std::span<const CallRecord> calls) noexcept;

// All figures of the summary, in one pass over the table.
struct CallFigures {
  std::uint64_t PeakCalls = 0;
  MinutesByKind Minutes;
  PeakChargeResult Charge;
};
CallFigures Summarize(std::span<const CallRecord> calls) noexcept;

}  // namespace billing
