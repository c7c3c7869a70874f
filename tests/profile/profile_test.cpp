// The profile of a finished scan built from records: points chosen from the output's
// geometries, columns and relative energies.
#include "profile/profile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "g16/log/log_reader.hpp"
#include "profile/ts_guess.hpp"
#include "scan/request_error.hpp"
#include "support/profile_support.hpp"
#include "support/test_support.hpp"

namespace {

namespace profile = vorm::profile;
namespace g16log = vorm::g16::log;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::profileOf;
using vorm_test::readLogFixture;

const char kSn2[] = "examples/sn2_scan.log";
const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";
const char kWaterRelaxed[] = "tests/fixtures/g16_log/water_scan_relaxed.log";
const char kUnrelaxed[] = "tests/fixtures/g16_log/h2o2_scan_unrelaxed.log";
const char kWaterOpt[] = "tests/fixtures/g16_log/water_opt.log";
const char kTruncated[] = "tests/fixtures/g16_log/water_opt_truncated.log";
const char kTwoJobs[] = "tests/fixtures/g16_log/two_jobs.log";
const char kBomd[] = "tests/fixtures/g16_log/water_bomd.log";
const char kHydroxide[] = "tests/fixtures/g16_log/hydroxide_error.log";

struct PointCase {
  int number;
  std::size_t frame;
  double energy;
  bool converged;
};

void expectPoints(const std::vector<profile::Point>& points, const std::vector<PointCase>& want) {
  ASSERT_EQ(points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i + 1));
    EXPECT_EQ(points[i].number, want[i].number);
    EXPECT_EQ(points[i].frame, want[i].frame);
    EXPECT_EQ(points[i].energy, want[i].energy);
    EXPECT_EQ(points[i].converged, want[i].converged);
    EXPECT_FALSE(points[i].trajectory_step);
  }
}

}  // namespace

TEST(ProfilePoints, RelaxedScanGivesTheLastGeometryOfEveryScanPoint) {
  // Point 2 stops after three steps without converging: its last geometry stands for it,
  // marked as such.
  expectPoints(profile::select_points(readLogFixture(kWaterRelaxed).jobs.at(0)),
               {{1, 1, -74.9659423, true}, {2, 4, -74.9610011, false}, {3, 5, -74.9428011, true}});
  // MP2 energies (EUMP2), two geometries per point; point 5 runs out of steps.
  expectPoints(profile::select_points(readLogFixture(kH2o2Relaxed).jobs.at(0)),
               {{1, 1, -151.14008500443, true},
                {2, 3, -151.13943162784, true},
                {3, 5, -151.13837985089, true},
                {4, 7, -151.13943162784, true},
                {5, 9, -151.13985906841, false},
                {6, 11, -151.13691373757, true}});
}

TEST(ProfilePoints, UnrelaxedScanGivesEveryGeometry) {
  expectPoints(
      profile::select_points(readLogFixture(kUnrelaxed).jobs.at(0)),
      {{1, 0, -148.7650131, true}, {2, 1, -148.7645514, true}, {3, 2, -148.7620398, true}});
}

TEST(ProfilePoints, OptimisationGivesEveryStepConvergedOnlyAtTheEnd) {
  expectPoints(
      profile::select_points(readLogFixture(kWaterOpt).jobs.at(0)),
      {{1, 0, -76.4089533147, false}, {2, 1, -76.4095126613, false}, {3, 2, -76.4095288871, true}});
  // Cut off in the third geometry: two steps, neither converged.
  expectPoints(profile::select_points(readLogFixture(kTruncated).jobs.at(0)),
               {{1, 0, -76.4089533147, false}, {2, 1, -76.4095126613, false}});
  // A single point is a finished geometry.
  expectPoints(profile::select_points(readLogFixture(kTwoJobs).jobs.at(1)),
               {{1, 0, -76.2122945691, true}});
}

TEST(ProfilePoints, DynamicsGivesEveryStepOfTheTrajectory) {
  // Numbered as Gaussian numbers the steps; no step is an optimised geometry.
  const auto points = profile::select_points(readLogFixture(kBomd).jobs.at(0));
  ASSERT_EQ(points.size(), 3u);
  const double potential[] = {-74.9659011, -74.96465, -74.96312};
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(points[i].number, static_cast<int>(i) + 2);
    EXPECT_EQ(points[i].frame, i);
    EXPECT_EQ(points[i].energy, potential[i]);
    EXPECT_TRUE(points[i].trajectory_step);
    EXPECT_FALSE(points[i].converged);
  }
}

TEST(ProfilePoints, ScanCutOffInsideAPointKeepsItUnconverged) {
  const std::string text = vorm_test::readFile(vorm_test::sourcePath(kSn2));
  // Cut after the first step of scan point 6, before its second geometry's energy.
  const auto cut = text.find("Step number   1 out of a maximum of  100 on scan point     6");
  ASSERT_NE(cut, std::string::npos);
  const auto end = text.find("SCF Done", cut);
  ASSERT_NE(end, std::string::npos);
  const auto data = g16log::parse_log_string(text.substr(0, end));
  const auto points = profile::select_points(data.jobs.at(0));
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[5].number, 6);
  EXPECT_EQ(points[5].frame, 10u);
  EXPECT_EQ(points[5].energy, -3074.0015008600);
  EXPECT_FALSE(points[5].converged);
  EXPECT_TRUE(points[4].converged);
}

TEST(ProfileJob, PicksTheFirstScanElseTheFirstOptimisation) {
  const std::string path = "run.log";
  g16log::LogData data = readLogFixture(kTwoJobs);
  EXPECT_EQ(profile::select_job(data, std::nullopt, path), 0u);  // the optimisation
  EXPECT_EQ(profile::select_job(data, 2, path), 1u);
  // A scan later in the file wins over an optimisation before it.
  data.jobs.push_back(readLogFixture(kUnrelaxed).jobs.at(0));
  EXPECT_EQ(profile::select_job(data, std::nullopt, path), 2u);
  // Without scan or optimisation, the first job with a geometry.
  g16log::LogData singlePoint;
  singlePoint.jobs.push_back(g16log::LogJob());
  singlePoint.jobs.push_back(readLogFixture(kTwoJobs).jobs.at(1));
  EXPECT_EQ(profile::select_job(singlePoint, std::nullopt, path), 1u);
}

// The library names the job as its argument (kintrel-profile shows "--job 3 out of range");
// the file without a geometry is a fault of the file.
TEST(ProfileJob, RefusesJobsOutOfRangeOrWithoutGeometry) {
  const g16log::LogData data = readLogFixture(kTwoJobs);
  g16log::LogData empty;
  empty.jobs.resize(2);
  g16log::LogData one;
  one.jobs.resize(1);
  struct Case {
    const g16log::LogData* data;
    std::optional<int> job;
    const char* message;
    const char* argument;  ///< of a RequestError; nullptr for a FormatError naming the file
  };
  const Case cases[] = {
      {&data, 3, "job 3 out of range: run.log has 2 jobs", "job"},
      {&data, 0, "job 0 out of range: run.log has 2 jobs", "job"},
      {&data, -1, "job -1 out of range: run.log has 2 jobs", "job"},
      {&one, 2, "job 2 out of range: run.log has 1 job", "job"},
      {&empty, std::nullopt, "No geometry in run.log", nullptr},
      // The path may hold the word "job": no argument is named for it to be taken for.
      {&empty, 2, "Job 2 of run.log has no geometry", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      (void)profile::select_job(*c.data, c.job, "run.log");
      ADD_FAILURE() << "no failure";
    } catch (const vorm::scan::RequestError& e) {
      EXPECT_STREQ(e.what(), c.message);
      ASSERT_NE(c.argument, nullptr);
      EXPECT_EQ(e.argument(), c.argument);
    } catch (const vorm::FormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(c.argument, nullptr);
      EXPECT_EQ(e.file(), "run.log");
    }
  }
}

TEST(ProfileJob, WarnsOfAJobThatDidNotEndNormally) {
  const struct {
    const char* fixture;
    const char* warning;
  } cases[] = {
      {kHydroxide, "the job ended with an error: Convergence failure -- run terminated."},
      {kTruncated, "the output stops before the job ended"},
      {kWaterRelaxed,
       "the job ended with an error: Optimization stopped. -- Number of steps exceeded,  NStep=   "
       "3"},
      {kWaterOpt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(profile::termination_warning(readLogFixture(c.fixture).jobs.at(0)), c.warning);
  }
}

TEST(ProfileColumns, NamesSpecificationsAsKintrelDoes) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  const auto columns = profile::spec_columns({"2-1", "2-3=3.35", "4-1"}, job);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "RC2Cl1");
  EXPECT_EQ(columns[1].name, "RC2Br3");
  EXPECT_FALSE(columns[1].spec.target.has_value());  // a target means nothing here
  EXPECT_EQ(columns[2].name, "RH4Cl1");
}

TEST(ProfileColumns, NamesAnglesAndDihedralsWithoutTargets) {
  const auto job = readLogFixture(kH2o2Relaxed).jobs.at(0);
  const auto columns = profile::spec_columns({"2-1-3", "3-1-2-4", "3-1-2-4=60"}, job);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "AO2O1H3");
  EXPECT_EQ(columns[0].spec.kind, vorm::scan::CoordinateKind::kAngle);
  EXPECT_EQ(columns[1].name, "DH3O1O2H4");
  EXPECT_EQ(columns[2].name, "DH3O1O2H4");
  EXPECT_FALSE(columns[2].spec.target.has_value());
}

TEST(ProfileColumns, TakesTheScannedCoordinatesWithGaussiansNames) {
  // The dihedral D(3,1,2,4) scanned from 100 degrees in steps of 40, through 180.
  const auto job = readLogFixture(kH2o2Relaxed).jobs.at(0);
  const auto p = profileOf(job, {});
  ASSERT_EQ(p.columns.size(), 1u);
  EXPECT_EQ(p.columns[0].name, "D1");
  EXPECT_EQ(vorm::scan::spec_atoms(p.columns[0].spec), (std::vector<int>{3, 1, 2, 4}));
  // Gaussian's name does not say which atoms; the plot's axis names them.
  EXPECT_EQ(profile::axis_name(p.columns[0]), "D(3,1,2,4)");
  EXPECT_EQ(profile::axis_name(profile::spec_columns({"3-1-2-4"}, job).at(0)), "DH3O1O2H4");
  const double expected[] = {100.0, 140.0, 180.0, -140.0, -100.0, -60.0};
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(std::remainder(p.points[k].values.at(0) - expected[k], 360.0), 0.0, 1e-4);
  }
  // Definitions of kinds kintrel cannot measure, or naming atoms the job lacks, are left out.
  g16log::LogJob crafted = job;
  crafted.scan_coordinates = {{"A1", "A(2,1,3)", 100.0}, {"L1", "L(1,2,3,0,-1)", 180.0},
                              {"R9", "R(1,9)", 1.0},     {"A2", "A(1,2)", 1.0},
                              {"D2", "D(1,2,2,3)", 0.0}, {"D3", "", 0.0},
                              {"R2", "R(1,x)", 1.0},     {"D4", "D(4,2,1,3)", 0.0}};
  const auto columns = profile::scan_columns(crafted);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].name, "A1");
  EXPECT_EQ(columns[0].spec.kind, vorm::scan::CoordinateKind::kAngle);
  EXPECT_EQ(vorm::scan::spec_atoms(columns[0].spec), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(columns[1].name, "D4");
}

TEST(ProfileColumns, RefusesUnknownAtomsAndBadSpecifications) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  const struct {
    const char* spec;
    const char* message;
  } cases[] = {
      {"2-7", "Atom index out of range: 2-7 (the job has 6 atoms)"},
      {"1-2-3-7", "Atom index out of range: 1-2-3-7 (the job has 6 atoms)"},
      {"9-1", "Atom index out of range: 9-1 (the job has 6 atoms)"},
      {"2-2", "Invalid scan spec: 2-2 (atoms must be positive and different)"},
      {"2", "Invalid scan spec '2'; expected format: 4-58 or 4-58=1.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_THAT([&] { (void)profile::spec_columns({c.spec}, job); },
                ThrowsMessage<vorm::scan::RequestError>(StrEq(c.message)));
  }
}

TEST(ProfileColumns, MeasuresEveryPointOnItsOwnGeometry) {
  const auto job = readLogFixture(kSn2).jobs.at(0);
  const auto p = profileOf(job, {"2-1", "2-3"});
  ASSERT_EQ(p.points.size(), 9u);
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    // The scan moves C-Cl from 3.2 down and C-Br from 1.95 up by 0.175 per point.
    EXPECT_NEAR(p.points[k].values.at(0), 3.2 - 0.175 * static_cast<double>(k), 1e-6);
    EXPECT_NEAR(p.points[k].values.at(1), 1.95 + 0.175 * static_cast<double>(k), 1e-6);
  }
  // The coordinate the output marks "Scan": R(1,2) of the water scan, Gaussian's name.
  const auto water = profileOf(readLogFixture(kWaterRelaxed).jobs.at(0), {});
  ASSERT_EQ(water.columns.size(), 1u);
  EXPECT_EQ(water.columns[0].name, "R1");
  EXPECT_NEAR(water.points[1].values.at(0), std::hypot(0.847, 0.635), 1e-12);
}

TEST(ProfileEnergies, RelativeToTheFirstOrTheLowestPoint) {
  std::vector<profile::Point> points(3);
  points[0].energy = -76.4089533147;
  points[1].energy = -76.4095126613;
  points[2].energy = -76.4095288871;
  const auto first = profile::relative_energies(points, profile::Reference::kFirst);
  const auto lowest = profile::relative_energies(points, profile::Reference::kLowest);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], 0.0);
  EXPECT_DOUBLE_EQ(first[1], (-76.4095126613 + 76.4089533147) * 627.509474);
  EXPECT_DOUBLE_EQ(lowest[0], (-76.4089533147 + 76.4095288871) * 627.509474);
  EXPECT_EQ(lowest[2], 0.0);
  EXPECT_TRUE(profile::relative_energies({}, profile::Reference::kLowest).empty());
}

// An output that keeps some of a scan's optimisations: the summary gives the rest, without a
// geometry, with its energy and the values of the scanned coordinates.
TEST(ProfilePoints, ATrimmedScanGivesEveryPointOfItsSummary) {
  const auto job = readLogFixture("tests/fixtures/profile/water_bond_trimmed.log").jobs.at(0);
  const auto p = profileOf(job, {});
  ASSERT_EQ(p.points.size(), 10u);
  const double relative[] = {0.0, 1.2, 2.9, 4.8, 6.1, 5.2, 3.0, 0.9, -1.5, -3.2};
  for (std::size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const profile::Point& point = p.points[k];
    const bool held = k < 3 || k == 9;
    EXPECT_EQ(point.number, static_cast<int>(k) + 1);
    EXPECT_EQ(point.frame.has_value(), held);
    EXPECT_EQ(point.convergence_unknown, !held);
    EXPECT_TRUE(point.converged);
    EXPECT_NEAR(p.relative[k], relative[k], 0.01);
    // R1: measured on the geometry, else the summary's.
    EXPECT_NEAR(point.values.at(0), 0.85 + 0.05 * static_cast<double>(k), 1e-9);
  }
  EXPECT_EQ(p.points[4].energy, -75.0 + -0.97793);  // EIGENVALUES with the offset
  // A coordinate the summary has no row of cannot be given where there is no geometry.
  const auto measured = profileOf(job, {"2-3"});
  EXPECT_FALSE(std::isnan(measured.points[2].values.at(0)));
  EXPECT_TRUE(std::isnan(measured.points[3].values.at(0)));
  // The points the output holds agree with the summary.
  EXPECT_TRUE(profile::summary_warnings(job).empty());
  EXPECT_EQ(profile::ts_guess(p.points), 4u);  // point 5, known from the summary alone
}

TEST(ProfilePoints, AScanWhoseOptimisationsAgreeWithItsSummaryHasNoWarning) {
  for (const char* fixture : {kSn2, kH2o2Relaxed, kWaterRelaxed}) {
    SCOPED_TRACE(fixture);
    const auto job = readLogFixture(fixture).jobs.at(0);
    EXPECT_TRUE(profile::summary_warnings(job).empty());
    // Every point of the summary is one the output holds.
    EXPECT_EQ(profile::select_points(job).size(), g16log::profile_points(job).size());
  }
  // Point 3 of the SN2 scan edited to end 2e-5 Eh above the summary's value.
  std::string text = vorm_test::readFile(vorm_test::sourcePath(kSn2));
  const std::string was = "=  -3074.01803854 ";
  ASSERT_EQ(text.find(was), text.rfind(was));
  text.replace(text.find(was), was.size(), "=  -3074.01801854 ");
  EXPECT_THAT(profile::summary_warnings(g16log::parse_log_string(text).jobs.at(0)),
              ::testing::ElementsAre("point 3: its geometry's energy (-3074.01801854 Eh) and the "
                                     "scan summary's (-3074.01804000 Eh) differ by more than 1e-5 "
                                     "Eh"));
}
