// The benchmark's floor: the job of the program done in one tight pass, with
// nothing of its dialogue, streams or checks. It reads hivasok.txt 256 KiB
// at a time, takes records of the plain form the generator writes (six
// fields of plain digits on one line, the number on the next, CR LF line
// ends), writes percek.txt 1 MiB at a time and prints the five summary
// lines. The benchmark checks that it writes the same percek.txt as the
// program.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "billing/call_rules.h"
#include "billing/call_statistics.h"
#include "textio/fixed_text.h"

namespace {

constexpr std::size_t ReadSize = std::size_t{256} * 1024;
constexpr std::size_t WriteSize = std::size_t{1024} * 1024;

struct Output {
  int Handle;
  std::vector<char> Bytes = std::vector<char>(WriteSize + 64);
  std::size_t End = 0;

  void Flush() {
    std::size_t done = 0;
    while (done < End) {
      const ssize_t n = ::write(Handle, Bytes.data() + done, End - done);
      if (n <= 0) std::_Exit(1);
      done += static_cast<std::size_t>(n);
    }
    End = 0;
  }
  char* Room() {
    if (End > WriteSize) Flush();
    return Bytes.data() + End;
  }
};

// One record from p, which ends before end; the position after it, or
// nullptr when it does not lie whole there. Its two line ends are found
// first, so the fields are read with no test of the end.
const char* TakeRecord(const char* p, const char* end, billing::CallRecord& call) {
  const auto* times =
      static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (times == nullptr) return nullptr;
  const auto* line = static_cast<const char*>(
      std::memchr(times + 1, '\n', static_cast<std::size_t>(end - times - 1)));
  if (line == nullptr) return nullptr;
  std::uint8_t fields[6];
  for (std::uint8_t& field : fields) {
    while (*p == ' ') ++p;
    unsigned value = static_cast<unsigned>(*p++ - '0');
    if (*p != ' ' && *p != '\r') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    field = static_cast<std::uint8_t>(value);
  }
  const char* number = times + 1;
  const std::size_t length = static_cast<std::size_t>(line - 1 - number);
  call.Start = {fields[0], fields[1], fields[2]};
  call.Finish = {fields[3], fields[4], fields[5]};
  call.Number.Length = static_cast<std::uint8_t>(length < 10 ? length : 10);
  std::memcpy(call.Number.Characters.data(), number, 10);
  return line + 1;
}

void WriteLine(Output& out, const billing::CallRecord& call) {
  char* p = out.Room();
  char* start = p;
  unsigned minutes = billing::BilledMinutes(call.Start, call.Finish);
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + minutes % 10);
    minutes /= 10;
  } while (minutes != 0);
  while (n > 0) *p++ = digits[--n];
  *p++ = ' ';
  std::memcpy(p, call.Number.Characters.data(), 10);
  p += call.Number.Length;
  *p++ = '\r';
  *p++ = '\n';
  out.End += static_cast<std::size_t>(p - start);
}

}  // namespace

int main() {
  const int log = ::open("hivasok.txt", O_RDONLY);
  const int minutesFile = ::open("percek.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (log < 0 || minutesFile < 0) return 2;
  Output out{minutesFile};
  billing::CallFigures figures;
  std::vector<char> buffer(2 * ReadSize + 16);
  std::size_t kept = 0;
  for (;;) {
    const ssize_t n = ::read(log, buffer.data() + kept, ReadSize);
    if (n < 0) return 3;
    const char* p = buffer.data();
    const char* end = buffer.data() + kept + static_cast<std::size_t>(n);
    billing::CallRecord call;
    while (const char* next = TakeRecord(p, end, call)) {
      figures.Add(call);
      WriteLine(out, call);
      p = next;
    }
    kept = static_cast<std::size_t>(end - p);
    if (n == 0) break;
    for (std::size_t i = 0; i < kept; ++i) buffer[i] = p[i];
  }
  out.Flush();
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
