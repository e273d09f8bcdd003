// The benchmark's floor: the job of the program done in one tight pass, with
// nothing of its dialogue, streams or checks. It reads hivasok.txt 256 KiB
// at a time and takes its records by the program's own scan of records of
// the plain form, the fastest way through a record there is here, with no
// way for any other record (the generator writes none); the figures take
// the calls 64 at a time, as the program's do; each minutes line is the
// word of its number and blank from a table, the number's bytes and CR LF;
// it writes percek.txt 1 MiB at a time and prints the five summary lines.
// The benchmark checks that it writes the same percek.txt as the program.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "billing/call_figures.h"
#include "textio/digits.h"
#include "textio/fixed_text.h"
#include "textio/record_scan.h"

namespace {

constexpr std::size_t ReadSize = std::size_t{256} * 1024;
constexpr std::size_t WriteSize = std::size_t{1024} * 1024;
// No line is longer: the word of a number and blank, 16 bytes of text, CR LF.
constexpr std::size_t LineReach = 8 + textio::MaxRecordText + 2;
constexpr std::size_t BatchCapacity = 64;

std::vector<std::uint8_t> Out(WriteSize + BatchCapacity * LineReach);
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

// The digits of every count of minutes a call bills and a blank after them,
// as the first bytes of 8, and how many.
struct MinutesText {
  std::array<std::uint8_t, 8> Bytes{};
  std::size_t Length = 0;
};
const auto MinutesTexts = [] {
  std::vector<MinutesText> texts(billing::MostBilledMinutes + 1);
  for (std::uint16_t minutes = 0; minutes < texts.size(); ++minutes) {
    std::array<std::uint8_t, 8> digits{};
    const std::uint8_t* first = textio::FormatDecimal(minutes, digits.data() + 4);
    const std::size_t count = static_cast<std::size_t>(digits.data() + 4 - first);
    std::memcpy(texts[minutes].Bytes.data(), first, count);
    texts[minutes].Bytes[count] = ' ';
    texts[minutes].Length = count + 1;
  }
  return texts;
}();

constexpr textio::RecordShape Record{billing::CallFieldHighest, billing::PhoneNumber::Capacity};

}  // namespace

int main() {
  const int log = ::open("hivasok.txt", O_RDONLY);
  const int minutesFile = ::open("percek.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (log < 0 || minutesFile < 0) return 2;
  billing::CallFigures figures;
  // Room for a read and what the one before left, and for the scan's reach
  // past the last record, zeros.
  std::vector<std::uint8_t> buffer(ReadSize + 2 * textio::RecordScanReach);
  std::array<textio::RecordRead, BatchCapacity> batch;
  std::array<std::uint16_t, BatchCapacity> billed{};
  std::size_t kept = 0;
  for (bool ended = false; !ended;) {
    const ssize_t n = ::read(log, buffer.data() + kept, ReadSize);
    if (n < 0) return 3;
    ended = n == 0;
    const std::size_t size = kept + static_cast<std::size_t>(n);
    // At the end of the log the last records have the reach of zeros after
    // them; until then, they wait for the next read.
    std::memset(buffer.data() + size, 0, textio::RecordScanReach);
    const std::size_t scanned = ended ? size + textio::RecordScanReach : size;
    std::size_t at = 0;
    for (;;) {
      const textio::RecordsScanned taken = textio::ScanRecords(
          std::span<const std::uint8_t>(buffer).subspan(at, scanned - at), Record, batch);
      if (taken.Records == 0) break;
      at += taken.Bytes;
      figures.AddCalls(std::span(batch).first(taken.Records), billed.data());
      for (std::size_t i = 0; i < taken.Records; ++i) {
        const MinutesText& minutes = MinutesTexts[billed[i]];
        std::uint8_t* out = Out.data() + OutEnd;
        std::memcpy(out, minutes.Bytes.data(), 8);
        std::memcpy(out + minutes.Length, batch[i].Text.data(), textio::MaxRecordText);
        const std::size_t length = minutes.Length + batch[i].TextLength;
        out[length] = '\r';
        out[length + 1] = '\n';
        OutEnd += length + 2;
      }
      if (OutEnd > WriteSize) Flush(minutesFile);  // a batch past it fits the room after it
    }
    kept = size - at;
    std::memmove(buffer.data(), buffer.data() + at, kept);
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
