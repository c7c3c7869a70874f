// The scan preview: bond lengths per scan point, atom moves and the trajectory text.
#include "scan/scan_preview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>  // for std::snprintf
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scan/request_error.hpp"
#include "support/internal_coordinates.hpp"
#include "support/test_support.hpp"

namespace {

namespace scan = vorm::scan;

using scan::ResolvedCoordinate;
using vorm::g16::log::Atom;

ResolvedCoordinate bond(int a, int b, double current, double target, const char* name) {
  ResolvedCoordinate info;
  info.spec.atom_a = a;
  info.spec.atom_b = b;
  info.current = current;
  info.equilibrium = target;
  info.target = target;
  info.var_name = name;
  return info;
}

const std::vector<Atom> kFourAtoms = {
    {"C", 0.0, 0.0, 0.0}, {"O", 2.5, 0.0, 0.0}, {"H", 0.0, 1.8, 0.0}, {"N", 0.0, 0.0, 3.0}};

std::vector<ResolvedCoordinate> workedBonds() {
  return {bond(1, 2, 2.5, 1.4, "RC1O2"), bond(3, 4, std::hypot(1.8, 3.0), 1.02, "RH3N4")};
}

TEST(BuildDebugXYZ, WritesOneFramePerScanPoint) {
  EXPECT_EQ(scan::preview_trajectory(kFourAtoms, workedBonds(), 2, 0),
            vorm_test::readFile(
                vorm_test::sourcePath("tests/fixtures/tool/four_atoms_debug_2_steps.xyz")));
}

TEST(BuildDebugXYZ, OneStepGivesStartAndTarget) {
  const std::string text = scan::preview_trajectory(kFourAtoms, workedBonds(), 1, 1);
  EXPECT_NE(text.find("step=0/1 RC1O2=2.5 RH3N4=3.498571 mode"), std::string::npos);
  EXPECT_NE(text.find("step=1/1 RC1O2=1.4 RH3N4=1.02 mode"), std::string::npos);
  EXPECT_EQ(text.find("step=2/1"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
}

// The frames a page draws are the trajectory's, atom for atom.
TEST(BuildDebugXYZ, FramesAreTheTrajectorysAtoms) {
  const auto frames = scan::preview_frames(kFourAtoms, workedBonds(), 2, 0);
  ASSERT_EQ(frames.size(), 3u);
  std::istringstream text(scan::preview_trajectory(kFourAtoms, workedBonds(), 2, 0));
  std::string line;
  for (const auto& frame : frames) {
    std::getline(text, line);
    std::getline(text, line);
    for (const Atom& atom : frame) {
      std::getline(text, line);
      char written[80];
      std::snprintf(written, sizeof written, "%s %.8f %.8f %.8f", atom.symbol.c_str(), atom.x,
                    atom.y, atom.z);
      EXPECT_EQ(line, written);
    }
  }
  EXPECT_FALSE(std::getline(text, line));
  // The same refusals: a coordinate outside the structure.
  try {
    (void)scan::preview_frames(kFourAtoms, {bond(1, 9, 2.0, 1.0, "RC1X9")}, 2, 0);
    ADD_FAILURE() << "no refusal";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Atom index out of range: 1-9 (the structure has 4 atoms)");
  }
}

// The size that decides whether a preview is written is known before it is built.
TEST(DebugXYZSize, CountsTheTextOfEveryFrame) {
  for (const int steps : {1, 2, 10, 999}) {
    SCOPED_TRACE(steps);
    const double built =
        static_cast<double>(scan::preview_trajectory(kFourAtoms, workedBonds(), steps, 0).size());
    const double counted = scan::preview_size(kFourAtoms, workedBonds(), steps);
    EXPECT_NEAR(counted, built, 0.05 * built);
  }
}

// A grid's size counts (steps + 1) x (grid steps + 1) frames and their longer comment lines.
TEST(DebugXYZSize, CountsEveryFrameOfAGrid) {
  for (const int steps : {1, 3, 40}) {
    SCOPED_TRACE(steps);
    const scan::GridAxis grid{1, steps + 2};
    const double built = static_cast<double>(
        scan::preview_trajectory(kFourAtoms, workedBonds(), steps, 0, grid).size());
    EXPECT_NEAR(scan::preview_size(kFourAtoms, workedBonds(), steps, grid), built, 0.05 * built);
  }
}

// Each axis moves on its own: a grid point's values are those of each axis's own scan.
TEST(ComputeDebugStepValues, EachAxisOfAGridMovesOnItsOwn) {
  std::vector<ResolvedCoordinate> bonds = workedBonds();
  bonds.push_back(bond(1, 3, 1.8, 1.2, "RC1H3"));
  bonds.push_back(bond(2, 4, std::hypot(2.5, 3.0), 2.0, "RO2N4"));
  const scan::GridAxis grid{2, 3};
  const std::vector<ResolvedCoordinate> first(bonds.begin(), bonds.begin() + 2);
  const std::vector<ResolvedCoordinate> second(bonds.begin() + 2, bonds.end());
  for (int l = 0; l <= 3; ++l) {
    for (int k = 0; k <= 5; ++k) {
      SCOPED_TRACE(std::to_string(k) + ", " + std::to_string(l));
      std::vector<double> expected = scan::preview_values(first, 1, 5, k);
      for (const double value : scan::preview_values(second, 0, 3, l)) expected.push_back(value);
      EXPECT_EQ(scan::grid_preview_values(bonds, 1, 5, grid, k, l), expected);
    }
  }
  struct Refusal {
    scan::GridAxis grid;
    const char* message;
    const char* argument;
  };
  const Refusal refusals[] = {
      {{1, 3}, "grid axis out of range", "grid"},  // the primary's own axis
      {{4, 3}, "grid axis out of range", "grid"},
      {{2, 0}, "grid_steps must be > 0", "grid_steps"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    try {
      (void)scan::grid_preview_values(bonds, 1, 5, refusal.grid, 0, 0);
      ADD_FAILURE() << "no error";
    } catch (const scan::RequestError& e) {
      EXPECT_STREQ(e.what(), refusal.message);
      EXPECT_EQ(e.argument(), refusal.argument);
    }
  }
}

TEST(ComputeDebugStepValues, FollowersCoverTheSameFractionAsThePrimary) {
  const auto bonds = workedBonds();
  for (int primary = 0; primary < 2; ++primary) {
    SCOPED_TRACE(primary);
    for (int k = 0; k <= 8; ++k) {
      const auto values = scan::preview_values(bonds, primary, 8, k);
      ASSERT_EQ(values.size(), 2u);
      for (std::size_t i = 0; i < 2; ++i) {
        const double fraction =
            (bonds[i].current - values[i]) / (bonds[i].current - bonds[i].target);
        EXPECT_NEAR(fraction, k / 8.0, 1e-12);
      }
    }
  }
}

TEST(ApplyDebugStep, AtomsPlacedFromAMovedAtomFollowIt) {
  // Bonds 1-2 and 2-3 on a line: bond 2 moves atom 2, and atom 1, placed from it by bond 1,
  // comes along.
  const std::vector<Atom> atoms = {{"C", 0, 0, 0}, {"C", 2, 0, 0}, {"C", 4, 0, 0}};
  const std::vector<ResolvedCoordinate> bonds = {bond(1, 2, 2.0, 1.5, "RC1C2"),
                                                 bond(2, 3, 2.0, 1.0, "RC2C3")};
  const auto moved = scan::preview_frame(atoms, bonds, {1.5, 1.0});
  EXPECT_DOUBLE_EQ(moved[1].x, 3.0);  // 1.0 from atom 3
  EXPECT_DOUBLE_EQ(moved[0].x, 1.5);  // still 1.5 from atom 2
  EXPECT_DOUBLE_EQ(moved[2].x, 4.0);
  EXPECT_DOUBLE_EQ(atoms[0].x, 0.0);  // the loaded atoms never change
}

TEST(ApplyDebugStep, FollowersFollowThroughAChain) {
  // Bonds 1-2, 2-3 and 3-4 in that order: each bond drags the atoms placed before it.
  const std::vector<Atom> atoms = {
      {"C", 0, 0, 0}, {"C", 0, 2, 0}, {"C", 0, 4, 0}, {"C", 0, 6, 0}, {"H", 9, 9, 9}};
  const std::vector<ResolvedCoordinate> bonds = {
      bond(1, 2, 2.0, 1.0, "RC1C2"), bond(2, 3, 2.0, 1.0, "RC2C3"), bond(3, 4, 2.0, 1.0, "RC3C4")};
  const auto moved = scan::preview_frame(atoms, bonds, {1.0, 1.0, 1.0});
  EXPECT_DOUBLE_EQ(moved[3].y, 6.0);
  EXPECT_DOUBLE_EQ(moved[2].y, 5.0);
  EXPECT_DOUBLE_EQ(moved[1].y, 4.0);
  EXPECT_DOUBLE_EQ(moved[0].y, 3.0);
  EXPECT_DOUBLE_EQ(moved[4].x, 9.0);  // in no bond: untouched
}

TEST(ApplyDebugStep, OnlyTheLatestPlacementOfAnAtomCounts) {
  // Atom 1 is placed from atom 2, then again from atom 3; when bond 2-4 then moves atom 2,
  // atom 1 stays with atom 3.
  const std::vector<Atom> atoms = {{"C", 0, 0, 0}, {"C", 2, 0, 0}, {"C", 0, 2, 0}, {"C", 4, 0, 0}};
  const std::vector<ResolvedCoordinate> bonds = {
      bond(1, 2, 2.0, 1.0, "RC1C2"), bond(1, 3, 2.0, 1.0, "RC1C3"), bond(2, 4, 2.0, 1.0, "RC2C4")};
  const auto moved = scan::preview_frame(atoms, bonds, {1.5, 1.5, 1.0});
  EXPECT_DOUBLE_EQ(moved[1].x, 3.0);
  EXPECT_NEAR(std::hypot(moved[0].x - moved[2].x, moved[0].y - moved[2].y), 1.5, 1e-12);
}

TEST(ApplyDebugStep, ABondCycleEndsWithoutMovingTheCurrentAnchor) {
  // A triangle cannot hold three arbitrary lengths; the frame is still finite and the last
  // bond has its length.
  const std::vector<Atom> atoms = {{"C", 0, 0, 0}, {"C", 2, 0, 0}, {"C", 1, 1.7, 0}};
  const std::vector<ResolvedCoordinate> bonds = {
      bond(1, 2, 2.0, 1.0, "RC1C2"), bond(2, 3, 2.0, 1.0, "RC2C3"), bond(3, 1, 2.0, 1.0, "RC3C1")};
  const auto moved = scan::preview_frame(atoms, bonds, {1.2, 1.3, 1.4});
  for (const auto& atom : moved) {
    EXPECT_TRUE(std::isfinite(atom.x) && std::isfinite(atom.y) && std::isfinite(atom.z));
  }
  EXPECT_NEAR(std::hypot(moved[2].x - moved[0].x, moved[2].y - moved[0].y), 1.4, 1e-12);
}

double gap(const Atom& a, const Atom& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// Bonds along a random tree (a chain when every atom hangs on the one before), each atom
// the first atom of at most one bond, in random order and direction: every bond ends at
// the length asked for.
TEST(ApplyDebugStep, EveryBondOfATreeHasItsLength) {
  std::mt19937 random(20240517);
  std::uniform_real_distribution<double> coordinate(-4.0, 4.0);
  std::uniform_real_distribution<double> length(0.7, 3.5);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const bool chain = trial % 4 == 0;
    const int count = 2 + static_cast<int>(random() % 11);
    std::vector<Atom> atoms;
    for (int i = 0; i < count + 2; ++i) {
      atoms.push_back({"C", coordinate(random), coordinate(random), coordinate(random)});
    }
    std::vector<ResolvedCoordinate> bonds;
    std::vector<bool> first(atoms.size(), false);
    for (int v = 1; v < count; ++v) {
      const int p = chain ? v - 1 : static_cast<int>(random() % static_cast<unsigned>(v));
      // The newer atom v is the first atom of no bond yet; the parent may already be.
      const bool parentFirst = random() % 2 == 0 && !first[static_cast<std::size_t>(p)];
      const int a = parentFirst ? p : v;
      const int b = parentFirst ? v : p;
      first[static_cast<std::size_t>(a)] = true;
      bonds.push_back(bond(a + 1, b + 1, 1.0, 2.0, "R"));
    }
    std::shuffle(bonds.begin(), bonds.end(), random);
    std::vector<double> values;
    for (std::size_t i = 0; i < bonds.size(); ++i) values.push_back(length(random));
    const auto moved = scan::preview_frame(atoms, bonds, values);
    for (std::size_t i = 0; i < bonds.size(); ++i) {
      const auto& a = moved[static_cast<std::size_t>(bonds[i].spec.atom_a - 1)];
      const auto& b = moved[static_cast<std::size_t>(bonds[i].spec.atom_b - 1)];
      EXPECT_NEAR(gap(a, b), values[i], 1e-9)
          << "bond " << bonds[i].spec.atom_a << "-" << bonds[i].spec.atom_b;
    }
    // Atoms in no bond stay where they were.
    EXPECT_DOUBLE_EQ(moved[static_cast<std::size_t>(count)].x,
                     atoms[static_cast<std::size_t>(count)].x);
  }
}

ResolvedCoordinate coordinate(const std::vector<int>& atoms) {
  ResolvedCoordinate info;
  info.spec.kind = atoms.size() == 2   ? scan::CoordinateKind::kBondLength
                   : atoms.size() == 3 ? scan::CoordinateKind::kAngle
                                       : scan::CoordinateKind::kDihedral;
  info.spec.atom_a = atoms[0];
  info.spec.atom_b = atoms[1];
  if (atoms.size() > 2) info.spec.atom_c = atoms[2];
  if (atoms.size() > 3) info.spec.atom_d = atoms[3];
  info.var_name = "X";
  return info;
}

vorm_test::Point point(const Atom& atom) { return {atom.x, atom.y, atom.z}; }

/// The value of a coordinate in a frame, measured by the test's own formulas.
double measured(const ResolvedCoordinate& c, const std::vector<Atom>& frame) {
  const auto at = [&frame](int number) {
    return point(frame.at(static_cast<std::size_t>(number - 1)));
  };
  switch (c.spec.kind) {
    case scan::CoordinateKind::kAngle:
      return vorm_test::measuredAngle(at(c.spec.atom_a), at(c.spec.atom_b), at(c.spec.atom_c));
    case scan::CoordinateKind::kDihedral:
      return vorm_test::measuredDihedral(at(c.spec.atom_a), at(c.spec.atom_b), at(c.spec.atom_c),
                                         at(c.spec.atom_d));
    case scan::CoordinateKind::kBondLength:
      break;
  }
  return vorm_test::length(at(c.spec.atom_a) - at(c.spec.atom_b));
}

// Bonds, angles and dihedrals along a random tree: every atom after the first brings one
// coordinate whose first atom it is, bonded to an earlier atom (the one before it, for a
// chain) and measured from further earlier atoms; given in random order. Every coordinate
// ends at its value, however the ones set later move the atoms it was set from.
TEST(ApplyDebugStep, EveryCoordinateOfATreeHasItsValue) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coordinate_value(-4.0, 4.0);
  std::uniform_real_distribution<double> length(0.7, 3.5);
  std::uniform_real_distribution<double> bend(15.0, 165.0);
  std::uniform_real_distribution<double> twist(-180.0, 180.0);
  int turned = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const bool chain = trial % 4 == 0;
    const int count = 3 + static_cast<int>(random() % 12);
    std::vector<Atom> atoms;
    for (int i = 0; i < count; ++i) {
      atoms.push_back(
          {"C", coordinate_value(random), coordinate_value(random), coordinate_value(random)});
    }
    std::vector<ResolvedCoordinate> coordinates;
    std::vector<double> values;
    for (int v = 1; v < count; ++v) {
      const int parent = chain ? v - 1 : static_cast<int>(random() % static_cast<unsigned>(v));
      std::vector<int> others;  // earlier atoms but the parent, in random order
      for (int u = 0; u < v; ++u) {
        if (u != parent) others.push_back(u + 1);
      }
      std::shuffle(others.begin(), others.end(), random);
      const std::size_t kind = random() % 3;
      std::vector<int> spec = {v + 1, parent + 1};
      if (kind >= 1 && others.size() >= kind) {
        spec.insert(spec.end(), others.begin(), others.begin() + static_cast<std::ptrdiff_t>(kind));
      }
      coordinates.push_back(coordinate(spec));
      values.push_back(spec.size() == 2   ? length(random)
                       : spec.size() == 3 ? bend(random)
                                          : twist(random));
      turned += spec.size() > 2 ? 1 : 0;
    }
    std::vector<std::size_t> order(coordinates.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<ResolvedCoordinate> shuffled;
    std::vector<double> shuffledValues;
    for (const std::size_t i : order) {
      shuffled.push_back(coordinates[i]);
      shuffledValues.push_back(values[i]);
    }
    const auto moved = scan::preview_frame(atoms, shuffled, shuffledValues);
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
      const double miss = measured(shuffled[i], moved) - shuffledValues[i];
      const bool dihedral = shuffled[i].spec.kind == scan::CoordinateKind::kDihedral;
      EXPECT_NEAR(dihedral ? vorm_test::turn180(miss) : miss, 0.0, 1e-8)
          << scan::spec_label(shuffled[i].spec);
    }
  }
  EXPECT_GT(turned, 1000);  // the trees did hold angles and dihedrals
}

// Three atoms in line give no plane to turn in: any axis through b perpendicular to the
// line serves, straight or folded back, and the first atom keeps its distance from b.
TEST(ApplyDebugStep, AnglesInLineTurnAboutAnyPerpendicular) {
  const std::vector<std::vector<Atom>> lines = {
      {{"H", -1, 0, 0}, {"C", 0, 0, 0}, {"N", 2, 0, 0}},       // 180 degrees
      {{"H", 0.5, 0.5, 0.5}, {"C", 0, 0, 0}, {"N", 2, 2, 2}},  // 0 degrees
      {{"H", 0, 0, 3}, {"C", 0, 0, 1}, {"N", 0, 0, -4}},       // 180, along z
  };
  for (const auto& atoms : lines) {
    for (const double value : {120.0, 60.0, 1.5}) {
      const auto moved = scan::preview_frame(atoms, {coordinate({1, 2, 3})}, {value});
      SCOPED_TRACE(value);
      EXPECT_NEAR(measured(coordinate({1, 2, 3}), moved), value, 1e-9);
      EXPECT_NEAR(gap(moved[0], moved[1]), gap(atoms[0], atoms[1]), 1e-12);
      EXPECT_DOUBLE_EQ(moved[2].x, atoms[2].x);
    }
  }
}

TEST(ApplyDebugStep, ReversedBondMovesItsFirstAtom) {
  const std::vector<Atom> atoms = {{"C", 0, 0, 0}, {"C", 0, 2, 0}, {"H", 7, 7, 7}};
  const auto moved = scan::preview_frame(atoms, {bond(2, 1, 2.0, 1.2, "RC2C1")}, {1.2});
  EXPECT_DOUBLE_EQ(moved[0].y, 0.0);
  EXPECT_DOUBLE_EQ(moved[1].y, 1.2);
  EXPECT_DOUBLE_EQ(moved[2].x, 7.0);  // first atom of no bond: untouched
}

TEST(ApplyDebugStep, CoincidingAtomsStayPutInsteadOfBecomingNaN) {
  const std::vector<Atom> atoms = {{"C", 1, 1, 1}, {"O", 1, 1, 1}, {"H", 3, 1, 1}};
  const std::vector<ResolvedCoordinate> bonds = {bond(3, 1, 2.0, 1.0, "RH3C1"),
                                                 bond(1, 2, 0.0, 1.2, "RC1O2")};
  const std::string text = scan::preview_trajectory(atoms, bonds, 2, 0);
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_NE(text.find("C 1.00000000 1.00000000 1.00000000\nO 1.00000000 1.00000000 1.00000000\n"
                      "H 2.00000000 1.00000000 1.00000000\n"),
            std::string::npos)
      << text;
}

}  // namespace
