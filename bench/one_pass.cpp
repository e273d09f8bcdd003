// The benchmark's floor: the program's job on a log of plain records, done
// in one tight pass and written apart from the program, with none of its
// code: no dialogue, no streams, no statement sites, no test of a record
// beyond what parsing it needs (the generator writes nothing else; a record
// it cannot parse ends it with exit code 3). It reads hivasok.txt 64 KiB
// at a time and finds its CRs first; then, 64 records at a time, takes
// each record from one 32-byte load and bills it with a few integer
// operations, then puts their minutes lines, three stores each, then adds
// their figures; it writes percek.txt 64 KiB at a time. The charge is the
// six-byte sum of the peak terms in record order, bit for bit, by exact
// integer arithmetic. The benchmark checks that it writes the same
// percek.txt as the program. It needs AVX2 and BMI2 (exit code 4).
//
// It prints the five summary lines with the charge to the cent, rounded
// half up from its exact value (the program's own digit generation can
// differ in the last digit; the benchmark compares the minutes file).
#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t ReadSize = std::size_t{64} * 1024;
constexpr std::size_t WriteSize = std::size_t{64} * 1024;
constexpr std::size_t Reach = 64;  // bytes a record's parse may look at
constexpr unsigned MostMinutes = 1440;
constexpr unsigned TermsOfAKind = MostMinutes + 1;

[[noreturn]] void Fail(const char* why, int code) {
  std::fprintf(stderr, "one_pass: %s\n", why);
  std::exit(code);
}

// Six-byte values of the charge, all positive, as exact counts of 2^-40:
// a six-byte value has a 40-bit significand, and every sum here is the
// exact sum rounded to 40 significant bits, ties away from zero.
__extension__ using Wide = unsigned __int128;
constexpr int Fraction = 40;

int BitLength(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(x);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

Wide Round(Wide x) {
  const int length = BitLength(x);
  if (length <= 40) return x;
  const int drop = length - 40;
  return ((x + (Wide{1} << (drop - 1))) >> drop) << drop;
}

// 69.175 as the program stores it: the significand 0x8A5999999A times 2^-33.
constexpr std::uint64_t MobileSignificand = 0x8A5999999Au;

// The peak term of each kind and count of minutes: the landline ones
// first, then the mobile ones; the first (no minutes) is zero.
const std::array<Wide, 2 * TermsOfAKind> Terms = [] {
  std::array<Wide, 2 * TermsOfAKind> terms{};
  for (unsigned m = 0; m <= MostMinutes; ++m) {
    terms[m] = Wide{m * 30u} << Fraction;
    terms[TermsOfAKind + m] = Round(Wide{m} * MobileSignificand) << (Fraction - 33);
  }
  return terms;
}();

// The running charge. The terms wait in a list; a list is added at once
// where the total is at least 1 and stays below its next power of two:
// each sum then rounds at the total's last place, which the total's own
// bits do not reach, so the list adds the sum of its terms rounded there.
// Elsewhere the terms go one by one.
struct Charge {
  Wide Total = 0;
  int RoundedDrop = -1;  // the last place the rounded terms are of
  std::array<std::uint64_t, 2 * TermsOfAKind> Rounded{};
  std::array<std::uint16_t, 4096> Waiting{};
  std::size_t Count = 0;

  [[gnu::noinline]] void AddWaiting() {
    const int length = BitLength(Total);
    if (length > 40) {
      const int drop = length - 40;
      if (drop != RoundedDrop) {
        for (std::size_t i = 0; i < Terms.size(); ++i) {
          Rounded[i] = static_cast<std::uint64_t>((Terms[i] + (Wide{1} << (drop - 1))) >> drop);
        }
        RoundedDrop = drop;
      }
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::size_t i = 0;
      for (; i + 2 <= Count; i += 2) {
        a += Rounded[Waiting[i]];
        b += Rounded[Waiting[i + 1]];
      }
      if (i < Count) a += Rounded[Waiting[i]];
      const Wide sum = Total + (Wide{a + b} << drop);
      if (BitLength(sum) == length) {
        Total = sum;
        Count = 0;
        return;
      }
    }
    for (std::size_t i = 0; i < Count; ++i) Total = Round(Terms[Waiting[i]] + Total);
    Count = 0;
  }
};

// The text of every count of minutes and a blank after it, in the first
// bytes of a word, and its length in the last byte.
const std::array<std::uint64_t, TermsOfAKind> MinutesWords = [] {
  std::array<std::uint64_t, TermsOfAKind> words{};
  for (unsigned m = 0; m <= MostMinutes; ++m) {
    char text[8] = {};
    const int length = std::snprintf(text, sizeof text, "%u ", m);
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    words[m] = word | std::uint64_t(length) << 56;
  }
  return words;
}();

// The six fields' line of one or two digits each: for each choice (bit i:
// field i has two), where its fields end and where their digits lie, as
// shuffles of the lower and upper 16 bytes that put each field in a 16-bit
// lane, tens digit high: the start's hour and minute, the finish's hour
// and minute, the start's second and the finish's, each alone in a pair.
struct Form {
  std::uint32_t Ends = 0;
  alignas(16) std::array<std::uint8_t, 16> Lower{};
  alignas(16) std::array<std::uint8_t, 16> Upper{};
};
constexpr int LaneOfField[6] = {0, 1, 4, 2, 3, 6};

const std::array<Form, 64> Forms = [] {
  std::array<Form, 64> forms{};
  for (unsigned form = 0; form < 64; ++form) {
    forms[form].Lower.fill(0x80);
    forms[form].Upper.fill(0x80);
    unsigned at = 0;
    for (int field = 0; field < 6; ++field) {
      const unsigned digits = 1 + ((form >> field) & 1);
      const unsigned end = at + digits;
      forms[form].Ends |= 1u << end;
      const auto put = [&](unsigned byte, int slot) {
        (byte < 16 ? forms[form].Lower : forms[form].Upper)[2 * LaneOfField[field] + slot] =
            static_cast<std::uint8_t>(byte % 16);
      };
      put(end - 1, 0);
      if (digits == 2) put(end - 2, 1);
      at = end + 1;
    }
  }
  return forms;
}();

// The calls of each kind and count of minutes, in the terms' order, and
// the peak calls.
struct Figures {
  std::array<std::uint32_t, 2 * TermsOfAKind> Calls{};
  std::uint64_t Peak = 0;
};

// The first two bytes of a number, a bit each, that make it mobile.
const std::array<std::uint64_t, 1024> MobileKeys = [] {
  std::array<std::uint64_t, 1024> keys{};
  for (const char* prefix : {"39", "41", "71"}) {
    const unsigned key =
        static_cast<unsigned char>(prefix[0]) | static_cast<unsigned char>(prefix[1]) << 8;
    keys[key >> 6] |= std::uint64_t{1} << (key & 63);
  }
  return keys;
}();

std::array<std::uint8_t, WriteSize + 64 * 32> Out;  // and a batch's lines past it

[[gnu::noinline]] void WriteAll(int handle, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(handle, bytes, count);
    if (n <= 0) Fail("cannot write percek.txt", 1);
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

// One record's parts: the start's and the finish's minute of the day and
// second, and its number, with at least 16 bytes readable from it.
struct Call {
  unsigned From, To, StartSecond, FinishSecond;
  const std::uint8_t* Number;
  std::size_t Length;
};

// A record the fast way cannot take, at p, of the generator's form: one
// or two digits a field, one blank between, CR LF, a number of at most 14,
// CR LF, read into call (its number copied to room). Gives its length, or
// 0 when it does not end before end.
[[gnu::noinline]] std::size_t ParseSlowly(const std::uint8_t* p, const std::uint8_t* end,
                                          Call& call, std::array<std::uint8_t, 16>& room) {
  unsigned fields[6];
  const std::uint8_t* q = p;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      if (q == end) return 0;
      if (*q++ != ' ') Fail("not a plain log", 3);
    }
    unsigned value = 0;
    int digits = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q, ++digits) value = value * 10 + (*q - '0');
    if (q == end) return 0;
    if (digits == 0 || digits > 2) Fail("not a plain log", 3);
    fields[i] = value;
  }
  if (end - q < 2) return 0;
  if (q[0] != '\r' || q[1] != '\n') Fail("not a plain log", 3);
  const std::uint8_t* const number = q + 2;
  const std::uint8_t* r = number;
  while (r < end && *r != '\r') ++r;
  if (end - r < 2) return 0;
  const auto length = static_cast<std::size_t>(r - number);
  if (r[1] != '\n' || length > 14) Fail("not a plain log", 3);
  room.fill(0);
  std::memcpy(room.data(), number, length);
  call = {fields[0] * 60 + fields[1],
          fields[3] * 60 + fields[4],
          fields[2],
          fields[5],
          room.data(),
          length};
  return static_cast<std::size_t>(r + 2 - p);
}

// The CRs among count bytes at p (zeros follow them), a bit each, 64 to a
// word, and a word of none after them.
__attribute__((target("avx2,bmi,bmi2"))) void FindReturns(const std::uint8_t* p, std::size_t count,
                                                          std::uint64_t* returns) {
  const __m256i cr = _mm256_set1_epi8('\r');
  std::size_t word = 0;
  for (std::size_t at = 0; at < count; at += 64, ++word) {
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at)), cr)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 32)), cr)));
    returns[word] = std::uint64_t{high} << 32 | low;
  }
  returns[word] = 0;
}

std::vector<std::uint64_t> Returns(ReadSize / 64 + 8);

// Records from p to end (zeros follow it); gives where the first that does
// not end before end begins. A record's two line ends are its two CRs, found
// beforehand, so that no record waits for the one before it to be read.
// What changes for every record is kept in locals: the lines' bytes are
// stored as bytes, which could alias anything in memory.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) const std::uint8_t* BillRecords(
    const std::uint8_t* p, const std::uint8_t* end, Figures& figures, Charge& charge,
    std::size_t& outEnd, int minutesFile) {
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i tensAndUnits = _mm_set1_epi16(10 << 8 | 1);
  const __m128i hoursAndMinutes = _mm_setr_epi16(60, 1, 60, 1, 1, 0, 1, 0);
  std::uint32_t* const counts = figures.Calls.data();
  std::uint64_t peakCalls = figures.Peak;
  std::uint8_t* out = Out.data() + outEnd;
  std::uint8_t* const full = Out.data() + WriteSize;
  std::size_t waiting = charge.Count;
  std::uint16_t* const terms = charge.Waiting.data();
  const auto size = static_cast<std::size_t>(end - p);
  const std::uint64_t* const returns = Returns.data();
  FindReturns(p, size, Returns.data());
  std::size_t start = 0;
  // Records a batch at a time: read and billed, then their lines, then
  // their figures, each a loop of its own with nothing to wait for.
  constexpr std::size_t Batch = 64;
  std::array<std::uint16_t, Batch> kinds;
  std::array<std::uint16_t, Batch> billed;
  std::array<std::uint8_t, Batch> peaks;
  std::array<const std::uint8_t*, Batch> numbers;
  std::array<std::uint8_t, Batch> lengths;
  std::array<std::array<std::uint8_t, 16>, Batch> rooms;
  for (bool more = true; more;) {
    std::size_t count = 0;
    for (; count < Batch; ++count) {
      if (start >= size) {
        more = false;
        break;
      }
      // The CRs from the record's start on, as far as 64 bytes.
      __extension__ using TwoWords = unsigned __int128;
      const std::uint64_t from = static_cast<std::uint64_t>(
          (static_cast<TwoWords>(returns[start / 64 + 1]) << 64 | returns[start / 64]) >>
          (start % 64));
      const std::size_t lineEnd = _tzcnt_u64(from);
      const std::size_t textEnd = _tzcnt_u64(_blsr_u64(from));
      if (start + textEnd + 2 > size) {  // its LF is not read yet
        more = false;
        break;
      }
      const std::uint8_t* const record = p + start;
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record));
      const auto blanks =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, blank)));
      const std::uint32_t ends =
          _bzhi_u32(blanks, static_cast<unsigned>(lineEnd)) | 1u << (lineEnd & 31);
      const Form& form =
          Forms[_pext_u32(_bzhi_u32(~blanks, static_cast<unsigned>(lineEnd)) << 2, ends) & 63];
      Call call;
      if ((form.Ends != ends) | (textEnd > 30) | (textEnd - lineEnd - 2 > 14)) [[unlikely]] {
        const std::size_t length = ParseSlowly(record, end, call, rooms[count]);
        if (length == 0) {
          more = false;
          break;
        }
        start += length;
      } else {
        // The digits picked (none where a field has one), less '0'.
        const __m128i picked = _mm_or_si128(
            _mm_shuffle_epi8(_mm256_castsi256_si128(bytes),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(form.Lower.data()))),
            _mm_shuffle_epi8(_mm256_extracti128_si256(bytes, 1),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(form.Upper.data()))));
        const __m128i times = _mm_madd_epi16(
            _mm_maddubs_epi16(_mm_subs_epu8(picked, zero), tensAndUnits), hoursAndMinutes);
        const auto fromTo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(times));
        const auto seconds = static_cast<std::uint64_t>(_mm_extract_epi64(times, 1));
        call = {static_cast<std::uint32_t>(fromTo),
                static_cast<std::uint32_t>(fromTo >> 32),
                static_cast<std::uint32_t>(seconds),
                static_cast<std::uint32_t>(seconds >> 32),
                record + lineEnd + 2,
                textEnd - lineEnd - 2};
        start += textEnd + 2;
      }
      // The call billed: every started minute, past midnight a day more.
      const int between =
          static_cast<int>((call.To - call.From) * 60 + call.FinishSecond - call.StartSecond);
      const auto minutes = static_cast<unsigned>(between + (between < 0 ? 86400 : 0) + 59) / 60;
      std::uint16_t first;
      std::memcpy(&first, call.Number, sizeof first);
      const bool mobile = (call.Length >= 2) & ((MobileKeys[first >> 6] >> (first & 63)) & 1);
      // The kind and minutes: the place of the call's count and of its term.
      kinds[count] = static_cast<std::uint16_t>(minutes + (TermsOfAKind & (0u - mobile)));
      billed[count] = static_cast<std::uint16_t>(minutes);
      peaks[count] = call.From * 60 + call.StartSecond - 7 * 3600u <= 11 * 3600u;
      numbers[count] = call.Number;
      lengths[count] = static_cast<std::uint8_t>(call.Length);
    }
    // The lines: the minutes and a blank, then the number, and its CR LF
    // with it, put again after the number.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t word = MinutesWords[billed[i]];
      const std::size_t minutesLength = word >> 56;
      std::memcpy(out, &word, sizeof word);
      std::memcpy(out + minutesLength, numbers[i], 16);
      out += minutesLength + lengths[i];
      std::memcpy(out, "\r\n", 2);
      out += 2;
    }
    if (out >= full) {
      WriteAll(minutesFile, Out.data(), WriteSize);
      std::memcpy(Out.data(), full, static_cast<std::size_t>(out - full));
      out -= WriteSize;
    }
    // The figures.
    if (waiting + count > charge.Waiting.size()) {
      charge.Count = waiting;
      charge.AddWaiting();
      waiting = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
      ++counts[kinds[i]];
      peakCalls += peaks[i];
      terms[waiting + i] = static_cast<std::uint16_t>(kinds[i] & (0u - peaks[i]));
    }
    waiting += count;
  }
  figures.Peak = peakCalls;
  charge.Count = waiting;
  outEnd = static_cast<std::size_t>(out - Out.data());
  return p + start;
}

}  // namespace

int main() {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2")) {
    Fail("needs AVX2 and BMI2", 4);
  }
  const int log = ::open("hivasok.txt", O_RDONLY);
  const int minutesFile = ::open("percek.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (log < 0 || minutesFile < 0) Fail("cannot open the files", 2);
  static Figures figures;
  static Charge charge;
  std::size_t outEnd = 0;
  // Room for a read and what the one before left, and zeros after the end.
  std::vector<std::uint8_t> buffer(ReadSize + 4 * Reach);
  std::size_t kept = 0;
  for (bool ended = false; !ended;) {
    const ssize_t n = ::read(log, buffer.data() + kept, ReadSize);
    if (n < 0) Fail("cannot read hivasok.txt", 1);
    ended = n == 0;
    const std::size_t size = kept + static_cast<std::size_t>(n);
    std::memset(buffer.data() + size, 0, 2 * Reach);
    const std::uint8_t* const first = buffer.data();
    const std::uint8_t* const stop =
        BillRecords(first, first + size, figures, charge, outEnd, minutesFile);
    kept = static_cast<std::size_t>(first + size - stop);
    std::memmove(buffer.data(), stop, kept);
  }
  if (kept != 0) Fail("not a plain log", 3);
  WriteAll(minutesFile, Out.data(), outEnd);
  ::close(log);
  ::close(minutesFile);
  charge.AddWaiting();
  std::uint64_t calls = 0;
  std::uint64_t mobile = 0;
  std::uint64_t landline = 0;
  for (unsigned m = 0; m <= MostMinutes; ++m) {
    calls += figures.Calls[m] + figures.Calls[TermsOfAKind + m];
    landline += std::uint64_t{figures.Calls[m]} * m;
    mobile += std::uint64_t{figures.Calls[TermsOfAKind + m]} * m;
  }
  const Wide cents = (charge.Total * 100 + (Wide{1} << (Fraction - 1))) >> Fraction;
  std::printf(
      "A csúcsidôs hívások száma: %llu\r\nA csúcsidôn kívüli hívások száma: %llu\r\n"
      "A mobil számos hívások számlázott percei: %llu\r\n"
      "A vezetékes hívások számlázott percei:%llu\r\nA csúcsdíjas hívásokért fizetendô : "
      "%llu.%02u\r\n",
      static_cast<unsigned long long>(figures.Peak),
      static_cast<unsigned long long>(calls - figures.Peak),
      static_cast<unsigned long long>(mobile), static_cast<unsigned long long>(landline),
      static_cast<unsigned long long>(cents / 100), static_cast<unsigned>(cents % 100));
  return 0;
}
