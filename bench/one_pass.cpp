// The benchmark's floor: the job of the program done in one tight pass, with
// nothing of its dialogue, streams or checks. It reads hivasok.txt 256 KiB
// at a time, takes records of the plain form the generator writes (six
// fields of one or two digits with one blank between them, CR LF, the
// number, CR LF) with no test of anything else, finds the number's end with
// one vector compare where the processor has one, writes percek.txt 1 MiB
// at a time and prints the five summary lines. The benchmark checks that it
// writes the same percek.txt as the program.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "billing/call_rules.h"
#include "billing/call_statistics.h"
#include "textio/decimal_digits.h"
#include "textio/fixed_text.h"

namespace {

constexpr std::size_t ReadSize = std::size_t{256} * 1024;
constexpr std::size_t WriteSize = std::size_t{1024} * 1024;
// No record of the plain form is longer; the bytes past a record are read
// as a whole word or vector.
constexpr std::size_t Reach = 64;

std::vector<std::uint8_t> Out(WriteSize + Reach);
std::size_t OutEnd = 0;

void Flush(int handle) {
  std::size_t done = 0;
  while (done < OutEnd) {
    const ssize_t n = ::write(handle, Out.data() + done, OutEnd - done);
    if (n <= 0) std::_Exit(1);
    done += static_cast<std::size_t>(n);
  }
  OutEnd = 0;
}

// One or two digits at p, and the byte after them: the value, and p moved
// past the field and its separator.
inline std::uint8_t Field(const std::uint8_t*& p) {
  const unsigned first = p[0] - unsigned{'0'};
  const unsigned second = p[1] - unsigned{'0'};
  const bool two = second <= 9;
  p += 2 + two;
  return static_cast<std::uint8_t>(two ? first * 10 + second : first);
}

// The count of bytes before the number's CR.
inline std::size_t NumberLength(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned returns =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
  return static_cast<std::size_t>(std::countr_zero(returns | 0x10000u));
#else
  std::size_t length = 0;
  while (p[length] != '\r') ++length;
  return length;
#endif
}

}  // namespace

int main() {
  const int log = ::open("hivasok.txt", O_RDONLY);
  const int minutesFile = ::open("percek.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (log < 0 || minutesFile < 0) return 2;
  billing::CallFigures figures;
  std::vector<std::uint8_t> buffer(ReadSize + 3 * Reach);
  std::size_t kept = 0;
  for (bool ended = false; !ended;) {
    const ssize_t n = ::read(log, buffer.data() + kept, ReadSize);
    if (n < 0) return 3;
    ended = n == 0;
    const std::uint8_t* p = buffer.data();
    const std::uint8_t* end = buffer.data() + kept + static_cast<std::size_t>(n);
    // Records with a whole reach of bytes behind them; at the end of the
    // log, every record (the buffer's spare room is zeros).
    const std::uint8_t* limit = ended ? end : end - Reach;
    std::memset(buffer.data() + kept + n, 0, Reach);
    billing::CallRecord call;
    while (p < limit) {
      call.Start = {Field(p), Field(p), Field(p)};
      call.Finish = {Field(p), Field(p), Field(p)};
      ++p;  // the LF
      const std::size_t length = NumberLength(p);
      call.Number.Length = static_cast<std::uint8_t>(length);
      std::memcpy(call.Number.Characters.data(), p, billing::PhoneNumber::Capacity);
      const unsigned minutes = figures.Add(call);
      std::uint8_t* out = Out.data() + OutEnd;
      std::uint8_t* digits = textio::FormatDecimal(minutes, out + 4);
      const std::size_t count = static_cast<std::size_t>(out + 4 - digits);
      std::memmove(out, digits, 4);
      out[count] = ' ';
      std::memcpy(out + count + 1, p, 16);
      out[count + 1 + length] = '\r';
      out[count + 2 + length] = '\n';
      OutEnd += count + 3 + length;
      if (OutEnd > WriteSize) Flush(minutesFile);
      p += length + 2;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  Flush(minutesFile);
  ::close(log);
  ::close(minutesFile);
  const billing::MinutesByKind minutes = figures.Minutes();
  const std::string_view charge = textio::FixedText(figures.Charge().Total, 2).View();
  std::printf(
      "A csúcsidôs hívások száma: %llu\r\nA csúcsidôn kívüli hívások száma: %llu\r\n"
      "A mobil számos hívások számlázott percei: %llu\r\n"
      "A vezetékes hívások számlázott percei:%llu\r\nA csúcsdíjas hívásokért fizetendô : %.*s\r\n",
      static_cast<unsigned long long>(figures.PeakCalls()),
      static_cast<unsigned long long>(figures.Calls() - figures.PeakCalls()),
      static_cast<unsigned long long>(minutes.Mobile),
      static_cast<unsigned long long>(minutes.Landline), static_cast<int>(charge.size()),
      charge.data());
  return 0;
}
