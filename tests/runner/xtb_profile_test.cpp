// A finished preview as the profile kintrel-profile shows: its columns and points, and a
// grid's axes and places in Gaussian's order, from points made here.
#include "runner/xtb_profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "scan/gic_scan.hpp"
#include "scan/structure.hpp"

namespace {

namespace profile = vorm::profile;
namespace runner = vorm::runner;
namespace scan = vorm::scan;

/// H1-H2-H3 in a line: H1-H2 from 0.74 to 1.0 in 3 steps by H2-H3 from 1.5 to 1.8 in 2.
runner::XtbScan chainGrid() {
  // H3 sits 1.5 beyond H2 at 2.24, so the second axis starts at 1.5 and the first at 0.74.
  scan::Structure chain =
      scan::structure_from_atoms({{"H", 0, 0, 0}, {"H", 0, 0, 0.74}, {"H", 0, 0, 2.24}});
  chain.charge = 0;
  // Three electrons are an odd count, so only an even multiplicity fits.
  chain.multiplicity = 2;
  runner::XtbScanOptions options;
  options.steps = 3;
  options.grid_steps = 2;
  runner::XtbScan result;
  // The second spec list becomes the grid's axis: 4 points a row by 3 rows, 12 points in all.
  result.job = runner::prepare_xtb_scan(chain, scan::parse_scan_specs({"1-2=1.0"}), options,
                                        scan::parse_scan_specs({"2-3=1.8"}));
  for (int index = 0; index < result.job.points(); ++index) {
    runner::XtbScanPoint point;
    point.number = index + 1;
    // grid_place turns a point's index into its place, with 3 steps a row and the second row run
    // backwards; index 4 gives step 3, grid_step 1.
    const scan::GridPlace place = scan::grid_place(index, 3);
    point.step = place.step;
    point.grid_step = place.grid_step;
    // Each point lies 1 mHartree below the one before, so point 4 is 0.003 Hartree below point 1.
    point.frame.energy = -1.5 - 0.001 * index;
    // Only point 3 is left unconverged, which the profile must carry over.
    point.converged = index != 2;
    point.values = result.job.targets[static_cast<std::size_t>(index)];
    result.points.push_back(point);
  }
  return result;
}

TEST(XtbProfile, PlacesAGridsPointsInGaussiansOrder) {
  runner::XtbScan result = chainGrid();
  // Row 2 failed.
  for (auto& point : result.points) {
    // grid_step 1 is the second row, points 5 to 8.
    if (point.grid_step != 1) continue;
    point.failed = true;
    point.frame.energy = std::nan("");
  }
  const profile::Profile shown = runner::xtb_profile(result, "chain preview");
  EXPECT_EQ(shown.name, "chain preview");
  ASSERT_EQ(shown.columns.size(), 2u);
  EXPECT_EQ(shown.columns[0].name, "RH1H2");
  EXPECT_EQ(shown.columns[1].name, "RH2H3");
  ASSERT_TRUE(shown.grid);
  const profile::Grid& grid = *shown.grid;
  EXPECT_EQ(grid.axes[0].column.name, "RH1H2");
  EXPECT_EQ(grid.axes[1].column.name, "RH2H3");
  ASSERT_EQ(grid.rows(), 4u);
  ASSERT_EQ(grid.columns(), 3u);
  // 0.26 over 3 steps puts the first axis at 0.74, 0.827, 0.913 and 1.0.
  const double first[] = {0.74, 0.74 + 0.26 / 3, 0.74 + 0.52 / 3, 1.0};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(grid.axes[0].values[i], first[i], 1e-12);
  for (std::size_t j = 0; j < 3; ++j)
    EXPECT_NEAR(grid.axes[1].values[j], 1.5 + 0.15 * static_cast<double>(j), 1e-12);
  // Points 1-4 along the first row, 5-8 back along the second, 9-12 along the third.
  const int numbers[4][3] = {{1, 8, 9}, {2, 7, 10}, {3, 6, 11}, {4, 5, 12}};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
      const auto at = grid.point_at({i, j});
      ASSERT_TRUE(at);
      const profile::Point& point = shown.points[*at];
      EXPECT_EQ(point.number, numbers[i][j]);
      ASSERT_TRUE(point.cell);
      EXPECT_EQ(point.cell->i, i);
      EXPECT_EQ(point.cell->j, j);
      // A failed point has no geometry to show.
      EXPECT_EQ(point.frame.has_value(), j != 1);
    }
  }
  EXPECT_FALSE(shown.points[2].converged);
  EXPECT_DOUBLE_EQ(shown.relative[0], 0.0);
  EXPECT_NEAR(shown.relative[3], -0.003 * profile::kHartreeInKcalPerMol, 1e-9);
  // Point 6 is in the failed row, so its NaN energy stays NaN relative to point 1.
  EXPECT_TRUE(std::isnan(shown.relative[5]));
  // The frame count is 12 even though four of those points failed.
  EXPECT_EQ(runner::xtb_frames(result).size(), 12u);
}

TEST(XtbProfile, ScanOfOneAxisHasNoGrid) {
  runner::XtbScan result = chainGrid();
  // Without its grid and cut to the first row's 4 points, the result is a plain one-axis scan.
  result.job.grid.reset();
  result.points.resize(4);
  const profile::Profile shown = runner::xtb_profile(result);
  EXPECT_FALSE(shown.grid);
  for (const profile::Point& point : shown.points) EXPECT_FALSE(point.cell);
  // With no failed points, point 4's frame is frame 3.
  EXPECT_EQ(shown.points[3].frame, std::optional<std::size_t>(3));
}

}  // namespace
