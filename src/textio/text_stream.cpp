#include "textio/text_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/io_error.h"
#include "textio/digits.h"
#include "textio/integer_syntax.h"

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
  if (error != platform::IoError::None) StoreIoError(error);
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
    if (failure.Error != platform::IoError::None) {
      if (Layer.PendingError == platform::IoError::None) StoreIoError(failure.Error);
      stream.BufferPos = 0;
      return;
    }
  }
  CallHandler(handler, stream);
}

// The checks every read item and test makes first.
bool BeginRead(TextStream& stream) noexcept {
  if (Layer.PendingError != platform::IoError::None) return false;
  if (stream.Mode != StreamMode::Reading) {
    StoreIoError(platform::IoError::NotOpenForReading);
    return false;
  }
  return true;
}

// The next byte of the data without consuming it, refilling the buffer when
// it is used up; -1 at the end of the data (or when the refill failed).
int PeekByte(TextStream& stream) noexcept {
  if (stream.BufferPos == stream.BufferEnd) {
    if (Layer.PendingError != platform::IoError::None) return -1;
    CallHandler(stream.TransferHandler, stream);
    if (stream.BufferPos == stream.BufferEnd) return -1;
  }
  return stream.Data[stream.BufferPos];
}

void SkipToFieldUnchecked(TextStream& stream) noexcept {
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
  if (Layer.PendingError != platform::IoError::None) return;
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
    StoreIoError(platform::IoError::NotBound);
    return;
  }
  stream.Mode = mode;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  const std::uint16_t error = stream.OpenHandler(stream);
  if (error != platform::IoError::None) {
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
    StoreIoError(platform::IoError::NotOpen);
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
    if (first.Error == platform::IoError::None && Layer.PendingError != platform::IoError::None) {
      first = {Layer.PendingError, stream.CloseSite};
    }
  }
  return first;
}

IntegerField ReadIntegerField(TextStream& stream) noexcept {
  if (!BeginRead(stream)) return {};
  SkipToFieldUnchecked(stream);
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
    if (Layer.PendingError != platform::IoError::None || length == 0) return {};
    scan = ScanInteger({field.data(), length});
  }
  if (!scan.Valid) {
    StoreIoError(platform::IoError::InvalidInteger);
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

void SkipToField(TextStream& stream) noexcept {
  if (BeginRead(stream)) SkipToFieldUnchecked(stream);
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
  if (Layer.PendingError != platform::IoError::None) return false;
  if (stream.Mode != StreamMode::Writing) {
    StoreIoError(platform::IoError::NotOpenForWriting);
    return false;
  }
  return true;
}

void PutBytes(TextStream& stream, std::span<const std::uint8_t> bytes) noexcept {
  while (!bytes.empty() && Layer.PendingError == platform::IoError::None) {
    const OutputRoom room = RoomToWrite(stream);
    const std::size_t count = std::min(room.Room, bytes.size());
    std::memcpy(room.Next, bytes.data(), count);
    bytes = bytes.subspan(count);
    CommitOutput(stream, count, stream.Statement);
  }
}

void HandOnFullWindow(TextStream& stream, CodeLocation filler) noexcept {
  std::uint8_t* const beyond = stream.Data + stream.BufferSize;
  const std::size_t past = stream.BufferPos - stream.BufferSize;
  stream.BufferPos = stream.BufferSize;
  stream.Statement = filler;
  CallWriteHandler(stream.TransferHandler, stream);
  if (Layer.PendingError != platform::IoError::None) return;
  if (stream.Data != beyond) std::memmove(stream.Data, beyond, past);
  stream.BufferPos = static_cast<std::uint32_t>(past);
}

void PadToWidth(TextStream& stream, std::size_t length, std::int16_t width) noexcept {
  if (width <= 0) return;
  for (std::int32_t blanks =
           width - static_cast<std::int32_t>(std::min<std::size_t>(length, 0x7FFF));
       blanks > 0 && Layer.PendingError == platform::IoError::None; --blanks) {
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

}  // namespace textio
