#include "textio/record_scan.h"

#include <algorithm>
#include <cstring>

#include "textio/characters.h"

namespace textio {

namespace {

// Past this many bytes no record of the plain form can reach, so the fast
// scan needs no test of the end within it.
constexpr std::size_t PlainReach = MaxRecordFields * 3 + 2 + MaxRecordText + 2;

bool EndsText(std::uint8_t byte) noexcept {
  return byte == CarriageReturn || byte == LineFeed || byte == EndOfText;
}

// Reads the bytes of one record as the text layer's items would.
class RecordScanner {
 public:
  explicit RecordScanner(std::span<const std::uint8_t> bytes) noexcept
      : begin_(bytes.data()), at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // ReadIntegerField of a field of one or two plain digits within the
  // range: blanks and control bytes but 0x1A first; the byte after the
  // digits must be here. Longer fields are left to the items.
  bool Field(std::uint8_t highest, std::uint8_t& value) noexcept {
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
  const std::uint8_t* begin_;
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

void KeepText(std::span<const std::uint8_t> text, RecordRead& record) noexcept {
  record.TextLength = text.size();
  std::copy(text.begin(), text.end(), record.Text.begin());
}

// Eight bytes from p as one word. Which byte lands where depends on the
// machine, and nothing below depends on it: the word is only asked whether
// any of its bytes is a given one.
inline std::uint64_t LoadWord(const std::uint8_t* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Whether any byte of the word is below 0x20, a control byte (the bit trick
// of C libraries' memchr; exact for bytes below 0x80, and a byte of 0x80 or
// above is never taken for one below 0x20).
constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t Highs = 0x8080808080808080u;
inline bool HasControlByte(std::uint64_t word) noexcept {
  return ((word - Ones * Blank) & ~word & Highs) != 0;
}

// Whether the length bytes at p hold no control byte, so no CR, LF or 0x1A
// either; length from 8 to 16, read as two words that overlap where it is
// below 16. Texts with other control bytes take the slower way.
inline bool NoTextEnd(const std::uint8_t* p, std::size_t length) noexcept {
  return !HasControlByte(LoadWord(p)) && !HasControlByte(LoadWord(p + length - 8));
}

// The plain form: fields of one or two digits, one blank between them, CR
// LF after the last, a text no longer than its longest and CR LF. Gives the
// bytes taken, or 0 for anything else (the byte-by-byte scan then decides).
// The count of fields is fixed, so the loop unrolls.
template <std::size_t Fields>
std::size_t ScanPlainRecord(const std::uint8_t* begin, const RecordShape& shape,
                            RecordRead& record) noexcept {
  const std::uint8_t* at = begin;
  bool plain = true;
  for (std::size_t i = 0; i < Fields; ++i) {
    // One digit or two, told apart without a branch: the lengths come at
    // random, so a branch would be mispredicted half of the time.
    const unsigned first = at[0] - unsigned{'0'};
    const unsigned second = at[1] - unsigned{'0'};
    const bool two = second <= 9;
    const unsigned number = two ? first * 10 + second : first;
    at += two ? 2 : 1;
    constexpr std::uint8_t Between = Blank;
    const std::uint8_t separator = i + 1 < Fields ? Between : CarriageReturn;
    plain &= (first <= 9) & (number <= shape.Highest[i]) & (*at == separator);
    record.Fields[i] = static_cast<std::uint8_t>(number);
    ++at;
  }
  if (!plain || *at != LineFeed) return 0;
  const std::uint8_t* text = ++at;
  const std::size_t longest = shape.TextLength;
  if (longest >= 8 && NoTextEnd(text, longest)) {
    at = text + longest;  // a text of its longest, the common case
  } else {
    const std::uint8_t* limit = text + longest;
    while (at < limit && !EndsText(*at)) ++at;
  }
  if (at[0] != CarriageReturn || at[1] != LineFeed) return 0;
  record.TextLength = static_cast<std::size_t>(at - text);
  // All the room of the text at once: the bytes are there (PlainReach).
  std::memcpy(record.Text.data(), text, MaxRecordText);
  return static_cast<std::size_t>(at + 2 - begin);
}

using PlainScan = std::size_t (*)(const std::uint8_t*, const RecordShape&, RecordRead&) noexcept;
constexpr PlainScan PlainScans[MaxRecordFields + 1] = {nullptr,
                                                       ScanPlainRecord<1>,
                                                       ScanPlainRecord<2>,
                                                       ScanPlainRecord<3>,
                                                       ScanPlainRecord<4>,
                                                       ScanPlainRecord<5>,
                                                       ScanPlainRecord<6>,
                                                       ScanPlainRecord<7>,
                                                       ScanPlainRecord<8>};

}  // namespace

std::size_t ScanRecordByteByByte(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                                 RecordRead& record) noexcept {
  RecordScanner scan(bytes);
  for (std::size_t i = 0; i < shape.Highest.size(); ++i) {
    if (!scan.Field(shape.Highest[i], record.Fields[i])) return 0;
  }
  if (!scan.LineEnd()) return 0;
  const std::span<const std::uint8_t> text = scan.Text(shape.TextLength);
  // The rest of the text's line, then its end.
  scan.Text(bytes.size());
  if (!scan.LineEnd()) return 0;
  KeepText(text, record);
  return scan.Taken();
}

std::size_t ScanRecord(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                       RecordRead& record) noexcept {
  const std::size_t fields = shape.Highest.size();
  if (bytes.size() >= PlainReach && fields > 0 && fields <= MaxRecordFields) {
    if (const std::size_t taken = PlainScans[fields](bytes.data(), shape, record); taken > 0) {
      return taken;
    }
  }
  return ScanRecordByteByByte(bytes, shape, record);
}

}  // namespace textio
