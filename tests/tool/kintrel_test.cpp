// kintrel as users run it: the real binary on XYZ input, its output, files and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::TempDir;
using vorm_test::writeFile;

const std::string kFourAtoms = vorm_test::sourcePath("tests/fixtures/tool/four_atoms.xyz");

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The help by the lines that make it kintrel's: the title, the usage line, one row for each
/// option (none for --step-units, the older spelling of --gic-form) and the examples.
void expectHelp(const std::string& help) {
  EXPECT_EQ(help.rfind("kintrel - auto-generate Gaussian GIC scan constraints\n", 0), 0u) << help;
  EXPECT_EQ(count(help,
                  "\nUsage:\n  kintrel <structure.{gjf,com,xyz,log,out}> <a-b[=target]> "
                  "[c-d[=target] ...] [options]\n"),
            1u);
  EXPECT_EQ(count(help, "\n  1-2-3-4=-60  Scan the dihedral about atoms 2-3 to -60 degrees\n"), 1u);
  for (const char* row :
       {"--steps N", "--primary K", "--snippet-out FILE", "--gjf-out FILE", "--debug-xyz FILE",
        "--debug-html FILE", "--debug", "--show-table", "--gic-form FORM", "--replace-scan",
        "--frame N", "-h, --help", "--version"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(count(help, "\n  " + std::string(row) + "  "), 1u);
  }
  EXPECT_EQ(count(help, "--step-units"), 0u);
  EXPECT_EQ(count(help, "\n\nExamples:\n  # Use explicit target length for bond 4-58\n"), 1u);
}

// The default block: every number in Angstrom, each bond Gaussian's bohr value times
// 0.529177210903; the numbers are worked out in gic_scan_test.
const char kWorkedBlock[] =
    "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
    "RH3N4=R(3,4)*0.529177210903\n"
    "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n";

// Plain bonds with step size, targets and divisors in bohr.
const char kWorkedBlockBohr[] =
    "RC1O2(NSteps=10,StepSize=-0.20787)=R(1,2)\n"
    "RH3N4=R(3,4)\n"
    "F1(Frozen)=(RC1O2-2.645617)/2.078699-(RH3N4-1.927521)/4.683821\n";

// Plain bonds with every number in Angstrom: the first block kintrel ever wrote.
const char kWorkedBlockAngstrom[] =
    "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
    "RH3N4=R(3,4)\n"
    "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n";

/// Lengths, and each bond's change per step, in Angstrom; the last column names the units
/// of the block's numbers.
std::string workedTable(const std::string& units = "Angstrom  ") {
  return "# Kintrel bond table (primary index: 1)\n"
         "bond        var           current   equilibrium target      source    step      "
         "kind      units     \n"
         "C1-O2       RC1O2         2.5       1.42        1.4         explicit  -0.11     "
         "bond      " +
         units +
         "\n"
         "H3-N4       RH3N4         3.498571  1.02        1.02        auto      -0.247857 "
         "bond      " +
         units + "\n\n";
}

/// The two-step trajectory of the worked example (bonds 1-2=1.4 and 3-4, primary 1).
std::string workedDebug() {
  return vorm_test::readFile(
      vorm_test::sourcePath("tests/fixtures/tool/four_atoms_debug_2_steps.xyz"));
}

/// A working directory holding the four-atom structure as "mol.xyz".
struct Workspace {
  TempDir dir;
  Workspace() { writeFile(dir.file("mol.xyz"), readFile(kFourAtoms)); }
  vorm_test::RunResult run(const std::vector<std::string>& args) const {
    return runKintrel(args, dir.path().string());
  }
  bool has(const std::string& name) const { return fs::exists(dir.path() / name); }
  std::string read(const std::string& name) const { return readFile(dir.file(name)); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(KintrelUsage, NoArgumentsPrintsUsageAndFails) {
  const auto r = runKintrel({});
  EXPECT_EQ(r.status, 1);
  expectHelp(r.out);
  EXPECT_EQ(r.err, "");
}

TEST(KintrelUsage, HelpOptionPrintsUsageAndSucceeds) {
  const std::vector<std::vector<std::string>> cases = {
      {"-h"}, {"--help"}, {"no-such.gjf", "4-58", "-h"}, {"--steps", "0", "--help", "--bogus"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    const auto r = runKintrel(args);
    EXPECT_EQ(r.status, 0);
    expectHelp(r.out);
    EXPECT_EQ(r.out, runKintrel({}).out);  // the help an empty command line gets
    EXPECT_EQ(r.err, "");
  }
}

TEST(KintrelUsage, VersionOptionPrintsTheVersionAndSucceeds) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"no-such.gjf", "1-2", "--version", "--bogus"}}) {
    const auto r = runKintrel(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("kintrel ") + VORM_VERSION + "\n");
    EXPECT_EQ(r.err, "");
  }
}

// Any name but .gjf, .com, .xyz and .chg: text that opens with link 0 commands or a route
// is Gaussian input, anything else XYZ.
TEST(KintrelScan, OtherExtensionsAreToldApartByTheirText) {
  TempDir dir;
  const std::string job = "# hf/3-21g\n\nt\n\n0 1\nC 0 0 0\nO 0 0 2.5\n\n";
  const std::pair<const char*, std::string> cases[] = {
      {"job.inp", job},
      {"job.gau", "%chk=job.chk\n" + job},
      {"job", "\n  \n\t" + job},
      {"job.gjf.bak", job},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), text);
    const auto r = runKintrel({dir.file(name), "1-2=1.4", "--gjf-out", dir.file("out.gjf")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n");
  }
}

TEST(KintrelScan, WorkedExampleWithFirstBondAsPrimary) {
  const auto r = runKintrel({kFourAtoms, "1-2=1.4", "3-4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kWorkedBlock);
}

TEST(KintrelScan, WorkedExampleWithSecondBondAsPrimary) {
  const auto r = runKintrel({kFourAtoms, "1-2=1.4", "3-4", "--primary", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "RH3N4(NSteps=10,StepSize=-0.247857)=R(3,4)*0.529177210903\n"
            "RC1O2=R(1,2)*0.529177210903\n"
            "F1(Frozen)=(RH3N4-1.02)/2.478571-(RC1O2-1.4)/1.1\n");
}

// The form touches the block alone, wherever it is written, and the units column of the
// table; the table's values and the preview stay in Angstrom. --step-units is the older
// spelling of the two forms with plain coordinates.
TEST(KintrelScan, GicFormChoosesTheFormOfEveryBlockWritten) {
  Workspace ws;
  struct Case {
    const char* option;
    const char* form;
    const char* block;
    const char* units;
  };
  const Case cases[] = {
      {"--gic-form", "converted", kWorkedBlock, "Angstrom  "},
      {"--gic-form", "Converted", kWorkedBlock, "Angstrom  "},
      {"--gic-form", "bohr", kWorkedBlockBohr, "bohr      "},
      {"--gic-form", "angstrom", kWorkedBlockAngstrom, "Angstrom  "},
      {"--step-units", "bohr", kWorkedBlockBohr, "bohr      "},
      {"--step-units", "BOHR", kWorkedBlockBohr, "bohr      "},
      {"--step-units", "angstrom", kWorkedBlockAngstrom, "Angstrom  "},
      {"--step-units", "Angstrom", kWorkedBlockAngstrom, "Angstrom  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.form);
    auto r = ws.run({"mol.xyz", "1-2=1.4", "3-4", c.option, c.form, "--snippet-out", "gic.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.block);
    EXPECT_EQ(ws.read("gic.txt"), c.block);
    r = ws.run({"mol.xyz", "1-2=1.4", "3-4", c.option, c.form, "--show-table"});
    EXPECT_EQ(r.out, workedTable(c.units) + c.block);
    r = ws.run(
        {"mol.xyz", "1-2=1.4", "3-4", c.option, c.form, "--steps", "2", "--debug-xyz", "path.xyz"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ws.read("path.xyz"), workedDebug());
  }
}

TEST(KintrelScan, BondTableComesFirstWithPaddedColumns) {
  const auto r = runKintrel({kFourAtoms, "1-2=1.4", "3-4", "--show-table"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, workedTable() + kWorkedBlock);
}

TEST(KintrelScan, BondTableShowsPrimaryAsWrittenAndSeparatesLongValues) {
  TempDir dir;
  const std::string path = dir.file("far.xyz");
  writeFile(path, "2\n\nCl 0 0 0\nFe 1234567.25 0 0\n");
  const auto r = runKintrel({path, "1-2", "--show-table", "--primary", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "Cl1-Fe2     RCl1Fe2       1234567.25 2.34        2.34        auto      -123456.491 "
            "bond      Angstrom  \n"
            "\n"
            "RCl1Fe2(NSteps=10,StepSize=-123456.491)=R(1,2)*0.529177210903\n");
}

TEST(KintrelScan, OptionsMayComeFirstAndLaterOnesWin) {
  const auto r = runKintrel({"--steps", "4", "--show-table", "--steps", "6", kFourAtoms,
                             "--primary", "2", "1-2=1.4", "3-4", "--primary", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("(primary index: 1)"), std::string::npos);
  EXPECT_NE(r.out.find("RC1O2(NSteps=6,StepSize=-0.183333)=R(1,2)*0.529177210903\n"),
            std::string::npos);
}

TEST(KintrelScan, IntegerValuesUseTheirWholeText) {
  const std::pair<const char*, const char*> cases[] = {
      {"5", "NSteps=5,"}, {"+7", "NSteps=7,"}, {"011", "NSteps=11,"}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    const auto r = runKintrel({kFourAtoms, "1-2=1.4", "--steps", value});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  }
}

TEST(KintrelScan, ExtensionOtherThanGaussianInputReadsXyz) {
  TempDir dir;
  for (const char* name : {"MOL.XYZ", "mol.txt", "mol", "job.gjf.bak", ".hidden", "mol.chg"}) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), readFile(kFourAtoms));
    const auto r = runKintrel({dir.file(name), "1-2=1.4", "3-4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kWorkedBlock);
  }
}

TEST(KintrelScan, MultiFrameTrajectoryStartsFromItsFirstFrame) {
  const auto r = runKintrel(
      {vorm_test::sourcePath("tests/fixtures/tool/hcn_opt_trajectory.xyz"), "1-2", "--show-table"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H1-C2       RH1C2         1.2       1.07        1.07        auto      -0.013    "
            "bond      Angstrom  \n"
            "\n"
            "RH1C2(NSteps=10,StepSize=-0.013)=R(1,2)*0.529177210903\n");
}

// ASE writes a periodic cell's vectors after each frame's atoms (VEC1 to VEC3): every frame is
// read and the lines skipped are said once; the first frame's Si-Si is 1.3575*sqrt(3).
TEST(KintrelScan, CellVectorsBetweenFramesAreSkippedWithAWarning) {
  const std::string path = vorm_test::sourcePath("tests/fixtures/xyz/silicon_cell_vectors.xyz");
  const std::string warning = "kintrel: warning: " + path +
                              ", line 5: 'VEC1       0.00000000       2.71500000       "
                              "2.71500000' and 8 more cell vector lines after the atoms of "
                              "frames are skipped\n";
  const struct {
    const char* frame;
    const char* block;
  } cases[] = {
      {"1", "RSi1Si2(NSteps=10,StepSize=0.001874)=R(1,2)*0.529177210903\n"},
      {"3", "RSi1Si2(NSteps=10,StepSize=0.001008)=R(1,2)*0.529177210903\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const auto r = runKintrel({path, "1-2=2.37", "--frame", c.frame});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, warning);
    EXPECT_EQ(r.out, c.block);
  }
}

// A point-charge list is a structure of its own; an extended XYZ file (atomic numbers and
// forces after the coordinates, Lattice="8.0 0.0 ..." on the comment line) is XYZ: read as
// point charges, its comment line became atom 1.
TEST(KintrelScan, StructureFilesAreReadInTheirOwnLayout) {
  struct Case {
    const char* fixture;
    const char* primary;
    const char* follower;
    const char* block;
  };
  const Case cases[] = {
      {"tests/fixtures/tool/water_charges.chg", "1-4", "2-1=1.0",
       "RO1O4(NSteps=10,StepSize=-0.298577)=R(1,4)\n"
       "RH2O1=R(2,1)\n"
       "F1(Frozen)=(RO1O4-2.494438)/2.985767-(RH2O1-1.889726)/-0.079793\n"},
      {"tests/fixtures/xyz/water_extended.xyz", "1-2", "3-1=1.0",
       "RO1H2(NSteps=10,StepSize=0.00231)=R(1,2)\n"
       "RH3O1=R(3,1)\n"
       "F1(Frozen)=(RO1H2-1.833034)/-0.023101-(RH3O1-1.889726)/-0.079793\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto r =
        runKintrel({vorm_test::sourcePath(c.fixture), c.primary, c.follower, "--gic-form", "bohr"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.block);
  }
}

TEST(KintrelScan, ElementSymbolsAreNormalised) {
  TempDir dir;
  const std::string path = dir.file("case.xyz");
  writeFile(path, "3\ncomment\nCL 0 0 0\nfe 2.5 0 0\nc 0 0 1.5\n");
  const auto r = runKintrel({path, "1-2", "3-1=1.9", "--show-table"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Cl1-Fe2     RCl1Fe2 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("C3-Cl1      RC3Cl1  "), std::string::npos) << r.out;
}

TEST(KintrelScan, AtomicNumbersInXyzGiveTheirElement) {
  TempDir dir;
  const std::string path = dir.file("numbers.xyz");
  writeFile(path, "3\nwater and an oxygen\n8 0 0 0\n1 0 0 0.96\nO3 2.9 0 0\n");
  const auto r = runKintrel({path, "3-1", "2-1=1.0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('(')), "RO3O1");
  EXPECT_NE(r.out.find("RH2O1=R(2,1)"), std::string::npos) << r.out;
}

struct FailureCase {
  std::vector<std::string> args;  // run in a directory holding the four atoms as mol.xyz
  const char* message;
};

const FailureCase kFailures[] = {
    {{"--bogus", "-h"}, "Unknown option: --bogus"},
    {{"mol.xyz", "1-2", "--steps=5"}, "Unknown option: --steps=5"},
    {{"mol.xyz", "-1-2"}, "Unknown option: -1-2"},
    {{"mol.xyz", "1-2", "-"}, "Unknown option: -"},
    {{"--steps", "4"}, "Missing structure file"},
    {{"--show-table"}, "Missing structure file"},
    {{"mol.xyz", "1-2=0"}, "Invalid target length in spec '1-2=0'; expected format: 4-58=1.2"},
    {{"mol.xyz", "1=1.2"}, "Invalid scan spec '1=1.2'; expected format: 4-58 or 4-58=1.2"},
    {{"mol.xyz", "1-x"}, "Invalid atom indices in spec: 1-x"},
    {{"mol.xyz", "2-2"}, "Invalid scan spec: 2-2 (atoms must be positive and different)"},
    {{"mol.xyz", "1-2", "0-3", "3-3"},
     "Invalid scan spec: 0-3 (atoms must be positive and different)"},
    {{"mol.xyz"}, "No scan bonds provided"},
    {{"mol.xyz", "1-2", "--steps", "0"}, "--steps must be > 0"},
    {{"mol.xyz", "1-2", "--steps", "-3"}, "--steps must be > 0"},
    {{"absent.xyz", "1-2", "3-4", "--primary", "3"}, "--primary out of range"},
    {{"absent.xyz", "1-2", "--primary", "0"}, "--primary out of range"},
    {{"absent.xyz", "1-2"}, "No such file: absent.xyz"},
    {{"absent", "1-2"}, "No such file: absent"},
    {{"mol.xyz", "1-2", "4-5"}, "Atom index out of range: 4-5 (the structure has 4 atoms)"},
    {{"mol.xyz", "9-1", "2-3"}, "Atom index out of range: 9-1 (the structure has 4 atoms)"},
    {{"mol.xyz", "1-2=2.5"}, "Primary bond (atoms 1-2) already at target length 2.5"},
    {{"mol.xyz", "3-4=1.4", "2-1=2.5000003"},
     "Follower bond (atoms 2-1) already at target length 2.5"},
    {{"mol.xyz", "1-2", "--steps"}, "Missing value for option --steps"},
    {{"mol.xyz", "1-2", "--primary"}, "Missing value for option --primary"},
    {{"mol.xyz", "1-2", "--snippet-out"}, "Missing value for option --snippet-out"},
    {{"mol.xyz", "1-2", "--gjf-out"}, "Missing value for option --gjf-out"},
    {{"mol.xyz", "1-2", "--debug-xyz"}, "Missing value for option --debug-xyz"},
    {{"mol.xyz", "1-2", "--step-units"}, "Missing value for option --step-units"},
    {{"mol.xyz", "1-2", "--step-units", "au"},
     "Invalid value for --step-units: 'au' (expected angstrom or bohr)"},
    {{"mol.xyz", "1-2", "--step-units", "bohrs"},
     "Invalid value for --step-units: 'bohrs' (expected angstrom or bohr)"},
    {{"mol.xyz", "1-2", "--step-units", ""},
     "Invalid value for --step-units: '' (expected angstrom or bohr)"},
    {{"mol.xyz", "1-2", "--steps", "ten"},
     "Invalid value for --steps: 'ten' (expected an integer)"},
    {{"mol.xyz", "1-2", "--steps", ""}, "Invalid value for --steps: '' (expected an integer)"},
    {{"mol.xyz", "1-2", "--primary", "x1"},
     "Invalid value for --primary: 'x1' (expected an integer)"},
    {{"mol.xyz", "1-2", "--steps", "3000000000"},
     "Invalid value for --steps: '3000000000' (out of range)"},
    {{"mol.xyz", "1-2", "--primary", "-99999999999"},
     "Invalid value for --primary: '-99999999999' (out of range)"},
    // A number uses its whole text.
    {{"mol.xyz", "1-2", "--steps", "2.5"},
     "Invalid value for --steps: '2.5' (expected an integer)"},
    {{"mol.xyz", "1-2", "--steps", "10x"},
     "Invalid value for --steps: '10x' (expected an integer)"},
    {{"mol.xyz", "1-2", "--steps", " 7"}, "Invalid value for --steps: ' 7' (expected an integer)"},
    {{"mol.xyz", "1-2", "--steps", "-"}, "Invalid value for --steps: '-' (expected an integer)"},
    {{"mol.xyz", "1-2", "--primary", "1.0"},
     "Invalid value for --primary: '1.0' (expected an integer)"},
    // The four atoms make right angles at C1 (O2-C1-H3, H3-C1-N4) and the dihedral
    // O2-C1-H3-N4 of -90 degrees.
    {{"mol.xyz", "1-2-3"}, "Angle and dihedral specifications need a target: 1-2-3"},
    {{"mol.xyz", "1-2-3-4=x"},
     "Invalid target dihedral in spec '1-2-3-4=x'; expected format: 1-2-3-4=-60 (degrees)"},
    {{"mol.xyz", "1-2-5=120"}, "Atom index out of range: 1-2-5 (the structure has 4 atoms)"},
    {{"mol.xyz", "2-1-3=90"}, "Primary angle (atoms 2-1-3) already at target angle 90.0"},
    {{"mol.xyz", "1-2=1.4", "2-1-3-4=-90.0000001"},
     "Follower dihedral (atoms 2-1-3-4) already at target angle -90.0"},
    {{"mol.xyz", "2-1-3=179.5"},
     "Angle 2-1-3 has its target at 179.5 degrees, within 1 degree of 180 where its three atoms "
     "are in line and the angle cannot be followed; choose a target between 1 and 179 degrees"},
    {{"mol.xyz", "1-2=1.4", "2-1-3-4=100"},
     "Dihedral 2-1-3-4 crosses 180 degrees; make it the primary coordinate or choose a target "
     "on the same side"},
    {{"mol.xyz", "2-1-3-4=100", "1-2=1.4"},
     "Dihedral 2-1-3-4 crosses 180 degrees; as the primary coordinate it enters every frozen "
     "combination, so it can cross only when scanned alone; scan it without the others or "
     "choose a target on the same side"},
    {{"mol.xyz", "1-2=1,5"}, "Invalid target length in spec '1-2=1,5'; expected format: 4-58=1.2"},
    {{"mol.xyz", "1.5-2"}, "Invalid atom indices in spec: 1.5-2"},
    // Line breaks in what a message quotes are shown, not written: every error is one line.
    {{"mol.xyz", "1-2\n3"}, "Invalid atom indices in spec: 1-2\\n3"},
    {{"mol.xyz", "1-2", "--bogus\r\n"}, "Unknown option: --bogus\\r\\n"},
    // The value is taken before any option is looked for in it.
    {{"mol.xyz", "1-2", "--steps", "-h"}, "Invalid value for --steps: '-h' (expected an integer)"},
};

// The same coordinate twice, however written and whatever its targets, is refused before the
// structure is read (the file here does not exist), with nothing printed or written.
TEST(KintrelFailure, ACoordinateGivenTwiceIsRefused) {
  struct Case {
    std::vector<std::string> specs;
    std::string message;
  };
  const Case cases[] = {
      {{"1-2", "1-2"}, "Coordinate 1-2 is given twice"},
      {{"1-2=1.4", "2-1"}, "Coordinate 1-2 is given twice"},
      {{"2-1", "3-4", "1-2=1.4"}, "Coordinate 2-1 is given twice"},
      {{"1-2-3=100", "3-2-1=100"}, "Coordinate 1-2-3 is given twice"},
      {{"3-2-1=100", "1-2-3=120"}, "Coordinate 3-2-1 is given twice"},
      {{"1-2-3-4=60", "4-3-2-1=60"}, "Coordinate 1-2-3-4 is given twice"},
      {{"1-2-3-4=60", "1-2-3-4=-60"}, "Coordinate 1-2-3-4 is given twice"},
  };
  Workspace ws;
  for (const Case& c : cases) {
    for (const std::string structure : {"mol.xyz", "missing.xyz"}) {
      std::vector<std::string> args = {structure, "--snippet-out", "gic.txt", "--debug-xyz",
                                       "path.xyz"};
      args.insert(args.end(), c.specs.begin(), c.specs.end());
      SCOPED_TRACE(structure + " " + c.specs.back());
      const auto r = ws.run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "kintrel: " + c.message + "\n");
    }
  }
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});
}

TEST(KintrelFailure, EveryCheckEndsWithItsMessageAndStatusOne) {
  Workspace ws;
  writeFile(ws.dir.file("unknown.xyz"), "3\n\nC 0 0 0\nXx 0 0 1.5\nH 1.1 0 0\n");
  writeFile(ws.dir.file("empty.xyz"), "");
  std::vector<FailureCase> cases(std::begin(kFailures), std::end(kFailures));
  // A label that names no element is refused whichever atoms the scan uses.
  cases.push_back({{"unknown.xyz", "1-2"}, "Atom 2 has the label 'Xx', which names no element"});
  cases.push_back(
      {{"unknown.xyz", "1-3=1.0"}, "Atom 2 has the label 'Xx', which names no element"});
  cases.push_back({{"empty.xyz", "1-2"}, "No atoms in empty.xyz"});
  // Texts that are no XYZ say so and show where they start, instead of scanning numbers or
  // atom names as elements.
  writeFile(ws.dir.file("blank.xyz"), "\n  \n\t\n");
  cases.push_back({{"blank.xyz", "1-2"}, "No atoms in blank.xyz"});
  writeFile(ws.dir.file("zero.xyz"), "0\nnothing\n");
  cases.push_back({{"zero.xyz", "1-2"}, "No atoms in zero.xyz"});
  writeFile(ws.dir.file("column.xyz"),
            "\n-7.25565900000 -7.25565700000 1.0 2.0\n-7.1 -7.2 1.0 2.0\n-7.3 -7.4 1.0 2.0\n");
  cases.push_back(
      {{"column.xyz", "1-2"},
       "Not an XYZ file: column.xyz (line 2: '-7.25565900000 -7.25565700000 1.0 2.0')"});
  // After a count line, the line where the first atom should stand.
  writeFile(ws.dir.file("zmatrix.xyz"), "3\n\nO\nH 1 R1\nH 1 R1 2 A1\n\nR1=0.96\nA1=104.5\n");
  cases.push_back({{"zmatrix.xyz", "1-2"}, "Not an XYZ file: zmatrix.xyz (line 3: 'O')"});
  // A line between frames that starts no frame: the frames after it would be lost.
  writeFile(ws.dir.file("between.xyz"), "1\na\nC 0 0 0\nEND\n1\nb\nC 0 0 1\n");
  cases.push_back({{"between.xyz", "1-2"},
                   "Not an XYZ file: between.xyz (line 4, after frame 1, is no atom count that "
                   "starts a next frame: 'END')"});
  writeFile(ws.dir.file("names.xyz"), "4\nfrom a PDB\nN 0 0 0\nCA 1.5 0 0\nC 2 1 0\nOT1 3 1 0\n");
  cases.push_back({{"names.xyz", "1-2"},
                   "Atom 4 has the label 'OT1', which names no element; the labels look like "
                   "atom names (PDB, CHARMM), not elements"});
  writeFile(ws.dir.file("unknown.gjf"),
            "# hf/3-21g\n\nt\n\n0 1\nC 0 0 0\nUnknownSymbol -0.464 0.177 0.0\nH 1 0 0\n\n");
  cases.push_back(
      {{"unknown.gjf", "1-3"}, "Atom 2 has the label 'UnknownSymbol', which names no element"});
  cases.push_back({{"", "1-2"}, "No such file: "});
  writeFile(ws.dir.file("one.xyz"), "1\n\nC 0 0 0\n");
  cases.push_back({{"one.xyz", "1-2"}, "Atom index out of range: 1-2 (the structure has 1 atom)"});
  // Coordinates that read as numbers but are none would print "nan" into the block.
  writeFile(ws.dir.file("nan.xyz"), "3\n\nC 0 0 0\nO nan 0 0\nH 1.7e308 1.7e308 0\n");
  cases.push_back({{"nan.xyz", "1-2=1.4"}, "Atom coordinates are not finite numbers in bond: 1-2"});
  cases.push_back(
      {{"nan.xyz", "2-1", "3-1"}, "Atom coordinates are not finite numbers in bond: 2-1"});
  cases.push_back({{"nan.xyz", "3-1"}, "Atom coordinates are not finite numbers in bond: 3-1"});
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const auto r = ws.run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("kintrel: ") + c.message + "\n");
  }
  // None of the failures left a file behind.
  EXPECT_EQ(ws.files(),
            (std::vector<std::string>{"between.xyz", "blank.xyz", "column.xyz", "empty.xyz",
                                      "mol.xyz", "names.xyz", "nan.xyz", "one.xyz", "unknown.gjf",
                                      "unknown.xyz", "zero.xyz", "zmatrix.xyz"}));
}

// What looks wrong but may be meant is said on standard error, one line each, and the run
// goes on: the block, the table and the files come as always, and the status stays 0.
TEST(KintrelWarnings, AreOneLineEachAndLeaveTheRunAlone) {
  struct Case {
    std::vector<std::string> args;  // after mol.xyz
    std::string err;
  };
  const Case cases[] = {
      {{"1-2=0.5"},
       "kintrel: warning: bond 1-2 has the target 0.5 Angstrom, below half the sum of its "
       "covalent radii (1.42 Angstrom)\n"},
      {{"1-2=5.7"},
       "kintrel: warning: bond 1-2 has the target 5.7 Angstrom, above 4 times the sum of its "
       "covalent radii (1.42 Angstrom)\n"},
      {{"1-2=1.4", "3-4=3.47"},
       "kintrel: warning: follower bond 3-4 changes by -0.028571 Angstrom, less than 1% of its "
       "current value 3.498571; it will barely move\n"},
      {{"1-2=1.4", "2-1-3=90.5"},
       "kintrel: warning: follower angle 2-1-3 changes by 0.5 degrees, less than 1% of its "
       "current value 90.0; it will barely move\n"},
      // Nothing to say: 1% of the way or more, targets within the radii's range.
      {{"1-2=1.4", "3-4=3.46", "1-2-3=100", "2-1-3-4=-80"}, ""},
      {{"1-2=0.71", "3-4=4.08"}, ""},
  };
  Workspace ws;
  for (const auto& c : cases) {
    std::vector<std::string> args = {"mol.xyz", "--snippet-out", "gic.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    const auto r = ws.run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("(NSteps=10,"), r.out.find('(')) << r.out;
    EXPECT_EQ(ws.read("gic.txt"), r.out);
  }
}

TEST(KintrelWarnings, NameABondWhoseAtomsLieOnTopOfEachOther) {
  // The block is written as for any bond (nothing in it divides by the length), but two
  // nuclei in one place give no direction to move along: the preview leaves them there.
  TempDir dir;
  const std::string tail =
      " lie on top of each other, and the bond has no direction to be scanned along\n";
  const struct {
    const char* oxygen_z;
    std::vector<std::string> specs;
    std::string err;
  } cases[] = {
      {"0",
       {"1-2=1.2"},
       "kintrel: warning: bond 1-2 has the current length 0.0 Angstrom: atoms 1 and 2" + tail},
      // Atoms as the scan specification writes them, whichever coordinate it is.
      {"0",
       {"3-1", "2-1=1.2"},
       "kintrel: warning: bond 2-1 has the current length 0.0 Angstrom: atoms 2 and 1" + tail},
      {"0.009",
       {"1-2=1.2"},
       "kintrel: warning: bond 1-2 has the current length 0.009 Angstrom: atoms 1 and 2" + tail},
      {"0.011", {"1-2=1.2"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oxygen_z) + " " + c.specs.front());
    writeFile(dir.file("clash.xyz"),
              std::string("3\n\nC 0 0 0\nO 0 0 ") + c.oxygen_z + "\nH 1.5 0 0\n");
    std::vector<std::string> args = {dir.file("clash.xyz")};
    args.insert(args.end(), c.specs.begin(), c.specs.end());
    const auto r = runKintrel(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("(NSteps=10,"), std::string::npos) << r.out;
  }
}

TEST(KintrelWarnings, ComeBeforeTheTableAndTheBlock) {
  const auto r = vorm_test::runProgram(
      "/bin/sh", {"-c", "exec \"$0\" \"$1\" 1-2=0.5 --show-table 2>&1", KINTREL_PATH, kFourAtoms});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("kintrel: warning: bond 1-2 has the target 0.5 Angstrom", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(")\n# Kintrel bond table (primary index: 1)\n"), std::string::npos) << r.out;
}

// A run that fails says only why: no warning comes before its one line.
TEST(KintrelWarnings, AreNotWrittenWhenTheRunFails) {
  Workspace ws;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"mol.xyz", "1-2=0.5", "1-3=1.8"},
        std::vector<std::string>{"mol.xyz", "1-2=0.5", "--gjf-out", "out.gjf"},
        std::vector<std::string>{"mol.xyz", "1-2=0.5", "2-1-3-4=100", "3-4=1.0"}}) {
    SCOPED_TRACE(args.back());
    const auto r = ws.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  }
}

// Past 20 warnings the rest are counted on one line, so that a long list of coordinates does
// not bury everything else the run says.
TEST(KintrelWarnings, ShowTwentyAndCountTheRest) {
  TempDir dir;
  // Atoms 1.6 A apart in a row; each bond aimed at 0.5 A is below half its radii sum.
  std::string chain = "26\nchain\n";
  for (int i = 0; i < 26; ++i) chain += "C " + std::to_string(1.6 * i) + " 0 0\n";
  writeFile(dir.file("chain.xyz"), chain);
  std::vector<std::string> args = {"chain.xyz"};
  std::string expected;
  for (int i = 1; i <= 25; ++i) {
    const std::string bond = std::to_string(i) + "-" + std::to_string(i + 1);
    args.push_back(bond + "=0.5");
    if (i <= 20) {
      expected += "kintrel: warning: bond " + bond +
                  " has the target 0.5 Angstrom, below half the sum of its covalent radii (1.52 "
                  "Angstrom)\n";
    }
  }
  const auto many = runKintrel(args, dir.path().string());
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.err, expected + "kintrel: warning: ... and 5 more warnings\n");
  EXPECT_EQ(count(many.out, "(Frozen)"), 24u);
  // Twenty are all shown; one more is counted as one.
  args.resize(21);
  EXPECT_EQ(runKintrel(args, dir.path().string()).err, expected);
  args.push_back("21-22=0.5");
  EXPECT_EQ(runKintrel(args, dir.path().string()).err,
            expected + "kintrel: warning: ... and 1 more warning\n");
}

TEST(KintrelOutput, SnippetReceivesExactlyTheBlock) {
  Workspace ws;
  writeFile(ws.dir.file("old.txt"),
            "previous contents that are longer than the block itself\n"
            "and span several lines\n\n\n\n\n\n\n\n\n\n\n\n");
  const auto r = ws.run({"mol.xyz", "1-2=1.4", "3-4", "--snippet-out", "old.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kWorkedBlock);
  EXPECT_EQ(ws.read("old.txt"), kWorkedBlock);
}

TEST(KintrelOutput, PathOptionTakesTheNextArgumentWhateverItIs) {
  Workspace ws;
  const auto r = ws.run({"mol.xyz", "1-2=1.4", "--snippet-out", "--debug", "--debug-xyz", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ws.read("--debug"), "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n");
  // An empty path writes nothing and "--debug" was a value, not the flag.
  EXPECT_EQ(ws.files(), (std::vector<std::string>{"--debug", "mol.xyz"}));
}

TEST(KintrelOutput, DebugTrajectoryPreviewsTheScan) {
  Workspace ws;
  const auto r = ws.run({"mol.xyz", "1-2=1.4", "3-4", "--steps", "2", "--debug-xyz", "path.xyz"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ws.read("path.xyz"), workedDebug());
}

// The page of the same structures: the molecule at every point with the scanned bonds drawn,
// and a table of points and coordinates; no energies, so no plot.
TEST(KintrelOutput, DebugPageShowsThePlannedStructures) {
  Workspace ws;
  const auto r = ws.run(
      {"mol.xyz", "1-2=1.4", "3-4", "--steps", "2", "--debug-html", "plan.html", "--show-table"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(count(r.out, "\nRC1O2(NSteps=2,StepSize=-0.55)=R(1,2)*0.529177210903\n"), 1u) << r.out;
  const std::string page = ws.read("plan.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(count(page, "<title>mol.xyz, planned scan (interpolated)</title>"), 1u);
  EXPECT_EQ(count(page, "<svg"), 0u);
  EXPECT_EQ(count(page, "\"energy\":null,\"relative\":null,\"converged\":\"-\""), 3u);
  // The coordinates where the debug trajectory puts them: RH3N4 from 3.498571 to 1.02.
  for (const char* values :
       {"[\"2.500\",\"3.499\"]", "[\"1.950\",\"2.259\"]", "[\"1.400\",\"1.020\"]"}) {
    SCOPED_TRACE(values);
    EXPECT_EQ(count(page, std::string("\"text\":{\"values\":") + values + ",\"energy\":\"-\","),
              1u);
  }
  EXPECT_EQ(ws.files(), (std::vector<std::string>{"mol.xyz", "plan.html"}));
}

TEST(KintrelOutput, DebugFlagNamesTheTrajectoryAfterTheStructure) {
  Workspace ws;
  fs::create_directory(ws.dir.path() / "runs");
  writeFile(ws.dir.file("runs/four.xyz"), readFile(kFourAtoms));
  writeFile(ws.dir.file("a.b.xyz"), readFile(kFourAtoms));
  EXPECT_EQ(ws.run({"runs/four.xyz", "1-2=1.4", "3-4", "--steps", "2", "--debug"}).status, 0);
  EXPECT_EQ(ws.read("four.kintrel.debug.xyz"), workedDebug());
  EXPECT_FALSE(ws.has("runs/four.kintrel.debug.xyz"));
  EXPECT_EQ(ws.run({"--debug", "a.b.xyz", "1-2=1.4"}).status, 0);
  EXPECT_TRUE(ws.has("a.b.kintrel.debug.xyz"));

  // Only the last extension goes; a name without one, or whose only dot leads, keeps it all.
  const std::pair<const char*, const char*> names[] = {
      {"runs/plain", "plain.kintrel.debug.xyz"},
      {"runs/.hidden", ".hidden.kintrel.debug.xyz"},
      {"runs/Four.XYZ", "Four.kintrel.debug.xyz"},
  };
  for (const auto& [structure, trajectory] : names) {
    SCOPED_TRACE(structure);
    writeFile(ws.dir.file(structure), readFile(kFourAtoms));
    EXPECT_EQ(ws.run({structure, "1-2=1.4", "--debug"}).status, 0);
    EXPECT_TRUE(ws.has(trajectory));
    EXPECT_FALSE(ws.has(std::string("runs/") + trajectory));
  }
}

TEST(KintrelOutput, ExplicitDebugPathWinsOverTheFlagInEitherOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"mol.xyz", "1-2=1.4", "--debug", "--debug-xyz", "out.xyz"},
      {"mol.xyz", "1-2=1.4", "--debug-xyz", "out.xyz", "--debug"}};
  for (const auto& args : orders) {
    Workspace ws;
    EXPECT_EQ(ws.run(args).status, 0);
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"mol.xyz", "out.xyz"}));
  }
}

// Whatever can be checked is checked before anything is written.
TEST(KintrelOutput, GjfOutWithXyzInputFailsBeforeAnyOutput) {
  Workspace ws;
  const auto r =
      ws.run({"mol.xyz", "1-2=1.4", "3-4", "--steps", "2", "--show-table", "--snippet-out",
              "gic.txt", "--debug-xyz", "path.xyz", "--gjf-out", "out.gjf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: --gjf-out requires GJF/COM input or a Gaussian output\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});
}

// A mistyped step count would build gigabytes of preview before failing; the size is known
// beforehand.
TEST(KintrelOutput, OversizedPreviewIsRefusedBeforeAnyOutput) {
  Workspace ws;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"mol.xyz", "1-2=1.4", "--steps", "100000000", "--debug-xyz",
                                 "path.xyz", "--snippet-out", "gic.txt", "--show-table"},
        std::vector<std::string>{"mol.xyz", "1-2=1.4", "--steps", "2147483647", "--debug"},
        std::vector<std::string>{"mol.xyz", "1-2=1.4", "--steps", "100000000", "--debug-html",
                                 "plan.html"}}) {
    SCOPED_TRACE(args[3]);
    const auto r = ws.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("kintrel: The preview trajectory would take about ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" GB (" + std::to_string(std::stoll(args[3]) + 1) +
                         " frames), more than the 1 GB limit; use fewer --steps or no preview\n"),
              std::string::npos)
        << r.err;
  }
  // 207 bytes for a frame of the four atoms and one bond: 100000001 frames make 20.7 GB.
  EXPECT_EQ(ws.run({"mol.xyz", "1-2=1.4", "--steps", "100000000", "--debug"}).err,
            "kintrel: The preview trajectory would take about 20.7 GB (100000001 frames), more "
            "than the 1 GB limit; use fewer --steps or no preview\n");
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});
  // Without a preview the same step count is only a number in the block.
  const auto r = ws.run({"mol.xyz", "1-2=1.4", "--steps", "100000000"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A snippet or trajectory that cannot be written is a failure, never a silent success.
// Every output is written beside its target before anything is printed: a file that cannot
// be written fails the run with nothing on standard output and no other file in place.
TEST(KintrelOutput, UnwritableOutputFileFailsBeforeAnyOutput) {
  Workspace ws;
  auto r = ws.run({"mol.xyz", "1-2=1.4", "--snippet-out", "no/such/dir/gic.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kintrel: Cannot create file: no/such/dir/gic.txt\n");

  r = ws.run({"mol.xyz", "1-2=1.4", "--snippet-out", "gic.txt", "--debug-xyz", "no/dir/p.xyz"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kintrel: Cannot create file: no/dir/p.xyz\n");
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});

  r = ws.run({"mol.xyz", "1-2=1.4", "--debug-xyz", "p.xyz", "--debug-html", "no/dir/p.html"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kintrel: Cannot create file: no/dir/p.html\n");
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});
  r = ws.run({"mol.xyz", "1-2=1.4", "--debug-xyz", "p.x", "--debug-html", "p.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: --debug-xyz and --debug-html name the same file: p.x\n");
  EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});

  if (fs::exists("/dev/full")) {
    r = ws.run({"mol.xyz", "1-2=1.4", "--snippet-out", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kintrel: Cannot write file: /dev/full\n");
    r = ws.run({"mol.xyz", "1-2=1.4", "--snippet-out", "gic.txt", "--debug-xyz", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kintrel: Cannot write file: /dev/full\n");
    EXPECT_EQ(ws.files(), std::vector<std::string>{"mol.xyz"});
  }
}

TEST(KintrelOutput, StandardOutputThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const auto r = vorm_test::runProgram(
      "/bin/sh", {"-c", "exec \"$0\" \"$1\" 1-2=1.4 >/dev/full", KINTREL_PATH, kFourAtoms});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: Cannot write to standard output\n");
}

TEST(KintrelOutput, CoincidingAtomsGiveAFiniteTrajectory) {
  TempDir dir;
  const std::string path = dir.file("clash.xyz");
  writeFile(path, "3\n\nC 0 0 0\nO 0 0 0\nH 1.5 0 0\n");
  const auto r =
      runKintrel({path, "3-1", "1-2=1.2", "--steps", "1", "--debug-xyz", dir.file("p.xyz")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("p.xyz")),
            "3\n"
            "Kintrel debug step=0/1 RH3C1=1.5 RC1O2=0.0 mode=direct-gic\n"
            "C 0.00000000 0.00000000 0.00000000\n"
            "O 0.00000000 0.00000000 0.00000000\n"
            "H 1.50000000 0.00000000 0.00000000\n"
            "3\n"
            "Kintrel debug step=1/1 RH3C1=1.07 RC1O2=1.2 mode=direct-gic\n"
            "C 0.00000000 0.00000000 0.00000000\n"
            "O 0.00000000 0.00000000 0.00000000\n"
            "H 1.07000000 0.00000000 0.00000000\n");
}

}  // namespace
