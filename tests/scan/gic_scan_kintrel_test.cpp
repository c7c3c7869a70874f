// The library's scan as programs call it, against kintrel on the same input: the block, the
// table, the preview and the --gjf-out job are the same text, the warnings the same lines;
// and the library's own checks with their messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "scan/gic_job.hpp"
#include "scan/gic_scan.hpp"
#include "scan/request_error.hpp"
#include "scan/scan_preview.hpp"
#include "scan/structure.hpp"
#include "support/test_support.hpp"

namespace {

namespace gjf = vorm::g16::gjf;
namespace scan = vorm::scan;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::sourcePath;
using vorm_test::TempDir;

struct KintrelCase {
  const char* input;  // relative to the source tree
  std::vector<std::string> specs;
  int steps;
  int primary;  // counted from 1, as --primary
  const char* form;
};

/// kintrel's warnings as lines without their prefix.
std::vector<std::string> warningLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  const std::string prefix = "kintrel: warning: ";
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

TEST(GicScanAsKintrel, BlockTableAndPreviewAreKintrelsText) {
  const KintrelCase cases[] = {
      {"examples/four_atoms.xyz", {"1-2=1.4", "3-1"}, 10, 1, "converted"},
      {"examples/four_atoms.xyz", {"1-2=1.4", "3-1", "2-1-3=100"}, 4, 3, "angstrom"},
      {"examples/hydrogen_peroxide.gjf", {"1-2-3-4=180", "2-3=1.48"}, 6, 1, "converted"},
      {"examples/hydrogen_peroxide.gjf", {"2-3=1.48", "1-2-3-4=180"}, 6, 1, "bohr"},
      {"examples/sn2_scan.log", {"2-1=2.3", "2-3"}, 5, 2, "bohr"},
  };
  for (const KintrelCase& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + c.specs.front());
    TempDir dir;
    std::vector<std::string> args = {sourcePath(c.input)};
    args.insert(args.end(), c.specs.begin(), c.specs.end());
    for (const std::string& option :
         {std::string("--steps"), std::to_string(c.steps), std::string("--primary"),
          std::to_string(c.primary), std::string("--gic-form"), std::string(c.form),
          std::string("--debug-xyz"), dir.file("kintrel.xyz")}) {
      args.push_back(option);
    }
    const auto blockOnly = runKintrel(args);
    args.push_back("--show-table");
    const auto withTable = runKintrel(args);
    ASSERT_EQ(blockOnly.status, 0) << blockOnly.err;
    ASSERT_EQ(withTable.status, 0) << withTable.err;

    const scan::Structure structure = scan::read_structure(sourcePath(c.input));
    const scan::GicScan planned =
        scan::make_gic_scan(structure.atoms, scan::parse_scan_specs(c.specs), c.steps,
                            c.primary - 1, scan::parse_gic_form(c.form));
    EXPECT_EQ(planned.block, blockOnly.out);
    EXPECT_EQ(scan::format_table(planned.coordinates, planned.primary, c.steps, planned.form) +
                  planned.block,
              withTable.out);
    // Warnings of a route come from the job (add_gic_scan); the scan's own from here.
    if (structure.source == scan::StructureSource::kXyz) {
      EXPECT_EQ(planned.warnings, warningLines(blockOnly.err));
    }
    scan::save_preview(planned, dir.file("library.xyz"));
    EXPECT_EQ(readFile(dir.file("library.xyz")), readFile(dir.file("kintrel.xyz")));
  }
}

TEST(GicScanAsKintrel, AddedToAJobIsWhatGjfOutWrites) {
  struct JobCase {
    const char* job;
    std::vector<std::string> specs;
    int steps;
    int primary;
  };
  const JobCase cases[] = {
      // No coordinate section yet: the block becomes one, opt gains addgic.
      {"%chk=h2o2.chk\n#p b3lyp/6-31g(d) opt\n\nperoxide\n\n0 1\nH 0.527 0.789 0.892\n"
       "O 0 0 0.728\nO 0 0 -0.728\nH 0.527 -0.789 -0.892\n\n",
       {"1-2-3-4=180", "2-3=1.48"},
       6,
       1},
      // A ModRedundant section in the old format is rewritten and the block joins it; a
      // frequency job without opt is warned about.
      {"# opt=modredundant freq hf/3-21g\n\nwith a section\n\n0 1\nC 0 0 0\nO 2.5 0 0\n"
       "H 0 1.8 0\nN 0 0 3\n\nB 1 4 F\n\n",
       {"1-2=1.4", "3-1=1.05"},
       3,
       2},
      // Warnings of the route come first, then the scan's.
      {"# irc=calcfc hf/3-21g\n\nirc\n\n0 1\nC 0 0 0\nO 2.5 0 0\n\n", {"1-2=0.5"}, 2, 1},
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.job);
    TempDir dir;
    vorm_test::writeFile(dir.file("job.gjf"), c.job);
    std::vector<std::string> args = {dir.file("job.gjf")};
    args.insert(args.end(), c.specs.begin(), c.specs.end());
    for (const std::string& option :
         {std::string("--steps"), std::to_string(c.steps), std::string("--primary"),
          std::to_string(c.primary), std::string("--gjf-out"), dir.file("kintrel.gjf")}) {
      args.push_back(option);
    }
    const auto r = runKintrel(args);
    ASSERT_EQ(r.status, 0) << r.err;

    gjf::GJFEditor editor(gjf::GJFParser::parse_string(c.job));
    const scan::GicScan added =
        scan::add_gic_scan(editor, scan::parse_scan_specs(c.specs), c.steps, c.primary - 1);
    EXPECT_EQ(editor.to_gjf_string(), readFile(dir.file("kintrel.gjf")));
    EXPECT_EQ(added.block, r.out);
    EXPECT_EQ(added.warnings, warningLines(r.err));
  }
}

TEST(GicScanAsKintrel, RefusedJobsStayAsTheyWere) {
  const char kCheck[] = "# opt geom=check guess=read hf/3-21g\n\nfrom the checkpoint\n\n0 1\n";
  const char kBohr[] = "# opt units=bohr hf/3-21g\n\nbohr\n\n0 1\nC 0 0 0\nO 2.5 0 0\n\n";
  const char kWater[] = "# opt hf/3-21g\n\nwater\n\n0 1\nO 0 0 0\nH 0 0 0.96\nH 0.9 0 -0.3\n\n";
  struct Refusal {
    const char* job;
    std::vector<std::string> specs;
    int steps;
    int primary;  // from 0
    const char* message;
  };
  const Refusal cases[] = {
      {kCheck,
       {"1-2=1.4"},
       10,
       0,
       "The job in memory takes its geometry from the checkpoint file (geom=check); kintrel "
       "needs coordinates: an XYZ file or a Gaussian output"},
      {kBohr,
       {"1-2=1.4"},
       10,
       0,
       "coordinates in bohr (Units=Bohr) are not supported; convert to Angstrom"},
      {kWater, {}, 10, 0, "No scan bonds provided"},
      {kWater, {"1-2=1.1"}, 0, 0, "steps must be > 0"},
      {kWater, {"1-2=1.1"}, 10, 1, "primary out of range"},
      {kWater, {"1-2=1.1"}, 10, -1, "primary out of range"},
      {kWater, {"1-4=1.1"}, 10, 0, "Atom index out of range: 1-4 (the structure has 3 atoms)"},
      {kWater, {"1-2=0.96"}, 10, 0, "Primary bond (atoms 1-2) already at target length 0.96"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.message);
    gjf::GJFEditor editor(gjf::GJFParser::parse_string(c.job));
    const std::string before = editor.to_gjf_string();
    std::vector<scan::ScanSpec> specs;
    for (const auto& text : c.specs) specs.push_back(scan::parse_scan_spec(text));
    EXPECT_THAT([&] { (void)scan::add_gic_scan(editor, specs, c.steps, c.primary); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
    EXPECT_EQ(editor.to_gjf_string(), before);
  }
}

TEST(GicScanRequest, ChecksCountStepsAndPrimaryInThatOrder) {
  struct Case {
    std::size_t specs;
    int steps;
    int primary;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 5, "No scan bonds provided"}, {2, 0, 5, "steps must be > 0"},
      {2, -3, 0, "steps must be > 0"},     {2, 10, 2, "primary out of range"},
      {2, 10, -1, "primary out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { scan::check_scan_request(c.specs, c.steps, c.primary); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  EXPECT_NO_THROW(scan::check_scan_request(2, 1, 1));
  // make_gic_scan checks the request before it looks at any atom.
  EXPECT_THAT([&] { (void)scan::make_gic_scan({}, scan::parse_scan_specs({"1-2"}), 10, 1); },
              ThrowsMessage<std::runtime_error>(StrEq("primary out of range")));
}

TEST(GicScanRequest, ReadsGicFormsAndStepUnitsInAnyCase) {
  EXPECT_EQ(scan::parse_gic_form("converted"), scan::GicForm::kConverted);
  EXPECT_EQ(scan::parse_gic_form("BOHR"), scan::GicForm::kBohr);
  EXPECT_EQ(scan::parse_gic_form("Angstrom"), scan::GicForm::kAngstrom);
  EXPECT_EQ(scan::parse_step_units("bohr"), scan::StepUnits::kAtomic);
  EXPECT_EQ(scan::parse_step_units("BOHR"), scan::StepUnits::kAtomic);
  EXPECT_EQ(scan::parse_step_units("Angstrom"), scan::StepUnits::kAsRead);
  for (const char* text : {"", "au", "angstroms", " bohr"}) {
    SCOPED_TRACE(text);
    EXPECT_THAT(
        [&] { (void)scan::parse_step_units(text); },
        ThrowsMessage<std::runtime_error>(StrEq(std::string("Invalid value for step_units: '") +
                                                text + "' (expected angstrom or bohr)")));
    EXPECT_THAT([&] { (void)scan::parse_gic_form(text); },
                ThrowsMessage<std::runtime_error>(
                    StrEq(std::string("Invalid value for gic_form: '") + text +
                          "' (expected converted, bohr or angstrom)")));
  }
  // The older option names only the two forms with plain coordinates.
  EXPECT_THROW((void)scan::parse_step_units("converted"), std::runtime_error);
}

TEST(GicScanRequest, SpecificationsFailAtTheFirstBadOne) {
  EXPECT_EQ(scan::parse_scan_specs({}).size(), 0u);
  const auto specs = scan::parse_scan_specs({"4-58", "1-2-3=100"});
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(scan::spec_label(specs[1]), "1-2-3");
  EXPECT_THAT(
      [&] {
        (void)scan::parse_scan_specs({"1-2", "3-3", "1-2-3"});
      },
      ThrowsMessage<std::runtime_error>(
          StrEq("Invalid scan spec: 3-3 (atoms must be positive and different)")));
}

// One coordinate given twice, however written, is refused at its second mention, naming it as
// first written; the argument at fault is the list of specifications.
TEST(GicScanRequest, ACoordinateGivenTwiceIsRefused) {
  struct Case {
    std::vector<std::string> specs;
    const char* message;
  };
  const Case cases[] = {
      {{"1-2", "1-2"}, "Coordinate 1-2 is given twice"},
      {{"1-2", "2-1"}, "Coordinate 1-2 is given twice"},
      {{"2-1=1.5", "1-2=1.4"}, "Coordinate 2-1 is given twice"},
      {{"3-4", "1-2=1.4", "4-3=1.0"}, "Coordinate 3-4 is given twice"},
      {{"1-2-3=100", "1-2-3=100"}, "Coordinate 1-2-3 is given twice"},
      {{"1-2-3=100", "3-2-1=110"}, "Coordinate 1-2-3 is given twice"},
      {{"1-2-3-4=60", "1-2-3-4=-60"}, "Coordinate 1-2-3-4 is given twice"},
      {{"4-3-2-1=60", "1-2-3-4=60"}, "Coordinate 4-3-2-1 is given twice"},
      {{"12-3", "1-23", "3-12"}, "Coordinate 12-3 is given twice"},
      // The first fault as written comes first: a repeat before a bad specification, and a
      // bad one before the repeat.
      {{"1-2", "2-1", "1-1"}, "Coordinate 1-2 is given twice"},
      {{"1-2", "1-1", "2-1"}, "Invalid scan spec: 1-1 (atoms must be positive and different)"},
      {{"1-2", "2-1=x"}, "Invalid target length in spec '2-1=x'; expected format: 4-58=1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)scan::parse_scan_specs(c.specs); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  try {
    (void)scan::parse_scan_specs({"1-2", "2-1"});
    ADD_FAILURE() << "no error";
  } catch (const scan::RequestError& e) {
    EXPECT_EQ(e.argument(), "specs");
  }
  // Other kinds, or the same atoms in another order, are other coordinates.
  for (const std::vector<std::string>& distinct :
       {std::vector<std::string>{"1-2", "1-2-3=100", "1-2-3-4=60"},
        std::vector<std::string>{"1-2-3=100", "2-1-3=100", "1-3-2=100"},
        std::vector<std::string>{"1-2-3-4=60", "1-3-2-4=60", "2-1-4-3=60", "2-1-3-4=60"}}) {
    SCOPED_TRACE(distinct.front());
    EXPECT_EQ(scan::parse_scan_specs(distinct).size(), distinct.size());
  }
  // Specifications built in code are refused by the plan, before any atom is looked at.
  const std::vector<scan::ScanSpec> built = {{1, 2, 1.4}, {2, 1, std::nullopt}};
  EXPECT_THAT([&] { scan::check_distinct_coordinates(built); },
              ThrowsMessage<scan::RequestError>(StrEq("Coordinate 1-2 is given twice")));
  EXPECT_THAT([&] { (void)scan::make_gic_scan({}, built, 10, 0); },
              ThrowsMessage<scan::RequestError>(StrEq("Coordinate 1-2 is given twice")));
}

TEST(GicScanRows, GiveTheTableColumnsAsValues) {
  const std::vector<vorm::g16::log::Atom> atoms = {
      {"C", 0, 0, 0}, {"O", 2.5, 0, 0}, {"H", 0, 1.8, 0}, {"N", 0, 0, 3}};
  const auto coordinates = scan::resolve_coordinates(
      atoms, scan::parse_scan_specs({"1-2=1.4", "3-1", "2-1-3=100", "2-1-3-4=-170"}));
  const auto rows = scan::table_rows(coordinates, 4);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "C1-O2");
  EXPECT_EQ(rows[0].variable, "RC1O2");
  EXPECT_DOUBLE_EQ(rows[0].current, 2.5);
  EXPECT_DOUBLE_EQ(rows[0].target, 1.4);
  EXPECT_EQ(rows[0].source, "explicit");
  EXPECT_DOUBLE_EQ(rows[0].step, (1.4 - 2.5) / 4);
  EXPECT_EQ(rows[1].name, "H3-C1");
  EXPECT_EQ(rows[1].source, "auto");
  EXPECT_DOUBLE_EQ(rows[1].target, rows[1].equilibrium);
  EXPECT_DOUBLE_EQ(rows[1].equilibrium, scan::equilibrium_length("H", "C"));
  EXPECT_EQ(rows[2].name, "O2-C1-H3");
  EXPECT_EQ(rows[2].kind, scan::CoordinateKind::kAngle);
  EXPECT_TRUE(std::isnan(rows[2].equilibrium));
  EXPECT_DOUBLE_EQ(rows[2].current, 90.0);
  EXPECT_DOUBLE_EQ(rows[2].step, 2.5);
  // A dihedral steps the short way round: 90 to -170 is +100 over four steps.
  EXPECT_EQ(rows[3].variable, "DO2C1H3N4");
  EXPECT_NEAR(std::fabs(rows[3].current), 90.0, 1e-9);
  EXPECT_NEAR(std::fabs(rows[3].step) * 4,
              std::fabs(scan::coordinate_change(scan::CoordinateKind::kDihedral, rows[3].current,
                                                rows[3].target)),
              1e-9);
}

TEST(GicScanStructure, AtomsInMemoryAreNormalisedAsKintrelReadsThem) {
  const auto structure =
      scan::structure_from_atoms({{" cl ", 0, 0, 0}, {"8", 1, 0, 0}, {"C12", 0, 1, 0}});
  EXPECT_EQ(structure.source, scan::StructureSource::kXyz);
  EXPECT_FALSE(structure.job.has_value());
  ASSERT_EQ(structure.atoms.size(), 3u);
  EXPECT_EQ(structure.atoms[0].symbol, "Cl");
  EXPECT_EQ(structure.atoms[1].symbol, "O");
  EXPECT_EQ(structure.atoms[2].symbol, "C");
  EXPECT_EQ(structure.atoms[1].x, 1.0);

  const auto fromJob = scan::structure_from_job(
      gjf::GJFParser::parse_string("# hf\n\nt\n\n0 1\nC-CA-0.1 0 0 0\nH 0 0 1.09\n"), "mine.gjf");
  EXPECT_EQ(fromJob.source, scan::StructureSource::kGaussianInput);
  ASSERT_TRUE(fromJob.job.has_value());
  EXPECT_EQ(fromJob.job->title, "t");
  ASSERT_EQ(fromJob.atoms.size(), 2u);
  EXPECT_EQ(fromJob.atoms[0].symbol, "C");
  EXPECT_THAT(
      [] {
        (void)scan::structure_from_job(gjf::GJFParser::parse_string("# hf Geom=AllCheck\n\n"),
                                       "mine.gjf");
      },
      ThrowsMessage<std::runtime_error>(
          StrEq("The job in mine.gjf takes its geometry from the checkpoint file (Geom=AllCheck); "
                "kintrel needs coordinates: an XYZ file or a Gaussian output")));
}

TEST(GicScanPreview, RefusesATrajectoryAboveOneGigabyteAndUnwritablePaths) {
  const scan::GicScan planned = scan::make_gic_scan(
      {{"C", 0, 0, 0}, {"O", 2.5, 0, 0}}, scan::parse_scan_specs({"1-2=1.4"}), 20000000, 0);
  EXPECT_THAT([&] { scan::save_preview(planned, "/nonexistent/never.xyz"); },
              ThrowsMessage<std::runtime_error>(
                  ::testing::StartsWith("The preview trajectory would take about ")));
  EXPECT_THAT([&] { scan::check_preview_size(planned.atoms, planned.coordinates, 20000000); },
              ThrowsMessage<std::runtime_error>(::testing::EndsWith(
                  " GB (20000001 frames), more than the 1 GB limit; use fewer steps or no "
                  "preview")));
  const scan::GicScan small = scan::make_gic_scan({{"C", 0, 0, 0}, {"O", 2.5, 0, 0}},
                                                  scan::parse_scan_specs({"1-2=1.4"}), 2, 0);
  EXPECT_THAT(
      [&] { scan::save_preview(small, "/nonexistent/never.xyz"); },
      ThrowsMessage<std::runtime_error>(StrEq("Cannot create file: /nonexistent/never.xyz")));
  EXPECT_THAT([&] { scan::save_preview(small, "/dev/full"); },
              ThrowsMessage<std::runtime_error>(StrEq("Cannot write file: /dev/full")));
  // A file that cannot be written is a FileError with its path and the system's reason.
  try {
    scan::save_preview(small, "/nonexistent/never.xyz");
    ADD_FAILURE() << "no error";
  } catch (const vorm::FileError& e) {
    EXPECT_EQ(e.path(), "/nonexistent/never.xyz");
    EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
  }
}

}  // namespace
