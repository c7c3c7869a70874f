// Bond specifications, radii, variable names, number text and the GIC block.
#include "tool/bond_scan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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
    const auto spec = kintrel::parseScanSpec(c.text);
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
  kintrel::CoordinateKind kind;
  std::vector<int> atoms;
  std::optional<double> target;
};

// Targets of dihedrals come back in (-180, 180]; angles keep theirs.
const ShapeCase kShapes[] = {
    {"4-58=1.2", kintrel::CoordinateKind::kBondLength, {4, 58}, 1.2},
    {"4-58", kintrel::CoordinateKind::kBondLength, {4, 58}, std::nullopt},
    {"1-2-3=109.5", kintrel::CoordinateKind::kAngle, {1, 2, 3}, 109.5},
    {"3-2-1=60", kintrel::CoordinateKind::kAngle, {3, 2, 1}, 60.0},
    {"12-7-130=+0.5", kintrel::CoordinateKind::kAngle, {12, 7, 130}, 0.5},
    {"1-2-3=179.99", kintrel::CoordinateKind::kAngle, {1, 2, 3}, 179.99},
    {"1-2-3-4=-60", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, -60.0},
    {"4-3-2-1=60.5", kintrel::CoordinateKind::kDihedral, {4, 3, 2, 1}, 60.5},
    {"1-2-3-4=180", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=-180", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=540", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 180.0},
    {"1-2-3-4=270", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, -90.0},
    {"1-2-3-4=-190.5", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 169.5},
    {"1-2-3-4=360", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 0.0},
    {"1-2-3-4=-0", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 0.0},
    {"1-2-3-4=+1e2", kintrel::CoordinateKind::kDihedral, {1, 2, 3, 4}, 100.0},
    {"10-20-30-40=-179.999", kintrel::CoordinateKind::kDihedral, {10, 20, 30, 40}, -179.999},
};

TEST(ParseScanSpec, ReadsTheKindFromTheNumberOfAtoms) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.text);
    const auto spec = kintrel::parseScanSpec(c.text);
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(kintrel::specAtoms(spec), c.atoms);
    ASSERT_EQ(spec.target.has_value(), c.target.has_value());
    if (c.target) {
      EXPECT_NEAR(*spec.target, *c.target, 1e-12);
      // A zero target never prints as "-0.0".
      if (*c.target == 0.0) {
        EXPECT_FALSE(std::signbit(*spec.target));
      }
    }
  }
  const auto angle = kintrel::parseScanSpec("5-6-7=100");
  EXPECT_EQ(angle.atom_a, 5);
  EXPECT_EQ(angle.atom_b, 6);
  EXPECT_EQ(angle.atom_c, 7);
  EXPECT_EQ(angle.atom_d, 0);
  EXPECT_EQ(kintrel::specLabel(angle), "5-6-7");
  EXPECT_EQ(kintrel::specLabel(kintrel::parseScanSpec("9-8-7-6=1")), "9-8-7-6");
  EXPECT_EQ(kintrel::specLabel(kintrel::parseScanSpec("58-4")), "58-4");
}

TEST(ParseScanSpec, RejectsMalformedSpecsWithTheirMessage) {
  for (const auto& c : kBadSpecs) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { (void)kintrel::parseScanSpec(c.text); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

TEST(ParseCoordinateSpec, ReadsTheSameGrammarWithTheTargetOptional) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.text);
    const auto spec = kintrel::parseCoordinateSpec(c.text);
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(kintrel::specAtoms(spec), c.atoms);
    EXPECT_EQ(spec.target.has_value(), c.target.has_value());
  }
  // Naming a coordinate needs no target, whatever its kind.
  const auto angle = kintrel::parseCoordinateSpec("4-58-60");
  EXPECT_EQ(angle.kind, kintrel::CoordinateKind::kAngle);
  EXPECT_EQ(kintrel::specAtoms(angle), (std::vector<int>{4, 58, 60}));
  EXPECT_FALSE(angle.target.has_value());
  const auto dihedral = kintrel::parseCoordinateSpec("1-2-3-4");
  EXPECT_EQ(dihedral.kind, kintrel::CoordinateKind::kDihedral);
  EXPECT_FALSE(dihedral.target.has_value());
  const std::string missingTarget = "Angle and dihedral specifications need a target: ";
  for (const auto& c : kBadSpecs) {
    if (std::string(c.message).rfind(missingTarget, 0) == 0) continue;
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { (void)kintrel::parseCoordinateSpec(c.text); },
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
    EXPECT_EQ(kintrel::compactDouble(value), text);
  }
}

TEST(CompactDouble, LeavesTextWithoutPointUnchanged) {
  EXPECT_EQ(kintrel::compactDouble(HUGE_VAL), "inf");
  EXPECT_EQ(kintrel::compactDouble(-HUGE_VAL), "-inf");
}

TEST(MakeBondVarName, JoinsKindLetterElementsAndIndicesAsWritten) {
  std::vector<kintrel::AtomRec> atoms(58, kintrel::AtomRec{"H", 0, 0, 0});
  atoms[3].element = "C";
  atoms[11].element = "Cl";
  atoms[2].element = "Fe";
  atoms[0].element = "C";
  atoms[1].element = "O";
  EXPECT_EQ(kintrel::makeBondVarName(atoms, {4, 58, std::nullopt}), "RC4H58");
  EXPECT_EQ(kintrel::makeBondVarName(atoms, {58, 4, 1.1}), "RH58C4");
  EXPECT_EQ(kintrel::makeBondVarName(atoms, {12, 3, std::nullopt}), "RCl12Fe3");
  EXPECT_EQ(kintrel::makeBondVarName(atoms, kintrel::parseScanSpec("1-2-5=120")), "AC1O2H5");
  EXPECT_EQ(kintrel::makeBondVarName(atoms, kintrel::parseScanSpec("3-4-1-12=-60")),
            "DFe3C4C1Cl12");
}

TEST(EquilibriumLength, SumsCovalentRadii) {
  EXPECT_DOUBLE_EQ(kintrel::equilibriumLength("C", "H"), 1.07);
  EXPECT_DOUBLE_EQ(kintrel::equilibriumLength("C", "C"), 1.52);
  EXPECT_DOUBLE_EQ(kintrel::equilibriumLength("Fe", "Cl"), 2.34);
  EXPECT_DOUBLE_EQ(kintrel::equilibriumLength("Cm", "U"), 3.65);
  EXPECT_EQ(kintrel::vdwRadii().size(), 96u);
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
        [&] { (void)kintrel::equilibriumLength(a, b); },
        ThrowsMessage<std::runtime_error>(StrEq("No radius data for pair: " + a + "-" + b)));
  }
}

TEST(Distance, IsEuclidean) {
  EXPECT_DOUBLE_EQ(kintrel::distance({"H", 0, 1.8, 0}, {"N", 0, 0, 3}), std::hypot(1.8, 3.0));
  EXPECT_DOUBLE_EQ(kintrel::distance({"C", 1, 2, 3}, {"C", 4, 6, 3}), 5.0);
}

kintrel::BondScanInfo bond(int a, int b, double current, double target, const char* name,
                           bool explicitTarget = false) {
  kintrel::BondScanInfo info;
  info.spec.atom_a = a;
  info.spec.atom_b = b;
  if (explicitTarget) info.spec.target = target;
  info.current = current;
  info.equilibrium = target;
  info.target = target;
  info.var_name = name;
  return info;
}

// The four-atom worked example: C-O from 2.5 to 1.4, H-N from sqrt(1.8^2+3^2) to 1.02.
std::vector<kintrel::BondScanInfo> workedExample() {
  return {bond(1, 2, 2.5, 1.4, "RC1O2", true), bond(3, 4, std::hypot(1.8, 3.0), 1.02, "RH3N4")};
}

// Gaussian reads StepSize and the constants of a frozen combination in bohr. The worked
// example by hand, with 1 Angstrom = 1/0.529177210903 bohr = 1.8897261 bohr:
//   step     (1.4 - 2.5) / 10 = -0.11 A     -> -0.11 / 0.529177210903 = -0.2078699 bohr
//   target P 1.4 A                          -> 2.6456166 bohr
//   divisor  2.5 - 1.4 = 1.1 A              -> 2.0786987 bohr
//   target F 1.02 A                         -> 1.9275206 bohr
//   divisor  sqrt(1.8^2 + 3^2) - 1.02 = 2.4785711 A -> 4.6838206 bohr
TEST(GenerateGIC, WritesTheWorkedExampleInBohr) {
  EXPECT_EQ(kintrel::generateGIC(workedExample(), 0, 10),
            "RC1O2(NSteps=10,StepSize=-0.20787)=R(1,2)\n"
            "RH3N4=R(3,4)\n"
            "F1(Frozen)=(RC1O2-2.645617)/2.078699-(RH3N4-1.927521)/4.683821\n");
  // The H-N step: -2.4785711 / 10 A = -0.2478571 A -> -0.4683821 bohr.
  EXPECT_EQ(kintrel::generateGIC(workedExample(), 1, 10, kintrel::StepUnits::kAtomic),
            "RH3N4(NSteps=10,StepSize=-0.468382)=R(3,4)\n"
            "RC1O2=R(1,2)\n"
            "F1(Frozen)=(RH3N4-1.927521)/4.683821-(RC1O2-2.645617)/2.078699\n");
}

// The block of a build that reads steps in the input's units: the text as it always was.
TEST(GenerateGIC, KeepsAngstromWhenAskedTo) {
  EXPECT_EQ(kintrel::generateGIC(workedExample(), 0, 10, kintrel::StepUnits::kAsRead),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
            "RH3N4=R(3,4)\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n");
  EXPECT_EQ(kintrel::generateGIC(workedExample(), 1, 10, kintrel::StepUnits::kAsRead),
            "RH3N4(NSteps=10,StepSize=-0.247857)=R(3,4)\n"
            "RC1O2=R(1,2)\n"
            "F1(Frozen)=(RH3N4-1.02)/2.478571-(RC1O2-1.4)/1.1\n");
}

TEST(BlockUnitSize, IsTheBohrForLengthsInAtomicUnits) {
  EXPECT_EQ(
      kintrel::blockUnitSize(kintrel::CoordinateKind::kBondLength, kintrel::StepUnits::kAtomic),
      0.529177210903);
  EXPECT_EQ(
      kintrel::blockUnitSize(kintrel::CoordinateKind::kBondLength, kintrel::StepUnits::kAsRead),
      1.0);
}

// Lengths in Angstrom and the blocks they give in bohr and as read; every bohr number is
// the Angstrom one divided by 0.529177210903, rounded to six decimals.
struct BlockCase {
  const char* name;
  std::vector<kintrel::BondScanInfo> bonds;
  int primary;
  int steps;
  const char* bohr;
  const char* angstrom;
};

std::vector<BlockCase> blockCases() {
  const std::vector<kintrel::BondScanInfo> three = {
      bond(1, 2, 2.0, 1.5, "RC1C2"), bond(3, 4, 1.0, 2.0, "RC3H4"), bond(5, 6, 3.0, 1.0, "RO5H6")};
  return {
      // 1.1 A / 11 = 0.1 A = 0.1889726 bohr, upwards.
      {"single bond lengthening",
       {bond(2, 7, 1.2, 2.3, "RC2C7")},
       0,
       11,
       "RC2C7(NSteps=11,StepSize=0.188973)=R(2,7)\n",
       "RC2C7(NSteps=11,StepSize=0.1)=R(2,7)\n"},
      // 2.0 A = 3.7794522 bohr, 1.5 A = 2.8345892 bohr, 1.0 A = 1.8897261 bohr.
      {"middle primary", three, 1, 4,
       "RC3H4(NSteps=4,StepSize=0.472432)=R(3,4)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RC3H4-3.779452)/-1.889726-(RC1C2-2.834589)/0.944863\n"
       "RO5H6=R(5,6)\n"
       "F2(Frozen)=(RC3H4-3.779452)/-1.889726-(RO5H6-1.889726)/3.779452\n",
       "RC3H4(NSteps=4,StepSize=0.25)=R(3,4)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RC3H4-2.0)/-1.0-(RC1C2-1.5)/0.5\n"
       "RO5H6=R(5,6)\n"
       "F2(Frozen)=(RC3H4-2.0)/-1.0-(RO5H6-1.0)/2.0\n"},
      {"last primary, one step", three, 2, 1,
       "RO5H6(NSteps=1,StepSize=-3.779452)=R(5,6)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RO5H6-1.889726)/3.779452-(RC1C2-2.834589)/0.944863\n"
       "RC3H4=R(3,4)\n"
       "F2(Frozen)=(RO5H6-1.889726)/3.779452-(RC3H4-3.779452)/-1.889726\n",
       "RO5H6(NSteps=1,StepSize=-2.0)=R(5,6)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RO5H6-1.0)/2.0-(RC1C2-1.5)/0.5\n"
       "RC3H4=R(3,4)\n"
       "F2(Frozen)=(RO5H6-1.0)/2.0-(RC3H4-2.0)/-1.0\n"},
      // -0.5 A / 19 = -0.0263158 A = -0.0497296 bohr.
      {"first primary, 19 steps", three, 0, 19,
       "RC1C2(NSteps=19,StepSize=-0.04973)=R(1,2)\n"
       "RC3H4=R(3,4)\n"
       "F1(Frozen)=(RC1C2-2.834589)/0.944863-(RC3H4-3.779452)/-1.889726\n"
       "RO5H6=R(5,6)\n"
       "F2(Frozen)=(RC1C2-2.834589)/0.944863-(RO5H6-1.889726)/3.779452\n",
       "RC1C2(NSteps=19,StepSize=-0.026316)=R(1,2)\n"
       "RC3H4=R(3,4)\n"
       "F1(Frozen)=(RC1C2-1.5)/0.5-(RC3H4-2.0)/-1.0\n"
       "RO5H6=R(5,6)\n"
       "F2(Frozen)=(RC1C2-1.5)/0.5-(RO5H6-1.0)/2.0\n"},
      // The same bond twice is not checked; both follow the units.
      {"same bond twice",
       {bond(1, 2, 2.0, 1.5, "RC1C2"), bond(1, 2, 2.0, 1.0, "RC1C2")},
       0,
       5,
       "RC1C2(NSteps=5,StepSize=-0.188973)=R(1,2)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RC1C2-2.834589)/0.944863-(RC1C2-1.889726)/1.889726\n",
       "RC1C2(NSteps=5,StepSize=-0.1)=R(1,2)\n"
       "RC1C2=R(1,2)\n"
       "F1(Frozen)=(RC1C2-1.5)/0.5-(RC1C2-1.0)/1.0\n"},
  };
}

TEST(GenerateGIC, WritesEveryNumberInTheChosenUnits) {
  for (const auto& c : blockCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kintrel::generateGIC(c.bonds, c.primary, c.steps), c.bohr);
    EXPECT_EQ(kintrel::generateGIC(c.bonds, c.primary, c.steps, kintrel::StepUnits::kAsRead),
              c.angstrom);
  }
}

// A change that prints as zero with six decimals would scan in steps of 0.0 and divide by
// 0.0 in the frozen lines, so such a bond counts as already at its target.
TEST(GenerateGIC, RejectsBondsWhoseChangePrintsAsZero) {
  struct Case {
    std::vector<kintrel::BondScanInfo> bonds;
    int primary;
    const char* message;
  };
  const Case cases[] = {
      {{bond(1, 2, 2.5, 2.5, "RC1O2")}, 0, "Primary bond (atoms 1-2) already at target length 2.5"},
      {{bond(1, 2, 2.5, 2.5 + 1e-9, "RC1O2")},
       0,
       "Primary bond (atoms 1-2) already at target length 2.5"},
      {{bond(1, 2, 2.5, 2.5 - 4.9e-7, "RC1O2")},
       0,
       "Primary bond (atoms 1-2) already at target length 2.5"},
      {{bond(1, 2, 2.5, 1.4, "RC1O2"), bond(4, 3, 1.02, 1.02, "RN4H3")},
       0,
       "Follower bond (atoms 4-3) already at target length 1.02"},
      {{bond(4, 3, 1.02 + 3e-7, 1.02, "RN4H3"), bond(1, 2, 2.5, 1.4, "RC1O2")},
       1,
       "Follower bond (atoms 4-3) already at target length 1.02"},
      // The primary is checked first, whatever its position.
      {{bond(4, 3, 1.02, 1.02, "RN4H3"), bond(1, 2, 2.5, 2.5, "RC1O2")},
       1,
       "Primary bond (atoms 1-2) already at target length 2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Judged and reported in Angstrom whatever the block's units.
    for (const auto units : {kintrel::StepUnits::kAtomic, kintrel::StepUnits::kAsRead}) {
      EXPECT_THAT([&] { (void)kintrel::generateGIC(c.bonds, c.primary, 10, units); },
                  ThrowsMessage<std::runtime_error>(StrEq(c.message)));
    }
  }
}

TEST(GenerateGIC, AcceptsTheSmallestChangeThatPrints) {
  // 6e-7 A is 1.13e-6 bohr: both print as one millionth.
  for (const auto units : {kintrel::StepUnits::kAtomic, kintrel::StepUnits::kAsRead}) {
    EXPECT_EQ(kintrel::generateGIC({bond(1, 2, 2.5, 2.5 + 6e-7, "RC1O2")}, 0, 1, units),
              "RC1O2(NSteps=1,StepSize=0.000001)=R(1,2)\n");
  }
}

/// An angle (three atoms) or dihedral (four) with the given values in degrees.
kintrel::BondScanInfo turn(std::vector<int> atoms, double current, double target,
                           const char* name) {
  kintrel::BondScanInfo info;
  info.spec.kind =
      atoms.size() == 3 ? kintrel::CoordinateKind::kAngle : kintrel::CoordinateKind::kDihedral;
  info.spec.atom_a = atoms[0];
  info.spec.atom_b = atoms[1];
  info.spec.atom_c = atoms[2];
  if (atoms.size() > 3) info.spec.atom_d = atoms[3];
  info.spec.target = target;
  info.current = current;
  info.equilibrium = std::nan("");
  info.target = target;
  info.var_name = name;
  return info;
}

TEST(BlockUnitSize, IsTheRadianForAnglesInAtomicUnits) {
  for (const auto kind : {kintrel::CoordinateKind::kAngle, kintrel::CoordinateKind::kDihedral}) {
    EXPECT_DOUBLE_EQ(kintrel::blockUnitSize(kind, kintrel::StepUnits::kAtomic),
                     180.0 / std::acos(-1.0));
    EXPECT_EQ(kintrel::blockUnitSize(kind, kintrel::StepUnits::kAsRead), 1.0);
  }
}

// HOOH turned from 112.5 to -60 degrees while O-O stretches from 1.456 to 1.48 Angstrom.
// By hand, 1 rad = 57.2957795 degrees and 1 bohr = 0.529177210903 Angstrom:
//   change  -60 - 112.5 = -172.5 degrees (the short way)  step -17.25 deg = -0.3010693 rad
//   target  -60 deg = -1.0471976 rad, added: "+1.047198"   divisor 172.5 deg = 3.0106929 rad
//   bond    1.48 A = 2.7967954 bohr      divisor (1.456 - 1.48) A = -0.0453535 bohr
TEST(GenerateGIC, WritesDihedralsInRadiansAndAddsNegativeTargets) {
  const std::vector<kintrel::BondScanInfo> scan = {turn({1, 2, 3, 4}, 112.5, -60.0, "DH1O2O3H4"),
                                                   bond(2, 3, 1.456, 1.48, "RO2O3", true)};
  EXPECT_EQ(kintrel::generateGIC(scan, 0, 10),
            "DH1O2O3H4(NSteps=10,StepSize=-0.301069)=D(1,2,3,4)\n"
            "RO2O3=R(2,3)\n"
            "F1(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(RO2O3-2.796795)/-0.045353\n");
  EXPECT_EQ(kintrel::generateGIC(scan, 0, 10, kintrel::StepUnits::kAsRead),
            "DH1O2O3H4(NSteps=10,StepSize=-17.25)=D(1,2,3,4)\n"
            "RO2O3=R(2,3)\n"
            "F1(Frozen)=(DH1O2O3H4+60.0)/172.5-(RO2O3-1.48)/-0.024\n");
  // The bond as primary: +0.024 A / 10 = 0.0024 A = 0.0045353 bohr.
  EXPECT_EQ(kintrel::generateGIC(scan, 1, 10),
            "RO2O3(NSteps=10,StepSize=0.004535)=R(2,3)\n"
            "DH1O2O3H4=D(1,2,3,4)\n"
            "F1(Frozen)=(RO2O3-2.796795)/-0.045353-(DH1O2O3H4+1.047198)/3.010693\n");
}

// Angle primary, bond followers: H-O-H from 104.5 to 120 degrees, O-H from 0.96 to 1.0.
//   change 15.5 deg = 0.2705260 rad, step /5 = 0.0541052 rad; target 120 deg = 2.0943951 rad
//   bonds  1.0 A = 1.8897261 bohr, divisor -0.04 A = -0.0755890 bohr
TEST(GenerateGIC, WritesAnglesInRadians) {
  const std::vector<kintrel::BondScanInfo> scan = {turn({1, 2, 3}, 104.5, 120.0, "AH1O2H3"),
                                                   bond(1, 2, 0.96, 1.0, "RH1O2", true),
                                                   bond(3, 2, 0.96, 1.0, "RH3O2", true)};
  EXPECT_EQ(kintrel::generateGIC(scan, 0, 5),
            "AH1O2H3(NSteps=5,StepSize=0.054105)=A(1,2,3)\n"
            "RH1O2=R(1,2)\n"
            "F1(Frozen)=(AH1O2H3-2.094395)/-0.270526-(RH1O2-1.889726)/-0.075589\n"
            "RH3O2=R(3,2)\n"
            "F2(Frozen)=(AH1O2H3-2.094395)/-0.270526-(RH3O2-1.889726)/-0.075589\n");
}

// Dihedrals go the short way round: 170 to -170 is +20 degrees. Alone the primary may cross
// 180 degrees (Gaussian steps it on); its block has no frozen combination to jump.
//   +20 deg / 4 = 5 deg = 0.0872665 rad; -170 to 170 is -20 degrees.
TEST(GenerateGIC, DihedralsGoTheShortWayAndALonePrimaryMayCross) {
  EXPECT_EQ(kintrel::generateGIC({turn({1, 2, 3, 4}, 170.0, -170.0, "DC1C2C3C4")}, 0, 4),
            "DC1C2C3C4(NSteps=4,StepSize=0.087266)=D(1,2,3,4)\n");
  EXPECT_EQ(kintrel::generateGIC({turn({1, 2, 3, 4}, -170.0, 170.0, "DC1C2C3C4")}, 0, 4),
            "DC1C2C3C4(NSteps=4,StepSize=-0.087266)=D(1,2,3,4)\n");
  EXPECT_EQ(kintrel::generateGIC({turn({1, 2, 3, 4}, 10.0, -10.0, "DC1C2C3C4")}, 0, 4,
                                 kintrel::StepUnits::kAsRead),
            "DC1C2C3C4(NSteps=4,StepSize=-5.0)=D(1,2,3,4)\n");
  // A follower may end on 180 from either side; from below -170 it ends at -180 = -pi.
  const auto bondP = bond(5, 6, 2.0, 1.5, "RC5C6", true);
  EXPECT_EQ(kintrel::generateGIC({bondP, turn({1, 2, 3, 4}, -170.0, 180.0, "DC1C2C3C4")}, 0, 5,
                                 kintrel::StepUnits::kAsRead),
            "RC5C6(NSteps=5,StepSize=-0.1)=R(5,6)\n"
            "DC1C2C3C4=D(1,2,3,4)\n"
            "F1(Frozen)=(RC5C6-1.5)/0.5-(DC1C2C3C4+180.0)/10.0\n");
  EXPECT_EQ(kintrel::generateGIC({bondP, turn({1, 2, 3, 4}, 170.0, 180.0, "DC1C2C3C4")}, 0, 5,
                                 kintrel::StepUnits::kAsRead),
            "RC5C6(NSteps=5,StepSize=-0.1)=R(5,6)\n"
            "DC1C2C3C4=D(1,2,3,4)\n"
            "F1(Frozen)=(RC5C6-1.5)/0.5-(DC1C2C3C4-180.0)/-10.0\n");
  // A target of zero is subtracted as "-0.0".
  EXPECT_EQ(kintrel::generateGIC({turn({1, 2, 3, 4}, 30.0, 0.0, "DC1C2C3C4"), bondP}, 0, 3,
                                 kintrel::StepUnits::kAsRead),
            "DC1C2C3C4(NSteps=3,StepSize=-10.0)=D(1,2,3,4)\n"
            "RC5C6=R(5,6)\n"
            "F1(Frozen)=(DC1C2C3C4-0.0)/30.0-(RC5C6-1.5)/0.5\n");
}

TEST(GenerateGIC, RefusesAnglesNearALineAndDihedralsCrossingWhenShared) {
  struct Case {
    std::vector<kintrel::BondScanInfo> coordinates;
    int primary;
    const char* message;
  };
  const auto bondP = bond(5, 6, 2.0, 1.5, "RC5C6", true);
  const std::string line = " where its three atoms are in line and the angle cannot be followed; ";
  const std::string startBent = line + "start from a bent structure or scan other atoms";
  const std::string target1to179 = line + "choose a target between 1 and 179 degrees";
  const std::string follower =
      " crosses 180 degrees; make it the primary coordinate or choose a target on the same side";
  const std::string primary =
      " crosses 180 degrees; as the primary coordinate it enters every frozen combination, so "
      "it can cross only when scanned alone; scan it without the others or choose a target on "
      "the same side";
  const std::vector<std::pair<Case, std::string>> cases = {
      {{{turn({1, 2, 3}, 179.2, 120.0, "A")}, 0, ""},
       "Angle 1-2-3 is 179.2 degrees now, within 1 degree of 180" + startBent},
      {{{turn({1, 2, 3}, 179.0, 120.0, "A")}, 0, ""},
       "Angle 1-2-3 is 179.0 degrees now, within 1 degree of 180" + startBent},
      {{{bondP, turn({3, 2, 1}, 0.5, 20.0, "A")}, 0, ""},
       "Angle 3-2-1 is 0.5 degrees now, within 1 degree of 0" + startBent},
      {{{turn({1, 2, 3}, 120.0, 179.5, "A")}, 0, ""},
       "Angle 1-2-3 has its target at 179.5 degrees, within 1 degree of 180" + target1to179},
      {{{bondP, turn({1, 2, 3}, 120.0, 0.75, "A")}, 0, ""},
       "Angle 1-2-3 has its target at 0.75 degrees, within 1 degree of 0" + target1to179},
      {{{bondP, turn({1, 2, 3, 4}, 170.0, -170.0, "D")}, 0, ""}, "Dihedral 1-2-3-4" + follower},
      {{{turn({4, 3, 2, 1}, -100.0, 90.0, "D"), bondP}, 1, ""}, "Dihedral 4-3-2-1" + follower},
      {{{turn({1, 2, 3, 4}, 170.0, -170.0, "D"), bondP}, 0, ""}, "Dihedral 1-2-3-4" + primary},
      {{{bondP, turn({1, 2, 3, 4}, -179.0, 179.0, "D")}, 1, ""}, "Dihedral 1-2-3-4" + primary},
      // The primary is checked first, whatever its position.
      {{{turn({1, 2, 3}, 120.0, 179.5, "A"), turn({1, 2, 3, 4}, 170.0, -170.0, "D")}, 1, ""},
       "Dihedral 1-2-3-4" + primary},
  };
  for (const auto& [scan, message] : cases) {
    SCOPED_TRACE(message);
    const auto& c = scan;  // a lambda cannot capture a structured binding before C++20
    for (const auto units : {kintrel::StepUnits::kAtomic, kintrel::StepUnits::kAsRead}) {
      EXPECT_THAT([&] { (void)kintrel::generateGIC(c.coordinates, c.primary, 10, units); },
                  ThrowsMessage<std::runtime_error>(StrEq(message)));
    }
  }
}

// A change that prints as zero in the block's units divides by zero in Gaussian: 1e-5
// degrees is 1.7e-7 radians, so in radians it is no change at all.
TEST(GenerateGIC, RefusesAnglesWhoseChangePrintsAsZeroInRadians) {
  const std::pair<kintrel::BondScanInfo, const char*> cases[] = {
      {turn({1, 2, 3}, 120.0, 120.00001, "A"),
       "Primary angle (atoms 1-2-3) already at target angle 120.00001"},
      {turn({1, 2, 3, 4}, -180.0, 180.0, "D"),
       "Primary dihedral (atoms 1-2-3-4) already at target angle 180.0"},
      {turn({1, 2, 3, 4}, 179.9999999, -179.9999999, "D"),
       "Primary dihedral (atoms 1-2-3-4) already at target angle 180.0"},
  };
  for (const auto& [angle, message] : cases) {
    SCOPED_TRACE(message);
    const auto& c = angle;  // a lambda cannot capture a structured binding before C++20
    EXPECT_THAT([&] { (void)kintrel::generateGIC({c}, 0, 10); },
                ThrowsMessage<std::runtime_error>(StrEq(message)));
  }
  EXPECT_THAT(
      [&] {
        (void)kintrel::generateGIC(
            {bond(5, 6, 2.0, 1.5, "R"), turn({1, 2, 3, 4}, 60.0, 60.0000001, "D")}, 0, 10);
      },
      ThrowsMessage<std::runtime_error>(
          StrEq("Follower dihedral (atoms 1-2-3-4) already at target angle 60.0")));
  // In degrees the same angle has somewhere to go.
  EXPECT_EQ(kintrel::generateGIC({cases[0].first}, 0, 1, kintrel::StepUnits::kAsRead),
            "A(NSteps=1,StepSize=0.00001)=A(1,2,3)\n");
}

TEST(CoordinateValues, MeasureBondsAnglesAndDihedrals) {
  // C1 at the origin, C2 on x, C3 in the xy plane at 120 degrees, H4 out of plane.
  const double s = std::sqrt(3.0) / 2.0;
  const std::vector<kintrel::AtomRec> atoms = {
      {"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 2.25, 1.5 * s, 0}, {"H", 2.25, 1.5 * s, 1.0}};
  EXPECT_DOUBLE_EQ(kintrel::coordinateValue(atoms, kintrel::parseScanSpec("1-2")), 1.5);
  EXPECT_NEAR(kintrel::coordinateValue(atoms, kintrel::parseScanSpec("1-2-3=1")), 120.0, 1e-12);
  EXPECT_NEAR(kintrel::coordinateValue(atoms, kintrel::parseScanSpec("3-2-1=1")), 120.0, 1e-12);
  // H4 sits above C3, a quarter turn out of the plane: +90 (ase.Atoms.get_dihedral agrees).
  EXPECT_NEAR(kintrel::coordinateValue(atoms, kintrel::parseScanSpec("1-2-3-4=1")), 90.0, 1e-12);
  EXPECT_NEAR(kintrel::coordinateValue(atoms, kintrel::parseScanSpec("4-3-2-1=1")), 90.0, 1e-12);
  // Straight and folded angles keep full precision; a trans dihedral reads 180, never -180.
  EXPECT_DOUBLE_EQ(kintrel::angleDegrees({"C", -1, 0, 0}, {"C", 0, 0, 0}, {"C", 2, 0, 0}), 180.0);
  EXPECT_DOUBLE_EQ(kintrel::angleDegrees({"C", 1, 0, 0}, {"C", 0, 0, 0}, {"C", 2, 0, 0}), 0.0);
  EXPECT_NEAR(kintrel::angleDegrees({"C", 1, 1e-9, 0}, {"C", 0, 0, 0}, {"C", 1, 0, 0}), 5.7e-8,
              1e-9);
  EXPECT_DOUBLE_EQ(
      kintrel::dihedralDegrees({"H", 0, 1, 0}, {"C", 0, 0, 0}, {"C", 1, 0, 0}, {"H", 1, -1, -0.0}),
      180.0);
  EXPECT_THROW((void)kintrel::coordinateValue(atoms, kintrel::parseScanSpec("1-2-5=1")),
               std::out_of_range);
}

TEST(WrapDegrees, BringsAnglesIntoHalfOpenTurn) {
  const std::pair<double, double> cases[] = {{180.0, 180.0},  {-180.0, 180.0}, {540.0, 180.0},
                                             {-540.0, 180.0}, {190.0, -170.0}, {-190.0, 170.0},
                                             {359.5, -0.5},   {-0.0, 0.0},     {720.25, 0.25}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_DOUBLE_EQ(kintrel::wrapDegrees(in), out);
  }
  EXPECT_FALSE(std::signbit(kintrel::wrapDegrees(-0.0)));
  EXPECT_DOUBLE_EQ(kintrel::coordinateChange(kintrel::CoordinateKind::kDihedral, 170, -170), 20.0);
  EXPECT_DOUBLE_EQ(kintrel::coordinateChange(kintrel::CoordinateKind::kDihedral, 10, -170), 180.0);
  EXPECT_DOUBLE_EQ(kintrel::coordinateChange(kintrel::CoordinateKind::kAngle, 170, 10), -160.0);
  EXPECT_NEAR(kintrel::printedValue(kintrel::CoordinateKind::kDihedral, -179.9999999), 180.0000001,
              1e-9);
  EXPECT_EQ(kintrel::compactDouble(
                kintrel::printedValue(kintrel::CoordinateKind::kDihedral, -179.9999999)),
            "180.0");
}

TEST(ScanWarnings, NamesWhatLooksWrongInOrder) {
  std::vector<kintrel::BondScanInfo> coordinates = {
      bond(1, 2, 2.0, 0.7, "RC1C2", true),     // 0.7 < 0.76: below half of 1.52
      bond(2, 1, 2.0, 6.1, "RC2C1", true),     // 6.1 > 6.08: above 4 times 1.52
      bond(3, 4, 1.0, 1.0099, "RC3H4", true),  // changes by 0.99% of 1.0
      turn({5, 6, 7}, 100.0, 100.5, "A"),      // 0.5% of 100
      turn({7, 6, 5, 8}, -170.0, 171.0, "D"),  // 19 degrees the short way: 11%
      turn({8, 5, 6, 7}, 100.0, 99.5, "D"),    // the same dihedral backwards
      bond(3, 4, 1.0, 1.5, "RC3H4", true),     // the same bond as the third
  };
  for (auto& c : coordinates) {
    if (c.spec.kind == kintrel::CoordinateKind::kBondLength) c.equilibrium = 1.52;
  }
  EXPECT_EQ(kintrel::scanWarnings(coordinates, 0),
            (std::vector<std::string>{
                "bond 1-2 has the target 0.7 Angstrom, below half the sum of its covalent radii "
                "(1.52 Angstrom)",
                "bond 2-1 has the target 6.1 Angstrom, above 4 times the sum of its covalent "
                "radii (1.52 Angstrom)",
                "follower bond 3-4 changes by 0.0099 Angstrom, less than 1% of its current value "
                "1.0; it will barely move",
                "follower angle 5-6-7 changes by 0.5 degrees, less than 1% of its current value "
                "100.0; it will barely move",
                "follower dihedral 8-5-6-7 changes by -0.5 degrees, less than 1% of its current "
                "value 100.0; it will barely move",
                "coordinates 1 (1-2) and 2 (2-1) name the same bond",
                "coordinates 3 (3-4) and 7 (3-4) name the same bond",
                "coordinates 5 (7-6-5-8) and 6 (8-5-6-7) name the same dihedral",
            }));
  // The primary may move as little as it likes; 1-2 and 2-1 as angle and bond differ.
  EXPECT_EQ(kintrel::scanWarnings({bond(3, 4, 1.0, 1.001, "R", true)}, 0),
            std::vector<std::string>{});
  EXPECT_EQ(
      kintrel::scanWarnings({bond(1, 2, 1.0, 1.52, "R", true), turn({1, 2, 3}, 90.0, 120.0, "A"),
                             turn({3, 2, 1}, 90.0, 60.0, "A")},
                            0)
          .back(),
      "coordinates 2 (1-2-3) and 3 (3-2-1) name the same angle");
}

}  // namespace
