#include "textio/record_scan.h"

#include <bit>
#include <cstring>

#include "textio/characters.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define TEXTIO_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace textio {

namespace {

// The classes of 32 bytes that the plain form needs, a bit per byte (bit i
// for byte i): digits, blanks, CRs and control bytes (below 0x20).
struct ByteClasses {
  std::uint32_t Digits = 0;
  std::uint32_t Blanks = 0;
  std::uint32_t Returns = 0;
  std::uint32_t Controls = 0;
};

// The record from the classes of its first 32 bytes at p; the count of
// bytes taken, or 0. Every test is of data, so there is no branch in it
// but for the way out when the first line is not of the plain form.
template <std::size_t Fields>
inline std::size_t Decode(const std::uint8_t* p, const ByteClasses& classes,
                          const RecordShape& shape, RecordRead& record) noexcept {
  // The fields' line: digits and single blanks up to the first CR, which
  // must leave room for the text's line.
  const int lineEnd = std::countr_zero(classes.Returns | 0x80000000u);
  const std::uint32_t line = (std::uint32_t{1} << lineEnd) - 1;
  const std::uint32_t digits = classes.Digits & line;
  const std::uint32_t blanks = classes.Blanks & line;
  const std::uint32_t ends = blanks | (std::uint32_t{1} << lineEnd);  // where each field ends
  const bool plainLine = ((digits | blanks) == line) & (digits & 1) & ((ends & (ends >> 1)) == 0) &
                         ((digits & (digits >> 1) & (digits >> 2)) == 0) &
                         (std::popcount(ends) == static_cast<int>(Fields)) & (lineEnd < 28);
  if (!plainLine) return 0;
  // One digit or two, each field told apart by the digit before its last.
  std::uint32_t left = ends;
  bool inRange = true;
  for (std::size_t i = 0; i < Fields; ++i) {
    const int end = std::countr_zero(left);
    left &= left - 1;
    const unsigned two = ((digits << 1) >> (end - 1)) & 1;
    const unsigned value = unsigned(p[end - 1] - '0') + 10 * two * unsigned(p[end - 1 - two] - '0');
    inRange &= value <= shape.Highest[i];
    record.Fields[i] = static_cast<std::uint8_t>(value);
  }
  // The text's line: no control byte up to its CR, no longer than its longest.
  const int textStart = lineEnd + 2;
  const int textEnd =
      std::countr_zero((classes.Returns & (~std::uint32_t{0} << textStart)) | 0x80000000u);
  const std::uint32_t text = ((std::uint32_t{1} << textEnd) - 1) & (~std::uint32_t{0} << textStart);
  const std::size_t textLength = static_cast<std::size_t>(textEnd - textStart);
  const bool plainText = (p[lineEnd + 1] == LineFeed) & (textEnd < 31) &
                         (p[textEnd + 1] == LineFeed) & ((classes.Controls & text) == 0) &
                         (textLength <= shape.TextLength);
  std::memcpy(record.Text.data(), p + textStart, MaxRecordText);
  record.TextLength = textLength;
  return (inRange & plainText) ? static_cast<std::size_t>(textEnd + 2) : 0;
}

// Machine words: eight bytes at a time, with the bit tricks of C
// libraries' string functions, exact for every byte.
constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t Highs = 0x8080808080808080u;

inline std::uint64_t LoadLittleEndian(const std::uint8_t* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of every byte of marks, one bit a byte.
constexpr std::uint32_t BitPerByte(std::uint64_t marks) noexcept {
  return static_cast<std::uint32_t>(((marks >> 7) * 0x0102040810204080u) >> 56);
}

constexpr std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t byte) noexcept {
  const std::uint64_t x = word ^ (Ones * byte);
  return ~(((x & ~Highs) + ~Highs) | x) & Highs;
}

// Bytes below 0x80 whose low seven bits are at least low (and, with high,
// at most high).
constexpr std::uint64_t BytesAtLeast(std::uint64_t word, std::uint8_t low) noexcept {
  return ((word | Highs) - Ones * low) & ~word & Highs;
}
constexpr std::uint64_t BytesAtMost(std::uint64_t word, std::uint8_t high) noexcept {
  return ((Ones * high | Highs) - (word & ~Highs)) & ~word & Highs;
}

ByteClasses ClassifyWords(const std::uint8_t* p) noexcept {
  ByteClasses classes;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint64_t word = LoadLittleEndian(p + 8 * i);
    const std::size_t shift = 8 * i;
    classes.Digits |= BitPerByte(BytesAtLeast(word, '0') & BytesAtMost(word, '9')) << shift;
    classes.Blanks |= BitPerByte(BytesEqual(word, Blank)) << shift;
    classes.Returns |= BitPerByte(BytesEqual(word, CarriageReturn)) << shift;
    classes.Controls |= BitPerByte(~BytesAtLeast(word, Blank) & ~word & Highs) << shift;
  }
  return classes;
}

static_assert(BitPerByte(BytesEqual(0x2020203132203320u, Blank)) == 0b11100101);
static_assert(BitPerByte(BytesAtLeast(0x2F30393A8041B00Du, '0') &
                         BytesAtMost(0x2F30393A8041B00Du, '9')) == 0b01100000);

template <std::size_t Fields>
std::size_t ScanByWords(const std::uint8_t* p, const RecordShape& shape,
                        RecordRead& record) noexcept {
  return Decode<Fields>(p, ClassifyWords(p), shape, record);
}

#ifdef TEXTIO_X86_VECTORS

// 16 bytes at a time: a byte is of a range when the least of it and the
// range's top is itself (unsigned, as the processor compares them).
__attribute__((target("sse4.1,popcnt"))) inline ByteClasses ClassifySse(const std::uint8_t* p) {
  ByteClasses classes;
  for (std::size_t half = 0; half < 2; ++half) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * half));
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const __m128i blanks = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Blank));
    const __m128i returns = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(CarriageReturn));
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(Blank - 1)), bytes);
    const std::size_t shift = 16 * half;
    classes.Digits |= static_cast<std::uint32_t>(_mm_movemask_epi8(digits)) << shift;
    classes.Blanks |= static_cast<std::uint32_t>(_mm_movemask_epi8(blanks)) << shift;
    classes.Returns |= static_cast<std::uint32_t>(_mm_movemask_epi8(returns)) << shift;
    classes.Controls |= static_cast<std::uint32_t>(_mm_movemask_epi8(controls)) << shift;
  }
  return classes;
}

template <std::size_t Fields>
__attribute__((target("sse4.1,popcnt"))) std::size_t ScanBySse(const std::uint8_t* p,
                                                               const RecordShape& shape,
                                                               RecordRead& record) noexcept {
  return Decode<Fields>(p, ClassifySse(p), shape, record);
}

// All 32 bytes at a time.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline ByteClasses ClassifyAvx(
    const std::uint8_t* p) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i fromZero = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i digits =
      _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8(9)), fromZero);
  const __m256i blanks = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(Blank));
  const __m256i returns = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(CarriageReturn));
  const __m256i controls =
      _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(Blank - 1)), bytes);
  ByteClasses classes;
  classes.Digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(digits));
  classes.Blanks = static_cast<std::uint32_t>(_mm256_movemask_epi8(blanks));
  classes.Returns = static_cast<std::uint32_t>(_mm256_movemask_epi8(returns));
  classes.Controls = static_cast<std::uint32_t>(_mm256_movemask_epi8(controls));
  return classes;
}

template <std::size_t Fields>
__attribute__((target("avx2,bmi,bmi2,popcnt"))) std::size_t ScanByAvx(const std::uint8_t* p,
                                                                      const RecordShape& shape,
                                                                      RecordRead& record) noexcept {
  return Decode<Fields>(p, ClassifyAvx(p), shape, record);
}

#endif

using PlainScan = std::size_t (*)(const std::uint8_t*, const RecordShape&, RecordRead&) noexcept;
using PlainScans = std::array<PlainScan, MaxRecordFields + 1>;

template <template <std::size_t> typename Unit, std::size_t... Fields>
constexpr PlainScans ScansOf(std::index_sequence<Fields...>) noexcept {
  return {nullptr, Unit<Fields + 1>::Scan...};
}

template <std::size_t Fields>
struct Words {
  static constexpr PlainScan Scan = ScanByWords<Fields>;
};
#ifdef TEXTIO_X86_VECTORS
template <std::size_t Fields>
struct Sse {
  static constexpr PlainScan Scan = ScanBySse<Fields>;
};
template <std::size_t Fields>
struct Avx {
  static constexpr PlainScan Scan = ScanByAvx<Fields>;
};
#endif

constexpr auto FieldCounts = std::make_index_sequence<MaxRecordFields>{};

const PlainScans* ScansFor(ScanUnit unit) noexcept {
  static constexpr PlainScans ByWords = ScansOf<Words>(FieldCounts);
#ifdef TEXTIO_X86_VECTORS
  static constexpr PlainScans BySse = ScansOf<Sse>(FieldCounts);
  static constexpr PlainScans ByAvx = ScansOf<Avx>(FieldCounts);
  if (unit == ScanUnit::Avx2) return &ByAvx;
  if (unit == ScanUnit::Sse41) return &BySse;
#endif
  return unit == ScanUnit::Words ? &ByWords : nullptr;
}

// The widest unit the processor has, chosen once.
const PlainScans& ChosenScans() noexcept {
  static const PlainScans* const chosen = [] {
    for (const ScanUnit unit : {ScanUnit::Avx2, ScanUnit::Sse41}) {
      if (ScanUnitAvailable(unit)) return ScansFor(unit);
    }
    return ScansFor(ScanUnit::Words);
  }();
  return *chosen;
}

std::size_t ScanWith(const PlainScans& scans, std::span<const std::uint8_t> bytes,
                     const RecordShape& shape, RecordRead& record) noexcept {
  const std::size_t fields = shape.Highest.size();
  if (bytes.size() < RecordScanReach || fields == 0 || fields > MaxRecordFields ||
      shape.TextLength > MaxRecordText) {
    return 0;
  }
  return scans[fields](bytes.data(), shape, record);
}

}  // namespace

bool ScanUnitAvailable(ScanUnit unit) noexcept {
#ifdef TEXTIO_X86_VECTORS
  if (unit == ScanUnit::Avx2) {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }
  if (unit == ScanUnit::Sse41) {
    return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
  }
#endif
  return unit == ScanUnit::Words;
}

std::size_t ScanRecordWith(ScanUnit unit, std::span<const std::uint8_t> bytes,
                           const RecordShape& shape, RecordRead& record) noexcept {
  if (!ScanUnitAvailable(unit)) return 0;
  return ScanWith(*ScansFor(unit), bytes, shape, record);
}

std::size_t ScanRecord(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                       RecordRead& record) noexcept {
  return ScanWith(ChosenScans(), bytes, shape, record);
}

}  // namespace textio
