#pragma once

#include "platform/io_error.h"

// The text layer speaks of the program's error numbers as its own.
namespace textio {
namespace IoError = platform::IoError;
}  // namespace textio
