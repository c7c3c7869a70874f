// The grid of a scan of two coordinates at once, read from the points' values of the grid
// fixtures (tests/fixtures/profile/README), the refusals of points that lie on no grid, and
// the lowest path across a profile's grid.
#include "profile/grid.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "scan/request_error.hpp"
#include "support/test_support.hpp"

namespace {

namespace profile = vorm::profile;
namespace g16log = vorm::g16::log;
using profile::Cell;

const char kBifluoride[] = "tests/fixtures/profile/bifluoride_grid.log";
const char kStopped[] = "tests/fixtures/profile/bifluoride_grid_stopped.log";
const char kTrimmed[] = "tests/fixtures/profile/trioxidane_grid_trimmed.log.gz";

g16log::LogJob jobOf(const char* fixture) {
  return g16log::parse_log_file(vorm_test::sourcePath(fixture)).jobs.at(0);
}

/// The profile kintrel-profile builds of a job with a grid: its points, their grid, the scan's
/// coordinates measured, energies relative to the first point.
profile::Profile gridProfile(const g16log::LogJob& job,
                             std::vector<std::string>* warnings = nullptr) {
  profile::Profile p;
  p.points = profile::select_points(job);
  std::vector<std::string> ignored;
  p.grid = profile::output_grid(job, p.points, warnings ? *warnings : ignored);
  p.columns = profile::scan_columns(job);
  profile::measure(job, p.columns, p.points);
  p.relative = profile::relative_energies(p.points, profile::Reference::kFirst);
  return p;
}

std::string cells(const profile::Profile& p) {
  std::string text;
  for (const profile::Point& point : p.points) {
    text += (text.empty() ? "" : " ") + std::to_string(point.number) + ":";
    text += point.cell ? std::to_string(point.cell->i) + "," + std::to_string(point.cell->j) : "-";
  }
  return text;
}

std::vector<double> rounded(const std::vector<double>& values) {
  std::vector<double> out;
  for (const double v : values) out.push_back(std::round(v * 1e4) / 1e4);
  return out;
}

}  // namespace

// Three values of R(1,2) run fastest, back and forth, two of R(2,3): checked by hand.
TEST(OutputGrid, PlacesEveryPointByItsValues) {
  const profile::Profile p = gridProfile(jobOf(kBifluoride));
  ASSERT_TRUE(p.grid.has_value());
  const profile::Grid& grid = *p.grid;
  EXPECT_EQ(grid.axes[0].column.name, "R1");
  EXPECT_EQ(grid.axes[1].column.name, "R2");
  EXPECT_EQ(vorm::scan::spec_atoms(grid.axes[1].column.spec), (std::vector<int>{2, 3}));
  EXPECT_EQ(rounded(grid.axes[0].values), (std::vector<double>{1.0, 1.1, 1.2}));
  EXPECT_EQ(rounded(grid.axes[1].values), (std::vector<double>{1.1, 1.3}));
  EXPECT_FALSE(grid.axes[0].wraps);  // bonds never do
  EXPECT_FALSE(grid.axes[1].wraps);
  EXPECT_EQ(cells(p), "1:0,0 2:1,0 3:2,0 4:2,1 5:1,1 6:0,1");
  EXPECT_EQ(grid.cells, (std::vector<std::size_t>{0, 5, 1, 4, 2, 3}));
  EXPECT_EQ(grid.point_at({2, 1}), 3u);
  EXPECT_EQ(grid.point_at({3, 0}), std::nullopt);
}

// The run stopped in point 5's SCF: the grid keeps the shape the input gives it, its last
// two places empty.
TEST(OutputGrid, KeepsTheShapeOfARunThatStopped) {
  const profile::Profile p = gridProfile(jobOf(kStopped));
  ASSERT_TRUE(p.grid.has_value());
  EXPECT_EQ(p.grid->rows(), 3u);
  EXPECT_EQ(p.grid->columns(), 2u);
  EXPECT_EQ(cells(p), "1:0,0 2:1,0 3:2,0 4:2,1");
  EXPECT_EQ(p.grid->point_at({1, 1}), std::nullopt);
  EXPECT_EQ(p.grid->point_at({0, 1}), std::nullopt);
  EXPECT_FALSE(p.points[1].converged);  // point 2 stopped at its step limit
}

// Two dihedrals once round in steps of 30 degrees from 38.3 and -38.3; the output keeps the
// first five optimisations (the fifth cut after its first step) and the energy of the last
// point after the fifth's geometry; the summary every point.
TEST(OutputGrid, ReadsATrimmedGridOfDihedralsFromItsSummary) {
  std::vector<std::string> warnings;
  const g16log::LogJob job = jobOf(kTrimmed);
  const profile::Profile p = gridProfile(job, &warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_TRUE(p.grid.has_value());
  const profile::Grid& grid = *p.grid;
  ASSERT_EQ(grid.rows(), 13u);
  ASSERT_EQ(grid.columns(), 13u);
  // The values run on past 180 degrees: 38.3 to 398.3, -38.3 to 321.7.
  EXPECT_NEAR(grid.axes[0].values.front(), 38.3, 1e-9);
  EXPECT_NEAR(grid.axes[0].values.back(), 398.3, 1e-4);
  EXPECT_NEAR(grid.axes[1].values[6], 141.7, 1e-4);
  EXPECT_NEAR(grid.axes[1].values.back(), 321.7, 1e-4);
  EXPECT_TRUE(grid.axes[0].wraps);
  EXPECT_TRUE(grid.axes[1].wraps);
  ASSERT_EQ(p.points.size(), 169u);
  // Back and forth: point 14 starts the second row where the first ended.
  EXPECT_EQ(p.points[12].cell, (Cell{12, 0}));
  EXPECT_EQ(p.points[13].cell, (Cell{12, 1}));
  EXPECT_EQ(p.points[25].cell, (Cell{0, 1}));
  EXPECT_EQ(p.points[168].cell, (Cell{12, 12}));
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    const bool held = k < 5;
    EXPECT_EQ(p.points[k].frame.has_value(), held);
    EXPECT_EQ(p.points[k].convergence_unknown, !held);
  }
  // Point 6 has no geometry: the summary's energy and values.
  EXPECT_EQ(p.points[5].energy, -226.11094);
  EXPECT_EQ(p.points[5].values, (std::vector<double>{-171.7, -38.3}));
  // Point 5 keeps its geometry's energy, which is not the summary's; the geometry before
  // point 169's energy is point 5's, at D1 = 158.3, so point 169 has none.
  EXPECT_THAT(profile::summary_warnings(job),
              ::testing::ElementsAre(
                  "point 5: its geometry's energy (-226.10907243 Eh) and the scan summary's "
                  "(-226.11095000 Eh) differ by more than 1e-5 Eh",
                  "point 169: the geometry the output gives it has D1 = 158.300, the scan "
                  "summary D1 = 38.300; the point is shown without a geometry"));
  EXPECT_EQ(p.points[168].energy, -226.10523);
  EXPECT_EQ(p.points[168].values, (std::vector<double>{38.3, -38.3}));
}

TEST(OutputGrid, IsNoneForAScanOfOneCoordinate) {
  std::vector<std::string> warnings;
  for (const char* fixture :
       {"examples/sn2_scan.log", "tests/fixtures/profile/h2o2_scan_relaxed.log",
        "tests/fixtures/profile/water_bond_trimmed.log", "tests/fixtures/g16_log/water_opt.log"}) {
    SCOPED_TRACE(fixture);
    g16log::LogJob job = jobOf(fixture);
    std::vector<profile::Point> points = profile::select_points(job);
    EXPECT_FALSE(profile::output_grid(job, points, warnings).has_value());
  }
  EXPECT_TRUE(warnings.empty());
}

// Points that lie on no grid are shown as a list, with one warning that says why.
TEST(OutputGrid, RefusesPointsThatLieOnNoGrid) {
  const g16log::LogJob whole = jobOf(kBifluoride);
  const auto summaryRow = [](g16log::LogJob& job, int number, const char* name) -> double& {
    g16log::ScanSummary& summary = job.scan_summary;
    std::size_t row = 0;
    while (summary.names[row] != name) ++row;
    return summary.points[static_cast<std::size_t>(number - 1)].values[row];
  };
  const std::string prefix =
      "R1 and R2 are scanned together, but their points do not lie on a grid: ";
  const std::string suffix = "; the points are shown as a list";
  const struct {
    const char* reason;
    std::function<void(g16log::LogJob&)> change;
  } cases[] = {
      {"point 3 is not a whole number of steps of R1 (0.1) from point 2",
       [&](g16log::LogJob& job) { summaryRow(job, 3, "R1") = 1.15; }},
      {"point 3 lies outside R1 (3 values) x R2 (2 values)",
       [&](g16log::LogJob& job) { summaryRow(job, 3, "R1") = 1.3; }},
      {"points 3 and 4 fall on the same place",
       [&](g16log::LogJob& job) { summaryRow(job, 4, "R2") = 1.1; }},
      {"R1 (3 values) x R2 (3 values) is not the scan's 6 points",
       [](g16log::LogJob& job) { job.scan_coordinates[1].steps = 2; }},
      // A damaged output that claims a scan larger than any made.
      {"R1 (1100 values) x R2 (1000 values) has more than 1048576 places",
       [](g16log::LogJob& job) {
         job.scan_coordinates[0].steps = 1099;
         job.scan_coordinates[1].steps = 999;
         for (g16log::LogFrame& frame : job.frames) frame.scan_point_count = 1100000;
       }},
      {"R2 (X(2,3)) is no bond, angle or dihedral of the job's atoms",
       [](g16log::LogJob& job) { job.scan_coordinates[1].definition = "X(2,3)"; }},
      {"R2 (R(2,7)) is no bond, angle or dihedral of the job's atoms",
       [](g16log::LogJob& job) { job.scan_coordinates[1].definition = "R(2,7)"; }},
      // Only the first row was run, and the input gives no step of the second coordinate.
      {"the output gives no step of R2",
       [](g16log::LogJob& job) {
         job.scan_coordinates[1].step_size = std::numeric_limits<double>::quiet_NaN();
         job.scan_summary.points.resize(3);
         while (job.frames.back().scan_point > 3 || job.frames.back().scan_point == 0) {
           job.frames.pop_back();
         }
       }},
      // The first point has neither a geometry nor a row in the summary.
      {"point 1 has no values",
       [](g16log::LogJob& job) {
         job.frames.erase(job.frames.begin(), job.frames.begin() + 2);
         for (double& value : job.scan_summary.points[0].values) {
           value = std::numeric_limits<double>::quiet_NaN();
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    g16log::LogJob job = whole;
    c.change(job);
    std::vector<profile::Point> points = profile::select_points(job);
    std::vector<std::string> warnings;
    EXPECT_FALSE(profile::output_grid(job, points, warnings).has_value());
    EXPECT_THAT(warnings, ::testing::ElementsAre(prefix + c.reason + suffix));
    for (const profile::Point& point : points) EXPECT_FALSE(point.cell.has_value());
  }
}

TEST(GridPath, RunsFromTheFirstPointToTheLastByDefault) {
  const profile::Profile p = gridProfile(jobOf(kBifluoride));
  const std::optional<profile::GridPath> path = profile::grid_path(p);
  ASSERT_TRUE(path.has_value());
  // Straight up costs 2 kcal/mol, round by point 5 (0.5) also 2 at point 6: one move wins.
  EXPECT_EQ(path->points, (std::vector<std::size_t>{0, 5}));
  EXPECT_EQ(path->saddle, 5u);
  // From point 3 down to point 1: over point 5 (0.5) rather than point 2 (1.5), as many moves
  // and less energy in all; the start is the highest.
  const std::optional<profile::GridPath> across = profile::grid_path(p, 3, 1);
  ASSERT_TRUE(across.has_value());
  EXPECT_EQ(across->points, (std::vector<std::size_t>{2, 4, 0}));  // 3 (4.0) -> 5 -> 1
  EXPECT_EQ(across->saddle, 2u);
  const profile::EnergyGrid energies = profile::energy_grid(p);
  EXPECT_EQ(energies.rows, 3u);
  EXPECT_EQ(energies.columns, 2u);
  EXPECT_EQ(energies.at({1, 1}), p.points[4].energy);
}

TEST(GridPath, RefusesEndsThatAreNoPointsOrHaveNoEnergy) {
  profile::Profile p = gridProfile(jobOf(kBifluoride));
  p.points[4].energy = std::numeric_limits<double>::quiet_NaN();
  p.points[1].energy = 0.0;
  const struct {
    std::optional<int> from;
    std::optional<int> to;
    const char* message;
    const char* argument;
  } cases[] = {
      {9, std::nullopt, "from_point 9 is no point of the grid (its points are numbered 1 to 6)",
       "from_point"},
      {std::nullopt, 0, "to_point 0 is no point of the grid (its points are numbered 1 to 6)",
       "to_point"},
      {5, 1, "from_point 5 has no energy; no path starts there", "from_point"},
      {1, 2, "to_point 2 has no energy; no path ends there", "to_point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      (void)profile::grid_path(p, c.from, c.to);
      ADD_FAILURE() << "no failure";
    } catch (const vorm::scan::RequestError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.argument(), c.argument);
    }
  }
  profile::Profile line = p;
  line.grid.reset();
  EXPECT_THAT([&] { (void)profile::grid_path(line); },
              ::testing::ThrowsMessage<vorm::scan::RequestError>(
                  ::testing::StrEq("No grid: the scan does not step two coordinates at once")));
}

TEST(GridPath, IsNoneWhenPointsWithoutEnergyPartTheEnds) {
  profile::Profile p = gridProfile(jobOf(kBifluoride));
  // The middle row along R1 (points 2 and 5) parts the first from the last.
  p.points[1].energy = std::numeric_limits<double>::quiet_NaN();
  p.points[4].energy = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(profile::grid_path(p, 1, 3).has_value());
  EXPECT_TRUE(profile::grid_path(p, 1, 6).has_value());
}

TEST(GridPath, NamesThePointNearestTheSaddleThatHasAGeometry) {
  profile::Profile p;
  p.points.resize(5);
  profile::GridPath path;
  path.points = {0, 1, 2, 3, 4};
  path.saddle = 2;
  EXPECT_EQ(profile::nearest_with_geometry(p, path), std::nullopt);
  p.points[4].frame = 7;
  EXPECT_EQ(profile::nearest_with_geometry(p, path), 4u);
  p.points[0].frame = 3;  // as near: towards the start
  EXPECT_EQ(profile::nearest_with_geometry(p, path), 0u);
  p.points[2].frame = 1;
  EXPECT_EQ(profile::nearest_with_geometry(p, path), 2u);
}
