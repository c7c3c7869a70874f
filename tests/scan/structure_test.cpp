// The driver's building blocks: element normalisation, structure loading, bond resolution
// and the bond table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "tool/kintrel.hpp"

namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::TempDir;
using vorm_test::writeFile;

// Labels as Gaussian reads them: atomic numbers and numbered labels give their element.
TEST(NormalizeElement, TrimsAndCapitalises) {
  const std::pair<const char*, const char*> cases[] = {
      {" CL ", "Cl"}, {"fe", "Fe"},    {"H", "H"},     {"\t\r\nBR\r\n", "Br"},
      {"", ""},       {" \t\r\n", ""}, {"\vc", "\vc"}, {"xX", "Xx"},
      {"6", "C"},     {"8", "O"},      {" 92 ", "U"},  {"118", "Og"},
      {"1", "H"},     {"008", "O"},    {"0", "0"},     {"119", "119"},
      {"c1", "C"},    {"O1", "O"},     {"C12", "C"},   {"cl12", "Cl"},
      {"Bq3", "Bq"},  {"C1a", "C1a"},  {"1C", "1c"},   {"H-1", "H-1"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(kintrel::normalizeElement(in), out);
  }
}

TEST(ReadStructure, XyzRouteTakesTheFirstFrame) {
  TempDir dir;
  const std::string path = dir.file("two.xyz");
  writeFile(path, "2\nfirst\ncl 0 0 0\nH 0 0 1.3\n2\nsecond\nCl 0 0 0\nH 0 0 9\n");
  const auto s = kintrel::readStructure(path);
  EXPECT_FALSE(s.is_gjf);
  EXPECT_FALSE(s.gjf.has_value());
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].element, "Cl");
  EXPECT_DOUBLE_EQ(s.atoms[1].z, 1.3);
}

TEST(ReadStructure, GaussianRouteKeepsTheJob) {
  TempDir dir;
  const std::string path = dir.file("w.Gjf");
  writeFile(path, "# hf/sto-3g\n\nwater\n\n0 1\no 0 0 0.1173\nH 0 0.7572 -0.4692\n\n");
  const auto s = kintrel::readStructure(path);
  EXPECT_TRUE(s.is_gjf);
  ASSERT_TRUE(s.gjf.has_value());
  EXPECT_EQ(s.gjf->title, "water");
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].element, "O");
  EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.7572);
}

TEST(ReadStructure, UnreadableXyzNamesThePath) {
  TempDir dir;
  const std::string path = dir.file("words.xyz");
  writeFile(path, "no atoms here\nat all\n");
  writeFile(dir.file("words"), "no atoms here\nat all\n");
  for (const std::string& p : {path, dir.file("words")}) {
    SCOPED_TRACE(p);
    EXPECT_THAT([&] { (void)kintrel::readStructure(p); },
                ThrowsMessage<std::runtime_error>(StrEq("Cannot parse file: " + p)));
  }
  for (const std::string& p : {dir.file("absent"), dir.file("absent.gjf"), std::string()}) {
    SCOPED_TRACE(p);
    EXPECT_THAT([&] { (void)kintrel::readStructure(p); },
                ThrowsMessage<std::runtime_error>(StrEq("No such file: " + p)));
  }
}

const std::string kWaterOpt = vorm_test::sourcePath("tests/fixtures/g16_log/water_opt.log");
const std::string kTwoJobs = vorm_test::sourcePath("tests/fixtures/g16_log/two_jobs.log");
const std::string kTrajectory = vorm_test::sourcePath("tests/fixtures/tool/hcn_opt_trajectory.xyz");

TEST(ReadStructure, OutputRouteTakesTheLastGeometryAndRebuildsItsJob) {
  const auto s = kintrel::readStructure(kWaterOpt);
  EXPECT_TRUE(s.is_log);
  EXPECT_FALSE(s.is_gjf);
  ASSERT_EQ(s.atoms.size(), 3u);
  EXPECT_EQ(s.atoms[0].element, "O");
  EXPECT_EQ(s.atoms[1].element, "H");
  // The third geometry, the optimised one (0.759342 -0.488126 in the output).
  EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.759342);
  EXPECT_DOUBLE_EQ(s.atoms[1].z, -0.488126);
  ASSERT_TRUE(s.gjf.has_value());
  EXPECT_EQ(s.gjf->title, "water optimisation");
  EXPECT_EQ(s.gjf->control.checkpoint_file, "water_opt.chk");
  EXPECT_EQ(s.gjf->control.mem, "1GB");
  EXPECT_EQ(s.gjf->control.route_section,
            (std::vector<std::string>{"#p", "opt=(calcfc,maxcycles=50)", "b3lyp/6-31g(d)",
                                      "empiricaldispersion=gd3bj", "scrf=(smd,solvent=water)"}));
  ASSERT_EQ(s.gjf->geometry.atoms.size(), 3u);
  EXPECT_EQ(s.gjf->geometry.atoms[1].y, s.atoms[1].y);
}

TEST(ReadStructure, FramePicksAGeometryOfTheWholeOutput) {
  // Two jobs, two geometries in the first and one in the second: the default is the
  // second job's; counting runs on over the jobs.
  const auto last = kintrel::readStructure(kTwoJobs);
  EXPECT_DOUBLE_EQ(last.atoms[1].y, 0.76011);
  EXPECT_EQ(last.gjf->title, "second: MP2 energy");
  // Its geometry came from the checkpoint file; the rebuilt job gives it itself.
  EXPECT_EQ(last.gjf->control.route_section,
            (std::vector<std::string>{"#p", "mp2/6-31g(d)", "guess=read"}));
  const struct {
    int frame;
    double y;
    const char* title;
  } cases[] = {
      {1, 0.763239, "first: optimise"},   {2, 0.76011, "first: optimise"},
      {3, 0.76011, "second: MP2 energy"}, {-1, 0.76011, "second: MP2 energy"},
      {-3, 0.763239, "first: optimise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const auto s = kintrel::readStructure(kTwoJobs, c.frame);
    EXPECT_DOUBLE_EQ(s.atoms[1].y, c.y);
    EXPECT_EQ(s.gjf->title, c.title);
  }
}

TEST(ReadStructure, OutputsAreFoundByNameOrByTheirStart) {
  TempDir dir;
  const std::string text = vorm_test::readFile(kWaterOpt);
  const std::string gz = vorm_test::readFile(kWaterOpt + ".gz");
  const std::pair<std::string, const std::string*> files[] = {
      {"RUN.LOG", &text}, {"run.Out", &text},    {"run.log.gz", &gz},
      {"run.txt", &text}, {"run_output", &text}, {"run.dat", &gz},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), *content);
    const auto s = kintrel::readStructure(dir.file(name));
    EXPECT_TRUE(s.is_log);
    ASSERT_EQ(s.atoms.size(), 3u);
    EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.759342);
  }
  // A .log that is no Gaussian output: the reader says so.
  writeFile(dir.file("notes.log"), "3\nwater\nO 0 0 0\nH 0 0 1\nH 0 1 0\n");
  EXPECT_THAT(
      [&] { (void)kintrel::readStructure(dir.file("notes.log")); },
      ThrowsMessage<std::runtime_error>(StrEq("Not Gaussian output: " + dir.file("notes.log"))));
  writeFile(dir.file("empty.log"),
            " Entering Gaussian System, Link 0=g16\n #p hf/sto-3g\n"
            " Normal termination of Gaussian 16 at Thu Dec  5 10:05:00 2024.\n");
  EXPECT_THAT([&] { (void)kintrel::readStructure(dir.file("empty.log")); },
              ThrowsMessage<std::runtime_error>(StrEq("No geometry in " + dir.file("empty.log"))));
}

TEST(ReadStructure, FramePicksAnXyzFrameAndDefaultsToTheFirst) {
  const struct {
    std::optional<int> frame;
    double z;
  } cases[] = {{std::nullopt, -1.2}, {1, -1.2}, {2, -1.12}, {3, -1.066}, {-1, -1.066}, {-3, -1.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame.value_or(0));
    const auto s = kintrel::readStructure(kTrajectory, c.frame);
    ASSERT_EQ(s.atoms.size(), 3u);
    EXPECT_DOUBLE_EQ(s.atoms[0].z, c.z);
  }
}

TEST(ReadStructure, FrameOutsideTheFileGivesTheCount) {
  TempDir dir;
  const std::string input = dir.file("w.gjf");
  writeFile(input, "# hf/sto-3g\n\nwater\n\n0 1\nO 0 0 0.1173\nH 0 0.7572 -0.4692\n\n");
  EXPECT_EQ(kintrel::readStructure(input, 1).atoms.size(), 2u);
  EXPECT_EQ(kintrel::readStructure(input, -1).atoms.size(), 2u);
  const struct {
    std::string path;
    int frame;
    std::string message;
  } cases[] = {
      {kTrajectory, 4, "--frame 4 out of range: " + kTrajectory + " has 3 frames"},
      {kTrajectory, 0, "--frame 0 out of range: " + kTrajectory + " has 3 frames"},
      {kTrajectory, -4, "--frame -4 out of range: " + kTrajectory + " has 3 frames"},
      {kTwoJobs, 4, "--frame 4 out of range: " + kTwoJobs + " has 3 geometries"},
      {kTwoJobs, -2147483647 - 1,
       "--frame -2147483648 out of range: " + kTwoJobs + " has 3 geometries"},
      {input, 2, "--frame 2 out of range: " + input + " has 1 geometry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)kintrel::readStructure(c.path, c.frame); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

const std::vector<kintrel::AtomRec> kAtoms = {
    {"C", 0.0, 0.0, 0.0}, {"O", 2.5, 0.0, 0.0}, {"H", 0.0, 1.8, 0.0}, {"Xx", 0.0, 0.0, 3.0}};

TEST(ResolveBonds, FillsLengthsAndNames) {
  const auto bonds = kintrel::resolveBonds(kAtoms, {{1, 2, 1.4}, {3, 1, std::nullopt}});
  ASSERT_EQ(bonds.size(), 2u);
  EXPECT_EQ(bonds[0].var_name, "RC1O2");
  EXPECT_DOUBLE_EQ(bonds[0].current, 2.5);
  EXPECT_DOUBLE_EQ(bonds[0].equilibrium, 1.42);
  EXPECT_DOUBLE_EQ(bonds[0].target, 1.4);
  EXPECT_EQ(bonds[1].element_a, "H");
  EXPECT_EQ(bonds[1].element_b, "C");
  EXPECT_DOUBLE_EQ(bonds[1].target, 1.07);
  EXPECT_FALSE(bonds[1].spec.target.has_value());
}

TEST(ResolveBonds, FirstFailingBondDecides) {
  struct Case {
    std::vector<kintrel::ScanSpec> specs;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 5, std::nullopt}}, "Atom index out of range: 1-5 (the structure has 4 atoms)"},
      {{{1, 2, std::nullopt}, {4, 1, 2.0}, {7, 8, std::nullopt}}, "No radius data for pair: Xx-C"},
      {{{9, 1, std::nullopt}, {4, 1, 2.0}},
       "Atom index out of range: 9-1 (the structure has 4 atoms)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)kintrel::resolveBonds(kAtoms, c.specs); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

// Ghost atoms (Bq), dummy atoms (X) and translation vectors (Tv) are no atoms to bond;
// they still count as atoms of the structure.
TEST(ResolveBonds, RejectsGhostAndDummyAtoms) {
  const std::vector<kintrel::AtomRec> atoms = {
      {"C", 0, 0, 0}, {"Bq", 1, 0, 0}, {"X", 0, 1, 0}, {"Tv", 0, 0, 1}, {"H", 1, 1, 1}};
  struct Case {
    kintrel::ScanSpec spec;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2, 1.0},
       "Bond 1-2 uses atom 2, a ghost or dummy atom (Bq); scanned bonds join real atoms"},
      {{3, 1, std::nullopt},
       "Bond 3-1 uses atom 3, a ghost or dummy atom (X); scanned bonds join real atoms"},
      {{5, 4, 1.0},
       "Bond 5-4 uses atom 4, a ghost or dummy atom (Tv); scanned bonds join real atoms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT(
        [&] {
          (void)kintrel::resolveBonds(atoms, {{1, 5, std::nullopt}, c.spec});
        },
        ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  EXPECT_EQ(kintrel::resolveBonds(atoms, {{5, 1, std::nullopt}}).front().var_name, "RH5C1");
}

TEST(ResolveBonds, RejectsLengthsThatAreNoFiniteNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<kintrel::AtomRec> atoms = {{"C", 0, 0, 0},
                                               {"O", nan, 0, 0},
                                               {"H", 0, inf, 0},
                                               {"N", 1.7e308, 1.7e308, 0},
                                               {"Xx", 0, nan, 0}};
  struct Case {
    std::vector<kintrel::ScanSpec> specs;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 1.4}}, "Atom coordinates are not finite numbers in bond: 1-2"},
      {{{3, 1, std::nullopt}}, "Atom coordinates are not finite numbers in bond: 3-1"},
      {{{1, 4, std::nullopt}}, "Atom coordinates are not finite numbers in bond: 1-4"},
      // The radius lookup comes first.
      {{{5, 1, 1.0}}, "No radius data for pair: Xx-C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)kintrel::resolveBonds(atoms, c.specs); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

// HOOH-like: H1-O2 along y, O2-O3 along x, H4 below O3 in z; angles of 90 degrees at O2
// and O3 and the dihedral H1-O2-O3-H4 of -90 (a quarter turn, checked with ASE).
const std::vector<kintrel::AtomRec> kTwisted = {
    {"H", 0, 1, 0}, {"O", 0, 0, 0}, {"O", 1.5, 0, 0}, {"H", 1.5, 0, -1}, {"Bq", 3, 3, 3}};

TEST(ResolveBonds, MeasuresAnglesAndDihedralsInDegrees) {
  const auto coordinates = kintrel::resolveBonds(
      kTwisted, {kintrel::parseScanSpec("1-2-3=100"), kintrel::parseScanSpec("4-3-2-1=270"),
                 kintrel::parseScanSpec("2-3=1.4")});
  ASSERT_EQ(coordinates.size(), 3u);
  const auto& angle = coordinates[0];
  EXPECT_EQ(angle.var_name, "AH1O2O3");
  EXPECT_EQ(angle.element_c, "O");
  EXPECT_EQ(angle.element_d, "");
  EXPECT_NEAR(angle.current, 90.0, 1e-12);
  EXPECT_DOUBLE_EQ(angle.target, 100.0);
  EXPECT_TRUE(std::isnan(angle.equilibrium));  // no covalent radii for an angle
  const auto& dihedral = coordinates[1];
  EXPECT_EQ(dihedral.var_name, "DH4O3O2H1");
  EXPECT_EQ(dihedral.element_a, "H");
  EXPECT_EQ(dihedral.element_d, "H");
  EXPECT_NEAR(dihedral.current, -90.0, 1e-12);
  EXPECT_DOUBLE_EQ(dihedral.target, -90.0);  // 270 degrees is -90
  EXPECT_DOUBLE_EQ(coordinates[2].equilibrium, 1.32);
}

TEST(ResolveBonds, RefusesAnglesAndDihedralsItCannotMeasure) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<kintrel::AtomRec> atoms = kTwisted;
  atoms.push_back({"C", 3, 0, 0});          // 6: in line with O2 and O3
  atoms.push_back({"C", nan, 0, 0});        // 7
  atoms.push_back({"C", 1.5, 0.01, -2.0});  // 8: nearly in line with O3 and H4
  atoms.push_back({"X", 0, 0, 5});          // 9
  struct Case {
    const char* spec;
    const char* message;
  };
  const Case cases[] = {
      {"1-2-10=120", "Atom index out of range: 1-2-10 (the structure has 9 atoms)"},
      {"1-2-3-10=60", "Atom index out of range: 1-2-3-10 (the structure has 9 atoms)"},
      {"1-2-5=120",
       "Angle 1-2-5 uses atom 5, a ghost or dummy atom (Bq); scanned angles join real atoms"},
      {"9-1-2-3=60",
       "Dihedral 9-1-2-3 uses atom 9, a ghost or dummy atom (X); scanned dihedrals join real "
       "atoms"},
      {"1-2-7=120", "Atom coordinates are not finite numbers in angle: 1-2-7"},
      {"7-1-2-3=60", "Atom coordinates are not finite numbers in dihedral: 7-1-2-3"},
      {"1-2-3-6=60",
       "Dihedral 1-2-3-6 has no defined value: angle 2-3-6 is 180.0 degrees, within 1 degree "
       "of a straight line; choose four atoms of which no three are in line"},
      {"6-3-2-1=60",
       "Dihedral 6-3-2-1 has no defined value: angle 6-3-2 is 180.0 degrees, within 1 degree "
       "of a straight line; choose four atoms of which no three are in line"},
      {"2-3-4-8=60",
       "Dihedral 2-3-4-8 has no defined value: angle 3-4-8 is 179.427061 degrees, within 1 "
       "degree of a straight line; choose four atoms of which no three are in line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_THAT([&] { (void)kintrel::resolveBonds(atoms, {kintrel::parseScanSpec(c.spec)}); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  // Angles and dihedrals need no radius: elements outside the table are fine.
  atoms[0].element = "Xx";
  EXPECT_EQ(kintrel::resolveBonds(atoms, {kintrel::parseScanSpec("1-2-3=120")}).size(), 1u);
}

// An angle and a dihedral in the table: kind and units come after the step, the
// equilibrium is "-", and the dihedral's step goes the short way.
TEST(FormatBondTable, ShowsAnglesAndDihedralsInDegrees) {
  const auto coordinates = kintrel::resolveBonds(
      kTwisted, {kintrel::parseScanSpec("1-2-3=100"), kintrel::parseScanSpec("1-2-3-4=170")});
  EXPECT_EQ(kintrel::formatBondTable(coordinates, 1, 4),
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H1-O2-O3    AH1O2O3       90.0      -           100.0       explicit  2.5       "
            "angle     degrees   \n"
            "H1-O2-O3-H4 DH1O2O3H4     -90.0     -           170.0       explicit  -25.0     "
            "dihedral  degrees   \n"
            "\n");
}

// The first six columns are those scripts already read; the step in Angstrom comes last.
TEST(FormatBondTable, PadsColumnsAndEndsWithAnEmptyLine) {
  const auto bonds = kintrel::resolveBonds(kAtoms, {{1, 2, 1.4}, {3, 1, std::nullopt}});
  EXPECT_EQ(kintrel::formatBondTable(bonds, 2, 4),
            "# Kintrel bond table (primary index: 2)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "C1-O2       RC1O2         2.5       1.42        1.4         explicit  -0.275    "
            "bond      Angstrom  \n"
            "H3-C1       RH3C1         1.8       1.07        1.07        auto      -0.1825   "
            "bond      Angstrom  \n"
            "\n");
  // -0.73 / 7 = -0.104285714...; a lengthening bond steps up.
  const auto more = kintrel::resolveBonds(kAtoms, {{3, 1, std::nullopt}, {1, 3, 2.1}});
  EXPECT_EQ(kintrel::formatBondTable(more, 1, 7),
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H3-C1       RH3C1         1.8       1.07        1.07        auto      -0.104286 "
            "bond      Angstrom  \n"
            "C1-H3       RC1H3         1.8       1.07        2.1         explicit  0.042857  "
            "bond      Angstrom  \n"
            "\n");
}

}  // namespace
