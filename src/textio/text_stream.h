#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/files.h"
#include "textio/characters.h"
#include "textio/code_location.h"

// Buffered text streams: every read and write of the program is a statement
// on one TextStream. A statement is its items followed by exactly one ending
// (FinishStatement, EndLine or SkipLine); the caller then runs CheckIo.
//
// Failures never stop anything here: the failing operation stores its number
// as the pending error (PendingIoError), and while that is set every item
// does nothing.
namespace textio {

inline constexpr std::uint16_t StreamBufferSize = 128;
inline constexpr std::size_t MaxNameLength = 79;

enum class StreamMode : std::uint8_t { Unbound, Closed, Reading, Writing };

struct TextStream;
// The file device's block of a disk file (textio/write_behind.h): what is
// read ahead of the stream, and what is gathered behind it.
struct FileBlock;

// A device operation on a stream; gives 0 or an error number.
using DeviceHandler = std::uint16_t (*)(TextStream&);

struct TextStream {
  TextStream() = default;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;
  ~TextStream();

  platform::Handle Handle = platform::NoHandle;
  StreamMode Mode = StreamMode::Unbound;
  std::uint16_t BufferSize = 0;
  std::uint16_t BufferPos = 0;
  std::uint16_t BufferEnd = 0;
  DeviceHandler OpenHandler = nullptr;
  DeviceHandler TransferHandler = nullptr;
  DeviceHandler FlushHandler = nullptr;  // may be absent
  DeviceHandler CloseHandler = nullptr;
  // The file device's blocks, none for other devices and for files the
  // pool had no block for. A writing stream with a block Behind gathers its
  // hand-ons to write them later, out of sight; the output of every other
  // writing stream becomes visible, and what was gathered is written out
  // before it.
  FileBlock* ReadAhead = nullptr;
  FileBlock* Behind = nullptr;
  std::uint8_t NameLength = 0;
  std::array<char, MaxNameLength + 1> Name{};  // NUL-terminated; empty = standard handle
  std::array<std::uint8_t, StreamBufferSize> Buffer{};

  // Open write streams form a chain, so that the failure stop can hand on
  // what they still hold.
  TextStream* NextWriter = nullptr;
  bool InWriterChain = false;
};

// The single pending error of the layer; 0 while none is pending.
std::uint16_t PendingIoError() noexcept;
// Stores an error number as the pending error (0 clears it).
void StoreIoError(std::uint16_t error) noexcept;

extern TextStream StandardInput;
extern TextStream StandardOutput;

// Binding, opening, closing. A device binds a stream through BindStream:
// Closed, an empty buffer of 128 bytes, the name (cut to its first 79
// characters), the device's OpenHandler and no other handler, and off the
// writer chain. A binding replaces the previous one without closing it.
void BindStream(TextStream& stream, std::string_view name, DeviceHandler openHandler) noexcept;
void OpenRead(TextStream& stream) noexcept;
void OpenWrite(TextStream& stream) noexcept;
void CloseStream(TextStream& stream) noexcept;

// Closes every open write stream, so that what it still holds is handed
// on. Used by the failure stop.
void HandOnAllWriters() noexcept;

// Read items and tests.
struct IntegerField {
  std::int32_t Value = 0;
  bool Found = false;  // false when only blanks, line ends, 0x1A or the end remained
};
IntegerField ReadIntegerField(TextStream& stream) noexcept;
// Reads up to text.size() bytes of the current line into text; gives the count.
std::size_t ReadText(TextStream& stream, std::span<std::uint8_t> text) noexcept;
// Skips every byte up to 0x20 except 0x1A, as ReadIntegerField does before a field.
void SkipBlanks(TextStream& stream) noexcept;
bool AtEnd(TextStream& stream) noexcept;

// Write items. A positive width larger than the text puts blanks in front.
void WriteBytes(TextStream& stream, std::span<const std::uint8_t> text,
                std::int16_t width) noexcept;
void WriteText(TextStream& stream, std::string_view text, std::int16_t width) noexcept;
void WriteCharacter(TextStream& stream, std::uint8_t character, std::int16_t width) noexcept;
void WriteInteger(TextStream& stream, std::int64_t value, std::int16_t width) noexcept;

// Statement endings.
void FinishStatement(TextStream& stream) noexcept;
void EndLine(TextStream& stream) noexcept;
void SkipLine(TextStream& stream) noexcept;

// The batched write of a line of three statements: WriteInteger of value
// and FinishStatement; WriteCharacter of a blank and FinishStatement;
// WriteText of text and EndLine, all with width 0. Gives the index (0 to 2)
// of the first statement whose check will find an error pending, or 3 when
// none will. Each hand-on it makes is named with the site of the statement
// that made it (sites), as CheckIo would name it; the caller checks the
// failing statement at its site. Where the device wants every statement
// (a flush), the statements run one by one.
std::size_t WriteLineOfItems(TextStream& stream, std::uint32_t value,
                             std::span<const std::uint8_t> text,
                             const std::array<CodeLocation, 3>& sites) noexcept;

// Shared by the write items of other concepts (WriteFixed): the checks every
// write item makes first, and the padding in front of a text.
bool BeginWrite(TextStream& stream) noexcept;
void PadToWidth(TextStream& stream, std::size_t length, std::int16_t width) noexcept;
void PutBytes(TextStream& stream, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace textio
