// The coordinates of the scan tests as numbers worked out apart from the tool: each one's
// change the short way round, the units a block of each --gic-form writes it in, its
// definition there, and its value measured on a frame.
#ifndef VORM_TESTS_SUPPORT_SCAN_COORDINATES_HPP
#define VORM_TESTS_SUPPORT_SCAN_COORDINATES_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <istream>
#include <regex>
#include <string>
#include <vector>

#include "support/internal_coordinates.hpp"

namespace vorm_test {

constexpr double kBohr = 0.529177210903;  // Angstrom

/// A coordinate of a scan as a test builds it.
struct ScanCoordinate {
  char letter;  // R, A or D
  std::vector<int> atoms;
  double current;  // as built
  double target;   // as the tool keeps it: dihedrals in (-180, 180]
  int axis = 1;    // 2 for a grid's second axis
};

/// The way from the current value to the target, a dihedral's the short way round.
inline double change(const ScanCoordinate& c) {
  return c.letter == 'D' ? turn180(c.target - c.current) : c.target - c.current;
}

/// The bohr for a bond, the radian for an angle or a dihedral.
inline double internalUnit(const ScanCoordinate& c) {
  return c.letter == 'R' ? kBohr : 180.0 / kPi;
}

/// One unit of the block's step for the coordinate, in the units people use.
inline double stepUnit(const ScanCoordinate& c, const std::string& form) {
  return form == "bohr" ? internalUnit(c) : 1.0;
}

/// One unit of the coordinate's target and divisor in a frozen combination: a plain dihedral
/// enters it in radians in the converted form.
inline double termUnit(const ScanCoordinate& c, const std::string& form) {
  return form == "converted" && c.letter == 'D' ? internalUnit(c) : stepUnit(c, form);
}

/// The definition as the form writes it: the converted form scales bonds and angles into
/// Angstrom and degrees.
inline std::string definition(const ScanCoordinate& c, const std::string& form = "") {
  std::string text(1, c.letter);
  text += "(";
  for (std::size_t i = 0; i < c.atoms.size(); ++i) {
    text += (i ? "," : "") + std::to_string(c.atoms[i]);
  }
  text += ")";
  if (form == "converted" && c.letter == 'R') text += "*0.529177210903";
  if (form == "converted" && c.letter == 'A') text += "*57.2957795131";
  return text;
}

/// The value of a coordinate in a frame, measured here.
inline double measured(const ScanCoordinate& c, const std::vector<Point>& frame) {
  const auto at = [&frame](int number) { return frame.at(static_cast<std::size_t>(number - 1)); };
  if (c.letter == 'R') return length(at(c.atoms[0]) - at(c.atoms[1]));
  if (c.letter == 'A') return measuredAngle(at(c.atoms[0]), at(c.atoms[1]), at(c.atoms[2]));
  return measuredDihedral(at(c.atoms[0]), at(c.atoms[1]), at(c.atoms[2]), at(c.atoms[3]));
}

/// Difference of two values of a coordinate, a dihedral's taken round the circle.
inline double gap(const ScanCoordinate& c, double a, double b) {
  return c.letter == 'D' ? turn180(a - b) : a - b;
}

/// Reads the next frame of a preview trajectory: its comment line and its atoms' positions.
/// False at the end of the text.
inline bool readFrame(std::istream& text, std::string& comment, std::vector<Point>& frame) {
  std::size_t count = 0;
  if (!(text >> count)) return false;
  std::string line;
  std::getline(text, line);
  std::getline(text, comment);
  frame.assign(count, Point{});
  for (auto& atom : frame) {
    std::string element;
    text >> element >> atom.x >> atom.y >> atom.z;
  }
  std::getline(text, line);
  return true;
}

/// Expects `actual` within the six decimals the block prints.
inline void expectPrinted(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 6e-7) << what;
}

/// The lines of a GIC block, read by patterns of this file: a scanned line, a definition, a
/// frozen combination of two terms "(NAME-target)/divisor", a negative target added.
struct BlockPatterns {
  std::regex scanned;
  std::regex defined;
  std::regex frozen;
};

inline const BlockPatterns& blockPatterns() {
  static const std::string coordinate = R"((\w\([0-9,]+\)(?:\*[0-9.]+)?))";
  static const std::string term = R"(\((\w+)([-+])([0-9]+\.[0-9]+)\)/(-?[0-9]+\.[0-9]+))";
  static const BlockPatterns patterns = {
      std::regex(R"((\w+)\(NSteps=([0-9]+),StepSize=(-?[0-9]+\.[0-9]+)\)=)" + coordinate),
      std::regex(R"((\w+)=)" + coordinate),
      std::regex("F([0-9]+)\\(Frozen\\)=" + term + "-" + term)};
  return patterns;
}

/// Checks the block's scanned line for `p`, scanned in `steps` steps: its steps, its step size
/// from the geometry in the form's units, its definition. Returns its variable's name, empty
/// when the line is no scanned line.
inline std::string expectScannedLine(const std::string& line, const ScanCoordinate& p, int steps,
                                     const std::string& form) {
  std::smatch m;
  if (!std::regex_match(line, m, blockPatterns().scanned)) {
    ADD_FAILURE() << "no scanned line: " << line;
    return {};
  }
  EXPECT_EQ(std::stoi(m[2]), steps);
  expectPrinted(std::stod(m[3]), change(p) / stepUnit(p, form) / steps, "step size");
  EXPECT_EQ(m[4], definition(p, form));
  return m[1];
}

/// Checks a follower's definition line; returns its name, empty when the line is none.
inline std::string expectDefinitionLine(const std::string& line, const ScanCoordinate& f,
                                        const std::string& form) {
  std::smatch m;
  if (!std::regex_match(line, m, blockPatterns().defined)) {
    ADD_FAILURE() << "no definition: " << line;
    return {};
  }
  EXPECT_EQ(m[2], definition(f, form));
  return m[1];
}

/// Checks the frozen combination that ties follower `f` to the scanned `p`, by their names:
/// each term's target and divisor from the geometry in the form's units, each target read
/// with its sign ("(X+1.5)" holds -1.5). Returns k of its name F<k>, 0 when the line is none.
inline int expectFrozenLine(const std::string& line, const ScanCoordinate& p,
                            const std::string& primaryName, const ScanCoordinate& f,
                            const std::string& followerName, const std::string& form) {
  std::smatch m;
  if (!std::regex_match(line, m, blockPatterns().frozen)) {
    ADD_FAILURE() << "no frozen combination: " << line;
    return 0;
  }
  const auto signedTarget = [](const std::string& sign, const std::string& number) {
    return sign == "-" ? std::stod(number) : -std::stod(number);
  };
  EXPECT_EQ(m[2], primaryName);
  const double unitP = termUnit(p, form);
  const double endP = (p.current + change(p)) / unitP;
  expectPrinted(signedTarget(m[3], m[4]), endP, "primary target");
  expectPrinted(std::stod(m[5]), p.current / unitP - endP, "primary divisor");
  EXPECT_EQ(m[6], followerName);
  const double unitF = termUnit(f, form);
  const double endF = (f.current + change(f)) / unitF;
  expectPrinted(signedTarget(m[7], m[8]), endF, "follower target");
  expectPrinted(std::stod(m[9]), f.current / unitF - endF, "follower divisor");
  return std::stoi(m[1]);
}

}  // namespace vorm_test

#endif  // VORM_TESTS_SUPPORT_SCAN_COORDINATES_HPP
