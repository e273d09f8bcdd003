#include "platform/common/c_library_files.h"

// The C library's files (platform/common/c_library_files.cpp) are this
// system's own; what they ask of the family is here.
namespace platform::common {

// This system's pipes are read from where they are already.
void ReadFromWhereItIs(Handle) noexcept {}

}  // namespace platform::common
