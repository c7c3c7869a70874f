// Bond specifications, radii, variable names, number text and the GIC block.
#include "scan/coordinates.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace g16log = vorm::g16::log;
namespace scan = vorm::scan;

using ::testing::StrEq;
using ::testing::ThrowsMessage;

struct SpecCase {
  const char* text;
  int a;
  int b;
  std::optional<double> target;
};

const SpecCase kGoodSpecs[] = {
    {"4-58", 4, 58, std::nullopt}, {"4-58=1.2", 4, 58, 1.2},
    {"58-4", 58, 4, std::nullopt},  // order as written
    {"4-58=1.5e0", 4, 58, 1.5},    {"4-58=.5", 4, 58, 0.5},
    {"4-58=2", 4, 58, 2.0},        {"4-58=2.", 4, 58, 2.0},
    {"04-5", 4, 5, std::nullopt},  {"4-58=1E-1", 4, 58, 0.1},
};

TEST(ParseScanSpec, ReadsAtomsAndOptionalTarget) {
  for (const auto& c : kGoodSpecs) {
    SCOPED_TRACE(c.text);
    const auto spec = scan::parse_scan_spec(c.text);
    EXPECT_EQ(spec.atom_a, c.a);
    EXPECT_EQ(spec.atom_b, c.b);
    ASSERT_EQ(spec.target.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_DOUBLE_EQ(*spec.target, *c.target);
    }
  }
}

struct BadSpecCase {
  const char* text;
  std::string message;
};

std::string kAngleFormat(const std::string& text) {
  return "Invalid target angle in spec '" + text +
         "'; expected format: 1-2-3=109.5 (degrees, between 0 and 180)";
}

std::string kDihedralFormat(const std::string& text) {
  return "Invalid target dihedral in spec '" + text + "'; expected format: 1-2-3-4=-60 (degrees)";
}

const BadSpecCase kBadSpecs[] = {
    {"4-58=0", "Invalid target length in spec '4-58=0'; expected format: 4-58=1.2"},
    {"4-58=-1", "Invalid target length in spec '4-58=-1'; expected format: 4-58=1.2"},
    {"4-58=abc", "Invalid target length in spec '4-58=abc'; expected format: 4-58=1.2"},
    {"4-58=", "Invalid target length in spec '4-58='; expected format: 4-58=1.2"},
    {"4-58==1.2", "Invalid target length in spec '4-58==1.2'; expected format: 4-58=1.2"},
    {"4-58=1e999", "Invalid target length in spec '4-58=1e999'; expected format: 4-58=1.2"},
    {"4-58=inf", "Invalid target length in spec '4-58=inf'; expected format: 4-58=1.2"},
    {"4-58=nan", "Invalid target length in spec '4-58=nan'; expected format: 4-58=1.2"},
    // Every number uses its whole text: no trailing rest, comma, blank, sign or hexadecimal.
    {"4-58=1.2abc", "Invalid target length in spec '4-58=1.2abc'; expected format: 4-58=1.2"},
    {"4-58=1,5", "Invalid target length in spec '4-58=1,5'; expected format: 4-58=1.2"},
    {"4-58= 1.5", "Invalid target length in spec '4-58= 1.5'; expected format: 4-58=1.2"},
    {"4-58=1.5 ", "Invalid target length in spec '4-58=1.5 '; expected format: 4-58=1.2"},
    {"4-58=+1.5", "Invalid target length in spec '4-58=+1.5'; expected format: 4-58=1.2"},
    {"4-58=0x1p1", "Invalid target length in spec '4-58=0x1p1'; expected format: 4-58=1.2"},
    {"4-58=1e", "Invalid target length in spec '4-58=1e'; expected format: 4-58=1.2"},
    {"4-58=.", "Invalid target length in spec '4-58=.'; expected format: 4-58=1.2"},
    {"4-58=1.2.3", "Invalid target length in spec '4-58=1.2.3'; expected format: 4-58=1.2"},
    {"4=abc", "Invalid target length in spec '4=abc'; expected format: 4-58=1.2"},
    {"4=1.2", "Invalid scan spec '4=1.2'; expected format: 4-58 or 4-58=1.2"},
    {"458", "Invalid scan spec '458'; expected format: 4-58 or 4-58=1.2"},
    {"", "Invalid scan spec ''; expected format: 4-58 or 4-58=1.2"},
    // The target is read first, and all of it: "1.2-5" is no number.
    {"4=1.2-5", "Invalid target length in spec '4=1.2-5'; expected format: 4-58=1.2"},
    // Three atoms name an angle and four a dihedral: each needs a target, in its own range.
    {"4-58-60", "Angle and dihedral specifications need a target: 4-58-60"},
    {"1-2-3-4", "Angle and dihedral specifications need a target: 1-2-3-4"},
    {"4--5", "Invalid atom indices in spec: 4--5"},
    {"1-2-3=0", kAngleFormat("1-2-3=0")},
    {"1-2-3=180", kAngleFormat("1-2-3=180")},
    {"1-2-3=180.0001", kAngleFormat("1-2-3=180.0001")},
    {"1-2-3=-90", kAngleFormat("1-2-3=-90")},
    {"1-2-3=", kAngleFormat("1-2-3=")},
    {"1-2-3=abc", kAngleFormat("1-2-3=abc")},
    {"1-2-3=90x", kAngleFormat("1-2-3=90x")},
    {"1-2-3=9,5", kAngleFormat("1-2-3=9,5")},
    {"1-2-3=nan", kAngleFormat("1-2-3=nan")},
    {"1-2-3=1e999", kAngleFormat("1-2-3=1e999")},
    {"1-2-3= 90", kAngleFormat("1-2-3= 90")},
    {"1-2-3=0x5A", kAngleFormat("1-2-3=0x5A")},
    // The target is read first, by the rules the number of atoms sets.
    {"1-x-3=abc", kAngleFormat("1-x-3=abc")},
    {"1-2-3-4=", kDihedralFormat("1-2-3-4=")},
    {"1-2-3-4=--60", kDihedralFormat("1-2-3-4=--60")},
    {"1-2-3-4=+-60", kDihedralFormat("1-2-3-4=+-60")},
    {"1-2-3-4=-60 ", kDihedralFormat("1-2-3-4=-60 ")},
    {"1-2-3-4=inf", kDihedralFormat("1-2-3-4=inf")},
    {"1-2-3-4=-1e999", kDihedralFormat("1-2-3-4=-1e999")},
    {"1-2-3-4=60deg", kDihedralFormat("1-2-3-4=60deg")},
    {"1-2-3-4==60", kDihedralFormat("1-2-3-4==60")},
    {"1-2-x=90", "Invalid atom indices in spec: 1-2-x=90"},
    {"1-2-3-=90", "Invalid atom indices in spec: 1-2-3-=90"},
    {"1-2-3-04.0=90", "Invalid atom indices in spec: 1-2-3-04.0=90"},
    {"1-2-1=90", "Invalid scan spec: 1-2-1=90 (atoms must be positive and different)"},
    {"1-2-3-1=60", "Invalid scan spec: 1-2-3-1=60 (atoms must be positive and different)"},
    {"1-2-3-03=60", "Invalid scan spec: 1-2-3-03=60 (atoms must be positive and different)"},
    {"0-1-2=90", "Invalid scan spec: 0-1-2=90 (atoms must be positive and different)"},
    {"1-2-2", "Invalid scan spec: 1-2-2 (atoms must be positive and different)"},
    // Five atoms are nothing kintrel scans; that is said before any target is read.
    {"1-2-3-4-5=60",
     "Invalid scan spec '1-2-3-4-5=60'; expected format: 4-58, 4-58=1.2, 1-2-3=109.5 or "
     "1-2-3-4=-60"},
    {"1-2-3-4-5=x",
     "Invalid scan spec '1-2-3-4-5=x'; expected format: 4-58, 4-58=1.2, 1-2-3=109.5 or "
     "1-2-3-4=-60"},
    {"4-", "Invalid atom indices in spec: 4-"},
    {"x-58", "Invalid atom indices in spec: x-58"},
    {"a-b", "Invalid atom indices in spec: a-b"},
    {"4-99999999999", "Invalid atom indices in spec: 4-99999999999"},
    {"1.5-2", "Invalid atom indices in spec: 1.5-2"},
    {"1x-2y", "Invalid atom indices in spec: 1x-2y"},
    {" 4-58", "Invalid atom indices in spec:  4-58"},
    {"4 -58", "Invalid atom indices in spec: 4 -58"},
    {"+4-58", "Invalid atom indices in spec: +4-58"},
    {"4-+58", "Invalid atom indices in spec: 4-+58"},
    {"4-4", "Invalid scan spec: 4-4 (atoms must be positive and different)"},
    {"0-5", "Invalid scan spec: 0-5 (atoms must be positive and different)"},
    {"4-04", "Invalid scan spec: 4-04 (atoms must be positive and different)"},
};

struct ShapeCase {
  const char* text;
  scan::CoordinateKind kind;
  std::vector<int> atoms;
  std::optional<double> target;
};

// Targets of dihedrals come back in (-180, 180]; angles keep theirs.
const ShapeCase kShapes[] = {
    {"4-58=1.2", scan::CoordinateKind::kBondLength, {4, 58}, 1.2},
    {"4-58", scan::CoordinateKind::kBondLength, {4, 58}, std::nullopt},
    {"1-2-3=109.5", scan::CoordinateKind::kAngle, {1, 2, 3}, 109.5},
    {"3-2-1=60", scan::CoordinateKind::kAngle, {3, 2, 1}, 60.0},
    {"12-7-130=+0.5", scan::CoordinateKind::kAngle, {12, 7, 130}, 0.5},
    {"1-2-3=179.99", scan::CoordinateKind::kAngle, {1, 2, 3}, 179.99},
    {"1-2-3-4=-60", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, -60.0},
    {"4-3-2-1=60.5", scan::CoordinateKind::kDihedral, {4, 3, 2, 1}, 60.5},
    {"1-2-3-4=180", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=-180", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=540", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=270", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, -90.0},
    {"1-2-3-4=-190.5", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 169.5},
    {"1-2-3-4=360", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 0.0},
    {"1-2-3-4=-0", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 0.0},
    {"1-2-3-4=+1e2", scan::CoordinateKind::kDihedral, {1, 2, 3, 4}, 100.0},
    {"10-20-30-40=-179.999", scan::CoordinateKind::kDihedral, {10, 20, 30, 40}, -179.999},
};

TEST(ParseScanSpec, ReadsTheKindFromTheNumberOfAtoms) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.text);
    const auto spec = scan::parse_scan_spec(c.text);
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(scan::spec_atoms(spec), c.atoms);
    ASSERT_EQ(spec.target.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_NEAR(*spec.target, *c.target, 1e-12);
      // A zero target never prints as "-0.0".
      if (*c.target == 0.0) {
        EXPECT_FALSE(std::signbit(*spec.target));
      }
    }
  }
  const auto angle = scan::parse_scan_spec("5-6-7=100");
  EXPECT_EQ(angle.atom_a, 5);
  EXPECT_EQ(angle.atom_b, 6);
  EXPECT_EQ(angle.atom_c, 7);
  EXPECT_EQ(angle.atom_d, 0);
  EXPECT_EQ(scan::spec_label(angle), "5-6-7");
  EXPECT_EQ(scan::spec_label(scan::parse_scan_spec("9-8-7-6=1")), "9-8-7-6");
  EXPECT_EQ(scan::spec_label(scan::parse_scan_spec("58-4")), "58-4");
}

TEST(ParseScanSpec, RejectsMalformedSpecsWithTheirMessage) {
  for (const auto& c : kBadSpecs) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { (void)scan::parse_scan_spec(c.text); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

TEST(ParseCoordinateSpec, ReadsTheSameGrammarWithTheTargetOptional) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.text);
    const auto spec = scan::parse_coordinate_spec(c.text);
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(scan::spec_atoms(spec), c.atoms);
    EXPECT_EQ(spec.target.has_value(), c.target.has_value());
  }
  // Naming a coordinate needs no target, whatever its kind.
  const auto angle = scan::parse_coordinate_spec("4-58-60");
  EXPECT_EQ(angle.kind, scan::CoordinateKind::kAngle);
  EXPECT_EQ(scan::spec_atoms(angle), (std::vector<int>{4, 58, 60}));
  EXPECT_FALSE(angle.target.has_value());
  const auto dihedral = scan::parse_coordinate_spec("1-2-3-4");
  EXPECT_EQ(dihedral.kind, scan::CoordinateKind::kDihedral);
  EXPECT_FALSE(dihedral.target.has_value());
  const std::string missingTarget = "Angle and dihedral specifications need a target: ";
  for (const auto& c : kBadSpecs) {
    if (std::string(c.message).rfind(missingTarget, 0) == 0) continue;
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { (void)scan::parse_coordinate_spec(c.text); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

TEST(CompactDouble, TrimsTrailingZerosButKeepsOneAfterThePoint) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {1.25, "1.25"},
      {0.1234567, "0.123457"},
      {-0.11, "-0.11"},
      {0.0000004, "0.0"},
      {-0.0000004, "-0.0"},
      {0.0, "0.0"},
      {100.0, "100.0"},
      {-2.4785711, "-2.478571"},
      {1e20, "100000000000000000000.0"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(scan::compact_double(value), text);
  }
}

TEST(CompactDouble, LeavesTextWithoutPointUnchanged) {
  EXPECT_EQ(scan::compact_double(HUGE_VAL), "inf");
  EXPECT_EQ(scan::compact_double(-HUGE_VAL), "-inf");
}

TEST(MakeBondVarName, JoinsKindLetterElementsAndIndicesAsWritten) {
  std::vector<g16log::Atom> atoms(58, g16log::Atom{"H", 0, 0, 0});
  atoms[3].symbol = "C";
  atoms[11].symbol = "Cl";
  atoms[2].symbol = "Fe";
  atoms[0].symbol = "C";
  atoms[1].symbol = "O";
  EXPECT_EQ(scan::variable_name(atoms, {4, 58, std::nullopt}), "RC4H58");
  EXPECT_EQ(scan::variable_name(atoms, {58, 4, 1.1}), "RH58C4");
  EXPECT_EQ(scan::variable_name(atoms, {12, 3, std::nullopt}), "RCl12Fe3");
  EXPECT_EQ(scan::variable_name(atoms, scan::parse_scan_spec("1-2-5=120")), "AC1O2H5");
  EXPECT_EQ(scan::variable_name(atoms, scan::parse_scan_spec("3-4-1-12=-60")), "DFe3C4C1Cl12");
}

TEST(EquilibriumLength, SumsCovalentRadii) {
  EXPECT_DOUBLE_EQ(scan::equilibrium_length("C", "H"), 1.07);
  EXPECT_DOUBLE_EQ(scan::equilibrium_length("C", "C"), 1.52);
  EXPECT_DOUBLE_EQ(scan::equilibrium_length("Fe", "Cl"), 2.34);
  EXPECT_DOUBLE_EQ(scan::equilibrium_length("Cm", "U"), 3.65);
  EXPECT_EQ(scan::covalent_radii().size(), 96u);
}

TEST(EquilibriumLength, RejectsSymbolsOutsideTheTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"C", "Bq"}, {"X", "H"}, {"CL", "H"}, {"C1", "O"}, {"", "H"}, {"Bk", "C"},
  };
  for (const auto& c : cases) {
    const std::string a = c.first;
    const std::string b = c.second;
    SCOPED_TRACE(a + "-" + b);
    EXPECT_THAT(
        [&] { (void)scan::equilibrium_length(a, b); },
        ThrowsMessage<std::runtime_error>(StrEq("No radius data for pair: " + a + "-" + b)));
  }
}

TEST(Distance, IsEuclidean) {
  EXPECT_DOUBLE_EQ(scan::distance({"H", 0, 1.8, 0}, {"N", 0, 0, 3}), std::hypot(1.8, 3.0));
  EXPECT_DOUBLE_EQ(scan::distance({"C", 1, 2, 3}, {"C", 4, 6, 3}), 5.0);
}

TEST(CoordinateValues, MeasureBondsAnglesAndDihedrals) {
  // C1 at the origin, C2 on x, C3 in the xy plane at 120 degrees, H4 out of plane.
  const double s = std::sqrt(3.0) / 2.0;
  const std::vector<g16log::Atom> atoms = {
      {"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 2.25, 1.5 * s, 0}, {"H", 2.25, 1.5 * s, 1.0}};
  EXPECT_DOUBLE_EQ(scan::coordinate_value(atoms, scan::parse_scan_spec("1-2")), 1.5);
  EXPECT_NEAR(scan::coordinate_value(atoms, scan::parse_scan_spec("1-2-3=1")), 120.0, 1e-12);
  EXPECT_NEAR(scan::coordinate_value(atoms, scan::parse_scan_spec("3-2-1=1")), 120.0, 1e-12);
  // H4 sits above C3, a quarter turn out of the plane: +90 (ase.Atoms.get_dihedral agrees).
  EXPECT_NEAR(scan::coordinate_value(atoms, scan::parse_scan_spec("1-2-3-4=1")), 90.0, 1e-12);
  EXPECT_NEAR(scan::coordinate_value(atoms, scan::parse_scan_spec("4-3-2-1=1")), 90.0, 1e-12);
  // Straight and folded angles keep full precision; a trans dihedral reads 180, never -180.
  EXPECT_DOUBLE_EQ(scan::angle_degrees({"C", -1, 0, 0}, {"C", 0, 0, 0}, {"C", 2, 0, 0}), 180.0);
  EXPECT_DOUBLE_EQ(scan::angle_degrees({"C", 1, 0, 0}, {"C", 0, 0, 0}, {"C", 2, 0, 0}), 0.0);
  EXPECT_NEAR(scan::angle_degrees({"C", 1, 1e-9, 0}, {"C", 0, 0, 0}, {"C", 1, 0, 0}), 5.7e-8, 1e-9);
  EXPECT_DOUBLE_EQ(
      scan::dihedral_degrees({"H", 0, 1, 0}, {"C", 0, 0, 0}, {"C", 1, 0, 0}, {"H", 1, -1, -0.0}),
      180.0);
  EXPECT_THROW((void)scan::coordinate_value(atoms, scan::parse_scan_spec("1-2-5=1")),
               std::out_of_range);
}

TEST(WrapDegrees, BringsAnglesIntoHalfOpenTurn) {
  const std::pair<double, double> cases[] = {{180.0, 180.0},  {-180.0, 180.0}, {540.0, 180.0},
                                             {-540.0, 180.0}, {190.0, -170.0}, {-190.0, 170.0},
                                             {359.5, -0.5},   {-0.0, 0.0},     {720.25, 0.25}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_DOUBLE_EQ(scan::wrap_degrees(in), out);
  }
  EXPECT_FALSE(std::signbit(scan::wrap_degrees(-0.0)));
  EXPECT_DOUBLE_EQ(scan::coordinate_change(scan::CoordinateKind::kDihedral, 170, -170), 20.0);
  EXPECT_DOUBLE_EQ(scan::coordinate_change(scan::CoordinateKind::kDihedral, 10, -170), 180.0);
  EXPECT_DOUBLE_EQ(scan::coordinate_change(scan::CoordinateKind::kAngle, 170, 10), -160.0);
  EXPECT_NEAR(scan::printed_value(scan::CoordinateKind::kDihedral, -179.9999999), 180.0000001,
              1e-9);
  EXPECT_EQ(
      scan::compact_double(scan::printed_value(scan::CoordinateKind::kDihedral, -179.9999999)),
      "180.0");
}

}  // namespace
