#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "textio/text_stream.h"

// A device over memory, so the text layer can be driven without files.
// Reading hands out the input at most ChunkSize bytes per refill; writing
// records every transfer and flush as the bytes it handed on.
struct MemoryDevice : textio::DeviceState {
  std::string Input;
  std::size_t ReadOffset = 0;
  std::size_t ChunkSize = textio::StreamBufferSize;
  std::uint16_t FailWith = 0;  // error a transfer returns, once set
  int FailFrom = 1;            // ... from this hand-on (transfer or flush) on
  int HandOns = 0;

  std::string Output;
  std::vector<std::string> Transfers;  // what each transfer handed on
  std::vector<std::string> Flushes;    // what each flush handed on
  int Refills = 0;
  bool Closed = false;
  bool IsCharacterDevice = false;
  // Writing into windows of its own with slack after them, in turn, as a
  // block device does, instead of the stream's buffer; each filled with
  // WindowFill before it is given, so that nothing left there passes.
  bool GivesWindows = false;
  static constexpr std::size_t WindowSpan = textio::StreamBufferSize + textio::WindowSlack;
  static constexpr char WindowFill = '~';
  std::array<std::uint8_t, 2 * WindowSpan> Windows{};
  int WindowsGiven = 0;

  MemoryDevice() = default;
  MemoryDevice(const MemoryDevice&) = delete;
  MemoryDevice& operator=(const MemoryDevice&) = delete;

  // Binds the stream to this device; Open* then works as on any stream.
  void Bind(textio::TextStream& stream) {
    textio::BindStream(stream, "memory", OpenDevice);
    stream.Device = this;
  }

  // The device a stream is bound to, from the stream's device slot.
  static MemoryDevice& Of(textio::TextStream& stream) {
    return *static_cast<MemoryDevice*>(stream.Device);
  }

  static std::uint16_t OpenDevice(textio::TextStream& stream) {
    MemoryDevice& device = Of(stream);
    stream.CloseHandler = Close;
    if (stream.Mode == textio::StreamMode::Reading) {
      stream.TransferHandler = Refill;
      stream.FlushHandler = nullptr;
    } else {
      stream.TransferHandler = Transfer;
      stream.FlushHandler = device.IsCharacterDevice ? Flush : nullptr;
      if (device.GivesWindows) device.GiveWindow(stream);
    }
    return 0;
  }

  void GiveWindow(textio::TextStream& stream) {
    std::uint8_t* window = Windows.data() + WindowSpan * (WindowsGiven++ % 2);
    std::fill_n(window, WindowSpan, WindowFill);
    stream.Data = window;
    stream.BufferSlack = textio::WindowSlack;
  }

  static std::uint16_t Refill(textio::TextStream& stream) {
    MemoryDevice& device = Of(stream);
    ++device.Refills;
    stream.BufferPos = 0;
    stream.BufferEnd = 0;
    if (device.FailWith != 0) return device.FailWith;
    const std::size_t left = device.Input.size() - device.ReadOffset;
    std::size_t count = std::min<std::size_t>({left, device.ChunkSize, stream.BufferSize});
    device.Input.copy(reinterpret_cast<char*>(stream.Data), count, device.ReadOffset);
    device.ReadOffset += count;
    stream.BufferEnd = static_cast<std::uint32_t>(count);
    return 0;
  }

  static std::string HandOn(textio::TextStream& stream) {
    std::string bytes(reinterpret_cast<const char*>(stream.Data), stream.BufferPos);
    stream.BufferPos = 0;
    Of(stream).Output += bytes;
    return bytes;
  }

  // Whether this hand-on fails.
  bool Fails() { return FailWith != 0 && ++HandOns >= FailFrom; }

  static std::uint16_t Transfer(textio::TextStream& stream) {
    MemoryDevice& device = Of(stream);
    if (device.Fails()) {
      stream.BufferPos = 0;  // a failed transfer loses what it held, as a file write does
      return device.FailWith;
    }
    device.Transfers.push_back(HandOn(stream));
    if (device.GivesWindows) device.GiveWindow(stream);
    return 0;
  }

  static std::uint16_t Flush(textio::TextStream& stream) {
    MemoryDevice& device = Of(stream);
    if (device.Fails()) return device.FailWith;
    device.Flushes.push_back(HandOn(stream));
    return 0;
  }

  static std::uint16_t Close(textio::TextStream& stream) {
    Of(stream).Closed = true;
    return 0;
  }
};

// Each test starts with no error pending.
struct ClearPendingError {
  ClearPendingError() { textio::StoreIoError(0); }
  ~ClearPendingError() { textio::StoreIoError(0); }
};

// A stream open for writing on a memory device: a disk file, one that gives
// windows with slack after them, or a character device, which sees every
// statement.
struct MemoryWriter : ClearPendingError {
  MemoryDevice Device;
  textio::TextStream Stream;
  explicit MemoryWriter(bool characterDevice = false, bool givesWindows = false) {
    Device.IsCharacterDevice = characterDevice;
    Device.GivesWindows = givesWindows;
    Device.Bind(Stream);
    textio::OpenWrite(Stream);
  }
};
