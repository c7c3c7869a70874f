// A profile made from a whole source as kintrel-profile and Python make it: an output's job
// with its grid, when it scans two coordinates at once (the messages of the whole source are
// the programs' and are checked through them, tests/tool/profile_cli_test.cpp).
#include "profile/profile_sources.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "support/profile_support.hpp"

namespace {

namespace profile = vorm::profile;
using vorm_test::readLogFixture;

}  // namespace

TEST(JobProfile, ReadsTheGridOfAScanOfTwoCoordinates) {
  auto data = readLogFixture("tests/fixtures/profile/bifluoride_grid.log");
  std::vector<std::string> warnings;
  const profile::Profile p = profile::job_profile(data, 0, "/some/where/bifluoride_grid.log", {},
                                                  profile::Reference::kFirst, warnings);
  EXPECT_EQ(p.name, "bifluoride_grid.log");
  ASSERT_TRUE(p.grid.has_value());
  EXPECT_EQ(p.grid->rows(), 3u);
  EXPECT_EQ(p.grid->columns(), 2u);
  ASSERT_EQ(p.points.size(), 6u);
  ASSERT_TRUE(p.points[3].cell.has_value());
  EXPECT_EQ(p.points[3].cell->i, 2u);
  EXPECT_EQ(p.points[3].cell->j, 1u);
  ASSERT_EQ(p.columns.size(), 2u);
  EXPECT_DOUBLE_EQ(p.points[3].values[1], 1.3);
  EXPECT_TRUE(warnings.empty());

  // Points that lie on no grid are a list, and why is handed back.
  data.jobs[0].scan_coordinates[1].steps = 2;
  const profile::Profile list = profile::job_profile(data, 0, "bifluoride_grid.log", {"1-2"},
                                                     profile::Reference::kFirst, warnings);
  EXPECT_FALSE(list.grid.has_value());
  EXPECT_EQ(list.columns.size(), 1u);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "R1 and R2 are scanned together, but their points do not lie on a "
                          "grid: R1 (3 values) x R2 (3 values) is not the scan's 6 points; the "
                          "points are shown as a list"});
}
