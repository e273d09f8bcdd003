#include "textio/text_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "textio/decimal_digits.h"
#include "textio/integer_syntax.h"
#include "textio/io_error.h"

namespace textio {

TextStream StandardInput;
TextStream StandardOutput;

namespace {

// What the layer keeps between its calls: the pending error, the open
// write streams, chained so that the stop can hand on what they hold, and
// how a device writes out what it holds out of sight.
struct LayerState {
  std::uint16_t PendingError = 0;
  TextStream* WriterChain = nullptr;
  HeldOutputWriter WriteOutHeld = nullptr;
};
constinit LayerState Layer;

void JoinWriterChain(TextStream& stream) noexcept {
  if (stream.InWriterChain) return;
  stream.NextWriter = Layer.WriterChain;
  stream.InWriterChain = true;
  Layer.WriterChain = &stream;
}

void LeaveWriterChain(TextStream& stream) noexcept {
  if (!stream.InWriterChain) return;
  for (TextStream** link = &Layer.WriterChain; *link != nullptr; link = &(*link)->NextWriter) {
    if (*link == &stream) {
      *link = stream.NextWriter;
      break;
    }
  }
  stream.NextWriter = nullptr;
  stream.InWriterChain = false;
}

void CallHandler(DeviceHandler handler, TextStream& stream) noexcept {
  if (handler == nullptr) return;
  const std::uint16_t error = handler(stream);
  if (error != IoError::None) StoreIoError(error);
}

bool HoldsOutput(const TextStream& stream) noexcept {
  return stream.Device != nullptr && stream.Device->HoldsOutput;
}

// A hand-on or flush of a writing stream. Output that becomes visible comes
// after everything handed on before it: what devices hold out of sight is
// written out first, and a hand-on that fails then is this statement's
// failure (the stop names the hand-on's own site), so nothing is shown.
void CallWriteHandler(DeviceHandler handler, TextStream& stream) noexcept {
  if (handler == nullptr) return;
  if (!HoldsOutput(stream)) {
    const HandOnFailure failure = WriteOutHeldOutput();
    if (failure.Error != IoError::None) {
      if (Layer.PendingError == IoError::None) StoreIoError(failure.Error);
      stream.BufferPos = 0;
      return;
    }
  }
  CallHandler(handler, stream);
}

// The checks every read item and test makes first.
bool BeginRead(TextStream& stream) noexcept {
  if (Layer.PendingError != IoError::None) return false;
  if (stream.Mode != StreamMode::Reading) {
    StoreIoError(IoError::NotOpenForReading);
    return false;
  }
  return true;
}

// The next byte of the data without consuming it, refilling the buffer when
// it is used up; -1 at the end of the data (or when the refill failed).
int PeekByte(TextStream& stream) noexcept {
  if (stream.BufferPos == stream.BufferEnd) {
    if (Layer.PendingError != IoError::None) return -1;
    CallHandler(stream.TransferHandler, stream);
    if (stream.BufferPos == stream.BufferEnd) return -1;
  }
  return stream.Data[stream.BufferPos];
}

void SkipBlanksUnchecked(TextStream& stream) noexcept {
  for (;;) {
    const std::uint8_t* buffer = stream.Data;
    const std::uint32_t end = stream.BufferEnd;
    std::uint32_t position = stream.BufferPos;
    while (position < end && buffer[position] <= ' ' && buffer[position] != EndOfText) ++position;
    stream.BufferPos = position;
    if (position < end || PeekByte(stream) < 0) return;
  }
}

void CallFlushIfNoError(TextStream& stream) noexcept {
  if (Layer.PendingError != IoError::None) return;
  if (stream.Mode == StreamMode::Writing) {
    CallWriteHandler(stream.FlushHandler, stream);
  } else {
    CallHandler(stream.FlushHandler, stream);
  }
}

}  // namespace

TextStream::~TextStream() { LeaveWriterChain(*this); }

std::uint16_t PendingIoError() noexcept { return Layer.PendingError; }

void StoreIoError(std::uint16_t error) noexcept { Layer.PendingError = error; }

void SetBeforeVisibleOutput(HeldOutputWriter writer) noexcept { Layer.WriteOutHeld = writer; }

HandOnFailure WriteOutHeldOutput() noexcept {
  return Layer.WriteOutHeld != nullptr ? Layer.WriteOutHeld() : HandOnFailure{};
}

void BindStream(TextStream& stream, std::string_view name, DeviceHandler openHandler) noexcept {
  LeaveWriterChain(stream);
  stream.Handle = platform::NoHandle;
  stream.Mode = StreamMode::Closed;
  stream.Data = stream.Buffer.data();
  stream.BufferSize = StreamBufferSize;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  stream.BufferSlack = 0;
  stream.OpenHandler = openHandler;
  stream.TransferHandler = nullptr;
  stream.FlushHandler = nullptr;
  stream.CloseHandler = nullptr;
  stream.Device = nullptr;
  const std::size_t length = std::min(name.size(), MaxNameLength);
  std::copy_n(name.data(), length, stream.Name.data());
  stream.Name[length] = '\0';
  stream.NameLength = static_cast<std::uint8_t>(length);
}

namespace {

void Open(TextStream& stream, StreamMode mode) noexcept {
  if (stream.Mode == StreamMode::Reading || stream.Mode == StreamMode::Writing) {
    CloseStream(stream);
  }
  if (stream.Mode != StreamMode::Closed) {
    StoreIoError(IoError::NotBound);
    return;
  }
  stream.Mode = mode;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  const std::uint16_t error = stream.OpenHandler(stream);
  if (error != IoError::None) {
    StoreIoError(error);
    stream.Mode = StreamMode::Closed;
    return;
  }
  if (stream.Mode == StreamMode::Writing) JoinWriterChain(stream);
}

}  // namespace

void OpenRead(TextStream& stream) noexcept { Open(stream, StreamMode::Reading); }
void OpenWrite(TextStream& stream) noexcept { Open(stream, StreamMode::Writing); }

void CloseStream(TextStream& stream) noexcept {
  if (stream.Mode == StreamMode::Writing) {
    CallWriteHandler(stream.TransferHandler, stream);
  } else if (stream.Mode != StreamMode::Reading) {
    StoreIoError(IoError::NotOpen);
    return;
  }
  LeaveWriterChain(stream);
  CallHandler(stream.CloseHandler, stream);
  stream.Mode = StreamMode::Closed;
}

HandOnFailure HandOnAllWriters() noexcept {
  // Closing hands on the buffer and whatever the device still gathers.
  HandOnFailure first;
  while (Layer.WriterChain != nullptr) {
    TextStream& stream = *Layer.WriterChain;
    if (stream.Mode != StreamMode::Writing) {
      LeaveWriterChain(stream);
      continue;
    }
    BeginStatement(stream, stream.CloseSite);
    CloseStream(stream);
    if (first.Error == IoError::None && Layer.PendingError != IoError::None) {
      first = {Layer.PendingError, stream.CloseSite};
    }
  }
  return first;
}

IntegerField ReadIntegerField(TextStream& stream) noexcept {
  if (!BeginRead(stream)) return {};
  SkipBlanksUnchecked(stream);
  // Most fields end inside the buffer: convert them where they stand.
  const std::uint8_t* next = stream.Data + stream.BufferPos;
  const std::size_t buffered =
      std::min<std::size_t>(stream.BufferEnd - stream.BufferPos, MaxIntegerField);
  const DigitRun digits = ConvertDigits({next, buffered}, LargestMagnitude);
  std::size_t length = digits.Length;
  while (length < buffered && next[length] > ' ') ++length;
  stream.BufferPos += static_cast<std::uint32_t>(length);
  IntegerScan scan;
  if (length < buffered || length == MaxIntegerField) {
    if (length == 0) return {};  // in front of 0x1A
    // Plain digits within the range are the value.
    if (digits.Length == length) return {static_cast<std::int32_t>(digits.Value), true};
    scan = ScanInteger({next, length});
  } else {
    // The field goes on in the next refill: gather it first.
    std::array<std::uint8_t, MaxIntegerField> field;
    std::copy_n(next, length, field.begin());
    while (length < field.size()) {
      const int c = PeekByte(stream);
      if (c <= ' ') break;  // also the end of the data and 0x1A
      field[length++] = static_cast<std::uint8_t>(c);
      ++stream.BufferPos;
    }
    if (Layer.PendingError != IoError::None || length == 0) return {};
    scan = ScanInteger({field.data(), length});
  }
  if (!scan.Valid) {
    StoreIoError(IoError::InvalidInteger);
    return {0, true};
  }
  return {scan.Value, true};
}

std::size_t ReadText(TextStream& stream, std::span<std::uint8_t> text) noexcept {
  if (!BeginRead(stream)) return 0;
  const std::size_t maxLength = text.size();
  std::size_t length = 0;
  while (length < maxLength) {
    if (PeekByte(stream) < 0) break;
    // Take what the buffer holds of the line in one pass.
    const std::uint8_t* next = stream.Data + stream.BufferPos;
    const std::size_t buffered =
        std::min<std::size_t>(stream.BufferEnd - stream.BufferPos, maxLength - length);
    std::size_t taken = 0;
    while (taken < buffered && next[taken] != CarriageReturn && next[taken] != LineFeed &&
           next[taken] != EndOfText) {
      ++taken;
    }
    std::copy_n(next, taken, text.data() + length);
    length += taken;
    stream.BufferPos += static_cast<std::uint32_t>(taken);
    if (taken < buffered) break;  // stopped in front of a line end or 0x1A
  }
  return length;
}

void SkipBlanks(TextStream& stream) noexcept {
  if (BeginRead(stream)) SkipBlanksUnchecked(stream);
}

bool AtEnd(TextStream& stream) noexcept {
  if (!BeginRead(stream)) return true;
  const int c = PeekByte(stream);
  return c < 0 || c == EndOfText;
}

void SkipLine(TextStream& stream) noexcept {
  if (BeginRead(stream)) {
    for (;;) {
      const int c = PeekByte(stream);
      if (c < 0 || c == EndOfText) break;
      ++stream.BufferPos;
      if (c == LineFeed) break;
      if (c == CarriageReturn) {
        if (PeekByte(stream) == LineFeed) ++stream.BufferPos;
        break;
      }
    }
  }
  CallFlushIfNoError(stream);
}

bool BeginWrite(TextStream& stream) noexcept {
  if (Layer.PendingError != IoError::None) return false;
  if (stream.Mode != StreamMode::Writing) {
    StoreIoError(IoError::NotOpenForWriting);
    return false;
  }
  return true;
}

void PutBytes(TextStream& stream, std::span<const std::uint8_t> bytes) noexcept {
  if (Layer.PendingError != IoError::None) return;
  std::uint32_t position = stream.BufferPos;
  for (const std::uint8_t byte : bytes) {
    stream.Data[position++] = byte;
    if (position >= stream.BufferSize) {
      // A full buffer is handed on at once; after a failure nothing more goes in.
      stream.BufferPos = position;
      CallWriteHandler(stream.TransferHandler, stream);
      if (Layer.PendingError != IoError::None) return;
      position = stream.BufferPos;
    }
  }
  stream.BufferPos = position;
}

void PadToWidth(TextStream& stream, std::size_t length, std::int16_t width) noexcept {
  if (width <= 0) return;
  for (std::int32_t blanks =
           width - static_cast<std::int32_t>(std::min<std::size_t>(length, 0x7FFF));
       blanks > 0 && Layer.PendingError == IoError::None; --blanks) {
    PutBytes(stream, {&Blank, 1});
  }
}

void WriteBytes(TextStream& stream, std::span<const std::uint8_t> text,
                std::int16_t width) noexcept {
  if (!BeginWrite(stream)) return;
  PadToWidth(stream, text.size(), width);
  PutBytes(stream, text);
}

void WriteText(TextStream& stream, std::string_view text, std::int16_t width) noexcept {
  WriteBytes(stream, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, width);
}

void WriteCharacter(TextStream& stream, std::uint8_t character, std::int16_t width) noexcept {
  WriteBytes(stream, {&character, 1}, width);
}

void WriteInteger(TextStream& stream, std::int64_t value, std::int16_t width) noexcept {
  std::array<std::uint8_t, 1 + MaxDecimalDigits> digits{};  // a sign and the digits
  // The magnitude as unsigned, so that the most negative value is fine.
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::uint8_t* start = FormatDecimal(magnitude, digits.data() + digits.size());
  if (value < 0) *--start = '-';
  WriteBytes(stream, {start, digits.data() + digits.size()}, width);
}

void FinishStatement(TextStream& stream) noexcept { CallFlushIfNoError(stream); }

void EndLine(TextStream& stream) noexcept {
  static constexpr std::uint8_t LineEnd[] = {CarriageReturn, LineFeed};
  if (BeginWrite(stream)) PutBytes(stream, LineEnd);
  CallFlushIfNoError(stream);
}

namespace {

// The digits of a value below 10000 and a blank, in the first bytes of a
// word as they lie in memory; the count of them.
struct NumberAndBlank {
  std::uint64_t Bytes;
  std::size_t Length;
};
constexpr NumberAndBlank FormatSmall(std::uint32_t value) noexcept {
  const std::size_t digits = 1 + (value >= 10) + (value >= 100) + (value >= 1000);
  std::array<std::uint8_t, 8> bytes{};
  FormatDecimal(value, bytes.data() + digits);
  bytes[digits] = Blank;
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
void WriteLineByStatements(TextStream& stream, std::uint32_t value, const RecordRead& text,
                           const std::array<CodeLocation, 3>& sites) noexcept {
  BeginStatement(stream, sites[0]);
  WriteInteger(stream, value, 0);
  FinishStatement(stream);
  if (Layer.PendingError != IoError::None) return;
  BeginStatement(stream, sites[1]);
  WriteCharacter(stream, Blank, 0);
  FinishStatement(stream);
  if (Layer.PendingError != IoError::None) return;
  BeginStatement(stream, sites[2]);
  WriteBytes(stream, {text.Text.data(), text.TextLength}, 0);
  EndLine(stream);
}

// The most bytes a line of a number below 10000 puts from where it starts:
// the word of its number and blank, then all the text's bytes after them,
// of which CR LF overwrite those past the text, and after a text of the
// longest, CR LF.
constexpr std::size_t LineReach = 5 + MaxRecordText + 2;
static_assert(LineReach >= sizeof(NumberAndBlank::Bytes) && WindowSlack >= LineReach,
              "a line put at a window's end reaches no further than its slack");

// Puts the line at out in one pass, its number and blank made already;
// gives its length. Up to LineReach bytes from out are overwritten.
inline std::size_t PutLine(std::uint8_t* out, const NumberAndBlank& number,
                           const RecordRead& text) noexcept {
  static constexpr std::uint8_t LineEnd[] = {CarriageReturn, LineFeed};
  std::memcpy(out, &number.Bytes, sizeof number.Bytes);
  std::memcpy(out + number.Length, text.Text.data(), MaxRecordText);
  const std::size_t length = number.Length + text.TextLength + 2;
  std::memcpy(out + length - 2, LineEnd, sizeof LineEnd);
  return length;
}

// Which statement of a line put its byte last into a full buffer, when
// filled of the line's bytes went into it.
inline std::size_t StatementThatFilled(std::size_t filled, const NumberAndBlank& number) noexcept {
  return filled < number.Length ? 0 : filled == number.Length ? 1 : 2;
}

// The line when it does not go into the window and its slack: made aside,
// then put in one pass, the statement whose byte fills the buffer handing
// it on, then the rest into the next buffer.
[[gnu::noinline]] void WriteLineAcross(TextStream& stream, const NumberAndBlank& number,
                                       const RecordRead& text,
                                       const std::array<CodeLocation, 3>& sites) noexcept {
  std::array<std::uint8_t, LineReach> bytes;
  const std::size_t length = PutLine(bytes.data(), number, text);
  std::size_t put = 0;
  while (put < length) {
    const std::size_t count =
        std::min<std::size_t>(stream.BufferSize - stream.BufferPos, length - put);
    std::memcpy(stream.Data + stream.BufferPos, bytes.data() + put, count);
    stream.BufferPos += static_cast<std::uint32_t>(count);
    put += count;
    stream.Statement = sites[StatementThatFilled(put, number)];
    if (stream.BufferPos < stream.BufferSize) break;
    CallWriteHandler(stream.TransferHandler, stream);
    if (Layer.PendingError != IoError::None) return;
  }
}

// The window filled by a line put whole at start, part of it in the slack:
// the statement whose byte filled it hands it on, and what went past its end
// goes to the start of the next window, unless that is where it lies.
[[gnu::noinline]] void HandOnAcross(TextStream& stream, const std::uint8_t* start,
                                    const NumberAndBlank& number,
                                    const std::array<CodeLocation, 3>& sites) noexcept {
  const std::uint8_t* beyond = stream.Data + stream.BufferSize;
  const std::size_t past = stream.BufferPos - stream.BufferSize;
  stream.BufferPos = stream.BufferSize;
  stream.Statement = sites[StatementThatFilled(static_cast<std::size_t>(beyond - start), number)];
  CallWriteHandler(stream.TransferHandler, stream);
  if (Layer.PendingError != IoError::None) return;
  if (stream.Data != beyond) std::memmove(stream.Data, beyond, past);
  stream.BufferPos = static_cast<std::uint32_t>(past);
}

// Lines put one after another while each goes into the window, and its
// slack, without filling it; how many. The window's place is kept in locals:
// the lines' bytes are stored as bytes, which could be the stream's for all
// the compiler knows, and every line would then wait for its position to
// come back from memory.
std::size_t PutLinesInWindow(TextStream& stream, std::span<const RecordRead> texts,
                             const std::uint16_t* values) noexcept {
  std::uint8_t* const data = stream.Data;
  const std::size_t size = stream.BufferSize;
  const std::size_t room = std::min<std::size_t>(size, size + stream.BufferSlack - LineReach);
  std::size_t position = stream.BufferPos;
  std::size_t put = 0;
  for (; put < texts.size(); ++put) {
    if (values[put] > 9999 || position > room) break;
    const NumberAndBlank number = NumberAndBlankOf(values[put]);
    if (position + number.Length + texts[put].TextLength + 2 >= size) break;
    position += PutLine(data + position, number, texts[put]);
  }
  stream.BufferPos = static_cast<std::uint32_t>(position);
  return put;
}

// One line, where the lines before it went: by statements, or in one pass
// and then the statement whose byte fills the buffer hands it on.
void WriteLine(TextStream& stream, std::uint32_t value, const RecordRead& text, bool onePass,
               const std::array<CodeLocation, 3>& sites) noexcept {
  if (!onePass || value > 9999) {
    WriteLineByStatements(stream, value, text, sites);
  } else if (stream.BufferPos + LineReach > stream.BufferSize + stream.BufferSlack) {
    WriteLineAcross(stream, NumberAndBlankOf(value), text, sites);
  } else {
    const NumberAndBlank number = NumberAndBlankOf(value);
    std::uint8_t* start = stream.Data + stream.BufferPos;
    stream.BufferPos += static_cast<std::uint32_t>(PutLine(start, number, text));
    if (stream.BufferPos >= stream.BufferSize) HandOnAcross(stream, start, number, sites);
  }
}

}  // namespace

void WriteLinesOfStatements(TextStream& stream, std::span<const RecordRead> texts,
                            const std::uint16_t* values,
                            const std::array<CodeLocation, 3>& sites) noexcept {
  if (Layer.PendingError != IoError::None) {
    if (!texts.empty()) stream.Statement = sites[0];  // the first statement does nothing
    return;
  }
  // Where the device wants no statement ending, each line goes in one pass.
  const bool onePass = stream.Mode == StreamMode::Writing && stream.FlushHandler == nullptr;
  std::size_t next = 0;
  while (next < texts.size()) {
    if (onePass) next += PutLinesInWindow(stream, texts.subspan(next), values + next);
    if (next == texts.size()) break;
    WriteLine(stream, values[next], texts[next], onePass, sites);
    ++next;
    if (Layer.PendingError != IoError::None) return;  // the failed statement is under way
  }
  stream.Statement = sites[2];
}

std::size_t ReadWholeRecords(TextStream& stream, const RecordShape& shape,
                             std::span<RecordRead> records) noexcept {
  if (Layer.PendingError != IoError::None || stream.Mode != StreamMode::Reading) return 0;
  const RecordsScanned scanned = ScanRecords(
      {stream.Data + stream.BufferPos, stream.BufferEnd - stream.BufferPos}, shape, records);
  stream.BufferPos += static_cast<std::uint32_t>(scanned.Bytes);
  return scanned.Records;
}

}  // namespace textio
