#include "platform/posix/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace {

TEST(MapSystemErrorTest, SystemFailuresBecomeTheProgramsNumbers) {
  const std::pair<int, std::uint16_t> cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},    {EMFILE, 4},   {ENFILE, 4},
      {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},       {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101},
      {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152},     {EIO, 162},    {EPIPE, 162},
  };
  for (const auto& [systemError, number] : cases) {
    EXPECT_EQ(platform::posix::MapSystemError(systemError), number) << "errno " << systemError;
  }
}

}  // namespace
