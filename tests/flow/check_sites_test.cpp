#include "flow/check_sites.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CheckSitesTest, EverySiteHasItsOwnLocation) {
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i < flow::CheckSiteLocations.size(); ++i) {
    const textio::CodeLocation where = flow::LocationOf(static_cast<flow::CheckSite>(i));
    EXPECT_TRUE(seen.insert({where.Segment, where.Offset}).second) << "site " << i;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(flow::CheckSite::Count));
}

}  // namespace
