// kintrel-profile as users run it: the real binary on Gaussian outputs, its table, files,
// warnings and messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace fs = std::filesystem;
using vorm_test::readFile;
using vorm_test::RunResult;
using vorm_test::sourcePath;
using vorm_test::TempDir;
using vorm_test::writeFile;

// Runs the kintrel-profile binary whose path the build supplies as KINTREL_PROFILE_PATH. Tests
// that write files pass their TempDir as cwd, so relative names such as "sn2.csv" land there and
// messages quote them without a directory.
RunResult runProfile(const std::vector<std::string>& args, const std::string& cwd = "") {
  return vorm_test::runProgram(KINTREL_PROFILE_PATH, args, cwd);
}

// The nine-point scan that most tests here read, and the base that several of them edit in memory
// to make failed, cut, layered or damaged variants.
const std::string kSn2 = sourcePath("examples/sn2_scan.log");
// Each of these outputs covers one kind of run: an unrelaxed scan with no interior maximum, an
// optimisation that also exists as a .gz copy, a file with two jobs, and a BOMD trajectory.
const std::string kUnrelaxed = sourcePath("tests/fixtures/g16_log/h2o2_scan_unrelaxed.log");
const std::string kWaterOpt = sourcePath("tests/fixtures/g16_log/water_opt.log");
const std::string kTwoJobs = sourcePath("tests/fixtures/g16_log/two_jobs.log");
const std::string kBomd = sourcePath("tests/fixtures/g16_log/water_bomd.log");

// The worked example of docs/kintrel-profile.md: energies as Gaussian printed them, relative
// energies worked out from them (1 Hartree = 627.509474 kcal/mol), bond lengths from the
// geometries.
const char kSn2Table[] =
    "point  RC2Cl1  RC2Br3  energy_hartree  relative_kcal_mol  converged\n"
    "    1   3.200   1.950  -3074.02345678               0.00  yes\n"
    "    2   3.025   2.125  -3074.02210222               0.85  yes\n"
    "    3   2.850   2.300  -3074.01803854               3.40  yes\n"
    "    4   2.675   2.475  -3074.01054861               8.10  yes\n"
    "    5   2.500   2.650  -3074.00122604              13.95  yes\n"
    "    6   2.325   2.825  -3074.00337740              12.60  yes\n"
    "    7   2.150   3.000  -3074.01532941               5.10  yes\n"
    "    8   1.975   3.175  -3074.02855630              -3.20  yes\n"
    "    9   1.800   3.350  -3074.03532911              -7.45  yes\n";

// The same points at full precision. Energies carry every digit that was read, so trailing zeros
// go (-3074.0033774). Relative energies show six decimals: for point 2, (-3074.02210222 +
// 3074.02345678) Eh = 0.00135456 Eh, and 0.00135456 × 627.509474 = 0.849999, which the table
// rounds to 0.85.
const char kSn2Csv[] =
    "point,RC2Cl1,RC2Br3,energy_hartree,relative_kcal_mol,converged\n"
    "1,3.200000,1.950000,-3074.02345678,0.000000,yes\n"
    "2,3.025000,2.125000,-3074.02210222,0.849999,yes\n"
    "3,2.850000,2.300000,-3074.01803854,3.399997,yes\n"
    "4,2.675000,2.475000,-3074.01054861,8.099999,yes\n"
    "5,2.500000,2.650000,-3074.00122604,13.950000,yes\n"
    "6,2.325000,2.825000,-3074.0033774,12.600001,yes\n"
    "7,2.150000,3.000000,-3074.01532941,5.100002,yes\n"
    "8,1.975000,3.175000,-3074.0285563,-3.199997,yes\n"
    "9,1.800000,3.350000,-3074.03532911,-7.450000,yes\n";

// Counts matches that may overlap, because the search restarts one character past the last hit
// rather than past its end; for example, "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The help by the lines that make it kintrel-profile's: the title, the usage line, one row
/// for each option and the example.
void expectHelp(const std::string& help) {
  // rfind starting at position 0 can only match at position 0, so this is a starts-with test for
  // the title line.
  EXPECT_EQ(help.rfind("kintrel-profile - energy profile of a finished Gaussian scan or "
                       "optimisation\n",
                       0),
            0u)
      << help;
  // The leading newline ties the usage block to the start of a line, and a count of exactly 1 also
  // rejects a help text that prints it twice.
  EXPECT_EQ(count(help,
                  "\nUsage:\n  kintrel-profile <output.{log,out}[.gz]> [coordinate ...] "
                  "[options]\n"),
            1u);
  // Each row must start a line, indented by two spaces, and be followed by two spaces, the gap
  // before its description. Counting exactly one rejects both a missing row and a duplicated one.
  for (const char* row :
       {"--csv FILE", "--svg FILE", "--xyz FILE", "--ts-guess FILE.gjf", "--template JOB.gjf",
        "--relative first|min", "--job K", "-h, --help", "--version"}) {
    // Names the failing row in the assertion message, since the loop runs the same check for every
    // option.
    SCOPED_TRACE(row);
    EXPECT_EQ(count(help, "\n  " + std::string(row) + "  "), 1u);
  }
  // The example must follow a blank line, so the two newlines before "Example:" are part of the
  // match.
  EXPECT_EQ(count(help, "\n\nExample:\n  kintrel-profile scan.log "), 1u);
}

}  // namespace

// Without arguments the help goes to stdout with status 1. With -h or --help the same text goes
// out with status 0, and nothing goes to stderr.
TEST(KintrelProfile, PrintsUsage) {
  const auto none = runProfile({});
  EXPECT_EQ(none.status, 1);
  expectHelp(none.out);
  for (const char* flag : {"-h", "--help"}) {
    // "--bogus" comes after the help flag, and the run still gives the help rather than "Unknown
    // option".
    const auto help = runProfile({kSn2, "2-1", flag, "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, none.out);
    EXPECT_EQ(help.err, "");
  }
  const auto version = runProfile({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is built from VORM_VERSION, the same macro the test is compiled with, so it
  // needs no change when the version moves.
  EXPECT_EQ(version.out, std::string("kintrel-profile ") + VORM_VERSION + "\n");
}

// Every output option in one run. Each file is then checked against the table the same run
// printed.
TEST(KintrelProfile, WritesTableAndEveryFileOfTheWorkedExample) {
  TempDir dir;
  const auto run = runProfile({kSn2, "2-1", "2-3", "--csv", "sn2.csv", "--svg", "sn2.svg", "--xyz",
                               "sn2.xyz", "--ts-guess", "sn2_ts.gjf", "--html", "sn2.html"},
                              dir.path().string());
  // ASSERT rather than EXPECT, so a failed run stops the test before it reads files that were
  // never written.
  ASSERT_EQ(run.status, 0) << run.err;
  // The scan's own block is no part of the TS search, as with a template.
  EXPECT_EQ(run.err,
            "kintrel-profile: warning: the output's coordinate modifications (opt(addgic)) are "
            "left out of the new job\n");
  // The whole table must match byte for byte, column widths and rounding included.
  EXPECT_EQ(run.out, kSn2Table);
  EXPECT_EQ(readFile(dir.file("sn2.csv")), kSn2Csv);

  const std::string svg = readFile(dir.file("sn2.svg"));
  // All nine points are converged, so each gets the "converged" circle class.
  EXPECT_EQ(count(svg, "<circle class=\"point converged\""), 9u);
  // Point 5 carries the TS guess label: at 13.95 kcal/mol it is the highest interior point of the
  // table.
  EXPECT_EQ(count(svg, ">TS guess (point 5)</text>"), 1u);

  // The path: nine frames whose energies read back exactly.
  const auto xyz = vorm::xyz::parseFile(dir.file("sn2.xyz"), {});
  // The empty braces pass default reader options; the file must parse as a valid multi-frame XYZ.
  ASSERT_TRUE(xyz.is_valid());
  ASSERT_EQ(xyz.frames.size(), 9u);
  // Exact equality, not a tolerance: the comment line's energy must read back to the same double
  // as the digits Gaussian printed.
  EXPECT_EQ(xyz.frames[0].optInfo.energy, -3074.02345678);
  EXPECT_EQ(xyz.frames[4].optInfo.energy, -3074.00122604);
  EXPECT_EQ(xyz.frames[8].optInfo.energy, -3074.03532911);
  // Frame index 4 is point 5. Its first atom lies at x = -2.5, and later its third atom at 2.65,
  // the point's RC2Cl1 and RC2Br3 from the table.
  EXPECT_DOUBLE_EQ(xyz.frames[4].geometry.getAtoms()[0].x, -2.5);

  // The page: the same plot, the nine points, the path, the TS guess.
  const std::string html = readFile(dir.file("sn2.html"));
  // Again the starts-with idiom: the page must begin with the doctype line.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(count(html, "<circle class=\"point converged\""), 9u);
  // One JSON object for each point, nine in all.
  EXPECT_EQ(count(html, "{\"number\":"), 9u);
  // The page's ts_guess counts from 0: index 4 is point 5, the same point the SVG labels.
  EXPECT_EQ(count(html, "\"ts_guess\":4,"), 1u);
  // The page names the path after the input's stem (sn2_scan.xyz), not after the --xyz file
  // sn2.xyz written in this run.
  EXPECT_EQ(count(html, "\"path_name\":\"sn2_scan.xyz\""), 1u);

  // The TS job read back with the library's own GJF parser, so the check covers what Gaussian
  // input readers would see.
  const auto guess = vorm::g16::gjf::GJFParser::parse_file(dir.file("sn2_ts.gjf"));
  // The title names the chosen point and the input file's base name, without its directory.
  EXPECT_EQ(guess.title, "TS guess from point 5 of sn2_scan.log");
  // The new checkpoint takes the .gjf file's stem. The old one (%oldchk) comes from the scan
  // output, and guess=read in the route reads it.
  EXPECT_EQ(guess.control.checkpoint_file, "sn2_ts.chk");
  EXPECT_EQ(guess.control.oldchk_file, "sn2_reactant.chk");
  // The scan's method, basis, solvent and nosymm are kept, while its scan opt keyword gives way to
  // a TS optimisation with freq.
  EXPECT_EQ(guess.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/6-31+g(d)", "scrf=(smd,solvent=water)", "nosymm",
                                      "opt=(ts,calcfc,noeigentest)", "guess=read", "freq"}));
  ASSERT_EQ(guess.geometry.atoms.size(), 6u);
  EXPECT_DOUBLE_EQ(guess.geometry.atoms[2].x, 2.65);
}

// --relative min sets the lowest energy to zero. For point 1, (-76.40895331 + 76.40952889) ×
// 627.509474 = 0.36 kcal/mol.
TEST(KintrelProfile, ReadsCompressedOutputsAndPicksJobs) {
  const auto plain = runProfile({kWaterOpt, "--relative", "min"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -76.40895331               0.36  no\n"
            "    2    -76.40951266               0.01  no\n"
            "    3    -76.40952889               0.00  yes\n");
  // The .gz copy must give the very same table, so decompression is invisible in the output.
  const auto gz = runProfile({kWaterOpt + ".gz", "--relative", "min"});
  EXPECT_EQ(gz.status, 0) << gz.err;
  EXPECT_EQ(gz.out, plain.out);
  // The first job optimises; the second is an MP2 single point.
  const auto first = runProfile({kTwoJobs});
  EXPECT_EQ(first.out,
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -74.96200001               0.00  no\n"
            "    2    -74.96590112              -2.45  yes\n");
  // --job counts from 1. The second job's single point yields a one-row table.
  const auto second = runProfile({kTwoJobs, "--job", "2"});
  EXPECT_EQ(second.out,
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -76.21229457               0.00  yes\n");
}

// Profiles an output cut off mid-run, as it would look while Gaussian is still writing.
TEST(KintrelProfile, KeepsThePointARunWasCutOffIn) {
  TempDir dir;
  const std::string text = readFile(kSn2);
  // The cut falls on the first "SCF Done" after the marker for scan point 7. Everything from that
  // line on is dropped.
  const auto cut = text.find("SCF Done", text.find("on scan point     7"));
  ASSERT_NE(cut, std::string::npos);
  writeFile(dir.file("running.log"), text.substr(0, cut));
  // The TS guess path is absolute, so the run needs no working directory of its own.
  const auto run = runProfile({dir.file("running.log"), "2-1", "--ts-guess", dir.file("ts.gjf")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Point 7 stays in the table, marked unconverged, with the energy the cut file gives it.
  EXPECT_THAT(run.out,
              ::testing::EndsWith("    6   2.325  -3074.00337740              12.60  yes\n"
                                  "    7   2.150  -3074.01345287               6.28  no\n"));
  // Eight lines: the header and points 1 to 7. Points 8 and 9 are not reached.
  EXPECT_EQ(count(run.out, "\n"), 8u);
  // The barrier is there already.
  EXPECT_EQ(vorm::g16::gjf::GJFParser::parse_file(dir.file("ts.gjf")).title,
            "TS guess from point 5 of running.log");
}

// A gzip stream broken inside its compressed data is reported as cut, unlike the plain log of a
// job still running.
TEST(KintrelProfile, WarnsOfACompressedOutputCutShort) {
  // A gzip file cut in its compressed data cannot pass for one Gaussian is still writing: the
  // cut is named, with the text it left, before the job is said to have stopped.
  TempDir dir;
  // The compressed bytes, held as a string so that substr can cut the stream at a byte offset.
  const std::string gz = readFile(kWaterOpt + ".gz");
  // Multiplying first keeps the fraction. Written as gz.size() * (7 / 10), the integer division
  // would give 0 and an empty file.
  writeFile(dir.file("cut.log.gz"), gz.substr(0, gz.size() * 7 / 10));
  writeFile(dir.file("whole.log.gz"), gz);
  // A relative name, so the warnings quote "cut.log.gz" as given on the command line.
  const auto cut = runProfile({"cut.log.gz"}, dir.path().string());
  EXPECT_EQ(cut.status, 0);
  // The gzip warning comes before the job-stopped warning, and the points that could be read are
  // still shown with status 0.
  EXPECT_EQ(cut.err,
            "kintrel-profile: warning: cut.log.gz is a gzip file cut short: only its first 4832 "
            "bytes of text could be read\n"
            "kintrel-profile: warning: the output stops before the job ended\n");
  EXPECT_EQ(cut.out,
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -76.40895331               0.00  no\n");
  // The intact copy warns of nothing, which shows that the warnings come from the cut and not from
  // copying the file.
  const auto whole = runProfile({"whole.log.gz"}, dir.path().string());
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.err, "");
  // Cut before its first energy: the refusal gives the reason.
  writeFile(dir.file("early.log.gz"), gz.substr(0, gz.size() * 6 / 10));
  const auto early = runProfile({"early.log.gz"}, dir.path().string());
  EXPECT_EQ(early.status, 1);
  EXPECT_EQ(early.err,
            "kintrel-profile: No geometry with an energy in job 1 of early.log.gz; early.log.gz is "
            "a gzip file cut short: only its first 4223 bytes of text could be read\n");
  EXPECT_EQ(early.out, "");
}

// A fixture whose orientation table for point 5 is truncated, leaving that point an energy but no
// geometry.
TEST(KintrelProfile, ShowsWhatADamagedOutputLostAndNothingMore) {
  // Point 5's last orientation table is cut and the rest of its geometry lost: the point
  // keeps its energy and its place, without a geometry; the reader's warning comes first.
  TempDir dir;
  const std::string damaged = sourcePath("tests/fixtures/profile/damaged/cut_atom_line.log");
  // Copied under a plain name, so the messages show "scan.log" rather than the fixture's path.
  fs::copy_file(damaged, dir.file("scan.log"));
  // "3-1-2-4" asks for the dihedral over those four atoms, printed as DH3O1O2H4.
  const auto run = runProfile({"scan.log", "3-1-2-4", "--xyz", "path.xyz"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  // The reader's warning, with its line and step, comes first. The XYZ writer's note about the
  // dropped point follows it.
  EXPECT_EQ(run.err,
            "kintrel-profile: warning: line 543 of scan.log: orientation table cut; point 5 step "
            "2 has no geometry\n"
            "kintrel-profile: warning: point 5 has no geometry in scan.log; the XYZ file leaves it "
            "out\n");
  // Point 5 shows "-" for the dihedral it has no geometry for, yet keeps its energy and its
  // relative value of -0.92.
  EXPECT_EQ(run.out,
            "point  DH3O1O2H4  energy_hartree  relative_kcal_mol  converged\n"
            "    1     60.000   -151.53685657               0.00  yes\n"
            "    2     90.000   -151.53947008              -1.64  yes\n"
            "    3    120.000   -151.54012346              -2.05  yes\n"
            "    4    150.000   -151.53929478              -1.53  yes\n"
            "    5          -   -151.53832269              -0.92  yes\n"
            "    6   -150.000   -151.53937446              -1.58  yes\n");
  const auto path = vorm::xyz::parseFile(dir.file("path.xyz"));
  ASSERT_TRUE(path.is_valid()) << path.errorMessage;
  // Six points give five frames, since point 5 is skipped, so the last frame is point 6.
  ASSERT_EQ(path.frames.size(), 5u);
  EXPECT_THAT(path.frames[4].comment, ::testing::HasSubstr("point=6 "));
  // The barrier's top has no geometry to start a TS search from: the nearest point that has
  // one is named, and nothing is written.
  const auto ts = runProfile({"scan.log", "--ts-guess", "ts.gjf"}, dir.path().string());
  EXPECT_EQ(ts.status, 1);
  EXPECT_EQ(ts.err,
            "kintrel-profile: The TS guess, point 5, has no geometry in scan.log; the nearest "
            "point with one is point 4; no TS guess written\n");
  EXPECT_EQ(ts.out, "");
  // The refusal leaves no partial TS file behind.
  EXPECT_FALSE(fs::exists(dir.file("ts.gjf")));
}

/// The worked example with one energy as Gaussian prints it replaced by `to`.
std::string sn2WithEnergy(const std::string& from, const std::string& to) {
  // A fresh copy of the worked example for each call. The edit below changes only the returned
  // string.
  std::string text = readFile(kSn2);
  const std::string printed = "E(RB3LYP) =  " + from + " ";
  const auto at = text.find(printed);
  // The match must be unique. An energy printed at two steps, or not at all, gives an empty
  // string, which the callers' ASSERT_FALSE(text.empty()) turns into a failure.
  if (at == std::string::npos || text.find(printed, at + 1) != std::string::npos) return {};
  // printed ends with `from` and one space, so subtracting from.size() and 1 from its end gives
  // the offset where `from` starts. Only the number is replaced.
  return text.replace(at + printed.size() - from.size() - 1, from.size(), to);
}

TEST(KintrelProfile, KeepsAPointWithoutAUsableEnergyOutOfTheEnergies) {
  // The last geometry of a point stands for it whatever its energy; a point whose energy is
  // no finite number, or 0, keeps its number and geometry but is neither the reference nor
  // the TS guess.
  TempDir dir;
  // Chosen so that its "E(RB3LYP) =" line occurs once, which sn2WithEnergy requires.
  const std::string point3 = "-3074.01803854";  // the converged geometry of scan point 3
  const std::string point1 = "-3074.02345678";
  const std::string point5 = "-3074.00122604";  // the barrier
  // The row of a point with no usable energy: coordinates and convergence stay, while both energy
  // columns show "-".
  const std::string row3 = "    3   2.850   2.300               -                  -  yes";
  // The tail shared by every warning about an unusable energy.
  const std::string left = "; it is left out of the relative energies\n";
  // Runs with --ts-guess also build a job from the output's route, which adds this second warning.
  const std::string leftOut =
      "kintrel-profile: warning: the output's coordinate modifications (opt(addgic)) are left "
      "out of the new job\n";
  // name feeds SCOPED_TRACE. from and to edit one energy. rows lists lines that must each appear
  // exactly once in the table.
  struct Case {
    std::string name;
    std::string from;
    std::string to;
    std::vector<std::string> options;
    std::string err;
    std::vector<std::string> rows;  // rows the table must hold
  };
  // With NaN at point 3, point 1 stays the zero. The Fortran "D+999" exponent overflows to -inf,
  // and with --relative min point 9 becomes the zero. With 0 at point 1, point 2 becomes the
  // reference: (-3074.03532911 + 3074.02210222) × 627.509474 = -8.30 for point 9. With point 5
  // unusable, the TS guess moves to point 6.
  const Case cases[] = {
      {"nan",
       point3,
       "NaN",
       {},
       "kintrel-profile: warning: point 3 has no finite energy (nan)" + left,
       {row3, "    1   3.200   1.950  -3074.02345678               0.00  yes"}},
      {"infinity",
       point3,
       "Infinity",
       {},
       "kintrel-profile: warning: point 3 has no finite energy (inf)" + left,
       {row3}},
      {"past the range of a double",
       point3,
       "-0.1D+999",
       {"--relative", "min"},
       "kintrel-profile: warning: point 3 has no finite energy (-inf)" + left,
       {row3, "    9   1.800   3.350  -3074.03532911               0.00  yes"}},
      {"zero at the reference",
       point1,
       "0.00000000",
       {},
       "kintrel-profile: warning: point 1 has the energy 0, which no calculation gives" + left,
       {"    1   3.200   1.950               -                  -  yes",
        "    2   3.025   2.125  -3074.02210222               0.00  yes",
        "    9   1.800   3.350  -3074.03532911              -8.30  yes"}},
      {"zero at the barrier",
       point5,
       "0.0",
       {"--ts-guess", "ts.gjf"},
       "kintrel-profile: warning: point 5 has the energy 0, which no calculation gives" + left +
           leftOut,
       {"    5   2.500   2.650               -                  -  yes"}},
      {"infinity at the barrier",
       point5,
       "inf",
       {"--ts-guess", "ts.gjf"},
       "kintrel-profile: warning: point 5 has no finite energy (inf)" + left + leftOut,
       {"    6   2.325   2.825  -3074.00337740              12.60  yes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case edits the clean worked example afresh, so no case inherits an earlier edit.
    const std::string text = sn2WithEnergy(c.from, c.to);
    ASSERT_FALSE(text.empty());
    writeFile(dir.file("damaged.log"), text);
    // The two bond coordinates of the worked table, before any per-case options.
    std::vector<std::string> args = {"damaged.log", "2-1", "2-3"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = runProfile(args, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    // Ten lines, the header and nine points: the damaged point keeps its row.
    EXPECT_EQ(count(run.out, "\n"), 10u) << run.out;
    // The trailing newline makes each expected row match a whole row, not a prefix of a longer
    // one.
    for (const auto& row : c.rows)
      EXPECT_EQ(count(run.out, row + "\n"), 1u) << row << "\n" << run.out;
    // Only TS runs check the new job: its title names point 6, the highest interior point that
    // still has a usable energy.
    if (!c.options.empty() && c.options.front() == "--ts-guess") {
      EXPECT_EQ(vorm::g16::gjf::GJFParser::parse_file(dir.file("ts.gjf")).title,
                "TS guess from point 6 of damaged.log");
    }
  }
}

// The table, CSV, SVG and XYZ must treat the NaN point alike.
TEST(KintrelProfile, FilesAgreeWithTheTableOnAPointWithoutAUsableEnergy) {
  TempDir dir;
  writeFile(dir.file("damaged.log"), sn2WithEnergy("-3074.01803854", "NaN"));
  const auto run = runProfile(
      {"damaged.log", "2-1", "2-3", "--csv", "p.csv", "--svg", "p.svg", "--xyz", "path.xyz"},
      dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  // The CSV keeps the energy as read and leaves the relative energy empty.
  const std::string csv = readFile(dir.file("p.csv"));
  // The CSV keeps "nan" as read and leaves the relative column empty, between the two commas.
  EXPECT_EQ(count(csv, "\n3,2.850000,2.300000,nan,,yes\n"), 1u) << csv;
  // The plot has no place for it on the energy axis.
  const std::string svg = readFile(dir.file("p.svg"));
  // Eight circles: point 3 has no place on the energy axis, so it is not drawn.
  EXPECT_EQ(count(svg, "<circle class=\"point converged\""), 8u);
  EXPECT_EQ(count(svg, "<title>point 3"), 0u);
  EXPECT_EQ(count(svg, "nan"), 0u);
  // The path keeps its geometry, says what its energy was, and reads back as the same profile.
  const auto xyz = vorm::xyz::parseFile(dir.file("path.xyz"), {});
  ASSERT_EQ(xyz.frames.size(), 9u);
  // The frame keeps point 3's geometry, and its comment starts with E=nan, so reading it back
  // yields the same warning.
  EXPECT_EQ(xyz.frames[2].comment.rfind("E=nan point=3 converged=yes RC2Cl1=2.850000", 0), 0u)
      << xyz.frames[2].comment;
  // The path read back as a trajectory must give the same stderr, table and CSV, a round trip
  // through the XYZ writer.
  const auto again =
      runProfile({"path.xyz", "2-1", "2-3", "--csv", "again.csv"}, dir.path().string());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, run.err);
  EXPECT_EQ(again.out, run.out);
  EXPECT_EQ(readFile(dir.file("again.csv")), csv);

  // A trajectory of other programs: energies of 0 and past the range of a double.
  writeFile(dir.file("traj.xyz"),
            "2\nE=-1.1\nH 0 0 0\nH 0 0 0.7\n2\nE=0\nH 0 0 0\nH 0 0 0.8\n"
            "2\nE=1e999\nH 0 0 0\nH 0 0 0.9\n2\nE=-1.2\nH 0 0 0\nH 0 0 1.0\n");
  // Point 4 (-1.2) is the lowest usable energy. Point 1 is then 0.1 × 627.509474 = 62.75 kcal/mol.
  const auto traj = runProfile({"traj.xyz", "1-2", "--relative", "min"}, dir.path().string());
  ASSERT_EQ(traj.status, 0) << traj.err;
  EXPECT_EQ(traj.err,
            "kintrel-profile: warning: point 2 has the energy 0, which no calculation gives; it "
            "is left out of the relative energies\n"
            "kintrel-profile: warning: point 3 has no finite energy (inf); it is left out of the "
            "relative energies\n");
  EXPECT_EQ(traj.out,
            "point  RH1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.700     -1.10000000              62.75  -\n"
            "    2  0.800               -                  -  -\n"
            "    3  0.900               -                  -  -\n"
            "    4  1.000     -1.20000000               0.00  -\n");
  // Cell vectors after each frame's atoms (ASE's VEC lines) are skipped and said first; a
  // line between frames that starts none refuses the file.
  writeFile(dir.file("cell.xyz"),
            "2\nE=-1.1\nH 0 0 0\nH 0 0 0.7\nTv 2 0 0\n"
            "2\nE=-1.2\nH 0 0 0\nH 0 0 0.8\nTv 2 0 0\n");
  const auto cell = runProfile({"cell.xyz", "1-2"}, dir.path().string());
  ASSERT_EQ(cell.status, 0) << cell.err;
  EXPECT_EQ(cell.err,
            "kintrel-profile: warning: cell.xyz, line 5: 'Tv 2 0 0' and 1 more cell vector line "
            "after the atoms of frames are skipped\n");
  // Three lines: the header and both frames, so the Tv lines left no extra points.
  EXPECT_EQ(count(cell.out, "\n"), 3u) << cell.out;
  // "step 2" is neither an atom count nor a cell vector, so the file is refused and nothing is
  // printed.
  writeFile(dir.file("stray.xyz"),
            "2\nE=-1.1\nH 0 0 0\nH 0 0 0.7\nstep 2\n"
            "2\nE=-1.2\nH 0 0 0\nH 0 0 0.8\n");
  const auto stray = runProfile({"stray.xyz", "1-2"}, dir.path().string());
  EXPECT_EQ(stray.status, 1);
  EXPECT_EQ(stray.out, "");
  EXPECT_EQ(stray.err,
            "kintrel-profile: Not an XYZ file: stray.xyz (line 5, after frame 1, is no atom "
            "count that starts a next frame: 'step 2')\n");
  // A trajectory that lost its energies: the first 20 points named, the rest counted, as
  // kintrel shows its warnings.
  std::string lost;
  // Twenty-three frames: only the first has an energy, so points 2 to 23 each raise a warning.
  for (int i = 0; i < 23; ++i) {
    lost += "2\nE=" + std::string(i == 0 ? "-1.1" : "nan") + "\nH 0 0 0\nH 0 0 0.7\n";
  }
  writeFile(dir.file("lost.xyz"), lost);
  const auto many = runProfile({"lost.xyz"}, dir.path().string());
  ASSERT_EQ(many.status, 0) << many.err;
  // Twenty warnings named (points 2 to 21) plus one summary line.
  EXPECT_EQ(count(many.err, "\n"), 21u) << many.err;
  EXPECT_EQ(
      many.err.rfind("kintrel-profile: warning: point 2 has no finite energy (nan); it is left "
                     "out of the relative energies\n",
                     0),
      0u);
  EXPECT_EQ(count(many.err, "point 21 has no finite energy (nan)"), 1u);
  // Point 22 is the first warning past the limit, so it is not named.
  EXPECT_EQ(count(many.err, "point 22 "), 0u);
  // The last line counts the two warnings left unnamed, for points 22 and 23.
  EXPECT_EQ(many.err.substr(many.err.rfind("kintrel-profile:")),
            "kintrel-profile: warning: ... and 2 more warnings\n");
}

TEST(KintrelProfile, WarnsOfAJobThatDidNotEndNormally) {
  TempDir dir;
  // The failed and stopped variants below are built from this text, without its final line.
  const std::string text = readFile(kSn2);
  // The fixture's last line, matched whole so that cutting its length leaves every line before it.
  const std::string normal = " Normal termination of Gaussian 16 at Mon Dec  9 09:20:00 2024.\n";
  // Checks that the output really ends with that line, since otherwise the substr below would cut
  // into real content.
  ASSERT_EQ(text.compare(text.size() - normal.size(), normal.size(), normal), 0);
  const std::string body = text.substr(0, text.size() - normal.size());
  writeFile(dir.file("failed.log"),
            body +
                " Convergence failure -- run terminated.\n"
                " Error termination via Lnk1e in /opt/g16/l502.exe at Mon Dec  9 09:20:00 2024.\n");
  writeFile(dir.file("stopped.log"), body);
  // The warning is of the job profiled: the second job of two_jobs.log stops, the first not.
  const std::string twoJobs = readFile(kTwoJobs);
  // Cutting at the last normal-termination line leaves job 1 finished and job 2 without an end.
  writeFile(dir.file("two.log"), twoJobs.substr(0, twoJobs.rfind(" Normal termination")));
  const char kFailed[] =
      "kintrel-profile: warning: the job ended with an error: Convergence failure -- run "
      "terminated.\n";
  const char kStopped[] = "kintrel-profile: warning: the output stops before the job ended\n";
  // svgLine is the warning expected under the plot's title. nullptr means the plot must carry no
  // warning at all.
  struct Case {
    std::vector<std::string> args;
    const char* warning;
    const char* svgLine;  // the line under the plot's title
  };
  const Case cases[] = {
      {{"failed.log", "2-1", "2-3"},
       kFailed,
       ">the job ended with an error: Convergence failure -- run terminated.</text>"},
      {{"stopped.log", "2-1", "2-3"}, kStopped, ">the output stops before the job ended</text>"},
      {{kSn2, "2-1", "2-3"}, "", nullptr},
      {{"two.log", "--job", "2"}, kStopped, ">the output stops before the job ended</text>"},
      {{"two.log"}, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + std::to_string(c.args.size()));
    std::vector<std::string> args = c.args;
    // Each case writes plot.svg again, so each check reads that run's plot.
    args.insert(args.end(), {"--svg", "plot.svg"});
    const auto run = runProfile(args, dir.path().string());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.warning);
    const std::string svg = readFile(dir.file("plot.svg"));
    if (c.svgLine != nullptr) {
      // Exactly one warning text element, holding the same wording as stderr.
      EXPECT_EQ(count(svg, "<text class=\"warning\""), 1u);
      EXPECT_EQ(count(svg, c.svgLine), 1u);
    } else {
      EXPECT_EQ(count(svg, "class=\"warning\""), 0u);
    }
  }
  // The table is the one of a finished run.
  EXPECT_EQ(runProfile({dir.file("failed.log"), "2-1", "2-3"}).out, kSn2Table);
}

// BOMD steps are shown with "-" for convergence. The table starts at point 2, keeping the output's
// point numbers.
TEST(KintrelProfile, ShowsTheStepsOfADynamicsTrajectoryAsNoOptimisation) {
  TempDir dir;
  const auto run =
      runProfile({kBomd, "1-2", "--csv", "md.csv", "--xyz", "md.xyz"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "point  RO1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    2  0.958    -74.96590110               0.00  -\n"
            "    3  0.965    -74.96465000               0.79  -\n"
            "    4  0.977    -74.96312000               1.75  -\n");
  // The CSV gives bond lengths to six decimals where the table rounds to three (0.957915 against
  // 0.958).
  EXPECT_EQ(readFile(dir.file("md.csv")),
            "point,RO1H2,energy_hartree,relative_kcal_mol,converged\n"
            "2,0.957915,-74.9659011,0.000000,-\n"
            "3,0.965368,-74.96465,0.785077,-\n"
            "4,0.976973,-74.96312,1.745167,-\n");
  const auto xyz = vorm::xyz::parseFile(dir.file("md.xyz"), {});
  ASSERT_TRUE(xyz.is_valid());
  ASSERT_EQ(xyz.frames.size(), 3u);
  // The frame comment packs energy, point number, convergence and each coordinate as key=value
  // pairs.
  EXPECT_EQ(xyz.frames[2].comment, "E=-74.96312 point=4 converged=- RO1H2=0.976973");
}

// Basis sets read from the input are not in an output: a TS guess made from the output alone
// would lack them, so the scan's input must give them.
TEST(KintrelProfile, TsGuessTakesTheSectionsAnOutputLacksFromTheTemplate) {
  // The output names its basis through gen, so the TS job must take the basis section from the
  // scan's input.
  TempDir dir;
  std::string text = readFile(kSn2);
  const std::string basis = "b3lyp/6-31+g(d)";
  // Swapping the basis for gen makes the route read a basis section that the output does not
  // contain.
  text.replace(text.find(basis), basis.size(), "b3lyp/gen");
  writeFile(dir.file("gen.log"), text);
  // Without --template the run refuses and writes no file.
  const auto run = runProfile({"gen.log", "--ts-guess", "ts.gjf"}, dir.path().string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "kintrel-profile: The route reads input sections that its output does not give (gen); "
            "give the job's input with --template\n");
  EXPECT_FALSE(fs::exists(dir.file("ts.gjf")));
  // The scan's input supplies them; its scan block goes, which a warning says.
  writeFile(dir.file("scan.gjf"),
            "%chk=sn2.chk\n#p b3lyp/gen opt(addgic)\n\nt\n\n-1 1\nCl 0 0 0\nC 0 0 2\nBr 0 0 4\n"
            "H 1 0 2\nH 0 1 2\nH -1 0 2\n\n"
            "RC2Cl1(NSteps=8,StepSize=-0.330702)=R(2,1)\nRC2Br3=R(2,3)\n"
            "F1(Frozen)=(RC2Cl1-3.401507)/2.645617-(RC2Br3-6.330583)/-2.645617\n\n"
            "C H 0\n6-31+G(d)\n****\n\n");
  // The template supplies the basis section. Its three coordinate-modification lines are dropped
  // with a warning.
  const auto withTemplate = runProfile(
      {"gen.log", "--ts-guess", "ts2.gjf", "--template", "scan.gjf"}, dir.path().string());
  EXPECT_EQ(withTemplate.status, 0);
  EXPECT_EQ(withTemplate.err,
            "kintrel-profile: warning: the template's coordinate modifications (3 lines) are left "
            "out of the new job\n");
  const auto guess = vorm::g16::gjf::GJFParser::parse_file(dir.file("ts2.gjf"));
  // The single extra section is the basis block, copied from the template without its trailing
  // blank line.
  ASSERT_EQ(guess.extra_inputs.size(), 1u);
  EXPECT_EQ(guess.extra_inputs[0], "C H 0\n6-31+G(d)\n****");
  EXPECT_EQ(guess.control.checkpoint_file, "ts2.chk");
  // %oldchk comes from the template's %chk. The new %chk takes the stem of ts2.gjf.
  EXPECT_EQ(guess.control.oldchk_file, "sn2.chk");
  // The route is the template's own, minus its scan opt(addgic), plus the TS keywords.
  EXPECT_EQ(guess.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/gen", "opt=(ts,calcfc,noeigentest)",
                                      "guess=read", "freq"}));
}

TEST(KintrelProfile, FailsWithOneLineAndWritesNothing) {
  TempDir dir;
  // An output with a route but no geometry at all.
  writeFile(dir.file("nothing.log"),
            " Entering Gaussian System, Link 0=g16\n #p hf/sto-3g\n"
            " Normal termination of Gaussian 16 at Thu Dec  5 10:05:00 2024.\n");
  const std::string hydroxide = sourcePath("tests/fixtures/g16_log/hydroxide_error.log");
  const std::string input = sourcePath("examples/ts.gjf");
  // The worked example as if run with ONIOM layers: three charge and multiplicity pairs.
  std::string layered = readFile(kSn2);
  const std::string charge = " Charge = -1 Multiplicity = 1\n";
  ASSERT_NE(layered.find(charge), std::string::npos);
  // The replacement is exact, so the rest of the file still parses as the worked scan.
  layered.replace(layered.find(charge), charge.size(),
                  " Charge = -1 Multiplicity = 1 for low   level calculation on real  system.\n"
                  " Charge = -1 Multiplicity = 1 for high  level calculation on model system.\n"
                  " Charge = -1 Multiplicity = 1 for low   level calculation on model system.\n");
  writeFile(dir.file("layered.log"), layered);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case needs exactly one error line and status 1: option errors, bad values, an
  // out-of-range index or job, unreadable or unsuitable inputs, and refused TS guesses.
  const Case cases[] = {
      {{"--bogus", kSn2}, "Unknown option: --bogus"},
      {{kSn2, "-1-2"}, "Unknown option: -1-2"},
      {{kSn2, "--csv"}, "Missing value for option --csv"},
      {{"--svg", "a.svg"}, "Missing Gaussian output file"},
      {{kSn2, "--relative", "max"}, "Invalid value for --relative: 'max' (expected first or min)"},
      {{kSn2, "--job", "x"}, "Invalid value for --job: 'x' (expected an integer)"},
      {{kSn2, "--job", "99999999999"}, "Invalid value for --job: '99999999999' (out of range)"},
      {{kSn2, "--template", "scan.gjf"}, "--template is used only with --ts-guess"},
      {{kSn2, "2-1", "2-x"}, "Invalid atom indices in spec: 2-x"},
      {{"missing.log", "2-1"}, "Cannot open file: missing.log"},
      {{input}, "Not Gaussian output: " + input},
      {{kSn2, "2-7"}, "Atom index out of range: 2-7 (the job has 6 atoms)"},
      {{kTwoJobs, "--job", "3"}, "--job 3 out of range: " + kTwoJobs + " has 2 jobs"},
      {{"nothing.log"}, "No geometry in nothing.log"},
      {{hydroxide}, "No geometry with an energy in job 1 of " + hydroxide},
      {{kUnrelaxed, "--csv", "a.csv", "--ts-guess", "ts.gjf"},
       "No interior energy maximum along the scan; no TS guess written"},
      {{kBomd, "--svg", "a.svg", "--ts-guess", "ts.gjf"},
       "The points are steps of a BOMD trajectory, not optimised geometries; no TS guess written"},
      {{kSn2, "--ts-guess", "ts.gjf", "--template", "missing.gjf"},
       "GJF Parse Error: Cannot open file: missing.gjf"},
      // The library lays these to the template; the message names the option that gives it.
      {{kSn2, "--ts-guess", "ts.gjf", "--template", input},
       "The template has 67 atoms, the output 6"},
      {{"layered.log", "--ts-guess", "ts.gjf"},
       "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which its output "
       "does not give per atom; give the job's input with --template"},
  };
  // Every refusal leaves stdout empty and prints one prefixed line to stderr.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto run = runProfile(c.args, dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kintrel-profile: " + c.message + "\n");
    // None of the files that the cases name may exist after a refusal, including the template
    // name, which is never written.
    for (const char* file : {"a.csv", "a.svg", "ts.gjf", "scan.gjf"}) {
      EXPECT_FALSE(fs::exists(dir.file(file))) << file;
    }
  }
}

TEST(KintrelProfile, ReportsAnOutputPathItCannotWrite) {
  TempDir dir;
  // A target whose directory does not exist, so creating the CSV fails.
  const std::string path = dir.file("no/such/dir/a.csv");
  // The HTML and SVG targets could be written, yet the directory must stay empty, because nothing
  // goes in place once one file fails.
  const auto run = runProfile({kSn2, "2-1", "2-3", "--html", dir.file("a.html"), "--csv", path,
                               "--svg", dir.file("a.svg")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kintrel-profile: Cannot create file: " + path + "\n");
  // Nothing is printed and no file is left: every file is written beside its target before
  // the table is printed, and put in place after it.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // An output that names the input, or another output, is refused before anything.
  const auto same = runProfile({kSn2, "--csv", dir.file("p.txt"), "--svg", dir.file("p.txt")});
  EXPECT_EQ(same.err,
            "kintrel-profile: --csv and --svg name the same file: " + dir.file("p.txt") + "\n");
  // --xyz pointing at the input itself is refused, so the input is not overwritten.
  const auto input = runProfile({kSn2, "--xyz", kSn2});
  EXPECT_EQ(input.err, "kintrel-profile: --xyz names the input file: " + kSn2 + "\n");
  const auto page = runProfile({kSn2, "--svg", dir.file("p.x"), "--html", dir.file("p.x")});
  EXPECT_EQ(page.err,
            "kintrel-profile: --svg and --html name the same file: " + dir.file("p.x") + "\n");
  // The three refusals above also left no file behind.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// XYZ trajectories whose comment lines carry energies: xtb's (named xtbscan.log, found by its
// text), the path kintrel-profile itself writes, ASE's extended XYZ.
TEST(KintrelProfile, ReadsXyzTrajectoriesWithEnergies) {
  TempDir dir;
  const std::string xtb = sourcePath("tests/fixtures/tool/h2o2_xtbscan.log");
  // The xtb trajectory ends in .log, yet it is read as XYZ from its text.
  const auto scan = runProfile({xtb, "1-2-3-4", "2-3", "--csv", "h2o2.csv"}, dir.path().string());
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.err, "");
  // xtb does not say whether a point converged: "-". Energies as xtb wrote them.
  EXPECT_EQ(scan.out,
            "point  DH1O2O3H4  RO2O3  energy_hartree  relative_kcal_mol  converged\n"
            "    1    100.111  1.408     -9.05198787               0.00  -\n"
            "    2    140.078  1.417     -9.05390257              -1.20  -\n"
            "    3   -179.994  1.422     -9.05466925              -1.68  -\n"
            "    4   -140.054  1.417     -9.05390186              -1.20  -\n"
            "    5   -100.120  1.408     -9.05198843               0.00  -\n");
  const std::string csv = readFile(dir.file("h2o2.csv"));
  // The CSV keeps all of xtb's digits for the energy, and six decimals for each coordinate.
  EXPECT_NE(csv.find("\n3,-179.994108,1.421681,-9.054669245886,-1.682587,-\n"), std::string::npos)
      << csv;

  // The path written with --xyz reads back as the same profile, convergence included.
  ASSERT_EQ(runProfile({kSn2, "2-1", "2-3", "--xyz", "sn2_path.xyz", "--csv", "first.csv"},
                       dir.path().string())
                .status,
            0);
  // Reading back the XYZ path written just before must give the worked table and an identical CSV.
  const auto again =
      runProfile({"sn2_path.xyz", "2-1", "2-3", "--csv", "again.csv"}, dir.path().string());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, kSn2Table);
  EXPECT_EQ(readFile(dir.file("again.csv")), readFile(dir.file("first.csv")));
  // Without coordinates the points stand alone, plotted by number.
  const auto bare = runProfile({"sn2_path.xyz", "--svg", "bare.svg"}, dir.path().string());
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out.substr(0, bare.out.find('\n')),
            "point  energy_hartree  relative_kcal_mol  converged");
  EXPECT_NE(readFile(dir.file("bare.svg")).find(">point</text>"), std::string::npos);

  // ASE's extended XYZ, one frame marked not converged by our own key.
  writeFile(dir.file("ase.extxyz"),
            "2\nProperties=species:S:1:pos:R:3 energy=-1.10 pbc=\"F F F\"\nH 0 0 0\nH 0 0 0.70\n"
            "2\nProperties=species:S:1:pos:R:3 energy=-1.15 converged=no pbc=\"F F F\"\n"
            "H 0 0 0\nH 0 0 0.80\n");
  // The first frame lacks a converged key, so it shows "-". The second says converged=no. Its
  // relative energy is -0.05 × 627.509474 = -31.38.
  const auto ase = runProfile({"ase.extxyz", "1-2"}, dir.path().string());
  ASSERT_EQ(ase.status, 0) << ase.err;
  EXPECT_EQ(ase.out,
            "point  RH1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.700     -1.10000000               0.00  -\n"
            "    2  0.800     -1.15000000             -31.38  no\n");
}

TEST(KintrelProfile, RefusesTrajectoriesItCannotProfile) {
  TempDir dir;
  const std::string xtb = sourcePath("tests/fixtures/tool/h2o2_xtbscan.log");
  writeFile(dir.file("plain.xyz"), "2\nno energy here\nH 0 0 0\nH 0 0 0.7\n");
  writeFile(dir.file("half.xyz"),
            "2\nE=-1.1\nH 0 0 0\nH 0 0 0.7\n2\nsecond frame\nH 0 0 0\nH 0 0 0.8\n");
  // The second frame has a different atom count from the first, which refuses the file.
  writeFile(dir.file("sizes.xyz"), "2\nE=-1.1\nH 0 0 0\nH 0 0 0.7\n1\nE=-0.5\nH 0 0 0\n");
  writeFile(dir.file("junk.xyz"), "not an xyz file at all\n");
  // The shared tail of the no-energy messages, naming the comment-line keys that are read.
  const std::string needs =
      " (an XYZ trajectory needs one in every comment line: E=..., energy=... or xtb's energy: "
      "...)";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"plain.xyz"}, "No energy in frame 1 of plain.xyz" + needs},
      {{"half.xyz"}, "No energy in frame 2 of half.xyz" + needs},
      {{"sizes.xyz"}, "Frame 2 of sizes.xyz has 1 atoms, the first 2"},
      {{"junk.xyz"}, "Cannot parse file: junk.xyz"},
      {{"missing.xyz"}, "Cannot open file: missing.xyz"},
      {{xtb, "1-2-3-9"}, "Atom index out of range: 1-2-3-9 (the trajectory has 4 atoms)"},
      {{xtb, "--job", "1"}, "--job is for Gaussian outputs; " + xtb + " is an XYZ trajectory"},
      {{xtb, "--ts-guess", "ts.gjf"},
       "--ts-guess needs a Gaussian output; " + xtb + " is an XYZ trajectory"},
  };
  // Each refusal leaves stdout empty and prints one stderr line. ts.gjf must not exist, even for
  // the case that asks for it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto run = runProfile(c.args, dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kintrel-profile: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir.file("ts.gjf")));
  }
}
