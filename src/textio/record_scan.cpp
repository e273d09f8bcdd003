#include "textio/record_scan.h"

#include <bit>
#include <cstring>

#include "platform/io_error.h"
#include "textio/characters.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define TEXTIO_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace textio {

namespace {

// The classes of 32 bytes that the plain form needs, for the word and
// SSE4.1 units, a bit per byte (bit i for byte i): digits, blanks, CRs and
// control bytes (below 0x20); and for every byte the value of the field of
// at most two digits that ends there (its digit, and ten times the digit
// before it, if that is one). The AVX2 unit tells the bytes its own way.
struct ByteClasses {
  std::uint32_t Digits = 0;
  std::uint32_t Blanks = 0;
  std::uint32_t Returns = 0;
  std::uint32_t Controls = 0;
  alignas(32) std::array<std::uint8_t, 32> Values{};
};

// A scan under way: the bytes, how many of them the records taken so far
// took, and the records. Each unit keeps the count in a local while it
// scans: the records' bytes are stored as bytes, which could be the scan's
// for all the compiler knows, and every record would then wait for the
// count to come back from memory. The AVX2 unit works on a copy of the
// whole, so that it reads the shape and the places only once; the others
// read them as they go (a copy made the word unit slower on arm64).
struct Scanning {
  std::span<const std::uint8_t> Bytes;
  RecordShape Shape;
  std::span<RecordRead> Records;
  std::size_t Taken = 0;

  std::size_t Ahead(std::size_t taken) const noexcept { return Bytes.size() - taken; }
};

constexpr std::uint64_t Ones = 0x0101010101010101u;
constexpr std::uint64_t Highs = 0x8080808080808080u;

// The fields' line of a record: the bytes up to the first CR (lineEnd),
// its digits and blanks, and where each field ends (its blank, or the CR).
struct FieldLine {
  int LineEnd = 0;
  std::uint32_t Line = 0;
  std::uint32_t Digits = 0;
  std::uint32_t Blanks = 0;
  std::uint32_t Ends = 0;
};

inline FieldLine FieldLineOf(const ByteClasses& classes) noexcept {
  FieldLine line;
  line.LineEnd = std::countr_zero(classes.Returns | 0x80000000u);
  line.Line = (std::uint32_t{1} << line.LineEnd) - 1;
  line.Digits = classes.Digits & line.Line;
  line.Blanks = classes.Blanks & line.Line;
  line.Ends = line.Blanks | (std::uint32_t{1} << line.LineEnd);
  return line;
}

// The rest of a record whose fields' line is plain, with its field values
// a byte each (values): the fields within their range (no value reaches
// the bytes' top bit), then the text's line, with no control byte up to its
// CR and no longer than its longest. The count of bytes taken, or 0.
template <std::size_t Fields>
inline std::size_t FinishRecord(const std::uint8_t* p, const ByteClasses& classes, int lineEnd,
                                std::uint64_t values, const RecordShape& shape,
                                RecordRead& record) noexcept {
  constexpr std::uint64_t FieldBytes =
      Fields == 8 ? Highs : Highs & ((std::uint64_t{1} << (8 * Fields)) - 1);
  const bool inRange = (((shape.HighestBytes | Highs) - values) & FieldBytes) == FieldBytes;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(record.Fields.data(), &values, sizeof values);
  } else {
    for (std::size_t i = 0; i < Fields; ++i) {
      record.Fields[i] = static_cast<std::uint8_t>(values >> (8 * i));
    }
  }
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

// The record from the classes of its first 32 bytes at p; the count of
// bytes taken, or 0. Every test is of data, so there is no branch in it
// but for the way out when the first line is not of the plain form.
template <std::size_t Fields>
inline std::size_t Decode(const std::uint8_t* p, const ByteClasses& classes,
                          const RecordShape& shape, RecordRead& record) noexcept {
  // Digits and single blanks up to the first CR, which must leave room for
  // the text's line.
  const FieldLine line = FieldLineOf(classes);
  const std::uint32_t digits = line.Digits;
  const std::uint32_t ends = line.Ends;
  const bool plainLine = ((digits | line.Blanks) == line.Line) & (digits & 1) &
                         ((ends & (ends >> 1)) == 0) &
                         ((digits & (digits >> 1) & (digits >> 2)) == 0) &
                         (std::popcount(ends) == static_cast<int>(Fields)) & (line.LineEnd < 28);
  if (!plainLine) return 0;
  // Each field's value is the one that ends right before its end.
  std::uint64_t values = 0;
  std::uint32_t left = ends;
  for (std::size_t i = 0; i < Fields; ++i) {
    values |= std::uint64_t{classes.Values[std::countr_zero(left) - 1]} << (8 * i);
    left &= left - 1;
  }
  return FinishRecord<Fields>(p, classes, line.LineEnd, values, shape, record);
}

// Machine words: eight bytes at a time, with the bit tricks of C
// libraries' string functions, exact for every byte.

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

void ClassifyWords(const std::uint8_t* p, ByteClasses& classes) noexcept {
  classes.Digits = classes.Blanks = classes.Returns = classes.Controls = 0;
  std::uint64_t before = 0;  // the digits of the word before, as values
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint64_t word = LoadLittleEndian(p + 8 * i);
    const std::uint64_t digitMarks = BytesAtLeast(word, '0') & BytesAtMost(word, '9');
    const std::size_t shift = 8 * i;
    classes.Digits |= BitPerByte(digitMarks) << shift;
    classes.Blanks |= BitPerByte(BytesEqual(word, Blank)) << shift;
    classes.Returns |= BitPerByte(BytesEqual(word, CarriageReturn)) << shift;
    classes.Controls |= BitPerByte(~BytesAtLeast(word, Blank) & ~word & Highs) << shift;
    // Digit values (0 where no digit), and each with ten times the one
    // before it; no byte carries into the next.
    const std::uint64_t digitBytes = (digitMarks >> 7) * 0xFF;
    const std::uint64_t digitValues = (word & digitBytes) - (Ones * '0' & digitBytes);
    const std::uint64_t tens = digitValues << 8 | before >> 56;
    std::uint64_t values = digitValues + tens * 10;
    before = digitValues;
    if constexpr (std::endian::native == std::endian::big) values = __builtin_bswap64(values);
    std::memcpy(classes.Values.data() + 8 * i, &values, sizeof values);
  }
}

static_assert(BitPerByte(BytesEqual(0x2020203132203320u, Blank)) == 0b11100101);
static_assert(BitPerByte(BytesAtLeast(0x2F30393A8041B00Du, '0') &
                         BytesAtMost(0x2F30393A8041B00Du, '9')) == 0b01100000);

// Each unit scans records one after another while they are of the plain
// form and RecordScanReach bytes lie ahead, and gives how many it took.
template <std::size_t Fields>
std::size_t ScanByWords(Scanning& scanning) noexcept {
  ByteClasses classes;
  std::size_t count = 0;
  std::size_t taken = scanning.Taken;
  for (; count < scanning.Records.size() && scanning.Ahead(taken) >= RecordScanReach; ++count) {
    const std::uint8_t* p = scanning.Bytes.data() + taken;
    ClassifyWords(p, classes);
    const std::size_t length = Decode<Fields>(p, classes, scanning.Shape, scanning.Records[count]);
    if (length == 0) break;
    taken += length;
  }
  scanning.Taken = taken;
  return count;
}

#ifdef TEXTIO_X86_VECTORS

// 16 bytes at a time: a byte is of a range when the least of it and the
// range's top is itself (unsigned, as the processor compares them).
__attribute__((target("sse4.1,popcnt"))) inline void ClassifySse(const std::uint8_t* p,
                                                                 ByteClasses& classes) {
  classes.Digits = classes.Blanks = classes.Returns = classes.Controls = 0;
  __m128i before = _mm_setzero_si128();  // the digit values of the half before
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
    const __m128i digitValues = _mm_and_si128(fromZero, digits);
    const __m128i tens = _mm_alignr_epi8(digitValues, before, 15);
    const __m128i twice = _mm_add_epi8(tens, tens);
    const __m128i eight = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
    const __m128i values = _mm_add_epi8(digitValues, _mm_add_epi8(twice, eight));
    _mm_store_si128(reinterpret_cast<__m128i*>(classes.Values.data() + 16 * half), values);
    before = digitValues;
  }
}

template <std::size_t Fields>
__attribute__((target("sse4.1,popcnt"))) std::size_t ScanBySse(Scanning& scanning) noexcept {
  ByteClasses classes;
  std::size_t count = 0;
  std::size_t taken = scanning.Taken;
  for (; count < scanning.Records.size() && scanning.Ahead(taken) >= RecordScanReach; ++count) {
    const std::uint8_t* p = scanning.Bytes.data() + taken;
    ClassifySse(p, classes);
    const std::size_t length = Decode<Fields>(p, classes, scanning.Shape, scanning.Records[count]);
    if (length == 0) break;
    taken += length;
  }
  scanning.Taken = taken;
  return count;
}

// The plain fields' lines of a count of fields, one for each choice of one
// digit or two in every field (bit i: field i has two): where its fields
// end, and where each field's digits lie among 32 bytes, the digit before
// the last (none for a field of one digit) and the last side by side, as
// shuffles of their lower and upper half (0x80: none).
struct LineForm {
  std::uint32_t Ends = 0;
  alignas(16) std::array<std::uint8_t, 16> Lower{};
  alignas(16) std::array<std::uint8_t, 16> Upper{};
};

template <std::size_t Fields>
constexpr auto LineForms = [] {
  std::array<LineForm, std::size_t{1} << Fields> forms{};
  for (std::size_t form = 0; form < forms.size(); ++form) {
    forms[form].Lower.fill(0x80);
    forms[form].Upper.fill(0x80);
    std::size_t at = 0;
    for (std::size_t i = 0; i < Fields; ++i) {
      const std::size_t end = at + 1 + ((form >> i) & 1);
      forms[form].Ends |= std::uint32_t{1} << end;
      const std::size_t last = end - 1;
      (last < 16 ? forms[form].Lower[2 * i] : forms[form].Upper[2 * i]) =
          static_cast<std::uint8_t>(last % 16);
      if ((form >> i) & 1) {
        (last - 1 < 16 ? forms[form].Lower[2 * i + 1] : forms[form].Upper[2 * i + 1]) =
            static_cast<std::uint8_t>((last - 1) % 16);
      }
      at = end + 1;
    }
  }
  return forms;
}();

// What the AVX2 unit tests every record against, from the shape: the
// largest value of each field, a 16-bit lane each (0 past the last field,
// where the digits are none), and the longest text.
struct AvxLimits {
  __m128i Highest;
  std::size_t TextLength;
};

__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline AvxLimits LimitsOf(
    const RecordShape& shape) noexcept {
  return {_mm_cvtepu8_epi16(_mm_cvtsi64_si128(static_cast<long long>(shape.HighestBytes))),
          shape.TextLength};
}

// The record at p, whose CRs from p on are returns (bit i for byte i): it
// is of the plain form when the bytes up to the first CR are a fields'
// line, the only control bytes up to the one after the second CR are
// those CRs with an LF after each, and the text between the lines is no
// longer than its longest. Of the 32 bytes only the blanks, the control
// bytes and the LFs are told: where the blanks lie says which form the
// line must be, the form where its digits are, and the digits are tested
// and made values of all at once.
template <std::size_t Fields>
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline bool DecodeByForm(
    const std::uint8_t* p, std::uint64_t returns, const AvxLimits& limits,
    RecordRead& record) noexcept {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const auto blanks = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(Blank))));
  const auto feeds = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(LineFeed))));
  const auto controls = static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(Blank - 1)), bytes)));
  // The two line ends: both within the 32 bytes, the text between them.
  // (64 where there is none.)
  const auto lineEnd = static_cast<unsigned>(_tzcnt_u64(returns));
  const auto textEnd = static_cast<unsigned>(_tzcnt_u64(_blsr_u64(returns)));
  const std::size_t textLength = textEnd - lineEnd - 2;  // huge where the lines touch
  // Nothing but their CRs and LFs is a control byte (the shifts past 31
  // concern records that the test of the text's end declines).
  const std::uint32_t feedsThere = std::uint32_t{2} << (lineEnd & 31) | std::uint32_t{2}
                                                                            << (textEnd & 31);
  const std::uint32_t stray = ((controls ^ (feedsThere | feedsThere >> 1)) | (feeds ^ feedsThere)) &
                              _bzhi_u32(~std::uint32_t{0}, textEnd + 2);
  // The fields' line: a field is of two bytes where the byte two before
  // its end is no blank and within the line.
  const std::uint32_t ends = _bzhi_u32(blanks, lineEnd) | std::uint32_t{1} << (lineEnd & 31);
  const std::uint32_t notBlanks = _bzhi_u32(~blanks, lineEnd);
  constexpr std::uint32_t FormMask = (std::uint32_t{1} << Fields) - 1;
  const LineForm& expected = LineForms<Fields>[_pext_u32(notBlanks << 2, ends) & FormMask];
  // Each test leaves a bit where it fails; one branch for all.
  const std::uint32_t wrong = stray | (expected.Ends ^ ends) | std::uint32_t{textEnd > 30} |
                              std::uint32_t{textLength > limits.TextLength};
  if (wrong != 0) return false;
  // Each field's digits side by side, the one before the last (0 where
  // there is none) ten times and the last once: every picked byte a digit,
  // every value within its range.
  const __m256i fromZero = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m128i digits = _mm_or_si128(
      _mm_shuffle_epi8(_mm256_castsi256_si128(fromZero),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(expected.Lower.data()))),
      _mm_shuffle_epi8(_mm256_extracti128_si256(fromZero, 1),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(expected.Upper.data()))));
  const __m128i values = _mm_maddubs_epi16(digits, _mm_set1_epi16(10 << 8 | 1));
  const __m128i right =
      _mm_andnot_si128(_mm_cmpgt_epi16(values, limits.Highest),
                       _mm_cmpeq_epi8(_mm_max_epu8(digits, _mm_set1_epi8(9)), _mm_set1_epi8(9)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(record.Fields.data()),
                   _mm_packus_epi16(values, values));
  std::memcpy(record.Text.data(), p + lineEnd + 2, MaxRecordText);
  record.TextLength = textLength;
  return _mm_movemask_epi8(right) == 0xFFFF;
}

// Where records begin, from the CRs alone: a record of the plain form lies
// within its first 32 bytes and ends two bytes after its second CR, where
// the next begins. Found apart from reading each record, the places let
// the records be read side by side, none waiting for the one before to be
// read. A record that the scan takes ends just there (its fields' line at
// its first CR, its text's line at the next), so the places are right up
// to the first record it declines.
constexpr std::size_t RecordsAtOnce = 64;
constexpr std::size_t RecordSpan = 32;
using ReturnWords = std::array<std::uint64_t, RecordsAtOnce * RecordSpan / 64 + 1>;

// The CRs of the bytes ahead, a bit each, 64 to a word, as far as reach (at
// most ahead, which is at least 64); the last 64 bytes ahead give the last
// word.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline void FindReturns(
    const std::uint8_t* bytes, std::size_t ahead, std::size_t reach,
    ReturnWords& returns) noexcept {
  const std::size_t words = (reach + 63) / 64;
  for (std::size_t word = 0; word < words; ++word) {
    const std::size_t at = std::min(64 * word, ahead - 64);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    const __m256i carriageReturn = _mm256_set1_epi8(CarriageReturn);
    const auto lowMask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, carriageReturn)));
    const auto highMask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, carriageReturn)));
    returns[word] = (std::uint64_t{highMask} << 32 | lowMask) >> (64 * word - at);
  }
  returns[words] = 0;
}

// The CRs from start on, as far as 64 bytes (those past the last word
// read as none).
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline std::uint64_t ReturnsFrom(
    const ReturnWords& returns, std::size_t start) noexcept {
  __extension__ using TwoWords = unsigned __int128;
  const std::size_t word = start / 64;
  const TwoWords both = static_cast<TwoWords>(returns[word + 1]) << 64 | returns[word];
  return static_cast<std::uint64_t>(both >> (start % 64));
}

// Where the record whose CRs are those would end, after its second CR.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline std::size_t LengthOfRecord(
    std::uint64_t returns) noexcept {
  return static_cast<std::size_t>(_tzcnt_u64(_blsr_u64(returns))) + 2;
}

template <std::size_t Fields>
__attribute__((target("avx2,bmi,bmi2,popcnt"))) std::size_t ScanByAvx(Scanning& scanning) noexcept {
  const Scanning local = scanning;
  const AvxLimits limits = LimitsOf(local.Shape);
  std::size_t count = 0;
  ReturnWords returns;
  while (count < local.Records.size()) {
    const std::uint8_t* const bytes = local.Bytes.data() + scanning.Taken;
    const std::size_t ahead = local.Bytes.size() - scanning.Taken;
    if (ahead < RecordScanReach) break;
    const std::size_t records = std::min(local.Records.size() - count, RecordsAtOnce);
    FindReturns(bytes, ahead, std::min(ahead, records * RecordSpan), returns);
    std::size_t start = 0;
    std::size_t read = 0;
    // The last start with RecordScanReach bytes ahead of it.
    const std::size_t lastStart = ahead - RecordScanReach;
    RecordRead* const into = local.Records.data() + count;
    for (; read < records && start <= lastStart; ++read) {
      const std::uint64_t from = ReturnsFrom(returns, start);
      if (!DecodeByForm<Fields>(bytes + start, from, limits, into[read])) break;
      start += LengthOfRecord(from);
    }
    scanning.Taken += start;
    count += read;
    if (read < records) break;
  }
  return count;
}

#endif

using PlainScan = std::size_t (*)(Scanning&) noexcept;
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

RecordsScanned ScanWith(const PlainScans& scans, std::span<const std::uint8_t> bytes,
                        const RecordShape& shape, std::span<RecordRead> records) noexcept {
  const std::size_t fields = shape.Highest.size();
  if (fields == 0 || fields > MaxRecordFields || shape.TextLength > MaxRecordText) return {};
  Scanning scanning{bytes, shape, records};
  const std::size_t count = scans[fields](scanning);
  return {count, scanning.Taken};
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

RecordsScanned ScanRecordsWith(ScanUnit unit, std::span<const std::uint8_t> bytes,
                               const RecordShape& shape, std::span<RecordRead> records) noexcept {
  if (!ScanUnitAvailable(unit)) return {};
  return ScanWith(*ScansFor(unit), bytes, shape, records);
}

RecordsScanned ScanRecords(std::span<const std::uint8_t> bytes, const RecordShape& shape,
                           std::span<RecordRead> records) noexcept {
  return ScanWith(ChosenScans(), bytes, shape, records);
}

std::size_t ReadWholeRecords(TextStream& stream, const RecordShape& shape,
                             std::span<RecordRead> records) noexcept {
  if (PendingIoError() != platform::IoError::None || stream.Mode != StreamMode::Reading) return 0;
  const RecordsScanned scanned = ScanRecords(
      {stream.Data + stream.BufferPos, stream.BufferEnd - stream.BufferPos}, shape, records);
  stream.BufferPos += static_cast<std::uint32_t>(scanned.Bytes);
  return scanned.Records;
}

}  // namespace textio
