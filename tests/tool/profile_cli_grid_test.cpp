// kintrel-profile on scans of two coordinates at once (grids) and on outputs trimmed to some
// of their optimisations: the shape line, the table with each point's place, the lowest path
// and its saddle, --from and --to, the path as XYZ, the TS guess from the saddle, and their
// refusals. The fixtures are tests/fixtures/profile/README's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace fs = std::filesystem;
using vorm_test::readFile;
using vorm_test::sourcePath;
using vorm_test::TempDir;

using vorm_test::runKintrelProfile;

const std::string kBifluoride = sourcePath("tests/fixtures/profile/bifluoride_grid.log");
const std::string kStopped = sourcePath("tests/fixtures/profile/bifluoride_grid_stopped.log");
const std::string kTrimmed = sourcePath("tests/fixtures/profile/trioxidane_grid_trimmed.log.gz");
const std::string kBondTrimmed = sourcePath("tests/fixtures/profile/water_bond_trimmed.log");
const std::string kSn2Grid = sourcePath("examples/sn2_grid_scan.log");

// The 3 x 2 grid of both F-H bonds, worked out by hand: R(1,2) runs fastest, back and forth;
// energies 0, 1.5, 4 kcal/mol along the first row and 2, 0.5, 3 along the second.
const char kBifluorideTable[] =
    "grid: R1 (3 values) x R2 (2 values)\n"
    "point  i  j     R1     R2  energy_hartree  relative_kcal_mol  converged\n"
    "    1  1  1  1.000  1.100   -199.54321098               0.00  yes\n"
    "    2  2  1  1.100  1.100   -199.54082058               1.50  yes\n"
    "    3  3  1  1.200  1.100   -199.53683657               4.00  yes\n"
    "    4  3  2  1.200  1.300   -199.53843018               3.00  yes\n"
    "    5  2  2  1.100  1.300   -199.54241418               0.50  yes\n"
    "    6  1  2  1.000  1.300   -199.54002378               2.00  yes\n";

const std::string kTrimmedWarning =
    "kintrel-profile: warning: point 5: its geometry's energy (-226.10907243 Eh) and the scan "
    "summary's (-226.11095000 Eh) differ by more than 1e-5 Eh\n"
    "kintrel-profile: warning: point 169: the geometry the output gives it has D1 = 158.300, "
    "the scan summary D1 = 38.300; the point is shown without a geometry\n";

}  // namespace

TEST(KintrelProfileGrid, PrintsTheShapeTheTableThePathAndItsSaddle) {
  const struct {
    std::vector<std::string> args;
    std::string lines;  ///< after the table
  } cases[] = {
      // Straight from point 1 to point 6 tops out at 2, as does the way round by point 5.
      {{kBifluoride},
       "path: 1 -> 6 (1 move)\n"
       "saddle: point 6 (1, 2), -199.54002378 Eh, 2.00 kcal/mol above point 1\n"},
      {{kBifluoride, "--from", "3", "--to", "1"},
       "path: 3 -> 5 -> 1 (2 moves)\n"
       "saddle: point 3 (3, 1), -199.53683657 Eh, 0.00 kcal/mol above point 3\n"},
      {{kBifluoride, "--to", "4", "--relative", "min"},
       "path: 1 -> 5 -> 4 (2 moves)\n"
       "saddle: point 4 (3, 2), -199.53843018 Eh, 3.00 kcal/mol above point 1\n"},
      {{kBifluoride, "--from", "2", "--to", "2"},
       "path: 2 (0 moves)\n"
       "saddle: point 2 (2, 1), -199.54082058 Eh, 0.00 kcal/mol above point 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto run = runKintrelProfile(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kBifluorideTable + c.lines);
  }
}

TEST(KintrelProfileGrid, WritesEachPointsPlaceAsCsv) {
  TempDir dir;
  const auto run = runKintrelProfile({kBifluoride, "--csv", "grid.csv"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir.file("grid.csv")),
            "point,i,j,R1,R2,energy_hartree,relative_kcal_mol,converged\n"
            "1,1,1,1.000000,1.100000,-199.54321098,0.000000,yes\n"
            "2,2,1,1.100000,1.100000,-199.540820578,1.500000,yes\n"
            "3,3,1,1.200000,1.100000,-199.536836574,4.000000,yes\n"
            "4,3,2,1.200000,1.300000,-199.538430176,3.000000,yes\n"
            "5,2,2,1.100000,1.300000,-199.542414179,0.500000,yes\n"
            "6,1,2,1.000000,1.300000,-199.540023777,2.000000,yes\n");
}

// The run stopped in the SCF of point 5, point 2 unconverged: the points there are, on the
// grid the input gives.
TEST(KintrelProfileGrid, ShowsTheGridOfARunThatStopped) {
  const auto run = runKintrelProfile({kStopped});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "kintrel-profile: warning: the job ended with an error: Convergence failure -- run "
            "terminated.\n");
  EXPECT_EQ(run.out,
            "grid: R1 (3 values) x R2 (2 values)\n"
            "point  i  j     R1     R2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  1  1  1.000  1.100   -199.54321098               0.00  yes\n"
            "    2  2  1  1.100  1.100   -199.54082058               1.50  no\n"
            "    3  3  1  1.200  1.100   -199.53683657               4.00  yes\n"
            "    4  3  2  1.200  1.300   -199.53843018               3.00  yes\n"
            "path: 1 -> 2 -> 4 (2 moves)\n"
            "saddle: point 4 (3, 2), -199.53843018 Eh, 3.00 kcal/mol above point 1\n");
  // Point 6, where the path would end by default, is not there: the last point is 4.
  EXPECT_EQ(runKintrelProfile({kStopped, "--to", "6"}).err,
            "kintrel-profile: --to 6 is no point of the grid (its points are numbered 1 to 4)\n");
}

// 13 x 13 dihedrals once round, the output trimmed to five optimisations and the last point's
// energy after the fifth's geometry: every point of the summary, without a geometry where the
// output has none of it.
TEST(KintrelProfileGrid, ReadsATrimmedGridFromItsSummary) {
  const auto run = runKintrelProfile({kTrimmed, "--from", "120", "--to", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, kTrimmedWarning);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + 1 + 169 + 2);
  EXPECT_THAT(run.out, ::testing::StartsWith(
                           "grid: D1 (13 values) x D2 (13 values)\n"
                           "point   i   j        D1        D2  energy_hartree  relative_kcal_mol  "
                           "converged\n"
                           "    1   1   1    38.300   -38.300   -226.10523499               0.00  "
                           "yes\n"));
  EXPECT_THAT(run.out, ::testing::HasSubstr(
                           "    5   5   1   158.300   -38.300   -226.10907243              -2.41  "
                           "no\n"
                           "    6   6   1  -171.700   -38.300   -226.11094000              -3.58  "
                           "-\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith(
                           "  169  13  13    38.300   -38.300   -226.10523000               0.00  "
                           "-\n"
                           "path: 120 -> 140 -> 139 -> 138 -> 137 -> 136 -> 152 -> 160 -> 3 (8 "
                           "moves)\n"
                           "saddle: point 120 (11, 10), -226.11096000 Eh, 0.00 kcal/mol above "
                           "point 120\n"));
}

// --xyz writes the path's geometries, leaving out the points the output holds none of.
TEST(KintrelProfileGrid, WritesThePathAsXyz) {
  TempDir dir;
  const auto whole =
      runKintrelProfile({kBifluoride, "--to", "4", "--xyz", "path.xyz"}, dir.path().string());
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  const auto read = vorm::xyz::parseFile(dir.file("path.xyz"));
  ASSERT_TRUE(read.is_valid());
  ASSERT_EQ(read.frames.size(), 3u);
  EXPECT_THAT(read.frames[1].comment, ::testing::HasSubstr(" point=5 converged=yes R1=1.100000 "
                                                           "R2=1.300000"));

  const auto trimmed = runKintrelProfile({kTrimmed, "--from", "120", "--to", "3", "--xyz", "t.xyz"},
                                         dir.path().string());
  ASSERT_EQ(trimmed.status, 0) << trimmed.err;
  EXPECT_EQ(trimmed.err, kTrimmedWarning +
                             "kintrel-profile: warning: the path's points 120, 140, 139, 138, 137, "
                             "136, 152 and 160 have no geometry in " +
                             kTrimmed + "; the XYZ path leaves them out\n");
  const auto path = vorm::xyz::parseFile(dir.file("t.xyz"));
  ASSERT_EQ(path.frames.size(), 1u);
  EXPECT_THAT(path.frames[0].comment, ::testing::HasSubstr(" point=3 converged=yes "));

  // A one-dimensional trimmed output: its file leaves the same out.
  const auto line = runKintrelProfile({kBondTrimmed, "--xyz", "w.xyz"}, dir.path().string());
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_EQ(line.err, "kintrel-profile: warning: points 4, 5, 6, 7, 8 and 9 have no geometry in " +
                          kBondTrimmed + "; the XYZ file leaves them out\n");
  EXPECT_EQ(vorm::xyz::parseFile(dir.file("w.xyz")).frames.size(), 4u);
}

TEST(KintrelProfileGrid, StartsTheTsGuessFromTheSaddle) {
  TempDir dir;
  const auto run = runKintrelProfile({kSn2Grid, "--ts-guess", "ts.gjf"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out,
              ::testing::EndsWith(
                  "path: 1 -> 9 -> 13 -> 17 -> 25 (4 moves)\n"
                  "saddle: point 13 (3, 3), -3074.00451284 Eh, 11.89 kcal/mol above point 1\n"));
  const auto job = vorm::g16::gjf::GJFParser::parse_file(dir.file("ts.gjf"));
  EXPECT_EQ(job.title, "TS guess from point 13 of sn2_grid_scan.log");
  ASSERT_EQ(job.geometry.atoms.size(), 6u);
  // C-Cl 2.5 and C-Br 2.65: the saddle's geometry.
  EXPECT_DOUBLE_EQ(job.geometry.atoms[0].x, -2.5);
  EXPECT_DOUBLE_EQ(job.geometry.atoms[2].x, 2.65);
}

TEST(KintrelProfileGrid, RefusesBeforeAnyOutput) {
  TempDir dir;
  const std::string xyz = sourcePath("tests/fixtures/tool/h2o2_xtbscan.log");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{kBifluoride, "--from", "7"},
       "--from 7 is no point of the grid (its points are numbered 1 to 6)"},
      {{kBifluoride, "--to", "0", "--from", "x"},
       "Invalid value for --from: 'x' (expected an integer)"},
      {{kBondTrimmed, "--to", "2", "--from", "1"},
       "--to is for a scan of two coordinates at once (a grid); job 1 of " + kBondTrimmed +
           " is none"},
      {{xyz, "--from", "1"},
       "--from is for a scan of two coordinates at once (a grid); " + xyz +
           " is an XYZ trajectory"},
      // The saddle of the path and every point on it are known from the summary alone.
      {{kTrimmed, "--from", "84", "--to", "86", "--ts-guess", "ts.gjf", "--csv", "a.csv"},
       "The saddle, point 84 (6, 7), has no geometry in " + kTrimmed +
           "; no point on the path has one; no TS guess written"},
      {{kTrimmed, "--from", "120", "--to", "3", "--ts-guess", "ts.gjf"},
       "The saddle, point 120 (11, 10), has no geometry in " + kTrimmed +
           "; the nearest point on the path with one is point 3 (3, 1); no TS guess written"},
      // The top of the barrier of a trimmed bond scan is known from the summary alone.
      {{kBondTrimmed, "--ts-guess", "ts.gjf", "--svg", "a.svg"},
       "The TS guess, point 5, has no geometry in " + kBondTrimmed +
           "; the nearest point with one is point 3; no TS guess written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto run = runKintrelProfile(c.args, dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kintrel-profile: " + c.message + "\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// Points without an energy that part the ends leave no path: the table says so, and the files
// that need one are refused.
TEST(KintrelProfileGrid, SaysWhenNoPathJoinsTheEnds) {
  TempDir dir;
  std::string text = readFile(kBifluoride);
  // Points 2 and 5, the middle of the grid along R1, lose their energies.
  for (const char* energy : {"-199.540820578", "-199.542414179"}) {
    const std::string was = std::string("=  ") + energy + " ";
    ASSERT_NE(text.find(was), std::string::npos) << energy;
    text.replace(text.find(was), was.size(), "=  nan ");
  }
  vorm_test::writeFile(dir.file("parted.log"), text);
  // The page shows the map without a path.
  const auto run =
      runKintrelProfile({"parted.log", "--to", "3", "--html", "g.html"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out,
              ::testing::EndsWith("path: none from point 1 to point 3 (points without an energy "
                                  "part them)\n"));
  const std::string page = readFile(dir.file("g.html"));
  EXPECT_THAT(page, ::testing::HasSubstr("\"ts_guess\":null,\"grid\":{\"shape\":[3,2],"
                                         "\"path\":[],\"saddle\":null},"));
  EXPECT_THAT(page, ::testing::Not(::testing::HasSubstr("<g class=\"path\"")));
  fs::remove(dir.file("g.html"));
  for (const auto& [option, file] :
       {std::pair<std::string, std::string>{"--xyz", "p.xyz"}, {"--ts-guess", "ts.gjf"}}) {
    const auto refused = runKintrelProfile(
        {"parted.log", "--to", "3", option, file, "--html", "g.html"}, dir.path().string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "kintrel-profile: No path from point 1 to point 3: points without an "
              "energy part them; no " +
                  std::string(option == "--xyz" ? "XYZ path" : "TS guess") + " written\n");
    EXPECT_FALSE(fs::exists(dir.file(file)));
    EXPECT_FALSE(fs::exists(dir.file("g.html")));
  }
}

// The page of a grid: its map with the path from --from to --to, each point at its place; the
// run prints what it prints without the page.
TEST(KintrelProfileGrid, WritesThePageOfTheMapAndThePath) {
  TempDir dir;
  const auto run = runKintrelProfile({kBifluoride, "--from", "3", "--to", "1", "--html", "g.html"},
                                     dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kBifluorideTable + std::string("path: 3 -> 5 -> 1 (2 moves)\n"
                                                    "saddle: point 3 (3, 1), -199.53683657 Eh, "
                                                    "0.00 kcal/mol above point 3\n"));
  const std::string page = readFile(dir.file("g.html"));
  EXPECT_THAT(page, ::testing::HasSubstr("\"ts_guess\":2,\"grid\":{\"shape\":[3,2],"
                                         "\"path\":[2,4,0],\"saddle\":2},"));
  EXPECT_THAT(page, ::testing::HasSubstr("\"cell\":[2,1]}"));
  EXPECT_THAT(page, ::testing::HasSubstr("<title>saddle: point 3</title>"));
}

// A trimmed one-dimensional scan gains every point of its summary.
TEST(KintrelProfileGrid, ShowsEveryPointOfATrimmedScan) {
  const auto run = runKintrelProfile({kBondTrimmed});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "point     R1  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.850    -75.98765432               0.00  yes\n"
            "    2  0.900    -75.98574200               1.20  yes\n"
            "    3  0.950    -75.98303288               2.90  yes\n"
            "    4  1.000    -75.98001000               4.80  -\n"
            "    5  1.050    -75.97793000               6.10  -\n"
            "    6  1.100    -75.97937000               5.20  -\n"
            "    7  1.150    -75.98287000               3.00  -\n"
            "    8  1.200    -75.98622000               0.90  -\n"
            "    9  1.250    -75.99004000              -1.50  -\n"
            "   10  1.300    -75.99275384              -3.20  yes\n");
}
