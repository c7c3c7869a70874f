// The preview with the real xtb (Debian's xtb package; skipped where it is not installed):
// the coupled SN2 scan and a dihedral scan across 180 degrees reach their points, the
// energies are xtb's own, and xtb's dihedral sign is ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "core/detail/number_text.hpp"
#include "runner/process.hpp"
#include "runner/run_error.hpp"
#include "runner/xtb_scan.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/structure.hpp"
#include "support/test_support.hpp"

namespace {

namespace runner = vorm::runner;
namespace scan = vorm::scan;
using vorm_test::readFile;
using vorm_test::sourcePath;
using vorm_test::TempDir;

#define SKIP_WITHOUT_XTB()                                                \
  if (!runner::find_program("xtb", runner::search_path())) {              \
    GTEST_SKIP() << "xtb is not installed (Debian: apt-get install xtb)"; \
  }

/// The energies of xtb's own trajectory, as it printed them, read by strtod.
std::vector<double> trajectory_energies(const std::string& file) {
  std::vector<double> energies;
  const std::string text = "\n" + file;
  const std::regex line("\n energy: (\\S+) xtb:");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it) {
    energies.push_back(std::strtod((*it)[1].str().c_str(), nullptr));
  }
  return energies;
}

/// The difference of two dihedral values the short way round.
double turn(double from, double to) {
  return scan::coordinate_change(scan::CoordinateKind::kDihedral, from, to);
}

TEST(XtbScanReal, RunsTheCoupledSn2ScanThroughItsPoints) {
  SKIP_WITHOUT_XTB();
  TempDir keep;
  runner::XtbScanOptions options;
  options.steps = 8;
  options.keep_directory = keep.path().string();
  // Cl 1 comes to C 2 from 3.2 to 1.8 while Br 3 leaves from 1.95 to 3.35.
  const runner::XtbScan result =
      runner::xtb_scan(scan::read_structure(sourcePath("examples/sn2_reactant.gjf")),
                       scan::parse_scan_specs({"2-1=1.8", "2-3=3.35"}), options);
  ASSERT_EQ(result.points.size(), 9u);
  EXPECT_NEAR(result.points.front().values[0], 3.2, 0.02);
  EXPECT_NEAR(result.points.front().values[1], 1.95, 0.02);
  EXPECT_NEAR(result.points.back().values[0], 1.8, 0.02);
  EXPECT_NEAR(result.points.back().values[1], 3.35, 0.02);
  for (const auto& point : result.points) {
    SCOPED_TRACE(point.number);
    EXPECT_TRUE(point.converged);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(point.values[c], point.targets[c], 0.01);
  }
  // The energies are those of xtb's own trajectory, to the last digit it printed.
  const std::vector<double> energies = trajectory_energies(readFile(keep.file("xtbscan.log")));
  ASSERT_EQ(energies.size(), 9u);
  for (std::size_t i = 0; i < energies.size(); ++i) {
    EXPECT_EQ(result.points[i].frame.energy, energies[i]) << i;
  }
  // xtb ran the anion the job gives: 62 electrons, 22 of them valence electrons for xtb.
  EXPECT_EQ(result.job.state.electrons, 62);
  const std::string log = readFile(keep.file("xtb.log"));
  EXPECT_TRUE(std::regex_search(log, std::regex("# electrons +22 ")));
  EXPECT_TRUE(std::regex_search(log, std::regex("total charge +-1\\.0+ e")));
  // A barrier between the ends, as the Gaussian scan has.
  double top = result.points.front().frame.energy;
  for (const auto& point : result.points) top = std::max(top, point.frame.energy);
  EXPECT_GT(top, result.points.front().frame.energy);
  EXPECT_GT(top, result.points.back().frame.energy);
  EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

// The grid of the SN2 reaction F- + CH3Cl: C-F from 3.0 to 1.5 in 3 steps at each of C-Cl
// 1.8, 2.1 and 2.4, two rows at once. Every point is where the grid puts it.
TEST(XtbScanReal, RunsTheSn2GridRowByRow) {
  SKIP_WITHOUT_XTB();
  TempDir keep;
  runner::XtbScanOptions options;
  options.steps = 3;
  options.grid_steps = 2;
  options.jobs = 2;
  options.keep_directory = keep.path().string();
  const runner::XtbScan result = runner::xtb_scan(
      scan::read_structure(sourcePath("tests/fixtures/runner/fluoride_methyl_chloride.xyz")),
      scan::parse_scan_specs({"1-6=1.5"}), options, scan::parse_scan_specs({"1-2=2.4"}));
  ASSERT_EQ(result.points.size(), 12u);
  for (const auto& point : result.points) {
    SCOPED_TRACE(point.number);
    EXPECT_FALSE(point.failed);
    EXPECT_TRUE(point.converged);
    EXPECT_NEAR(point.targets[0], 3.0 - 0.5 * point.step, 1e-9);
    EXPECT_NEAR(point.targets[1], 1.8 + 0.3 * point.grid_step, 1e-9);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(point.values[c], point.targets[c], 0.03);
  }
  // Each row's energies are xtb's own, in its trajectory; the second row's points come back
  // in Gaussian's order.
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const std::vector<double> energies =
        trajectory_energies(readFile(keep.file("row" + std::to_string(row) + "/xtbscan.log")));
    ASSERT_EQ(energies.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto index = scan::grid_index({static_cast<int>(i), row - 1}, 3);
      EXPECT_EQ(result.points[static_cast<std::size_t>(index)].frame.energy, energies[i]);
    }
  }
}

TEST(XtbScanReal, TakesADihedralTheShortWayAcross180) {
  SKIP_WITHOUT_XTB();
  runner::XtbScanOptions options;
  options.steps = 9;
  // 112.5 to -112.5 in steps of +15 degrees through 180, never through 0.
  const runner::XtbScan result =
      runner::xtb_scan(scan::read_structure(sourcePath("examples/hydrogen_peroxide.gjf")),
                       scan::parse_scan_specs({"1-2-3-4=-112.5"}), options);
  ASSERT_EQ(result.points.size(), 10u);
  EXPECT_NEAR(turn(112.5, result.points.front().values[0]), 0.0, 1.0);
  EXPECT_NEAR(turn(-112.5, result.points.back().values[0]), 0.0, 1.0);
  for (std::size_t i = 1; i < result.points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(turn(result.points[i - 1].values[0], result.points[i].values[0]), 15.0, 1.0);
    EXPECT_GT(std::fabs(result.points[i].values[0]), 100.0);
  }
  EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

// xtb's dihedral sign against ours, on a molecule without symmetry: both report the start
// with the same sign, and a scan to +60 ends at +60 as we measure it.
TEST(XtbScanReal, MeasuresDihedralsWithOurSign) {
  SKIP_WITHOUT_XTB();
  TempDir keep;
  runner::XtbScanOptions options;
  options.steps = 5;
  options.keep_directory = keep.path().string();
  const scan::Structure structure =
      scan::read_structure(sourcePath("tests/fixtures/runner/h2o2_asymmetric.xyz"));
  const runner::XtbScan result =
      runner::xtb_scan(structure, scan::parse_scan_specs({"1-2-3-4=60"}), options);
  const double start = result.job.coordinates[0].current;
  EXPECT_NEAR(start, -40.0, 1e-4);
  const std::string log = readFile(keep.file("xtb.log"));
  std::smatch actual;
  ASSERT_TRUE(std::regex_search(
      log, actual, std::regex("constraining angle 1 2 3 4 to .*actual value: +(\\S+)")))
      << log.substr(0, 2000);
  double printed = 0.0;
  ASSERT_TRUE(vorm::detail::parse_double_prefix(actual[1].str(), printed));
  EXPECT_NEAR(printed, start, 1e-4);
  ASSERT_EQ(result.points.size(), 6u);
  EXPECT_NEAR(result.points.back().values[0], 60.0, 1.0);
  EXPECT_NEAR(result.points[2].values[0], 0.0, 1.0);
}

TEST(XtbScanReal, RunsEveryMethodAndASolvent) {
  SKIP_WITHOUT_XTB();
  const scan::Structure structure = scan::read_structure(sourcePath("examples/sn2_reactant.gjf"));
  const auto energy = [&](runner::XtbMethod method, const std::string& solvent) {
    runner::XtbScanOptions options;
    options.steps = 2;
    options.method = method;
    options.solvent = solvent;
    const runner::XtbScan result =
        runner::xtb_scan(structure, scan::parse_scan_specs({"2-1=2.8"}), options);
    EXPECT_EQ(result.points.size(), 3u);
    // GFN-FF's note that it builds its topology in the fresh directory is no warning.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    return result.points.front().frame.energy;
  };
  const double gfn2 = energy(runner::XtbMethod::kGfn2, "");
  const double gfn1 = energy(runner::XtbMethod::kGfn1, "");
  const double gfnff = energy(runner::XtbMethod::kGfnFf, "");
  const double water = energy(runner::XtbMethod::kGfn2, "water");
  // Each its own level: GFN-FF's energies are of another scale altogether.
  EXPECT_NE(gfn2, gfn1);
  EXPECT_GT(gfnff, gfn2 + 5.0);
  EXPECT_LT(water, gfn2);  // an anion is stabilised by water
}

TEST(XtbScanReal, FailsWithXtbsMessageForASolventItDoesNotKnow) {
  SKIP_WITHOUT_XTB();
  runner::XtbScanOptions options;
  options.steps = 2;
  options.solvent = "notasolvent";
  try {
    (void)runner::xtb_scan(scan::read_structure(sourcePath("examples/hydrogen_peroxide.gjf")),
                           scan::parse_scan_specs({"2-3=1.5"}), options);
    ADD_FAILURE() << "xtb took the solvent";
  } catch (const runner::RunError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.substr(0, message.find("; see ")),
              "xtb failed: solv_model_loadInternalParam: solvent: 'notasolvent' is not "
              "parametrized");
    std::remove(e.log().c_str());
  }
}

}  // namespace
