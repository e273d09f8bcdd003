#include "flow/whole_record.h"

#include <algorithm>
#include <array>

#include "billing/call_rules.h"
#include "flow/clock_field.h"
#include "textio/characters.h"

namespace flow {

namespace {

using textio::CarriageReturn;
using textio::EndOfText;
using textio::LineFeed;

using textio::Blank;

// Reads the bytes of one record as the text layer's items would.
class RecordScanner {
 public:
  explicit RecordScanner(std::span<const std::uint8_t> bytes) noexcept
      : begin_(bytes.data()), at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // ReadInteger of a field of one or two plain digits within the range:
  // blanks and control bytes but 0x1A first; the byte after the digits must
  // be here. Longer fields are left to the items.
  bool ClockField(std::uint8_t highest, std::uint8_t& value) noexcept {
    while (at_ < end_ && *at_ <= Blank && *at_ != EndOfText) ++at_;
    if (end_ - at_ < 3) return false;
    // One digit or two, told apart without a branch: the lengths come at
    // random, so a branch would be mispredicted half of the time.
    const unsigned first = at_[0] - unsigned{'0'};
    const unsigned second = at_[1] - unsigned{'0'};
    const bool two = second <= 9;
    const unsigned number = two ? first * 10 + second : first;
    const std::uint8_t after = at_[two ? 2 : 1];
    at_ += two ? 2 : 1;
    if ((first > 9) | (after > Blank) | (number > highest)) return false;
    value = static_cast<std::uint8_t>(number);
    return true;
  }

  // ReadText: up to the line end, at most capacity bytes.
  std::span<const std::uint8_t> Text(std::size_t capacity) noexcept {
    const std::uint8_t* start = at_;
    const std::uint8_t* limit =
        end_ - at_ > static_cast<std::ptrdiff_t>(capacity) ? at_ + capacity : end_;
    while (at_ < limit && !EndsText(*at_)) ++at_;
    return {start, static_cast<std::size_t>(at_ - start)};
  }

  // SkipLine: up to and with CR, LF or CR LF; the LF after a CR must be
  // here to be seen, and 0x1A would stop it.
  bool LineEnd() noexcept {
    while (at_ < end_) {
      const std::uint8_t byte = *at_++;
      if (byte == EndOfText) return false;
      if (byte == LineFeed) return true;
      if (byte == CarriageReturn) {
        if (at_ == end_) return false;
        if (*at_ == LineFeed) ++at_;
        return true;
      }
    }
    return false;
  }

  std::size_t Taken() const noexcept { return static_cast<std::size_t>(at_ - begin_); }

 private:
  static bool EndsText(std::uint8_t byte) noexcept {
    return byte == CarriageReturn || byte == LineFeed || byte == EndOfText;
  }

  const std::uint8_t* begin_;
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

}  // namespace

std::size_t ScanWholeRecord(std::span<const std::uint8_t> bytes,
                            billing::CallRecord& call) noexcept {
  RecordScanner scan(bytes);
  if (!scan.ClockField(LastHour, call.Start.Hour) ||
      !scan.ClockField(LastMinute, call.Start.Minute) ||
      !scan.ClockField(LastSecond, call.Start.Second) ||
      !scan.ClockField(LastHour, call.Finish.Hour) ||
      !scan.ClockField(LastMinute, call.Finish.Minute) ||
      !scan.ClockField(LastSecond, call.Finish.Second) || !scan.LineEnd()) {
    return 0;
  }
  const std::span<const std::uint8_t> number = scan.Text(billing::PhoneNumber::Capacity);
  // The rest of the number's line, then its end.
  scan.Text(bytes.size());
  if (!scan.LineEnd()) return 0;
  call.Number.Length = static_cast<std::uint8_t>(number.size());
  std::copy(number.begin(), number.end(), call.Number.Characters.begin());
  return scan.Taken();
}

std::size_t FormatMinutesLine(const billing::CallRecord& call,
                              std::span<std::uint8_t> room) noexcept {
  constexpr std::size_t MostDigits = 4;  // at most 1440 minutes
  const unsigned minutes = billing::BilledMinutes(call.Start, call.Finish);
  const std::size_t count =
      1 + std::size_t{minutes >= 10} + std::size_t{minutes >= 100} + std::size_t{minutes >= 1000};
  // Room for the longest line, so that each part is copied in one piece
  // and the shorter ones are written over.
  if (MostDigits + 1 + billing::PhoneNumber::Capacity + 2 > room.size()) return 0;
  // The four digits with leading zeros, and room behind them to copy from.
  const std::array<std::uint8_t, 2 * MostDigits> digits = {
      static_cast<std::uint8_t>('0' + minutes / 1000 % 10),
      static_cast<std::uint8_t>('0' + minutes / 100 % 10),
      static_cast<std::uint8_t>('0' + minutes / 10 % 10),
      static_cast<std::uint8_t>('0' + minutes % 10)};
  std::uint8_t* out = room.data();
  std::copy_n(digits.begin() + static_cast<std::ptrdiff_t>(MostDigits - count), MostDigits, out);
  out += count;
  *out++ = Blank;
  std::copy_n(call.Number.Characters.begin(), billing::PhoneNumber::Capacity, out);
  out += call.Number.Length;
  *out++ = CarriageReturn;
  *out++ = LineFeed;
  return static_cast<std::size_t>(out - room.data());
}

}  // namespace flow
