// Two-dimensional scans (grids) through the kintrel binary: the block, the table and the
// preview frames checked against numbers this file works out on its own from a structure
// built from a Z-matrix, the refusals, the line that counts the optimisations, and the job
// --gjf-out writes, with --replace-scan between one and two axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/internal_coordinates.hpp"
#include "support/scan_coordinates.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using vorm_test::Point;
using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::TempDir;
using vorm_test::writeFile;
using vorm_test::ZLine;
using Coordinate = vorm_test::ScanCoordinate;

/// H1-C2-C3-C4-H5 with O6 on C3: bonds 1-2 1.09, 2-3 1.53, 3-4 1.53, 4-5 1.09, 3-6 1.43;
/// angles 1-2-3 110, 2-3-4 112, 3-4-5 110, 2-3-6 109; dihedrals 1-2-3-4 60, 2-3-4-5 170,
/// 1-2-3-6 -65.
const std::vector<ZLine> kChain = {{"H"},
                                   {"C", 1, 1.09},
                                   {"C", 2, 1.53, 1, 110.0},
                                   {"C", 3, 1.53, 2, 112.0, 1, 60.0},
                                   {"H", 4, 1.09, 3, 110.0, 2, 170.0},
                                   {"O", 3, 1.43, 2, 109.0, 1, -65.0}};

// One grid run on kChain with its answers worked out by hand from the Z-matrix. Each coordinate
// carries a kind letter, its atoms, its value in kChain, its target and its axis (1 or 2), in the
// order the arguments give them, which is also the table's row order.
struct Case {
  const char* name;
  std::vector<std::string> args;        // after the structure
  std::vector<Coordinate> coordinates;  // the first axis's, then the second's
  std::size_t primary;                  // among all; the second axis scans its first
  // Steps of the first axis; 10 in every case that gives no --steps.
  int steps;
  // Steps of the second axis; where --grid-steps is absent it equals steps, as the fifth case's 5
  // shows.
  int gridSteps;
  // The --gic-form the block is checked against; "converted" where the case gives none.
  std::string form;
};

// The current values come straight from kChain: a bond follower such as 4-3 starts at its Z-matrix
// length 1.53, and a reversed atom list such as 5-4-3-2 is the dihedral 2-3-4-5 at 170.
std::vector<Case> cases() {
  return {
      {"bond by bond",
       {"1-2=1.2", "--grid", "3-6=1.6", "--grid-steps", "4"},
       {{'R', {1, 2}, 1.09, 1.2, 1}, {'R', {3, 6}, 1.43, 1.6, 2}},
       0,
       10,
       4,
       "converted"},
      {"dihedral and bond follower by dihedral and bond follower in bohr",
       {"1-2-3-4=-60", "4-3=1.6", "--grid", "5-4-3-2=100", "--grid", "6-3=1.5", "--steps", "6",
        "--grid-steps", "5", "--gic-form", "bohr"},
       {{'D', {1, 2, 3, 4}, 60.0, -60.0, 1},
        {'R', {4, 3}, 1.53, 1.6, 1},
        {'D', {5, 4, 3, 2}, 170.0, 100.0, 2},
        {'R', {6, 3}, 1.43, 1.5, 2}},
       0,
       6,
       5,
       "bohr"},
      {"angle by angle and angle follower in Angstrom and degrees",
       {"1-2-3=100", "--grid", "5-4-3=120", "--grid", "2-3-4=105", "--grid-steps", "3",
        "--gic-form", "angstrom"},
       {{'A', {1, 2, 3}, 110.0, 100.0, 1},
        {'A', {5, 4, 3}, 110.0, 120.0, 2},
        {'A', {2, 3, 4}, 112.0, 105.0, 2}},
       0,
       10,
       3,
       "angstrom"},
      {"bond by a dihedral alone on its axis across 180",
       {"3-4=1.45", "--grid", "2-3-4-5=-170", "--grid-steps", "4"},
       {{'R', {3, 4}, 1.53, 1.45, 1}, {'D', {2, 3, 4, 5}, 170.0, -170.0, 2}},
       0,
       10,
       4,
       "converted"},
      {"second primary with a bond follower by a bond, grid steps from --steps",
       {"4-3=1.6", "1-2-3=100", "--primary", "2", "--steps", "5", "--grid", "6-3=1.3"},
       {{'R', {4, 3}, 1.53, 1.6, 1},
        {'A', {1, 2, 3}, 110.0, 100.0, 1},
        {'R', {6, 3}, 1.43, 1.3, 2}},
       1,
       5,
       5,
       "converted"},
      {"dihedral by angle with an angle follower",
       {"1-2-3-6=-90", "--grid", "5-4-3=100", "--grid", "2-3-4=105", "--steps", "4", "--grid-steps",
        "2"},
       {{'D', {1, 2, 3, 6}, -65.0, -90.0, 1},
        {'A', {5, 4, 3}, 110.0, 100.0, 2},
        {'A', {2, 3, 4}, 112.0, 105.0, 2}},
       0,
       4,
       2,
       "converted"},
  };
}

/// The second axis's scanned coordinate: the first of its coordinates.
std::size_t gridPrimary(const Case& c) {
  // Walks past the first axis's entries, so a case must list all of axis 1 before axis 2 and hold
  // at least one axis-2 entry; for the fifth case (axes 1, 1, 2) it returns 2.
  std::size_t i = 0;
  while (c.coordinates[i].axis == 1) ++i;
  return i;
}

// Writes kChain as an XYZ file from the Cartesians buildZMatrix places. The run's arguments are
// the structure first, the test's own options next and the case's arguments last; options is taken
// by value, so the insertions touch only the copy.
vorm_test::RunResult runCase(const Case& c, const TempDir& dir, std::vector<std::string> options) {
  const std::string path = dir.file("chain.xyz");
  writeFile(path, vorm_test::xyzText(kChain, vorm_test::buildZMatrix(kChain)));
  options.insert(options.begin(), path);
  options.insert(options.end(), c.args.begin(), c.args.end());
  return runKintrel(options);
}

// The expected standard error of a run below the warning size, each axis counting its start point:
// steps 10 and grid steps 4 give "55 optimisations (11 x 5 points)".
std::string countLine(const Case& c) {
  return "kintrel: the grid asks for " + std::to_string((c.steps + 1) * (c.gridSteps + 1)) +
         " optimisations (" + std::to_string(c.steps + 1) + " x " +
         std::to_string(c.gridSteps + 1) + " points)\n";
}

// Both scanned lines first, each with its own steps; then every follower tied to the
// scanned coordinate of its own axis, numbered on from F1 over both axes.
TEST(GridScan, BlockNumbersFollowFromTheGeometry) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto r = runCase(c, dir, {});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard error must be the count line alone, so none of these cases may draw a warning.
    EXPECT_EQ(r.err, countLine(c));
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> scannedNames;
    // Reads the two scanned lines, first axis then second, each checked against its own axis's
    // step count; the names they return are what the followers' frozen lines must refer to.
    for (const std::size_t s : {c.primary, gridPrimary(c)}) {
      const Coordinate& p = c.coordinates[s];
      SCOPED_TRACE(definition(p));
      ASSERT_TRUE(std::getline(lines, line));
      scannedNames.push_back(
          vorm_test::expectScannedLine(line, p, p.axis == 1 ? c.steps : c.gridSteps, c.form));
    }
    // Followers come as pairs of lines, a definition and a frozen line, and the F number
    // expectFrozenLine returns must run 1, 2, ... across both axes with no restart.
    int followers = 0;
    for (std::size_t i = 0; i < c.coordinates.size(); ++i) {
      // The rest keep the case's order, which is the order the block must print them in.
      if (i == c.primary || i == gridPrimary(c)) continue;
      const Coordinate& f = c.coordinates[i];
      // A follower is tied to the scanned coordinate of its own axis, never to the other axis's.
      const Coordinate& p = c.coordinates[f.axis == 1 ? c.primary : gridPrimary(c)];
      SCOPED_TRACE(definition(f));
      ASSERT_TRUE(std::getline(lines, line));
      const std::string followerName = vorm_test::expectDefinitionLine(line, f, c.form);
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(
          vorm_test::expectFrozenLine(line, p, scannedNames[static_cast<std::size_t>(f.axis - 1)],
                                      f, followerName, c.form),
          ++followers);
    }
    // Nothing may follow the last follower.
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

// One row per coordinate in the case's order, whose step column is its change divided by its own
// axis's steps: 1-2 going from 1.09 to 1.2 in 10 steps gives 0.011.
TEST(GridScan, TableShowsEachCoordinatesAxisAndStep) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto r = runCase(c, dir, {"--show-table"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    // The header shows the primary 1-based; the case stores it 0-based.
    EXPECT_EQ(line, "# Kintrel bond table (primary index: " + std::to_string(c.primary + 1) +
                        ", grid steps: " + std::to_string(c.gridSteps) + ")");
    std::getline(lines, line);
    EXPECT_EQ(line,
              "axis  bond        var           current   equilibrium target      source    "
              "step      kind      units     ");
    for (const Coordinate& coordinate : c.coordinates) {
      SCOPED_TRACE(definition(coordinate));
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream words(line);
      int axis = 0;
      std::string name, var, current, equilibrium, target, source, step;
      // Only axis, current, target and step are checked; the other words are read only to move
      // past them.
      words >> axis >> name >> var >> current >> equilibrium >> target >> source >> step;
      EXPECT_EQ(axis, coordinate.axis);
      EXPECT_NEAR(std::stod(current), coordinate.current, 6e-7);
      EXPECT_NEAR(std::stod(target), coordinate.target, 6e-7);
      EXPECT_NEAR(std::stod(step),
                  change(coordinate) / (coordinate.axis == 1 ? c.steps : c.gridSteps), 6e-7);
    }
    // The table ends with one empty line.
    std::getline(lines, line);
    EXPECT_EQ(line, "");
  }
}

// (steps + 1) x (grid steps + 1) frames in the order Gaussian runs the points: the
// coordinate on the block's first scanned line changes from one frame to the next, forwards
// and back by turns, the one on its second only from one row of frames to the next, so that
// each frame lies next to the one before. Each frame shows every coordinate at the value its
// comment line gives.
TEST(GridScan, PreviewFramesComeInTheBlocksOrder) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto r = runCase(c, dir, {"--debug-xyz", dir.file("p.xyz")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream text(readFile(dir.file("p.xyz")));
    for (int l = 0; l <= c.gridSteps; ++l) {
      for (int n = 0; n <= c.steps; ++n) {
        // On even rows k runs up from 0 to steps, on odd rows back down: with steps 4 and grid
        // steps 2 the frames go k = 0..4, 4..0, 0..4.
        const int k = l % 2 == 0 ? n : c.steps - n;
        SCOPED_TRACE("step " + std::to_string(k) + ", grid step " + std::to_string(l));
        std::string comment;
        std::vector<Point> frame;
        ASSERT_TRUE(vorm_test::readFrame(text, comment, frame));
        std::istringstream words(comment);
        std::string word;
        words >> word;
        EXPECT_EQ(word, "Kintrel");
        words >> word;
        EXPECT_EQ(word, "debug");
        words >> word;
        EXPECT_EQ(word, "step=" + std::to_string(k) + "/" + std::to_string(c.steps));
        words >> word;
        EXPECT_EQ(word, "grid=" + std::to_string(l) + "/" + std::to_string(c.gridSteps));
        for (const auto& coordinate : c.coordinates) {
          SCOPED_TRACE(definition(coordinate));
          ASSERT_TRUE(words >> word);
          // Each coordinate's word has the form name=value, and only the part after the '=' is
          // read.
          const double shown = std::stod(word.substr(word.find('=') + 1));
          // A coordinate moves with k on axis 1 and with l on axis 2, so within a row the second
          // axis's coordinates hold one value.
          const double fraction = coordinate.axis == 1 ? static_cast<double>(k) / c.steps
                                                       : static_cast<double>(l) / c.gridSteps;
          // The shown value must lie that fraction of the way from the current value to the
          // target.
          EXPECT_NEAR(gap(coordinate, shown, coordinate.current + change(coordinate) * fraction),
                      0.0, 6e-7)
              << comment;
          // The frame's own atoms, measured, must agree with the shown value, so the comment line
          // cannot drift from the geometry.
          EXPECT_NEAR(gap(coordinate, measured(coordinate, frame), shown), 0.0, 1e-6) << comment;
        }
        // The mode word comes after every coordinate.
        ASSERT_TRUE(words >> word);
        EXPECT_EQ(word, "mode=direct-gic");
      }
    }
    std::string rest;
    // No frame may follow the (steps + 1) x (grid steps + 1) read above.
    EXPECT_FALSE(text >> rest) << rest;
  }
}

// Every refusal is one line before any output: nothing on standard output, no file.
TEST(GridScan, RequestsThatMakeNoGridAreRefused) {
  // The arguments after the structure, and the message expected after "kintrel: ".
  struct Refusal {
    std::vector<std::string> args;  // after the structure
    std::string message;
  };
  // The structure is the four-atom example, so 3-5 is out of range. A reversed atom list (2-1 for
  // 1-2, 3-2-1 for 1-2-3) is the same coordinate, and a target the structure already has is
  // refused both for the grid's primary and for a follower.
  const std::vector<Refusal> refusals = {
      {{"1-2=1.4", "--grid", "1-2=1.2"},
       "--grid scans 1-2, the coordinate the first axis scans (1-2); the two axes must scan "
       "different coordinates"},
      {{"1-2=1.4", "3-4", "--grid", "2-1=1.2"},
       "--grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan "
       "different coordinates"},
      {{"3-4", "1-2=1.4", "--primary", "2", "--grid", "2-1=1.2"},
       "--grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan "
       "different coordinates"},
      {{"1-2=1.4", "3-4", "--grid", "4-3=1.5"},
       "--grid coordinate 4-3 is the first axis's coordinate 3-4; a coordinate belongs to one "
       "axis"},
      {{"1-2=1.4", "3-4", "--grid", "1-3=2.0", "--grid", "3-4=1.5"},
       "--grid coordinate 3-4 is the first axis's coordinate 3-4; a coordinate belongs to one "
       "axis"},
      {{"1-2-3=100", "--grid", "1-4=2.0", "--grid", "3-2-1=120"},
       "--grid coordinate 3-2-1 is the first axis's coordinate 1-2-3; a coordinate belongs to "
       "one axis"},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--grid", "4-3=1.2"}, "Coordinate 3-4 is given twice"},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--grid-steps", "0"}, "--grid-steps must be > 0"},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--grid-steps", "-2"}, "--grid-steps must be > 0"},
      {{"1-2=1.4", "--grid-steps", "4"}, "--grid-steps is given without --grid"},
      {{"1-2=1.4", "--grid-steps", "0"}, "--grid-steps is given without --grid"},
      {{"1-2=1.4", "--grid-steps", "four", "--grid", "3-4"},
       "Invalid value for --grid-steps: 'four' (expected an integer)"},
      {{"1-2=1.4", "--grid"}, "Missing value for option --grid"},
      {{"1-2=1.4", "--grid", "3-4=0"},
       "Invalid target length in spec '3-4=0'; expected format: 4-58=1.2"},
      {{"1-2=1.4", "--grid", "3-4=3.4985711"},
       "Grid primary bond (atoms 3-4) already at target length 3.498571"},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--grid", "1-3=1.8"},
       "Follower bond (atoms 1-3) already at target length 1.8"},
      {{"1-2=1.4", "--grid", "3-5=1.5"},
       "Atom index out of range: 3-5 (the structure has 4 atoms)"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    TempDir dir;
    // Each run also asks for --debug-xyz and --snippet-out inside dir, so an empty dir afterwards
    // shows a refusal writes neither.
    std::vector<std::string> args = {vorm_test::sourcePath("examples/four_atoms.xyz"),
                                     "--debug-xyz", dir.file("p.xyz"), "--snippet-out",
                                     dir.file("s")};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    const auto r = runKintrel(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kintrel: " + refusal.message + "\n");
    EXPECT_TRUE(vorm_test::entries(dir.path()).empty());
  }
}

// One line counts the optimisations, before the scan's warnings; above 400 it is a warning,
// the first of them.
TEST(GridScan, OneLineCountsTheOptimisations) {
  // The arguments after the structure and the whole standard error expected.
  struct Count {
    std::vector<std::string> args;  // after the structure
    std::string err;
  };
  // The warning the target 0.5 on 1-2 draws; it must come after the count line.
  const std::string below =
      "kintrel: warning: bond 1-2 has the target 0.5 Angstrom, below half the sum of its "
      "covalent radii (1.42 Angstrom)\n";
  const std::string large = ", more than 400: the points of the two axes multiply\n";
  // Exactly 400 is still the plain line and 420 the warning. The 399 and 420 cases both carry the
  // 0.5 target, so the order of the two lines is seen, and --steps 45 with no --grid-steps gives
  // the second axis 45 steps too.
  const std::vector<Count> counts = {
      {{"1-2=1.4", "--grid", "3-4=1.5"},
       "kintrel: the grid asks for 121 optimisations (11 x 11 points)\n"},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--steps", "19", "--grid-steps", "19"},
       "kintrel: the grid asks for 400 optimisations (20 x 20 points)\n"},
      {{"1-2=0.5", "--grid", "3-4=1.5", "--steps", "20", "--grid-steps", "18"},
       "kintrel: the grid asks for 399 optimisations (21 x 19 points)\n" + below},
      {{"1-2=0.5", "--grid", "3-4=1.5", "--steps", "20", "--grid-steps", "19"},
       "kintrel: warning: the grid asks for 420 optimisations (21 x 20 points)" + large + below},
      {{"1-2=1.4", "--grid", "3-4=1.5", "--steps", "45"},
       "kintrel: warning: the grid asks for 2116 optimisations (46 x 46 points)" + large},
  };
  for (const Count& count : counts) {
    SCOPED_TRACE(count.err);
    std::vector<std::string> args = {vorm_test::sourcePath("examples/four_atoms.xyz")};
    args.insert(args.end(), count.args.begin(), count.args.end());
    const auto r = runKintrel(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, count.err);
  }
}

// --gjf-out writes the grid's block where Gaussian reads it; a job that scans already is
// refused with the number of coordinates it would scan, and --replace-scan takes the whole
// earlier scan away, one axis or two, leaving the job a direct run on the original gives.
TEST(GridScan, GjfOutWritesBothAxesAndReplaceScanTakesAWholeScan) {
  // All the test's jobs live in dir, and later runs read jobs that earlier ones wrote there.
  TempDir dir;
  // The example's HOOH with the six decimals kintrel writes, so that a job read back from
  // --gjf-out has the same structure as the one it was written from.
  writeFile(dir.file("h2o2.gjf"),
            "%chk=hydrogen_peroxide.chk\n"
            "#p b3lyp/6-31g(d) opt\n"
            "\n"
            "hydrogen peroxide\n"
            "\n"
            "0 1\n"
            "H 0.527207 0.789021 0.891912\n"
            "O 0.000000 0.000000 0.728000\n"
            "O 0.000000 0.000000 -0.728000\n"
            "H 0.527207 -0.789021 -0.891912\n"
            "\n");
  // Runs kintrel in dir, so bare job names are read and written there.
  const auto run = [&dir](std::vector<std::string> args) {
    return runKintrel(args, dir.path().string());
  };
  // A one-axis scan: 2-3 scanned, with 1-2 following it.
  const std::vector<std::string> line = {"2-3=1.5", "1-2=1.0"};
  // Two axes: the dihedral 1-2-3-4 on the first, and on the second 2-3 with 1-2 following it, over
  // 4 grid steps.
  const std::vector<std::string> grid = {"1-2-3-4=60", "--grid",       "2-3=1.5", "--grid",
                                         "1-2=1.0",    "--grid-steps", "4"};
  // Two axes with one coordinate each, none of them among grid's.
  const std::vector<std::string> otherGrid = {"1-2-3=105", "--grid", "3-4=1.1"};
  // Returns a copy of args with more appended.
  const auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };

  // The block also goes to standard output: the dihedral takes the default 10 steps and 2-3 the 4
  // grid steps, with 1-2 as F1.
  const auto written = run(with({"h2o2.gjf", "--gjf-out", "grid.gjf"}, grid));
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out,
            "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
            "RO2O3(NSteps=4,StepSize=0.011)=R(2,3)*0.529177210903\n"
            "RH1O2=R(1,2)*0.529177210903\n"
            "F1(Frozen)=(RO2O3-1.5)/-0.044-(RH1O2-1.0)/-0.037\n");
  const std::string job = readFile(dir.file("grid.gjf"));
  // The route's opt gains addgic.
  EXPECT_NE(job.find("#p b3lyp/6-31g(d) opt(addgic)"), std::string::npos) << job;
  EXPECT_NE(job.find(written.out), std::string::npos) << job;
  // line.gjf is a job that already scans one coordinate, used by the refusals below.
  ASSERT_EQ(run(with({"h2o2.gjf", "--gjf-out", "line.gjf"}, line)).status, 0);

  struct Refusal {
    const char* job;
    std::vector<std::string> scan;
    std::string message;
  };
  // Each count adds the job's scanned coordinates to the block's: grid.gjf scans 2, so line makes
  // 3 and otherGrid 4, while line.gjf scans 1 and grid adds 2.
  const std::vector<Refusal> refusals = {
      {"grid.gjf", line,
       "the job already scans DH1O2O3H4 (line: DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)); "
       "with the block's it would scan 3 coordinates, a scan of 3 dimensions"},
      {"line.gjf", grid,
       "the job already scans RO2O3 (line: RO2O3(NSteps=10,StepSize=0.0044)=R(2,3)*"
       "0.529177210903); with the block's it would scan 3 coordinates, a scan of 3 dimensions"},
      {"grid.gjf", otherGrid,
       "the job already scans DH1O2O3H4 (line: DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)); "
       "with the block's it would scan 4 coordinates, a scan of 4 dimensions"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    const auto r = run(with({refusal.job, "--gjf-out", "again.gjf"}, refusal.scan));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kintrel: --gjf-out: " + refusal.message + "; use --replace-scan to replace it\n");
    // A refused run writes no job.
    EXPECT_FALSE(fs::exists(dir.file("again.gjf")));
  }

  struct Replacement {
    const char* job;
    std::vector<std::string> scan;
  };
  // Every pairing of an earlier scan with a new block, the grid over itself included.
  const std::vector<Replacement> replacements = {
      {"grid.gjf", line}, {"line.gjf", grid}, {"grid.gjf", otherGrid}, {"grid.gjf", grid}};
  for (const Replacement& replacement : replacements) {
    SCOPED_TRACE(std::string(replacement.job) + " " + replacement.scan.front());
    const auto r = run(
        with({replacement.job, "--gjf-out", "replaced.gjf", "--replace-scan"}, replacement.scan));
    ASSERT_EQ(r.status, 0) << r.err;
    // The replaced job must equal, byte for byte, the one written from the unscanned h2o2.gjf;
    // both files are overwritten on each pass.
    ASSERT_EQ(run(with({"h2o2.gjf", "--gjf-out", "direct.gjf"}, replacement.scan)).status, 0);
    EXPECT_EQ(readFile(dir.file("replaced.gjf")), readFile(dir.file("direct.gjf")));
  }
}

}  // namespace
