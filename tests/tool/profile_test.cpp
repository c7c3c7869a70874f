// The profile of a finished scan built from records: points chosen from the output's
// geometries, columns, relative energies, the table and CSV, the transition-state guess
// point and job, and the XYZ path read back by the library's reader.
#include "tool/profile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "g16/gjf/gjf_parser.hpp"
#include "g16/log/log_reader.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace profile = kintrel::profile;
namespace g16log = vorm::g16::log;
namespace gjf = vorm::g16::gjf;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

g16log::LogData readFixture(const std::string& relative) {
  return g16log::parse_log_file(vorm_test::sourcePath(relative));
}

const char kSn2[] = "examples/sn2_scan.log";
const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";
const char kWaterRelaxed[] = "tests/fixtures/g16_log/water_scan_relaxed.log";
const char kUnrelaxed[] = "tests/fixtures/g16_log/h2o2_scan_unrelaxed.log";
const char kWaterOpt[] = "tests/fixtures/g16_log/water_opt.log";
const char kTruncated[] = "tests/fixtures/g16_log/water_opt_truncated.log";
const char kTwoJobs[] = "tests/fixtures/g16_log/two_jobs.log";

/// The profile kintrel-profile prints for a job, as its driver builds it.
profile::Profile profileOf(const g16log::LogJob& job, const std::vector<std::string>& specs,
                           profile::Reference reference = profile::Reference::kFirst) {
  profile::Profile p;
  p.name = "scan.log";
  p.points = profile::selectPoints(job);
  p.columns = specs.empty() ? profile::scanColumns(job) : profile::specColumns(specs, job);
  profile::measure(job, p.columns, p.points);
  p.relative = profile::relativeEnergies(p.points, reference);
  return p;
}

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
  }
}

}  // namespace

TEST(ProfilePoints, RelaxedScanGivesTheLastGeometryOfEveryScanPoint) {
  // Point 2 stops after three steps without converging: its last geometry stands for it,
  // marked as such.
  expectPoints(profile::selectPoints(readFixture(kWaterRelaxed).jobs.at(0)),
               {{1, 1, -74.9659423, true}, {2, 4, -74.9610011, false}, {3, 5, -74.9428011, true}});
  // MP2 energies (EUMP2), two geometries per point; point 5 runs out of steps.
  expectPoints(profile::selectPoints(readFixture(kH2o2Relaxed).jobs.at(0)),
               {{1, 1, -151.14008500443, true},
                {2, 3, -151.13943162784, true},
                {3, 5, -151.13837985089, true},
                {4, 7, -151.13943162784, true},
                {5, 9, -151.13985906841, false},
                {6, 11, -151.13691373757, true}});
}

TEST(ProfilePoints, UnrelaxedScanGivesEveryGeometry) {
  expectPoints(
      profile::selectPoints(readFixture(kUnrelaxed).jobs.at(0)),
      {{1, 0, -148.7650131, true}, {2, 1, -148.7645514, true}, {3, 2, -148.7620398, true}});
}

TEST(ProfilePoints, OptimisationGivesEveryStepConvergedOnlyAtTheEnd) {
  expectPoints(
      profile::selectPoints(readFixture(kWaterOpt).jobs.at(0)),
      {{1, 0, -76.4089533147, false}, {2, 1, -76.4095126613, false}, {3, 2, -76.4095288871, true}});
  // Cut off in the third geometry: two steps, neither converged.
  expectPoints(profile::selectPoints(readFixture(kTruncated).jobs.at(0)),
               {{1, 0, -76.4089533147, false}, {2, 1, -76.4095126613, false}});
  // A single point is a finished geometry.
  expectPoints(profile::selectPoints(readFixture(kTwoJobs).jobs.at(1)),
               {{1, 0, -76.2122945691, true}});
}

TEST(ProfilePoints, ScanCutOffInsideAPointKeepsItUnconverged) {
  const std::string text = vorm_test::readFile(vorm_test::sourcePath(kSn2));
  // Cut after the first step of scan point 6, before its second geometry's energy.
  const auto cut = text.find("Step number   1 out of a maximum of  100 on scan point     6");
  ASSERT_NE(cut, std::string::npos);
  const auto end = text.find("SCF Done", cut);
  ASSERT_NE(end, std::string::npos);
  const auto data = g16log::parse_log_string(text.substr(0, end));
  const auto points = profile::selectPoints(data.jobs.at(0));
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[5].number, 6);
  EXPECT_EQ(points[5].frame, 10u);
  EXPECT_EQ(points[5].energy, -3074.0015008600);
  EXPECT_FALSE(points[5].converged);
  EXPECT_TRUE(points[4].converged);
}

TEST(ProfileJob, PicksTheFirstScanElseTheFirstOptimisation) {
  const std::string path = "run.log";
  g16log::LogData data = readFixture(kTwoJobs);
  EXPECT_EQ(profile::selectJob(data, std::nullopt, path), 0u);  // the optimisation
  EXPECT_EQ(profile::selectJob(data, 2, path), 1u);
  // A scan later in the file wins over an optimisation before it.
  data.jobs.push_back(readFixture(kUnrelaxed).jobs.at(0));
  EXPECT_EQ(profile::selectJob(data, std::nullopt, path), 2u);
  // Without scan or optimisation, the first job with a geometry.
  g16log::LogData singlePoint;
  singlePoint.jobs.push_back(g16log::LogJob());
  singlePoint.jobs.push_back(readFixture(kTwoJobs).jobs.at(1));
  EXPECT_EQ(profile::selectJob(singlePoint, std::nullopt, path), 1u);
}

TEST(ProfileJob, RefusesJobsOutOfRangeOrWithoutGeometry) {
  const g16log::LogData data = readFixture(kTwoJobs);
  g16log::LogData empty;
  empty.jobs.resize(2);
  struct Case {
    const g16log::LogData* data;
    std::optional<int> job;
    const char* message;
  };
  const Case cases[] = {
      {&data, 3, "--job 3 out of range: run.log has 2 jobs"},
      {&data, 0, "--job 0 out of range: run.log has 2 jobs"},
      {&data, -1, "--job -1 out of range: run.log has 2 jobs"},
      {&empty, std::nullopt, "No geometry in run.log"},
      {&empty, 2, "Job 2 of run.log has no geometry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)profile::selectJob(*c.data, c.job, "run.log"); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  g16log::LogData one;
  one.jobs.resize(1);
  EXPECT_THAT([&] { (void)profile::selectJob(one, 2, "run.log"); },
              ThrowsMessage<std::runtime_error>(StrEq("--job 2 out of range: run.log has 1 job")));
}

TEST(ProfileColumns, NamesSpecificationsAsKintrelDoes) {
  const auto job = readFixture(kSn2).jobs.at(0);
  const auto columns = profile::specColumns({"2-1", "2-3=3.35", "4-1"}, job);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "RC2Cl1");
  EXPECT_EQ(columns[1].name, "RC2Br3");
  EXPECT_FALSE(columns[1].spec.target.has_value());  // a target means nothing here
  EXPECT_EQ(columns[2].name, "RH4Cl1");
}

TEST(ProfileColumns, NamesAnglesAndDihedralsWithoutTargets) {
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto columns = profile::specColumns({"2-1-3", "3-1-2-4", "3-1-2-4=60"}, job);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "AO2O1H3");
  EXPECT_EQ(columns[0].spec.kind, vorm::scan::CoordinateKind::kAngle);
  EXPECT_EQ(columns[1].name, "DH3O1O2H4");
  EXPECT_EQ(columns[2].name, "DH3O1O2H4");
  EXPECT_FALSE(columns[2].spec.target.has_value());
}

TEST(ProfileColumns, TakesTheScannedCoordinatesWithGaussiansNames) {
  // The dihedral D(3,1,2,4) scanned from 100 degrees in steps of 40, through 180.
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto p = profileOf(job, {});
  ASSERT_EQ(p.columns.size(), 1u);
  EXPECT_EQ(p.columns[0].name, "D1");
  EXPECT_EQ(vorm::scan::spec_atoms(p.columns[0].spec), (std::vector<int>{3, 1, 2, 4}));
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
  const auto columns = profile::scanColumns(crafted);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].name, "A1");
  EXPECT_EQ(columns[0].spec.kind, vorm::scan::CoordinateKind::kAngle);
  EXPECT_EQ(vorm::scan::spec_atoms(columns[0].spec), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(columns[1].name, "D4");
}

TEST(ProfileColumns, RefusesUnknownAtomsAndBadSpecifications) {
  const auto job = readFixture(kSn2).jobs.at(0);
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
    EXPECT_THAT([&] { (void)profile::specColumns({c.spec}, job); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

TEST(ProfileColumns, MeasuresEveryPointOnItsOwnGeometry) {
  const auto job = readFixture(kSn2).jobs.at(0);
  const auto p = profileOf(job, {"2-1", "2-3"});
  ASSERT_EQ(p.points.size(), 9u);
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    // The scan moves C-Cl from 3.2 down and C-Br from 1.95 up by 0.175 per point.
    EXPECT_NEAR(p.points[k].values.at(0), 3.2 - 0.175 * static_cast<double>(k), 1e-6);
    EXPECT_NEAR(p.points[k].values.at(1), 1.95 + 0.175 * static_cast<double>(k), 1e-6);
  }
  // The coordinate the output marks "Scan": R(1,2) of the water scan, Gaussian's name.
  const auto water = profileOf(readFixture(kWaterRelaxed).jobs.at(0), {});
  ASSERT_EQ(water.columns.size(), 1u);
  EXPECT_EQ(water.columns[0].name, "R1");
  EXPECT_NEAR(water.points[1].values.at(0), std::hypot(0.847, 0.635), 1e-12);
}

TEST(ProfileEnergies, RelativeToTheFirstOrTheLowestPoint) {
  std::vector<profile::Point> points(3);
  points[0].energy = -76.4089533147;
  points[1].energy = -76.4095126613;
  points[2].energy = -76.4095288871;
  const auto first = profile::relativeEnergies(points, profile::Reference::kFirst);
  const auto lowest = profile::relativeEnergies(points, profile::Reference::kLowest);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], 0.0);
  EXPECT_DOUBLE_EQ(first[1], (-76.4095126613 + 76.4089533147) * 627.509474);
  EXPECT_DOUBLE_EQ(lowest[0], (-76.4089533147 + 76.4095288871) * 627.509474);
  EXPECT_EQ(lowest[2], 0.0);
  EXPECT_TRUE(profile::relativeEnergies({}, profile::Reference::kLowest).empty());
}

TEST(ProfileTable, PrintsOptimisationsAndSinglePoints) {
  const auto opt = profileOf(readFixture(kWaterOpt).jobs.at(0), {}, profile::Reference::kLowest);
  EXPECT_EQ(profile::formatTable(opt),
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -76.40895331               0.36  no\n"
            "    2    -76.40951266               0.01  no\n"
            "    3    -76.40952889               0.00  yes\n");
  EXPECT_EQ(profile::formatCsv(opt),
            "point,energy_hartree,relative_kcal_mol,converged\n"
            "1,-76.4089533147,0.361177,no\n"
            "2,-76.4095126613,0.010182,no\n"
            "3,-76.4095288871,0.000000,yes\n");
  const auto single = profileOf(readFixture(kTwoJobs).jobs.at(1), {"1-2"});
  EXPECT_EQ(profile::formatTable(single),
            "point  RO1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.973    -76.21229457               0.00  yes\n");  // hypot(0.76011, 0.607276)
}

TEST(ProfileTable, PrintsDihedralsAsGaussianDoes) {
  // Energies as printed (EUMP2), the dihedral in (-180, 180] as the summary lists it.
  const auto relaxed = profileOf(readFixture(kH2o2Relaxed).jobs.at(0), {});
  EXPECT_EQ(profile::formatTable(relaxed),
            "point        D1  energy_hartree  relative_kcal_mol  converged\n"
            "    1   100.000   -151.14008500               0.00  yes\n"
            "    2   140.000   -151.13943163               0.41  yes\n"
            "    3   180.000   -151.13837985               1.07  yes\n"
            "    4  -140.000   -151.13943163               0.41  yes\n"
            "    5  -100.000   -151.13985907               0.14  no\n"
            "    6   -60.000   -151.13691374               1.99  yes\n");
  const auto unrelaxed = profileOf(readFixture(kUnrelaxed).jobs.at(0), {});
  EXPECT_EQ(profile::formatCsv(unrelaxed),
            "point,D1,energy_hartree,relative_kcal_mol,converged\n"
            "1,120.000005,-148.7650131,0.000000,yes\n"
            "2,149.999995,-148.7645514,0.289721,yes\n"
            "3,180.000000,-148.7620398,1.865774,yes\n");
  // A dihedral a hair short of -180 reads 180, never "-180.000".
  profile::Profile p;
  p.columns.push_back({"D1", vorm::scan::parse_coordinate_spec("1-2-3-4")});
  profile::Point point;
  point.number = 1;
  point.energy = -1.0;
  point.converged = true;
  point.values = {-179.9999999};
  p.points = {point};
  p.relative = {0.0};
  EXPECT_EQ(profile::formatTable(p),
            "point       D1  energy_hartree  relative_kcal_mol  converged\n"
            "    1  180.000     -1.00000000               0.00  yes\n");
  EXPECT_EQ(profile::formatCsv(p),
            "point,D1,energy_hartree,relative_kcal_mol,converged\n"
            "1,180.000000,-1,0.000000,yes\n");
}

TEST(ProfileTable, QuotesCsvNamesThatNeedIt) {
  profile::Profile p;
  p.columns.push_back({"D,1", {}});
  p.columns.push_back({"say \"x\"", {}});
  profile::Point point;
  point.number = 1;
  point.energy = -1.5;
  point.converged = true;
  point.values = {1.0, 2.0};
  p.points.push_back(point);
  p.relative = {0.0};
  EXPECT_EQ(profile::formatCsv(p),
            "point,\"D,1\",\"say \"\"x\"\"\",energy_hartree,relative_kcal_mol,converged\n"
            "1,1.000000,2.000000,-1.5,0.000000,yes\n");
}

TEST(ProfileTsGuess, TakesTheHighestInteriorMaximumOfTheConvergedPoints) {
  struct Case {
    const char* name;
    std::vector<double> energies;
    std::vector<bool> converged;
    std::optional<std::size_t> guess;
  };
  const std::vector<bool> all5(5, true);
  const Case cases[] = {
      {"one barrier", {0, 2, 5, 3, 1}, all5, 2},
      {"rising to the end", {0, 1, 2, 3, 4}, all5, std::nullopt},
      {"falling from the start", {4, 3, 2, 1, 0}, all5, std::nullopt},
      {"highest at the end, a barrier before it", {0, 3, 1, 2, 5}, all5, 1},
      {"two barriers, the higher wins", {0, 3, 1, 4, 0}, all5, 3},
      {"flat top: its first point", {0, 3, 3, 1, 0}, all5, 1},
      {"a higher point that did not converge is passed over",
       {0, 2, 9, 3, 1},
       {true, true, false, true, true},
       3},
      {"neighbours that did not converge are skipped",
       {0, 5, 1, 2, 0},
       {true, false, true, true, true},
       3},
      {"two points", {0, 1}, {true, true}, std::nullopt},
      {"no point", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<profile::Point> points(c.energies.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i].energy = c.energies[i];
      points[i].converged = c.converged[i];
    }
    EXPECT_EQ(profile::tsGuessPoint(points), c.guess);
  }
}

TEST(ProfileTsGuess, WritesAJobThatTheParserReadsBack) {
  const auto job = readFixture(kSn2).jobs.at(0);
  const auto p = profileOf(job, {"2-1", "2-3"});
  const auto guessPoint = profile::tsGuessPoint(p.points);
  ASSERT_EQ(guessPoint, 4u);
  const profile::Point& point = p.points[*guessPoint];
  const gjf::GJFData guess = profile::buildTsGuess(
      job, point, "sn2_ts.chk", "TS guess from point 5 of sn2_scan.log", nullptr);
  const std::string text = profile::gaussianInputText(guess);
  // Gaussian reads the molecule up to a blank line.
  EXPECT_THAT(text, ::testing::EndsWith("     \n\n"));
  const gjf::GJFData back = gjf::GJFParser::parse_string(text);
  EXPECT_EQ(back.control.checkpoint_file, "sn2_ts.chk");  // never the scan's checkpoint
  EXPECT_FALSE(back.control.oldchk_file.has_value());
  EXPECT_EQ(back.control.mem, "4GB");
  EXPECT_EQ(back.control.nproc, 4);
  EXPECT_EQ(back.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/6-31+g(d)", "scrf=(smd,solvent=water)", "nosymm",
                                      "opt=(ts,calcfc,noeigentest)", "freq"}));
  EXPECT_EQ(back.title, "TS guess from point 5 of sn2_scan.log");
  EXPECT_EQ(back.geometry.charge, -1);
  EXPECT_EQ(back.geometry.spin, 1);
  EXPECT_TRUE(back.extra_inputs.empty());
  const auto& positions = job.frames[point.frame].positions;
  ASSERT_EQ(back.geometry.atoms.size(), positions.size());
  const char* const elements[] = {"Cl", "C", "Br", "H", "H", "H"};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.geometry.atoms[i].atom_info.element, elements[i]);
    EXPECT_EQ(back.geometry.atoms[i].x, positions[i][0]);
    EXPECT_EQ(back.geometry.atoms[i].y, positions[i][1]);
    EXPECT_EQ(back.geometry.atoms[i].z, positions[i][2]);
  }
  EXPECT_DOUBLE_EQ(back.geometry.atoms[0].x, -2.5);  // C-Cl 2.5 at point 5
  EXPECT_DOUBLE_EQ(back.geometry.atoms[2].x, 2.65);
}

TEST(ProfileTsGuess, TakesLinkZeroRouteAndSectionsFromATemplate) {
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto points = profile::selectPoints(job);
  // The scan's input: a Guess=Read route, a ModRedundant section, then a basis set.
  const gjf::GJFData templateJob = gjf::GJFParser::parse_string(
      "%chk=h2o2_scan.chk\n%mem=3GB\n#p opt=(modredundant,maxcycles=2) mp2/gen nosymm "
      "guess=read\n\nH2O2 torsion\n\n0 1\n"
      "O(Fragment=1) 0.0 0.0 0.0\nO(Fragment=1) 0.0 0.0 1.45\nH(Fragment=1) 0.9 0.0 -0.2\n"
      "H(Fragment=1) -0.2 -0.9 1.6\n\nD 3 1 2 4 S 5 40.0\n\n"
      "O H 0\n6-311+G(d,p)\n****\n\n");
  const profile::Point& point = points.at(2);
  const gjf::GJFData guess = profile::buildTsGuess(
      job, point, "ts.chk", "TS guess from point 3 of h2o2.log", &templateJob);
  const std::string text = profile::gaussianInputText(guess);
  EXPECT_THAT(text, ::testing::EndsWith("\n****\n\n"));
  const gjf::GJFData back = gjf::GJFParser::parse_string(text);
  EXPECT_EQ(back.control.checkpoint_file, "ts.chk");
  // Guess=Read reads the orbitals of the scan's checkpoint without writing to it.
  EXPECT_EQ(back.control.oldchk_file, "h2o2_scan.chk");
  EXPECT_EQ(back.control.mem, "3GB");
  EXPECT_FALSE(back.control.nproc.has_value());  // the output's %nprocshared is not used
  EXPECT_EQ(back.control.route_section,
            (std::vector<std::string>{"#p", "opt=(ts,calcfc,noeigentest,maxcycles=2)", "mp2/gen",
                                      "nosymm", "guess=read", "freq"}));
  EXPECT_EQ(back.title, "TS guess from point 3 of h2o2.log");
  // The basis set stays, the coordinate modifications go.
  ASSERT_EQ(back.extra_inputs.size(), 1u);
  EXPECT_EQ(back.extra_inputs[0], "O H 0\n6-311+G(d,p)\n****");
  // The template's atom labels with the point's coordinates.
  const auto& positions = job.frames[point.frame].positions;
  ASSERT_EQ(back.geometry.atoms.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.geometry.atoms[i].atom_info.params.at("Fragment"), "1");
    EXPECT_EQ(back.geometry.atoms[i].x, positions[i][0]);
    EXPECT_EQ(back.geometry.atoms[i].y, positions[i][1]);
    EXPECT_EQ(back.geometry.atoms[i].z, positions[i][2]);
  }

  const gjf::GJFData threeAtoms = gjf::GJFParser::parse_string(
      "#p opt=modredundant hf/sto-3g\n\nt\n\n0 1\nO 0 0 0\nO 0 0 1.4\nH 1 0 0\n\n");
  EXPECT_THAT([&] { (void)profile::buildTsGuess(job, point, "ts.chk", "t", &threeAtoms); },
              ThrowsMessage<std::runtime_error>(StrEq("The template has 3 atoms, the output 4")));
}

TEST(ProfileTsGuess, NeedsTheInputOfAnOniomJob) {
  // Layers are not in the output: without the input the job cannot be written.
  const auto job = readFixture("tests/fixtures/g16_log/methanol_oniom.log").jobs.at(0);
  const auto points = profile::selectPoints(job);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_THAT([&] { (void)profile::buildTsGuess(job, points[0], "ts.chk", "t", nullptr); },
              ThrowsMessage<std::runtime_error>(StrEq(
                  "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which "
                  "its output does not give per atom; give the scan's input with --template")));
  // A template in bohr with its geometry: the coordinates written are Angstrom, and say so.
  const gjf::GJFData templateJob = gjf::GJFParser::parse_string(
      "#p oniom(b3lyp/6-31g(d):pm6) opt units=bohr\n\nt\n\n0 1 0 1 0 1\n"
      "C 0 0 0 0 H\nO 0 0 0 2.7 H\nH 0 2 0 0 L\nH 0 -1 1.7 0 L\nH 0 -1 -1.7 0 L\n"
      "H 0 0 1.8 3.3 H\n\n");
  const gjf::GJFData guess = profile::buildTsGuess(job, points[0], "ts.chk", "t", &templateJob);
  EXPECT_EQ(guess.control.route_section,
            (std::vector<std::string>{"#p", "oniom(b3lyp/6-31g(d):pm6)",
                                      "opt=(ts,calcfc,noeigentest)", "freq"}));
  EXPECT_EQ(guess.geometry.oniom_charge_spin, (std::vector<int>{0, 1, 0, 1}));
  ASSERT_EQ(guess.geometry.atoms.size(), 6u);
  EXPECT_EQ(guess.geometry.atoms[0].oniom_layer, "H");
  EXPECT_EQ(guess.geometry.atoms[2].oniom_layer, "L");
  EXPECT_EQ(guess.geometry.atoms[1].z, job.frames[0].positions[1][2]);
}

TEST(ProfileXyz, PathReadsBackWithEnergiesAndGeometries) {
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto p = profileOf(job, {"1-3"});
  const std::string text = profile::buildXyz(job, p);
  const auto result = vorm::xyz::parseString(text, {});
  ASSERT_TRUE(result.is_valid());
  ASSERT_EQ(result.frames.size(), p.points.size());
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& frame = result.frames[k];
    const auto& logFrame = job.frames[p.points[k].frame];
    ASSERT_TRUE(frame.optInfo.hasData);
    EXPECT_EQ(frame.optInfo.energy, p.points[k].energy);  // exactly, not to 7 digits
    EXPECT_EQ(frame.optInfo.maxForce, logFrame.convergence->max_force.value);
    EXPECT_EQ(frame.optInfo.rmsDisplacement, logFrame.convergence->rms_displacement.value);
    const auto& atoms = frame.geometry.getAtoms();
    ASSERT_EQ(atoms.size(), 4u);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(atoms[i].symbol, job.elements[i]);
      EXPECT_EQ(atoms[i].x, logFrame.positions[i][0]);
      EXPECT_EQ(atoms[i].y, logFrame.positions[i][1]);
      EXPECT_EQ(atoms[i].z, logFrame.positions[i][2]);
    }
    EXPECT_FALSE(frame.hasChargeMultiplicity);
  }
  EXPECT_THAT(result.frames[4].comment,
              ::testing::EndsWith(" point=5 converged=no RO1H3=0.967000"));
  EXPECT_THAT(result.frames[0].comment, ::testing::StartsWith("E=-151.14008500443 MaxF=0.00012 "));
}

TEST(ProfileSvg, DrawsEveryPointAndMarksTheGuess) {
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto p = profileOf(job, {"1-3"});
  const std::string svg = profile::buildSvg(p, profile::tsGuessPoint(p.points));
  const auto count = [&svg](const std::string& what) {
    std::size_t n = 0;
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<circle class=\"point converged\""), 5u);
  EXPECT_EQ(count("<circle class=\"point not-converged\""), 1u);
  EXPECT_EQ(count("<circle class=\"ts-guess\""), 1u);
  EXPECT_EQ(count("TS guess (point 3)"), 1u);
  EXPECT_EQ(count("RO1H3 (\u00c5)"), 1u);
  EXPECT_EQ(count("<svg "), 1u);
  EXPECT_EQ(count("</svg>"), 1u);
  // Along the dihedral the scan runs from 100 through 180 on to 300, not back to -140.
  const auto dihedral = profileOf(job, {});
  const std::string alongDihedral = profile::buildSvg(dihedral, std::nullopt);
  EXPECT_NE(alongDihedral.find("text-anchor=\"middle\">300</text>"), std::string::npos);
  EXPECT_EQ(alongDihedral.find("text-anchor=\"middle\">-150</text>"), std::string::npos);
  EXPECT_NE(alongDihedral.find(">D1 (degrees)</text>"), std::string::npos);
  // Without columns the points go along their numbers; without a guess nothing is ringed.
  auto plain = p;
  plain.columns.clear();
  const std::string byNumber = profile::buildSvg(plain, std::nullopt);
  EXPECT_NE(byNumber.find(">point</text>"), std::string::npos);
  EXPECT_EQ(byNumber.find("ts-guess"), std::string::npos);
}
