/*
 * Turns one integer item from a text stream into a byte, with failures reported through the
 * pending I/O error.
 */
#include "flow/clock_field.h"

#include "platform/io_error.h"

namespace flow {

std::uint8_t ReadClockField(textio::TextStream& stream, std::uint8_t highest) noexcept {
  const textio::IntegerField field = textio::ReadIntegerField(stream);
  // A read error that is already pending keeps its own code.
  if (textio::PendingIoError() != platform::IoError::None) return 0;
  if (!field.Found || field.Value < 0 || field.Value > highest) {
    textio::StoreIoError(platform::IoError::InvalidInteger);
    return 0;
  }
  return static_cast<std::uint8_t>(field.Value);
}

}  // namespace flow
