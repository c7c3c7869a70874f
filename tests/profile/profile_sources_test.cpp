// A profile made from a whole source as kintrel-profile and Python make it: an output's job
// with its grid, when it scans two coordinates at once (the messages of the whole source are
// the programs' and are checked through them, tests/tool/profile_cli_test.cpp); and a scan as
// kintrel plans it, before it runs.
#include "profile/profile_sources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/profile_table.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/request_error.hpp"
#include "scan/scan_preview.hpp"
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

TEST(PlannedProfile, IsThePreviewsFramesWithoutEnergies) {
  const std::vector<vorm::Atom> atoms = {
      {"C", 0.0, 0.0, 0.0}, {"O", 2.5, 0.0, 0.0}, {"H", 0.0, 1.8, 0.0}, {"N", 0.0, 0.0, 3.0}};
  const vorm::scan::GicScan scan =
      vorm::scan::make_gic_scan(atoms, vorm::scan::parse_scan_specs({"1-2=1.4", "3-4=1.02"}), 2, 0);
  const profile::TrajectoryProfile planned = profile::planned_profile(scan, "four, planned");
  const profile::Profile& p = planned.profile;
  EXPECT_EQ(p.name, "four, planned");
  ASSERT_EQ(p.columns.size(), 2u);
  EXPECT_EQ(p.columns[0].name, "RC1O2");
  EXPECT_EQ(p.columns[1].name, "RH3N4");
  const auto frames = vorm::scan::preview_frames(scan.atoms, scan.coordinates, 2, 0);
  ASSERT_EQ(p.points.size(), 3u);
  ASSERT_EQ(planned.frames.size(), 3u);
  const double bonds[][2] = {
      {2.5, std::sqrt(1.8 * 1.8 + 3.0 * 3.0)}, {1.95, 2.259286}, {1.4, 1.02}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const profile::Point& point = p.points[k];
    EXPECT_EQ(point.number, static_cast<int>(k) + 1);
    EXPECT_EQ(point.frame, k);
    EXPECT_TRUE(std::isnan(point.energy));
    EXPECT_TRUE(std::isnan(p.relative[k]));
    EXPECT_EQ(profile::converged_text(point), "-");
    EXPECT_NEAR(point.values[0], bonds[k][0], 1e-6);
    EXPECT_NEAR(point.values[1], bonds[k][1], 1e-6);
    ASSERT_EQ(planned.frames[k].geometry.atoms.size(), 4u);
    for (std::size_t a = 0; a < 4; ++a) {
      EXPECT_EQ(planned.frames[k].geometry.atoms[a].x, frames[k][a].x);
      EXPECT_EQ(planned.frames[k].geometry.atoms[a].y, frames[k][a].y);
      EXPECT_EQ(planned.frames[k].geometry.atoms[a].z, frames[k][a].z);
    }
  }
  // A planned grid: its (N+1)(M+1) structures in the order Gaussian runs them, the first
  // axis forwards at the second's first value and back at its next, as a list.
  const vorm::scan::GicScan grid = vorm::scan::make_gic_scan(
      atoms, vorm::scan::parse_scan_specs({"1-2=1.4"}), 2, 0, vorm::scan::GicForm::kConverted,
      vorm::scan::parse_scan_specs({"3-4=1.5"}), 1);
  const profile::TrajectoryProfile gridPlan = profile::planned_profile(grid, "four, grid");
  EXPECT_FALSE(gridPlan.profile.grid);
  ASSERT_EQ(gridPlan.profile.points.size(), 6u);
  ASSERT_EQ(gridPlan.frames.size(), 6u);
  const double co[] = {2.5, 1.95, 1.4, 1.4, 1.95, 2.5};
  const double hn[] = {3.498571, 3.498571, 3.498571, 1.5, 1.5, 1.5};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(gridPlan.profile.points[k].number, static_cast<int>(k) + 1);
    EXPECT_NEAR(gridPlan.profile.points[k].values[0], co[k], 1e-6);
    EXPECT_NEAR(gridPlan.profile.points[k].values[1], hn[k], 1e-6);
  }

  // A mistyped step count fails before any frame is made.
  const vorm::scan::GicScan huge =
      vorm::scan::make_gic_scan(atoms, vorm::scan::parse_scan_specs({"1-2=1.4"}), 100000000, 0);
  try {
    (void)profile::planned_profile(huge, "huge");
    ADD_FAILURE() << "no refusal";
  } catch (const vorm::scan::RequestError& e) {
    EXPECT_STREQ(e.what(),
                 "The preview trajectory would take about 20.7 GB (100000001 frames), more than "
                 "the 1 GB limit; use fewer steps or no preview");
  }
}
