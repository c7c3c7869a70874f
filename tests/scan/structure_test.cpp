// Structures as kintrel reads them: element normalisation and structure loading.
#include "scan/structure.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace {

namespace g16log = vorm::g16::log;
namespace scan = vorm::scan;

using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::TempDir;
using vorm_test::writeFile;

// Labels as Gaussian reads them: atomic numbers and numbered labels give their element.
TEST(NormalizeElement, TrimsAndCapitalises) {
  // Worked cases of the mapping. Atomic numbers 1 to 118 become symbols, even with leading zeros
  // ("008" gives O), while 0 and 119 pass through unchanged. Digits that trail letters are dropped
  // ("cl12" gives Cl), but a label with a letter after its digits ("C1a") or with a sign ("H-1")
  // is only re-cased. Trimming removes space, tab, CR and LF but not a vertical tab. The first
  // character is upper-cased and the rest lower-cased, so "1C" gives "1c".
  const std::pair<const char*, const char*> cases[] = {
      {" CL ", "Cl"}, {"fe", "Fe"},    {"H", "H"},     {"\t\r\nBR\r\n", "Br"},
      {"", ""},       {" \t\r\n", ""}, {"\vc", "\vc"}, {"xX", "Xx"},
      {"6", "C"},     {"8", "O"},      {" 92 ", "U"},  {"118", "Og"},
      {"1", "H"},     {"008", "O"},    {"0", "0"},     {"119", "119"},
      {"c1", "C"},    {"O1", "O"},     {"C12", "C"},   {"cl12", "Cl"},
      {"Bq3", "Bq"},  {"C1a", "C1a"},  {"1C", "1c"},   {"H-1", "H-1"},
  };
  // SCOPED_TRACE tags each failure with the input label, so a failing row can be told apart inside
  // the single loop.
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(scan::normalize_element(in), out);
  }
}

// The file holds two frames, and the reader takes only the first: H sits at z 1.3, not 9. The
// lower-case "cl" comes back normalised to Cl. An XYZ source carries no job.
TEST(ReadStructure, XyzRouteTakesTheFirstFrame) {
  TempDir dir;
  const std::string path = dir.file("two.xyz");
  writeFile(path, "2\nfirst\ncl 0 0 0\nH 0 0 1.3\n2\nsecond\nCl 0 0 0\nH 0 0 9\n");
  const auto s = scan::read_structure(path);
  EXPECT_EQ(s.source, scan::StructureSource::kXyz);
  EXPECT_FALSE(s.job.has_value());
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].symbol, "Cl");
  EXPECT_DOUBLE_EQ(s.atoms[1].z, 1.3);
}

// The extension is matched case-insensitively (".Gjf"), and the parsed job is kept alongside the
// atoms. The lower-case "o" is normalised to O here as well.
TEST(ReadStructure, GaussianRouteKeepsTheJob) {
  TempDir dir;
  const std::string path = dir.file("w.Gjf");
  writeFile(path, "# hf/sto-3g\n\nwater\n\n0 1\no 0 0 0.1173\nH 0 0.7572 -0.4692\n\n");
  const auto s = scan::read_structure(path);
  EXPECT_EQ(s.source, scan::StructureSource::kGaussianInput);
  ASSERT_TRUE(s.job.has_value());
  EXPECT_EQ(s.job->title, "water");
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].symbol, "O");
  EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.7572);
}

// A ".xyz" file and a file with no extension both go to the XYZ reader. Its error quotes the path
// and the first offending line.
TEST(ReadStructure, UnreadableXyzNamesThePath) {
  TempDir dir;
  const std::string path = dir.file("words.xyz");
  writeFile(path, "no atoms here\nat all\n");
  writeFile(dir.file("words"), "no atoms here\nat all\n");
  for (const std::string& p : {path, dir.file("words")}) {
    SCOPED_TRACE(p);
    EXPECT_THAT([&] { (void)scan::read_structure(p); },
                ThrowsMessage<std::runtime_error>(
                    StrEq("Not an XYZ file: " + p + " (line 1: 'no atoms here')")));
  }
  // A missing path, including the empty string, is reported as "No such file" whatever its
  // extension, before any format is tried.
  for (const std::string& p : {dir.file("absent"), dir.file("absent.gjf"), std::string()}) {
    SCOPED_TRACE(p);
    EXPECT_THAT([&] { (void)scan::read_structure(p); },
                ThrowsMessage<std::runtime_error>(StrEq("No such file: " + p)));
  }
}

// Fixture paths are resolved against the source tree, so the tests do not depend on the working
// directory.
const std::string kWaterOpt = vorm_test::sourcePath("tests/fixtures/g16_log/water_opt.log");
const std::string kTwoJobs = vorm_test::sourcePath("tests/fixtures/g16_log/two_jobs.log");
const std::string kTrajectory = vorm_test::sourcePath("tests/fixtures/tool/hcn_opt_trajectory.xyz");

// An output yields its last geometry, not its first. The job is rebuilt from the log, with its
// link-0 settings and the route split into separate keywords.
TEST(ReadStructure, OutputRouteTakesTheLastGeometryAndRebuildsItsJob) {
  const auto s = scan::read_structure(kWaterOpt);
  EXPECT_EQ(s.source, scan::StructureSource::kGaussianOutput);
  EXPECT_NE(s.source, scan::StructureSource::kGaussianInput);
  ASSERT_EQ(s.atoms.size(), 3u);
  EXPECT_EQ(s.atoms[0].symbol, "O");
  EXPECT_EQ(s.atoms[1].symbol, "H");
  // The third geometry, the optimised one (0.759342 -0.488126 in the output).
  EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.759342);
  EXPECT_DOUBLE_EQ(s.atoms[1].z, -0.488126);
  ASSERT_TRUE(s.job.has_value());
  EXPECT_EQ(s.job->title, "water optimisation");
  EXPECT_EQ(s.job->control.checkpoint_file, "water_opt.chk");
  EXPECT_EQ(s.job->control.mem, "1GB");
  EXPECT_EQ(s.job->control.route_section,
            (std::vector<std::string>{"#p", "opt=(calcfc,maxcycles=50)", "b3lyp/6-31g(d)",
                                      "empiricaldispersion=gd3bj", "scrf=(smd,solvent=water)"}));
  ASSERT_EQ(s.job->geometry.atoms.size(), 3u);
  // The rebuilt job's geometry is the same geometry the structure's atoms came from.
  EXPECT_EQ(s.job->geometry.atoms[1].y, s.atoms[1].y);
}

// Frames are numbered from 1 across all jobs in the output, and negative frames count back from
// the end. With 3 geometries, -1 is frame 3 and -3 is frame 1. Frames 2 and 3 share a y value, but
// their titles differ, which shows the job returned is the one its geometry belongs to.
TEST(ReadStructure, FramePicksAGeometryOfTheWholeOutput) {
  // Two jobs, two geometries in the first and one in the second: the default is the
  // second job's; counting runs on over the jobs.
  const auto last = scan::read_structure(kTwoJobs);
  EXPECT_DOUBLE_EQ(last.atoms[1].y, 0.76011);
  EXPECT_EQ(last.job->title, "second: MP2 energy");
  // Its geometry came from the checkpoint file; the rebuilt job gives it itself.
  EXPECT_EQ(last.job->control.route_section,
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
    const auto s = scan::read_structure(kTwoJobs, c.frame);
    EXPECT_DOUBLE_EQ(s.atoms[1].y, c.y);
    EXPECT_EQ(s.job->title, c.title);
  }
}

// An output is recognised either by name (.log or .out in any case, or a .gz of one) or by how its
// content starts. That covers "run.txt", "run_output" and the gzipped "run.dat".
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
    const auto s = scan::read_structure(dir.file(name));
    EXPECT_EQ(s.source, scan::StructureSource::kGaussianOutput);
    ASSERT_EQ(s.atoms.size(), 3u);
    EXPECT_DOUBLE_EQ(s.atoms[1].y, 0.759342);
  }
  // A .log that is no Gaussian output: the reader says so.
  writeFile(dir.file("notes.log"), "3\nwater\nO 0 0 0\nH 0 0 1\nH 0 1 0\n");
  EXPECT_THAT(
      [&] { (void)scan::read_structure(dir.file("notes.log")); },
      ThrowsMessage<std::runtime_error>(StrEq("Not Gaussian output: " + dir.file("notes.log"))));
  // A log that is recognised as Gaussian output but has no orientation block is refused with a
  // distinct message.
  writeFile(dir.file("empty.log"),
            " Entering Gaussian System, Link 0=g16\n #p hf/sto-3g\n"
            " Normal termination of Gaussian 16 at Thu Dec  5 10:05:00 2024.\n");
  EXPECT_THAT([&] { (void)scan::read_structure(dir.file("empty.log")); },
              ThrowsMessage<std::runtime_error>(StrEq("No geometry in " + dir.file("empty.log"))));
}

// Giving no frame behaves the same as frame 1 for XYZ, unlike outputs, which default to their last
// geometry.
TEST(ReadStructure, FramePicksAnXyzFrameAndDefaultsToTheFirst) {
  const struct {
    std::optional<int> frame;
    double z;
  } cases[] = {{std::nullopt, -1.2}, {1, -1.2}, {2, -1.12}, {3, -1.066}, {-1, -1.066}, {-3, -1.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame.value_or(0));
    const auto s = scan::read_structure(kTrajectory, c.frame);
    ASSERT_EQ(s.atoms.size(), 3u);
    EXPECT_DOUBLE_EQ(s.atoms[0].z, c.z);
  }
}

// An input file has exactly one geometry, so it accepts frames 1 and -1.
TEST(ReadStructure, FrameOutsideTheFileGivesTheCount) {
  TempDir dir;
  const std::string input = dir.file("w.gjf");
  writeFile(input, "# hf/sto-3g\n\nwater\n\n0 1\nO 0 0 0.1173\nH 0 0.7572 -0.4692\n\n");
  EXPECT_EQ(scan::read_structure(input, 1).atoms.size(), 2u);
  EXPECT_EQ(scan::read_structure(input, -1).atoms.size(), 2u);
  const struct {
    std::string path;
    int frame;
    std::string message;
  } cases[] = {
      {kTrajectory, 4, "frame 4 out of range: " + kTrajectory + " has 3 frames"},
      {kTrajectory, 0, "frame 0 out of range: " + kTrajectory + " has 3 frames"},
      {kTrajectory, -4, "frame -4 out of range: " + kTrajectory + " has 3 frames"},
      {kTwoJobs, 4, "frame 4 out of range: " + kTwoJobs + " has 3 geometries"},
      {kTwoJobs, -2147483647 - 1,
       "frame -2147483648 out of range: " + kTwoJobs + " has 3 geometries"},
      {input, 2, "frame 2 out of range: " + input + " has 1 geometry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)scan::read_structure(c.path, c.frame); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

}  // namespace

// The charge and multiplicity a structure's source gives, for programs that run it (the xtb
// preview): a job's first pair, an output's, an XYZ comment line's; none where none is given.
TEST(ReadStructure, KeepsTheChargeAndMultiplicityTheSourceGives) {
  // Charge and multiplicity come from the first pair of an input (.gjf or .com), even when ONIOM
  // layer pairs follow it. An XYZ comment line can supply them as a leading pair or as charge= and
  // mult= keys. A plain title leaves both unset.
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;
    std::optional<int> charge;
    std::optional<int> multiplicity;
  };
  const Case cases[] = {
      {"anion.gjf", "# hf/sto-3g\n\nhydroxide\n\n-1 1\nO 0 0 0\nH 0 0 0.97\n\n", -1, 1},
      {"radical.com", "# hf/sto-3g\n\nOH\n\n0 2\nO 0 0 0\nH 0 0 0.97\n\n", 0, 2},
      // The first pair is the whole system's; the layers' pairs follow it.
      {"layers.gjf",
       "# oniom(hf/sto-3g:uff)\n\nlayers\n\n1 2 1 2 1 2\nO 0 0.0 0.0 0.0 H\nH 0 0.0 0.0 0.97 L\n\n",
       1, 2},
      {"comment.xyz", "2\n-1 1 hydroxide\nO 0 0 0\nH 0 0 0.97\n", -1, 1},
      {"keys.xyz", "2\ncharge=0 mult=2\nO 0 0 0\nH 0 0 0.97\n", 0, 2},
      {"bare.xyz", "2\nhydroxide\nO 0 0 0\nH 0 0 0.97\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file(c.name), c.text);
    const auto s = scan::read_structure(dir.file(c.name));
    EXPECT_EQ(s.charge, c.charge);
    EXPECT_EQ(s.multiplicity, c.multiplicity);
  }
  // An output's values come from its own charge and multiplicity line. A structure built straight
  // from atoms has no source, so it gets none.
  const auto output = scan::read_structure(vorm_test::sourcePath("examples/sn2_scan.log"));
  EXPECT_EQ(output.charge, -1);
  EXPECT_EQ(output.multiplicity, 1);
  EXPECT_EQ(scan::structure_from_atoms({{"O", 0, 0, 0}}).charge, std::nullopt);
}
