#include "textio/text_stream.h"

#include <algorithm>

#include "textio/file_device.h"
#include "textio/integer_syntax.h"
#include "textio/io_error.h"

namespace textio {

TextStream StandardInput;
TextStream StandardOutput;

namespace {

TextStream* WriterChain = nullptr;

void JoinWriterChain(TextStream& stream) noexcept {
  if (stream.InWriterChain) return;
  stream.NextWriter = WriterChain;
  stream.InWriterChain = true;
  WriterChain = &stream;
}

void LeaveWriterChain(TextStream& stream) noexcept {
  if (!stream.InWriterChain) return;
  for (TextStream** link = &WriterChain; *link != nullptr; link = &(*link)->NextWriter) {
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

// The checks every read item and test makes first.
bool BeginRead(TextStream& stream) noexcept {
  if (PendingIoError != IoError::None) return false;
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
    if (PendingIoError != IoError::None) return -1;
    CallHandler(stream.TransferHandler, stream);
    if (stream.BufferPos == stream.BufferEnd) return -1;
  }
  return stream.Buffer[stream.BufferPos];
}

void SkipBlanksUnchecked(TextStream& stream) noexcept {
  for (;;) {
    const int c = PeekByte(stream);
    if (c < 0 || c == EndOfText || c > ' ') return;
    ++stream.BufferPos;
  }
}

void CallFlushIfNoError(TextStream& stream) noexcept {
  if (PendingIoError == IoError::None) CallHandler(stream.FlushHandler, stream);
}

}  // namespace

TextStream::~TextStream() { LeaveWriterChain(*this); }

void StoreIoError(std::uint16_t error) noexcept { PendingIoError = error; }

void BindFile(TextStream& stream, std::string_view name) noexcept {
  LeaveWriterChain(stream);
  stream.Handle = 0;
  stream.Mode = StreamMode::Closed;
  stream.BufferSize = StreamBufferSize;
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  stream.OpenHandler = FileDeviceOpen;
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
    CallHandler(stream.TransferHandler, stream);
  } else if (stream.Mode != StreamMode::Reading) {
    StoreIoError(IoError::NotOpen);
    return;
  }
  LeaveWriterChain(stream);
  CallHandler(stream.CloseHandler, stream);
  stream.Mode = StreamMode::Closed;
}

void HandOnAllWriters() noexcept {
  for (TextStream* stream = WriterChain; stream != nullptr; stream = stream->NextWriter) {
    if (stream->Mode == StreamMode::Writing && stream->BufferPos > 0 &&
        stream->TransferHandler != nullptr) {
      stream->TransferHandler(*stream);
    }
  }
}

IntegerField ReadIntegerField(TextStream& stream) noexcept {
  if (!BeginRead(stream)) return {};
  SkipBlanksUnchecked(stream);
  std::array<std::uint8_t, MaxIntegerField> field{};
  std::size_t length = 0;
  while (length < field.size()) {
    const int c = PeekByte(stream);
    if (c <= ' ') break;  // also the end of the data and 0x1A
    field[length++] = static_cast<std::uint8_t>(c);
    ++stream.BufferPos;
  }
  if (PendingIoError != IoError::None || length == 0) return {};
  const IntegerScan scan = ScanInteger(field.data(), length);
  if (!scan.Valid) {
    StoreIoError(IoError::InvalidInteger);
    return {0, true};
  }
  return {scan.Value, true};
}

std::int32_t ReadInteger(TextStream& stream) noexcept { return ReadIntegerField(stream).Value; }

std::size_t ReadText(TextStream& stream, std::uint8_t* text, std::size_t maxLength) noexcept {
  if (!BeginRead(stream)) return 0;
  std::size_t length = 0;
  while (length < maxLength) {
    const int c = PeekByte(stream);
    if (c < 0 || c == CarriageReturn || c == LineFeed || c == EndOfText) break;
    text[length++] = static_cast<std::uint8_t>(c);
    ++stream.BufferPos;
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
  if (PendingIoError != IoError::None) return false;
  if (stream.Mode != StreamMode::Writing) {
    StoreIoError(IoError::NotOpenForWriting);
    return false;
  }
  return true;
}

void PutBytes(TextStream& stream, const std::uint8_t* bytes, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length && PendingIoError == IoError::None; ++i) {
    stream.Buffer[stream.BufferPos++] = bytes[i];
    if (stream.BufferPos >= stream.BufferSize) CallHandler(stream.TransferHandler, stream);
  }
}

void PadToWidth(TextStream& stream, std::size_t length, std::int16_t width) noexcept {
  static constexpr std::uint8_t Blank = ' ';
  for (std::int32_t blanks = width - static_cast<std::int32_t>(std::min<std::size_t>(length, 0x7FFF));
       blanks > 0 && PendingIoError == IoError::None; --blanks) {
    PutBytes(stream, &Blank, 1);
  }
}

void WriteBytes(TextStream& stream, const std::uint8_t* text, std::size_t length,
                std::int16_t width) noexcept {
  if (!BeginWrite(stream)) return;
  PadToWidth(stream, length, width);
  PutBytes(stream, text, length);
}

void WriteText(TextStream& stream, std::string_view text, std::int16_t width) noexcept {
  WriteBytes(stream, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), width);
}

void WriteCharacter(TextStream& stream, std::uint8_t character, std::int16_t width) noexcept {
  WriteBytes(stream, &character, 1, width);
}

void WriteInteger(TextStream& stream, std::int64_t value, std::int16_t width) noexcept {
  std::array<std::uint8_t, 24> digits{};
  std::size_t start = digits.size();
  // Work on the magnitude as unsigned so that the most negative value is fine.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  do {
    digits[--start] = static_cast<std::uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  WriteBytes(stream, digits.data() + start, digits.size() - start, width);
}

void FinishStatement(TextStream& stream) noexcept { CallFlushIfNoError(stream); }

void EndLine(TextStream& stream) noexcept {
  static constexpr std::uint8_t LineEnd[] = {CarriageReturn, LineFeed};
  if (BeginWrite(stream)) PutBytes(stream, LineEnd, sizeof LineEnd);
  CallFlushIfNoError(stream);
}

}  // namespace textio
