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
// The most bytes of memory past a writing window's end that a device may
// give with it (BufferSlack).
inline constexpr std::size_t WindowSlack = 32;
inline constexpr std::size_t MaxNameLength = 79;

enum class StreamMode : std::uint8_t { Unbound, Closed, Reading, Writing };

struct TextStream;

// A device operation on a stream; gives 0 or an error number.
using DeviceHandler = std::uint16_t (*)(TextStream&);

// What a device keeps for one stream: each device that needs more than the
// stream's own fields derives its record from this one.
struct DeviceState {
  // The device gathers what the stream hands on out of sight, to write it
  // later: the stream's output is not visible, and what the device holds
  // need not be written out before it.
  bool HoldsOutput = false;
};

struct TextStream {
  TextStream() = default;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;
  ~TextStream();

  platform::Handle Handle = platform::NoHandle;
  StreamMode Mode = StreamMode::Unbound;
  // The bytes the items work on: the stream's own Buffer, or a window the
  // device gives into bytes of its own. Reading, the unread bytes are
  // Data[BufferPos] to Data[BufferEnd]; writing, Data[0] to Data[BufferPos]
  // wait to be handed on, and a full window (BufferSize) is handed on at once.
  std::uint8_t* Data = nullptr;
  std::uint32_t BufferSize = 0;
  std::uint32_t BufferPos = 0;
  std::uint32_t BufferEnd = 0;
  // Writing: bytes of memory past the window's end, none of them handed on,
  // that a write may fill on its way to the next window (0 to WindowSlack):
  // once the full window is handed on, what went past its end is moved to
  // the start of the next one.
  std::uint32_t BufferSlack = 0;
  DeviceHandler OpenHandler = nullptr;
  DeviceHandler TransferHandler = nullptr;
  DeviceHandler FlushHandler = nullptr;  // may be absent
  DeviceHandler CloseHandler = nullptr;
  DeviceState* Device = nullptr;  // the device's own record, if it keeps one
  // The site of the statement under way, named when it begins, and the
  // site of a close that the stop makes in the program's place. A device
  // that hands on out of sight keeps them with what it gathers.
  CodeLocation Statement;
  CodeLocation CloseSite;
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

// Names the statement that begins on the stream, for what its hand-ons
// meet later out of sight; and the site of the stream's close when the
// stop makes it.
inline void BeginStatement(TextStream& stream, CodeLocation where) noexcept {
  stream.Statement = where;
}
inline void NameClose(TextStream& stream, CodeLocation where) noexcept { stream.CloseSite = where; }

// A hand-on that failed out of sight, and the site of the statement that
// handed it on; Error 0 when none did.
struct HandOnFailure {
  std::uint16_t Error = 0;
  CodeLocation Site;
};

// Output that becomes visible comes after everything handed on before it.
// A device that holds output out of sight registers how to write it all
// out: before every hand-on of a stream whose output is visible, and by
// the stop. It gives the first hand-on of the run that failed, now or
// before. WriteOutHeldOutput calls it (nothing held: Error 0).
using HeldOutputWriter = HandOnFailure (*)() noexcept;
void SetBeforeVisibleOutput(HeldOutputWriter writer) noexcept;
HandOnFailure WriteOutHeldOutput() noexcept;

// Binding, opening, closing. A device binds a stream through BindStream:
// Closed, its own empty buffer of 128 bytes, the name (cut to its first 79
// characters), the device's OpenHandler and no other handler, no device
// record, and off the writer chain. A binding replaces the previous one
// without closing it.
void BindStream(TextStream& stream, std::string_view name, DeviceHandler openHandler) noexcept;
void OpenRead(TextStream& stream) noexcept;
void OpenWrite(TextStream& stream) noexcept;
void CloseStream(TextStream& stream) noexcept;

// Closes every open write stream, so that what it still holds is handed
// on, each as a statement at its close site. Used by the stop; gives the
// first failure met and the close site of its stream.
HandOnFailure HandOnAllWriters() noexcept;

// Read items and tests.
struct IntegerField {
  std::int32_t Value = 0;
  // False when the skip before the field met 0x1A or the end of the data.
  bool Found = false;
};
IntegerField ReadIntegerField(TextStream& stream) noexcept;
// Reads up to text.size() bytes of the current line into text; gives the count.
std::size_t ReadText(TextStream& stream, std::span<std::uint8_t> text) noexcept;
// Skips what ReadIntegerField skips before a field: every byte up to 0x20
// (blanks, line ends and the other control bytes) except 0x1A.
void SkipToField(TextStream& stream) noexcept;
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

// Shared by the write items of other concepts (WriteFixed): the checks every
// write item makes first, the padding in front of a text, and its bytes.
bool BeginWrite(TextStream& stream) noexcept;
void PadToWidth(TextStream& stream, std::size_t length, std::int16_t width) noexcept;
void PutBytes(TextStream& stream, std::span<const std::uint8_t> bytes) noexcept;

// Writing in place, the one way bytes go into a writing window, for the
// items and for the batched writers of other concepts. From the stream's
// next byte (Next), Room bytes go in before the window is full; past its
// end, as far as Reach, lies the memory the device gives with the window
// (its slack), which a writer may fill on its way to the next window.
struct OutputRoom {
  std::uint8_t* Next;
  std::size_t Room;
  std::size_t Reach;
};
inline OutputRoom RoomToWrite(const TextStream& stream) noexcept {
  return {stream.Data + stream.BufferPos, stream.BufferSize - stream.BufferPos,
          stream.BufferSize + stream.BufferSlack - stream.BufferPos};
}

// The window once full: handed on as the statement at filler's (the one
// whose byte filled it), and what went past its end moved to the start of
// the next window. After a failure, which is pending then, nothing moves.
void HandOnFullWindow(TextStream& stream, CodeLocation filler) noexcept;

// Takes count bytes written in place at the room's Next as the stream's
// output: at most its Reach, with no error pending. Bytes that fill the
// window hand it on at once, as the statement at filler's.
inline void CommitOutput(TextStream& stream, std::size_t count, CodeLocation filler) noexcept {
  stream.BufferPos += static_cast<std::uint32_t>(count);
  if (stream.BufferPos >= stream.BufferSize) [[unlikely]]
    HandOnFullWindow(stream, filler);
}

}  // namespace textio
