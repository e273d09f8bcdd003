#include "flow/minutes_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "flow/check_sites.h"
#include "platform/io_error.h"
#include "textio/characters.h"
#include "textio/digits.h"

namespace flow {

namespace {

using textio::RecordRead;
using textio::TextStream;

// The line's three statements, in their order.
constexpr std::array<textio::CodeLocation, 3> Sites = {LocationOf(CheckSite::MinutesValue),
                                                       LocationOf(CheckSite::MinutesBlank),
                                                       LocationOf(CheckSite::MinutesNumber)};

bool ErrorPending() noexcept { return textio::PendingIoError() != platform::IoError::None; }

// The digits of a value below 10000 and a blank, in the first bytes of a
// word as they lie in memory; the count of them.
struct NumberAndBlank {
  std::uint64_t Bytes;
  std::size_t Length;
};
constexpr NumberAndBlank FormatSmall(std::uint32_t value) noexcept {
  const std::size_t digits = 1 + (value >= 10) + (value >= 100) + (value >= 1000);
  std::array<std::uint8_t, 8> bytes{};
  textio::FormatDecimal(value, bytes.data() + digits);
  bytes[digits] = textio::Blank;
  // The word whose bytes lie in memory as the text's.
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    word |= std::uint64_t{bytes[i]} << shift;
  }
  return {word, digits + 1};
}

// The words of the most common values, the minutes of a day and more,
// each with its length in its last byte in memory, which no digit reaches.
constexpr std::size_t SmallTableSize = 2048;
constexpr int LastByteShift = std::endian::native == std::endian::little ? 56 : 0;
constexpr auto SmallNumbers = [] {
  std::array<std::uint64_t, SmallTableSize> table{};
  for (std::uint32_t value = 0; value < table.size(); ++value) {
    const NumberAndBlank number = FormatSmall(value);
    table[value] = number.Bytes | std::uint64_t{number.Length} << LastByteShift;
  }
  return table;
}();

NumberAndBlank NumberAndBlankOf(std::uint32_t value) noexcept {
  if (value >= SmallTableSize) return FormatSmall(value);
  const std::uint64_t word = SmallNumbers[value];
  return {word, static_cast<std::size_t>((word >> LastByteShift) & 0xFF)};
}

// The statements of the line one by one, each named as it begins, up to
// the first that fails.
void WriteLineByStatements(TextStream& stream, std::uint32_t value,
                           const RecordRead& number) noexcept {
  textio::BeginStatement(stream, Sites[0]);
  textio::WriteInteger(stream, value, 0);
  textio::FinishStatement(stream);
  if (ErrorPending()) return;
  textio::BeginStatement(stream, Sites[1]);
  textio::WriteCharacter(stream, textio::Blank, 0);
  textio::FinishStatement(stream);
  if (ErrorPending()) return;
  textio::BeginStatement(stream, Sites[2]);
  textio::WriteBytes(stream, {number.Text.data(), number.TextLength}, 0);
  textio::EndLine(stream);
}

// The most bytes a line of a value below 10000 puts from where it starts:
// the word of its number and blank, then all the text's bytes after them,
// of which CR LF overwrite those past the text, and after a text of the
// longest, CR LF.
constexpr std::size_t LineReach = 5 + textio::MaxRecordText + 2;
static_assert(LineReach >= sizeof(NumberAndBlank::Bytes) && textio::WindowSlack >= LineReach,
              "a line put at a window's end reaches no further than a device's slack");

// Puts the line at out in one pass, its number and blank made already;
// gives its length. Up to LineReach bytes from out are overwritten.
inline std::size_t PutLine(std::uint8_t* out, const NumberAndBlank& number,
                           const RecordRead& text) noexcept {
  static constexpr std::uint8_t LineEnd[] = {textio::CarriageReturn, textio::LineFeed};
  const std::size_t length = number.Length + text.TextLength + 2;  // read before the stores
  std::memcpy(out, &number.Bytes, sizeof number.Bytes);
  std::memcpy(out + number.Length, text.Text.data(), textio::MaxRecordText);
  std::memcpy(out + length - 2, LineEnd, sizeof LineEnd);
  return length;
}

// The statement whose byte is the last in a full window, when filled of
// the line's bytes went into it.
inline textio::CodeLocation StatementThatFilled(std::size_t filled,
                                                const NumberAndBlank& number) noexcept {
  return Sites[filled < number.Length ? 0 : filled == number.Length ? 1 : 2];
}

// The line where the window and its slack have no room for its reach:
// made aside, then put in pieces as far as the window's end, the statement
// whose byte fills a window handing it on.
[[gnu::noinline]] void WriteLineAside(TextStream& stream, const NumberAndBlank& number,
                                      const RecordRead& text) noexcept {
  std::array<std::uint8_t, LineReach> bytes;
  const std::size_t length = PutLine(bytes.data(), number, text);
  std::size_t put = 0;
  while (put < length && !ErrorPending()) {
    const textio::OutputRoom room = textio::RoomToWrite(stream);
    const std::size_t count = std::min(room.Room, length - put);
    std::memcpy(room.Next, bytes.data() + put, count);
    put += count;
    textio::CommitOutput(stream, count, StatementThatFilled(put, number));
  }
}

// Lines put one after another, each in one pass; how many. A line that
// starts inside the window reaches no further than the slack: the stream's
// slack holds a line's reach (else none is put here). A line that fills the
// window hands it on as the statement whose byte filled it, and the lines
// go on in the next; after a failure, the failed statement is under way.
// The room is kept in locals: the lines' bytes are stored as bytes, which
// could be the stream's for all the compiler knows, and every line would
// then wait for its position to come back from memory.
std::size_t PutLinesInPlace(TextStream& stream, std::span<const RecordRead> texts,
                            const std::uint16_t* values) noexcept {
  textio::OutputRoom room = textio::RoomToWrite(stream);
  if (room.Reach - room.Room < LineReach) return 0;
  std::size_t offset = 0;
  std::size_t put = 0;
  while (put < texts.size()) {
    const std::uint32_t value = values[put];
    if (value >= SmallTableSize) break;
    const std::uint64_t word = SmallNumbers[value];
    const NumberAndBlank number{word, static_cast<std::size_t>((word >> LastByteShift) & 0xFF)};
    const std::size_t start = offset;
    offset += PutLine(room.Next + start, number, texts[put]);
    ++put;
    if (offset >= room.Room) [[unlikely]] {
      textio::CommitOutput(stream, offset, StatementThatFilled(room.Room - start, number));
      if (ErrorPending()) return put;
      room = textio::RoomToWrite(stream);
      offset = 0;
    }
  }
  textio::CommitOutput(stream, offset, Sites[2]);
  return put;
}

// One line, where the lines before it went: by statements, or in one pass
// and then the statement whose byte fills the window hands it on.
void WriteOneLine(TextStream& stream, std::uint32_t value, const RecordRead& text,
                  bool onePass) noexcept {
  if (!onePass || value > 9999) {
    WriteLineByStatements(stream, value, text);
    return;
  }
  const NumberAndBlank number = NumberAndBlankOf(value);
  const textio::OutputRoom room = textio::RoomToWrite(stream);
  if (room.Reach < LineReach) {
    WriteLineAside(stream, number, text);
    return;
  }
  const std::size_t length = PutLine(room.Next, number, text);
  textio::CommitOutput(stream, length, StatementThatFilled(room.Room, number));
}

}  // namespace

void WriteMinutesLines(TextStream& stream, std::span<const RecordRead> numbers,
                       const std::uint16_t* minutes) noexcept {
  if (ErrorPending()) {
    if (!numbers.empty()) textio::BeginStatement(stream, Sites[0]);  // which does nothing
    return;
  }
  // Where the device wants no statement ending, each line goes in one pass.
  const bool onePass = stream.Mode == textio::StreamMode::Writing && stream.FlushHandler == nullptr;
  std::size_t next = 0;
  while (next < numbers.size()) {
    if (onePass) {
      next += PutLinesInPlace(stream, numbers.subspan(next), minutes + next);
      if (ErrorPending()) return;  // the failed statement is under way
    }
    if (next == numbers.size()) break;
    WriteOneLine(stream, minutes[next], numbers[next], onePass);
    ++next;
    if (ErrorPending()) return;  // the failed statement is under way
  }
  textio::BeginStatement(stream, Sites[2]);
}

}  // namespace flow
