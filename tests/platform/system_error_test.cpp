#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "platform/common/c_library_files.h"

namespace {

// The failures a user meets and the README names, and what is left over.
TEST(MapSystemErrorTest, TheFailuresUsersMeetAndTheRest) {
  const std::pair<int, std::uint16_t> cases[] = {
      {ENOENT, 2},    // hivasok.txt is missing
      {ENOTDIR, 3},   // a file where a folder should be
      {EACCES, 5},    // not allowed
      {EISDIR, 5},    // a folder where a file should be
      {ENOSPC, 101},  // the disk is full
      {EFBIG, 101},   // a file-size limit
      {EIO, 162},     // an I/O error
      {0x7FFF, 162},  // anything the system may add
  };
  for (const auto& [systemError, number] : cases) {
    EXPECT_EQ(platform::common::MapSystemError(systemError), number) << "errno " << systemError;
  }
}

}  // namespace
