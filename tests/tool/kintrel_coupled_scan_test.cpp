// Angle and dihedral scans through the kintrel binary, checked against numbers this file
// works out on its own. Each structure is built from a Z-matrix, so every coordinate's
// current value is known before the tool measures it; the block's step size and the
// targets and divisors of its frozen combinations follow from those values by hand (in the
// units of each form: Angstrom and degrees with dihedrals in radians inside combinations,
// bohr and radians, or Angstrom and degrees), the table's columns too, and the preview's
// frames are measured with formulas of this file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "support/internal_coordinates.hpp"
#include "support/scan_coordinates.hpp"
#include "support/test_support.hpp"

namespace {

using vorm_test::Point;
using vorm_test::ZLine;
using Coordinate = vorm_test::ScanCoordinate;

/// HOOH: O-H 0.963, O-O 1.456, H-O-O 99.8 degrees, the dihedral H1-O2-O3-H4 as given.
std::vector<ZLine> peroxide(double dihedral) {
  return {{"H"}, {"O", 1, 0.963}, {"O", 2, 1.456, 1, 99.8}, {"H", 3, 0.963, 2, 99.8, 1, dihedral}};
}

/// Water, H1-O2-H3: O-H 0.96, H-O-H 104.5 degrees.
const std::vector<ZLine> kWater = {{"H"}, {"O", 1, 0.96}, {"H", 2, 0.96, 1, 104.5}};

struct Case {
  const char* name;
  std::vector<ZLine> zmatrix;
  std::vector<std::string> args;  // after the structure
  std::vector<Coordinate> coordinates;
  std::size_t primary = 0;
  int steps = 10;
  std::string form = "converted";  // as given in args, else the default
};

std::vector<Case> cases() {
  return {
      {"dihedral alone, negative target",
       peroxide(112.5),
       {"1-2-3-4=-60"},
       {{'D', {1, 2, 3, 4}, 112.5, -60.0}}},
      {"dihedral primary with a bond, negative target",
       peroxide(112.5),
       {"1-2-3-4=-60", "2-3=1.48"},
       {{'D', {1, 2, 3, 4}, 112.5, -60.0}, {'R', {2, 3}, 1.456, 1.48}}},
      {"the same in degrees and Angstrom",
       peroxide(112.5),
       {"1-2-3-4=-60", "2-3=1.48", "--step-units", "angstrom"},
       {{'D', {1, 2, 3, 4}, 112.5, -60.0}, {'R', {2, 3}, 1.456, 1.48}},
       0,
       10,
       "angstrom"},
      {"the same in radians and bohr",
       peroxide(112.5),
       {"1-2-3-4=-60", "2-3=1.48", "--gic-form", "bohr"},
       {{'D', {1, 2, 3, 4}, 112.5, -60.0}, {'R', {2, 3}, 1.456, 1.48}},
       0,
       10,
       "bohr"},
      {"bond primary, angle and dihedral followers in radians and bohr",
       peroxide(112.5),
       {"2-3=1.50", "1-2-3=105", "4-3-2-1=90", "--gic-form", "bohr"},
       {{'R', {2, 3}, 1.456, 1.50},
        {'A', {1, 2, 3}, 99.8, 105.0},
        {'D', {4, 3, 2, 1}, 112.5, 90.0}},
       0,
       10,
       "bohr"},
      {"dihedral alone across +180",
       peroxide(170.0),
       {"1-2-3-4=-170", "--steps", "8"},
       {{'D', {1, 2, 3, 4}, 170.0, -170.0}},
       0,
       8},
      {"dihedral alone across -180",
       peroxide(-170.0),
       {"1-2-3-4=170"},
       {{'D', {1, 2, 3, 4}, -170.0, 170.0}}},
      {"dihedral the short way through 0",
       peroxide(10.0),
       {"1-2-3-4=-10"},
       {{'D', {1, 2, 3, 4}, 10.0, -10.0}}},
      {"dihedral target given beyond a turn",
       peroxide(112.5),
       {"4-3-2-1=420"},
       {{'D', {4, 3, 2, 1}, 112.5, 60.0}}},
      {"bond primary, dihedral follower up to 179",
       peroxide(170.0),
       {"2-3=1.40", "1-2-3-4=179"},
       {{'R', {2, 3}, 1.456, 1.40}, {'D', {1, 2, 3, 4}, 170.0, 179.0}}},
      {"bond primary, dihedral follower down to -180 from above",
       peroxide(-170.0),
       {"2-3=1.40", "1-2-3-4=180"},
       {{'R', {2, 3}, 1.456, 1.40}, {'D', {1, 2, 3, 4}, -170.0, 180.0}}},
      {"angle primary, bond followers",
       kWater,
       {"1-2-3=120", "1-2=1.0", "3-2=1.0", "--steps", "6"},
       {{'A', {1, 2, 3}, 104.5, 120.0}, {'R', {1, 2}, 0.96, 1.0}, {'R', {3, 2}, 0.96, 1.0}},
       0,
       6},
      {"bond primary, angle and dihedral followers",
       peroxide(112.5),
       {"2-3=1.50", "1-2-3=105", "4-3-2-1=90"},
       {{'R', {2, 3}, 1.456, 1.50},
        {'A', {1, 2, 3}, 99.8, 105.0},
        {'D', {4, 3, 2, 1}, 112.5, 90.0}}},
      {"dihedral primary through 0 with an angle follower",
       peroxide(30.0),
       {"1-2-3=95", "4-3-2-1=-30", "--primary", "2", "--steps", "12"},
       {{'A', {1, 2, 3}, 99.8, 95.0}, {'D', {4, 3, 2, 1}, 30.0, -30.0}},
       1,
       12},
  };
}

/// The numbers of a frozen line, each target read with its sign: "(X+1.5)" holds -1.5.
struct Frozen {
  std::string primary, follower;
  double primaryTarget, primaryDivisor, followerTarget, followerDivisor;
};

/// Runs kintrel on the case's structure, written into `dir`, with `options` before the
/// case's own arguments.
vorm_test::RunResult runCase(const Case& c, const vorm_test::TempDir& dir,
                             std::vector<std::string> options) {
  const std::string path = dir.file("mol.xyz");
  vorm_test::writeFile(path, vorm_test::xyzText(c.zmatrix, vorm_test::buildZMatrix(c.zmatrix)));
  options.insert(options.begin(), path);
  options.insert(options.end(), c.args.begin(), c.args.end());
  return vorm_test::runKintrel(options);
}

TEST(CoupledScan, BlockNumbersFollowFromTheGeometry) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    vorm_test::TempDir dir;
    const auto r = runCase(c, dir, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A subtraction of a negative number is written as an addition.
    EXPECT_EQ(r.out.find("--"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-+"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("+-"), std::string::npos) << r.out;

    const Coordinate& p = c.coordinates[c.primary];
    std::istringstream lines(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::string primaryName = vorm_test::expectScannedLine(line, p, c.steps, c.form);
    for (std::size_t i = 0; i < c.coordinates.size(); ++i) {
      if (i == c.primary) continue;
      const Coordinate& f = c.coordinates[i];
      SCOPED_TRACE(definition(f));
      ASSERT_TRUE(std::getline(lines, line));
      const std::string followerName = vorm_test::expectDefinitionLine(line, f, c.form);
      ASSERT_TRUE(std::getline(lines, line));
      vorm_test::expectFrozenLine(line, p, primaryName, f, followerName, c.form);
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

TEST(CoupledScan, TableColumnsFollowFromTheGeometry) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    vorm_test::TempDir dir;
    const auto r = runCase(c, dir, {"--show-table"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "# Kintrel bond table (primary index: " + std::to_string(c.primary + 1) + ")");
    std::getline(lines, line);
    EXPECT_EQ(line,
              "bond        var           current   equilibrium target      source    "
              "step      kind      units     ");
    for (std::size_t i = 0; i < c.coordinates.size(); ++i) {
      const Coordinate& coordinate = c.coordinates[i];
      SCOPED_TRACE(definition(coordinate));
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream words(line);
      std::string name, var, current, equilibrium, target, source, step, kind, units;
      words >> name >> var >> current >> equilibrium >> target >> source >> step >> kind;
      std::getline(words >> std::ws, units);
      units.erase(units.find_last_not_of(' ') + 1);
      EXPECT_NEAR(std::stod(current), coordinate.current, 6e-7);
      EXPECT_NEAR(std::stod(target), coordinate.target, 6e-7);
      EXPECT_NEAR(std::stod(step), change(coordinate) / c.steps, 6e-7);
      EXPECT_EQ(source, "explicit");
      // The units of the block's numbers for the coordinate.
      const auto unitName = [&coordinate](double unit) -> std::string {
        if (unit != 1.0) return coordinate.letter == 'R' ? "bohr" : "radians";
        return coordinate.letter == 'R' ? "Angstrom" : "degrees";
      };
      const std::string stepUnits = unitName(stepUnit(coordinate, c.form));
      const std::string termUnits = unitName(termUnit(coordinate, c.form));
      const bool primary = i == c.primary;
      EXPECT_EQ(units, stepUnits == termUnits || c.coordinates.size() == 1 ? stepUnits
                       : primary ? stepUnits + " (step), " + termUnits + " (frozen)"
                                 : termUnits);
      if (coordinate.letter == 'R') {
        EXPECT_NE(equilibrium, "-");
        EXPECT_EQ(kind, "bond");
      } else {
        EXPECT_EQ(equilibrium, "-");
        EXPECT_EQ(kind, coordinate.letter == 'A' ? "angle" : "dihedral");
      }
    }
  }
}

// Every frame shows every coordinate at the value its comment line gives, and that value
// lies the same fraction k/steps along each coordinate's way.
TEST(CoupledScan, PreviewFramesHaveTheirCommentValues) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    vorm_test::TempDir dir;
    const auto r = runCase(c, dir, {"--debug-xyz", dir.file("p.xyz")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream text(vorm_test::readFile(dir.file("p.xyz")));
    for (int k = 0; k <= c.steps; ++k) {
      SCOPED_TRACE(k);
      std::string comment;
      std::vector<Point> frame;
      ASSERT_TRUE(vorm_test::readFrame(text, comment, frame));
      EXPECT_EQ(
          comment.rfind(
              "Kintrel debug step=" + std::to_string(k) + "/" + std::to_string(c.steps) + " ", 0),
          0u)
          << comment;
      std::istringstream words(comment);
      std::string word;
      words >> word >> word >> word;  // "Kintrel", "debug", "step=k/n"
      for (const auto& coordinate : c.coordinates) {
        SCOPED_TRACE(definition(coordinate));
        ASSERT_TRUE(words >> word);
        const double shown = std::stod(word.substr(word.find('=') + 1));
        const double expected =
            coordinate.current + change(coordinate) * static_cast<double>(k) / c.steps;
        EXPECT_NEAR(gap(coordinate, shown, expected), 0.0, 6e-7) << comment;
        if (coordinate.letter == 'D') {
          EXPECT_TRUE(shown > -180.0 && shown <= 180.0) << comment;
        }
        EXPECT_NEAR(gap(coordinate, measured(coordinate, frame), shown), 0.0, 1e-6) << comment;
      }
      ASSERT_TRUE(words >> word);
      EXPECT_EQ(word, "mode=direct-gic");
    }
  }
}

}  // namespace
