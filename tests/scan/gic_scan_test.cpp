// Coordinates resolved against a structure, the GIC block, the scan table and the warnings.
#include "scan/gic_scan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>  // for std::abs
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scan/coordinates.hpp"
#include "scan/request_error.hpp"

namespace {

namespace g16log = vorm::g16::log;
namespace scan = vorm::scan;

using ::testing::StrEq;
using ::testing::ThrowsMessage;

scan::ResolvedCoordinate bond(int a, int b, double current, double target, const char* name,
                              bool explicitTarget = false) {
  scan::ResolvedCoordinate info;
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
std::vector<scan::ResolvedCoordinate> workedExample() {
  return {bond(1, 2, 2.5, 1.4, "RC1O2", true), bond(3, 4, std::hypot(1.8, 3.0), 1.02, "RH3N4")};
}

/// An angle (three atoms) or dihedral (four) with the given values in degrees.
scan::ResolvedCoordinate turn(std::vector<int> atoms, double current, double target,
                              const char* name) {
  scan::ResolvedCoordinate info;
  info.spec.kind =
      atoms.size() == 3 ? scan::CoordinateKind::kAngle : scan::CoordinateKind::kDihedral;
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

// Gaussian reads StepSize and the constants of a frozen combination in bohr. The worked
// example by hand, with 1 Angstrom = 1/0.529177210903 bohr = 1.8897261 bohr:
//   step     (1.4 - 2.5) / 10 = -0.11 A     -> -0.11 / 0.529177210903 = -0.2078699 bohr
//   target P 1.4 A                          -> 2.6456166 bohr
//   divisor  2.5 - 1.4 = 1.1 A              -> 2.0786987 bohr
//   target F 1.02 A                         -> 1.9275206 bohr
//   divisor  sqrt(1.8^2 + 3^2) - 1.02 = 2.4785711 A -> 4.6838206 bohr
TEST(GenerateGIC, WritesTheWorkedExampleInBohr) {
  EXPECT_EQ(scan::gic_block(workedExample(), 0, 10, scan::GicForm::kBohr),
            "RC1O2(NSteps=10,StepSize=-0.20787)=R(1,2)\n"
            "RH3N4=R(3,4)\n"
            "F1(Frozen)=(RC1O2-2.645617)/2.078699-(RH3N4-1.927521)/4.683821\n");
  // The H-N step: -2.4785711 / 10 A = -0.2478571 A -> -0.4683821 bohr.
  EXPECT_EQ(scan::gic_block(workedExample(), 1, 10, scan::StepUnits::kAtomic),
            "RH3N4(NSteps=10,StepSize=-0.468382)=R(3,4)\n"
            "RC1O2=R(1,2)\n"
            "F1(Frozen)=(RH3N4-1.927521)/4.683821-(RC1O2-2.645617)/2.078699\n");
}

// The converted form writes every number in Angstrom or degrees, as the block always did
// in Angstrom, and defines each bond as Gaussian's value in bohr times 0.529177210903, so
// that it steps in Angstrom however Gaussian reads a plain bond's step.
TEST(GenerateGIC, ConvertedFormIsTheAngstromBlockWithTheFactorsAppended) {
  EXPECT_EQ(scan::gic_block(workedExample(), 0, 10),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
            "RH3N4=R(3,4)*0.529177210903\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n");
  EXPECT_EQ(scan::gic_block(workedExample(), 0, 10, scan::GicForm::kConverted),
            scan::gic_block(workedExample(), 0, 10));
}

// HOOH: the dihedral H1-O2-O3-H4 from 112.5 to -60 degrees, the angle H1-O2-O3 from 99.8 to
// 105 and O2-O3 from 1.456 to 1.48 Angstrom, with each kind as primary. By hand (1 rad =
// 57.2957795 degrees, 1 bohr = 0.529177210903 Angstrom):
//   dihedral  step -17.25 deg = -0.3010693 rad; target -60 deg = -1.0471976 rad, added;
//             divisor 172.5 deg = 3.0106930 rad
//   angle     step 0.52 deg = 0.0090757 rad; target 105 deg = 1.8325957 rad;
//             divisor -5.2 deg = -0.0907571 rad
//   bond      step 0.0024 A = 0.0045353 bohr; target 1.48 A = 2.7967947 bohr;
//             divisor -0.024 A = -0.0453534 bohr
// The converted form keeps the dihedral plain: it steps in degrees and enters its frozen
// combination in radians, as a plain dihedral enters any expression.
TEST(GenerateGIC, WritesBondsAnglesAndDihedralsInEachForm) {
  const std::vector<scan::ResolvedCoordinate> hooh = {turn({1, 2, 3, 4}, 112.5, -60.0, "DH1O2O3H4"),
                                                      turn({1, 2, 3}, 99.8, 105.0, "AH1O2O3"),
                                                      bond(2, 3, 1.456, 1.48, "RO2O3", true)};
  struct Case {
    int primary;
    scan::GicForm form;
    const char* block;
  };
  const Case cases[] = {
      {0, scan::GicForm::kConverted,
       "DH1O2O3H4(NSteps=10,StepSize=-17.25)=D(1,2,3,4)\n"
       "AH1O2O3=A(1,2,3)*57.2957795131\n"
       "F1(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(AH1O2O3-105.0)/-5.2\n"
       "RO2O3=R(2,3)*0.529177210903\n"
       "F2(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(RO2O3-1.48)/-0.024\n"},
      {0, scan::GicForm::kBohr,
       "DH1O2O3H4(NSteps=10,StepSize=-0.301069)=D(1,2,3,4)\n"
       "AH1O2O3=A(1,2,3)\n"
       "F1(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(AH1O2O3-1.832596)/-0.090757\n"
       "RO2O3=R(2,3)\n"
       "F2(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(RO2O3-2.796795)/-0.045353\n"},
      {0, scan::GicForm::kAngstrom,
       "DH1O2O3H4(NSteps=10,StepSize=-17.25)=D(1,2,3,4)\n"
       "AH1O2O3=A(1,2,3)\n"
       "F1(Frozen)=(DH1O2O3H4+60.0)/172.5-(AH1O2O3-105.0)/-5.2\n"
       "RO2O3=R(2,3)\n"
       "F2(Frozen)=(DH1O2O3H4+60.0)/172.5-(RO2O3-1.48)/-0.024\n"},
      {2, scan::GicForm::kConverted,
       "RO2O3(NSteps=10,StepSize=0.0024)=R(2,3)*0.529177210903\n"
       "DH1O2O3H4=D(1,2,3,4)\n"
       "F1(Frozen)=(RO2O3-1.48)/-0.024-(DH1O2O3H4+1.047198)/3.010693\n"
       "AH1O2O3=A(1,2,3)*57.2957795131\n"
       "F2(Frozen)=(RO2O3-1.48)/-0.024-(AH1O2O3-105.0)/-5.2\n"},
      {2, scan::GicForm::kBohr,
       "RO2O3(NSteps=10,StepSize=0.004535)=R(2,3)\n"
       "DH1O2O3H4=D(1,2,3,4)\n"
       "F1(Frozen)=(RO2O3-2.796795)/-0.045353-(DH1O2O3H4+1.047198)/3.010693\n"
       "AH1O2O3=A(1,2,3)\n"
       "F2(Frozen)=(RO2O3-2.796795)/-0.045353-(AH1O2O3-1.832596)/-0.090757\n"},
      {1, scan::GicForm::kConverted,
       "AH1O2O3(NSteps=10,StepSize=0.52)=A(1,2,3)*57.2957795131\n"
       "DH1O2O3H4=D(1,2,3,4)\n"
       "F1(Frozen)=(AH1O2O3-105.0)/-5.2-(DH1O2O3H4+1.047198)/3.010693\n"
       "RO2O3=R(2,3)*0.529177210903\n"
       "F2(Frozen)=(AH1O2O3-105.0)/-5.2-(RO2O3-1.48)/-0.024\n"},
      {1, scan::GicForm::kAngstrom,
       "AH1O2O3(NSteps=10,StepSize=0.52)=A(1,2,3)\n"
       "DH1O2O3H4=D(1,2,3,4)\n"
       "F1(Frozen)=(AH1O2O3-105.0)/-5.2-(DH1O2O3H4+60.0)/172.5\n"
       "RO2O3=R(2,3)\n"
       "F2(Frozen)=(AH1O2O3-105.0)/-5.2-(RO2O3-1.48)/-0.024\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(scan::gic_form_name(c.form)) + " primary " +
                 std::to_string(c.primary));
    EXPECT_EQ(scan::gic_block(hooh, c.primary, 10, c.form), c.block);
  }
}

// Numbers from 1e6 on, or not finite, mean nothing to Gaussian (1e308 wrote StepSize=inf, 1e300
// a 300-digit number); they are refused as the target that makes them.
TEST(GenerateGIC, RefusesNumbersThatMeanNothing) {
  const std::vector<g16log::Atom> pair = {{"C", 0, 0, 0}, {"O", 1.5, 0, 0}};
  const auto refused = [&pair](const char* text, scan::GicForm form) {
    SCOPED_TRACE(std::string(text) + " " + scan::gic_form_name(form));
    EXPECT_THAT(
        [&] { (void)scan::make_gic_scan(pair, {scan::parse_scan_spec(text)}, 10, 0, form); },
        ThrowsMessage<std::runtime_error>(StrEq(std::string("Invalid target length in spec '") +
                                                text + "'; expected format: 4-58=1.2")));
  };
  for (const char* text : {"1-2=1e308", "1-2=1e300", "1-2=1e6"}) {
    for (const auto form :
         {scan::GicForm::kConverted, scan::GicForm::kBohr, scan::GicForm::kAngstrom}) {
      refused(text, form);
    }
  }
  // 600000 Angstrom is 1133835 bohr: too large only where the block writes bohr.
  refused("1-2=600000", scan::GicForm::kBohr);
  EXPECT_EQ(scan::make_gic_scan(pair, {scan::parse_scan_spec("1-2=600000")}, 10, 0).block,
            "RC1O2(NSteps=10,StepSize=59999.85)=R(1,2)*0.529177210903\n");
  // With a sound target, only atoms absurdly far apart make a step or divisor that large.
  const std::vector<g16log::Atom> far = {
      {"C", 0, 0, 0}, {"O", 1.5, 0, 0}, {"Cl", 0, 0, 0}, {"Fe", 1234567.25, 0, 0}};
  EXPECT_THAT(
      [&] {
        (void)scan::make_gic_scan(far, scan::parse_scan_specs({"1-2=1.4", "3-4"}), 10, 0);
      },
      ThrowsMessage<std::runtime_error>(
          StrEq("Bond 3-4 is 1234567.25 Angstrom now, too far from its target for a scan: check "
                "the structure's coordinates")));
  // Built in code, a specification is quoted with its label and shortest target.
  scan::ScanSpec built;
  built.atom_a = 1;
  built.atom_b = 2;
  built.target = 1e300;
  EXPECT_THAT([&] { (void)scan::make_gic_scan(pair, {built}, 10, 0); },
              ThrowsMessage<std::runtime_error>(
                  StrEq("Invalid target length in spec '1-2=1e+300'; expected format: 4-58=1.2")));
}

// The block of a build that reads steps in the input's units: the text as it always was.
TEST(GenerateGIC, KeepsAngstromWhenAskedTo) {
  EXPECT_EQ(scan::gic_block(workedExample(), 0, 10, scan::StepUnits::kAsRead),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
            "RH3N4=R(3,4)\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n");
  EXPECT_EQ(scan::gic_block(workedExample(), 1, 10, scan::StepUnits::kAsRead),
            "RH3N4(NSteps=10,StepSize=-0.247857)=R(3,4)\n"
            "RC1O2=R(1,2)\n"
            "F1(Frozen)=(RH3N4-1.02)/2.478571-(RC1O2-1.4)/1.1\n");
}

TEST(BlockUnitSize, IsTheBohrForLengthsInAtomicUnits) {
  EXPECT_EQ(scan::block_unit_size(scan::CoordinateKind::kBondLength, scan::StepUnits::kAtomic),
            0.529177210903);
  EXPECT_EQ(scan::block_unit_size(scan::CoordinateKind::kBondLength, scan::StepUnits::kAsRead),
            1.0);
}

// Lengths in Angstrom and the blocks they give in bohr and as read; every bohr number is
// the Angstrom one divided by 0.529177210903, rounded to six decimals.
struct BlockCase {
  const char* name;
  std::vector<scan::ResolvedCoordinate> bonds;
  int primary;
  int steps;
  const char* bohr;
  const char* angstrom;
};

std::vector<BlockCase> blockCases() {
  const std::vector<scan::ResolvedCoordinate> three = {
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
    EXPECT_EQ(scan::gic_block(c.bonds, c.primary, c.steps, scan::GicForm::kBohr), c.bohr);
    EXPECT_EQ(scan::gic_block(c.bonds, c.primary, c.steps, scan::StepUnits::kAsRead), c.angstrom);
  }
}

// A change that prints as zero with six decimals would scan in steps of 0.0 and divide by
// 0.0 in the frozen lines, so such a bond counts as already at its target.
TEST(GenerateGIC, RejectsBondsWhoseChangePrintsAsZero) {
  struct Case {
    std::vector<scan::ResolvedCoordinate> bonds;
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
    for (const auto units : {scan::StepUnits::kAtomic, scan::StepUnits::kAsRead}) {
      EXPECT_THAT([&] { (void)scan::gic_block(c.bonds, c.primary, 10, units); },
                  ThrowsMessage<std::runtime_error>(StrEq(c.message)));
    }
  }
}

TEST(GenerateGIC, AcceptsTheSmallestChangeThatPrints) {
  // 6e-7 A is 1.13e-6 bohr: both print as one millionth.
  for (const auto units : {scan::StepUnits::kAtomic, scan::StepUnits::kAsRead}) {
    EXPECT_EQ(scan::gic_block({bond(1, 2, 2.5, 2.5 + 6e-7, "RC1O2")}, 0, 1, units),
              "RC1O2(NSteps=1,StepSize=0.000001)=R(1,2)\n");
  }
}

TEST(BlockUnitSize, IsTheRadianForAnglesInAtomicUnits) {
  for (const auto kind : {scan::CoordinateKind::kAngle, scan::CoordinateKind::kDihedral}) {
    EXPECT_DOUBLE_EQ(scan::block_unit_size(kind, scan::StepUnits::kAtomic),
                     180.0 / std::acos(-1.0));
    EXPECT_EQ(scan::block_unit_size(kind, scan::StepUnits::kAsRead), 1.0);
  }
}

// HOOH turned from 112.5 to -60 degrees while O-O stretches from 1.456 to 1.48 Angstrom.
// By hand, 1 rad = 57.2957795 degrees and 1 bohr = 0.529177210903 Angstrom:
//   change  -60 - 112.5 = -172.5 degrees (the short way)  step -17.25 deg = -0.3010693 rad
//   target  -60 deg = -1.0471976 rad, added: "+1.047198"   divisor 172.5 deg = 3.0106929 rad
//   bond    1.48 A = 2.7967954 bohr      divisor (1.456 - 1.48) A = -0.0453535 bohr
TEST(GenerateGIC, WritesDihedralsInRadiansAndAddsNegativeTargets) {
  const std::vector<scan::ResolvedCoordinate> scan = {turn({1, 2, 3, 4}, 112.5, -60.0, "DH1O2O3H4"),
                                                      bond(2, 3, 1.456, 1.48, "RO2O3", true)};
  EXPECT_EQ(scan::gic_block(scan, 0, 10, scan::GicForm::kBohr),
            "DH1O2O3H4(NSteps=10,StepSize=-0.301069)=D(1,2,3,4)\n"
            "RO2O3=R(2,3)\n"
            "F1(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(RO2O3-2.796795)/-0.045353\n");
  EXPECT_EQ(scan::gic_block(scan, 0, 10, scan::StepUnits::kAsRead),
            "DH1O2O3H4(NSteps=10,StepSize=-17.25)=D(1,2,3,4)\n"
            "RO2O3=R(2,3)\n"
            "F1(Frozen)=(DH1O2O3H4+60.0)/172.5-(RO2O3-1.48)/-0.024\n");
  // The bond as primary: +0.024 A / 10 = 0.0024 A = 0.0045353 bohr.
  EXPECT_EQ(scan::gic_block(scan, 1, 10, scan::GicForm::kBohr),
            "RO2O3(NSteps=10,StepSize=0.004535)=R(2,3)\n"
            "DH1O2O3H4=D(1,2,3,4)\n"
            "F1(Frozen)=(RO2O3-2.796795)/-0.045353-(DH1O2O3H4+1.047198)/3.010693\n");
}

// Angle primary, bond followers: H-O-H from 104.5 to 120 degrees, O-H from 0.96 to 1.0.
//   change 15.5 deg = 0.2705260 rad, step /5 = 0.0541052 rad; target 120 deg = 2.0943951 rad
//   bonds  1.0 A = 1.8897261 bohr, divisor -0.04 A = -0.0755890 bohr
TEST(GenerateGIC, WritesAnglesInRadians) {
  const std::vector<scan::ResolvedCoordinate> scan = {turn({1, 2, 3}, 104.5, 120.0, "AH1O2H3"),
                                                      bond(1, 2, 0.96, 1.0, "RH1O2", true),
                                                      bond(3, 2, 0.96, 1.0, "RH3O2", true)};
  EXPECT_EQ(scan::gic_block(scan, 0, 5, scan::GicForm::kBohr),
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
  EXPECT_EQ(
      scan::gic_block({turn({1, 2, 3, 4}, 170.0, -170.0, "DC1C2C3C4")}, 0, 4, scan::GicForm::kBohr),
      "DC1C2C3C4(NSteps=4,StepSize=0.087266)=D(1,2,3,4)\n");
  EXPECT_EQ(
      scan::gic_block({turn({1, 2, 3, 4}, -170.0, 170.0, "DC1C2C3C4")}, 0, 4, scan::GicForm::kBohr),
      "DC1C2C3C4(NSteps=4,StepSize=-0.087266)=D(1,2,3,4)\n");
  EXPECT_EQ(scan::gic_block({turn({1, 2, 3, 4}, 10.0, -10.0, "DC1C2C3C4")}, 0, 4,
                            scan::StepUnits::kAsRead),
            "DC1C2C3C4(NSteps=4,StepSize=-5.0)=D(1,2,3,4)\n");
  // A follower may end on 180 from either side; from below -170 it ends at -180 = -pi.
  const auto bondP = bond(5, 6, 2.0, 1.5, "RC5C6", true);
  EXPECT_EQ(scan::gic_block({bondP, turn({1, 2, 3, 4}, -170.0, 180.0, "DC1C2C3C4")}, 0, 5,
                            scan::StepUnits::kAsRead),
            "RC5C6(NSteps=5,StepSize=-0.1)=R(5,6)\n"
            "DC1C2C3C4=D(1,2,3,4)\n"
            "F1(Frozen)=(RC5C6-1.5)/0.5-(DC1C2C3C4+180.0)/10.0\n");
  EXPECT_EQ(scan::gic_block({bondP, turn({1, 2, 3, 4}, 170.0, 180.0, "DC1C2C3C4")}, 0, 5,
                            scan::StepUnits::kAsRead),
            "RC5C6(NSteps=5,StepSize=-0.1)=R(5,6)\n"
            "DC1C2C3C4=D(1,2,3,4)\n"
            "F1(Frozen)=(RC5C6-1.5)/0.5-(DC1C2C3C4-180.0)/-10.0\n");
  // A target of zero is subtracted as "-0.0".
  EXPECT_EQ(scan::gic_block({turn({1, 2, 3, 4}, 30.0, 0.0, "DC1C2C3C4"), bondP}, 0, 3,
                            scan::StepUnits::kAsRead),
            "DC1C2C3C4(NSteps=3,StepSize=-10.0)=D(1,2,3,4)\n"
            "RC5C6=R(5,6)\n"
            "F1(Frozen)=(DC1C2C3C4-0.0)/30.0-(RC5C6-1.5)/0.5\n");
}

TEST(GenerateGIC, RefusesAnglesNearALineAndDihedralsCrossingWhenShared) {
  struct Case {
    std::vector<scan::ResolvedCoordinate> coordinates;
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
    for (const auto units : {scan::StepUnits::kAtomic, scan::StepUnits::kAsRead}) {
      EXPECT_THAT([&] { (void)scan::gic_block(c.coordinates, c.primary, 10, units); },
                  ThrowsMessage<std::runtime_error>(StrEq(message)));
    }
  }
}

// A change that prints as zero in the block's units divides by zero in Gaussian: 1e-5
// degrees is 1.7e-7 radians, so in radians it is no change at all.
TEST(GenerateGIC, RefusesAnglesWhoseChangePrintsAsZeroInRadians) {
  const std::pair<scan::ResolvedCoordinate, const char*> cases[] = {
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
    EXPECT_THAT([&] { (void)scan::gic_block({c}, 0, 10, scan::GicForm::kBohr); },
                ThrowsMessage<std::runtime_error>(StrEq(message)));
  }
  EXPECT_THAT(
      [&] {
        (void)scan::gic_block(
            {bond(5, 6, 2.0, 1.5, "R"), turn({1, 2, 3, 4}, 60.0, 60.0000001, "D")}, 0, 10,
            scan::GicForm::kBohr);
      },
      ThrowsMessage<std::runtime_error>(
          StrEq("Follower dihedral (atoms 1-2-3-4) already at target angle 60.0")));
  // In degrees the same angle has somewhere to go.
  EXPECT_EQ(scan::gic_block({cases[0].first}, 0, 1, scan::StepUnits::kAsRead),
            "A(NSteps=1,StepSize=0.00001)=A(1,2,3)\n");
}

TEST(ScanWarnings, NamesWhatLooksWrongInOrder) {
  std::vector<scan::ResolvedCoordinate> coordinates = {
      bond(1, 2, 2.0, 0.7, "RC1C2", true),     // 0.7 < 0.76: below half of 1.52
      bond(2, 1, 2.0, 6.1, "RC2C1", true),     // 6.1 > 6.08: above 4 times 1.52
      bond(3, 4, 1.0, 1.0099, "RC3H4", true),  // changes by 0.99% of 1.0
      turn({5, 6, 7}, 100.0, 100.5, "A"),      // 0.5% of 100
      turn({7, 6, 5, 8}, -170.0, 171.0, "D"),  // 19 degrees the short way: 11%
      turn({8, 5, 6, 7}, 100.0, 99.5, "D"),    // the same dihedral backwards
      bond(3, 4, 1.0, 1.5, "RC3H4", true),     // the same bond as the third
  };
  for (auto& c : coordinates) {
    if (c.spec.kind == scan::CoordinateKind::kBondLength) c.equilibrium = 1.52;
  }
  EXPECT_EQ(scan::scan_warnings(coordinates, 0),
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
            }));
  // The primary may move as little as it likes.
  EXPECT_EQ(scan::scan_warnings({bond(3, 4, 1.0, 1.001, "R", true)}, 0),
            std::vector<std::string>{});
  // The same coordinate twice is refused by make_gic_scan; the warnings have nothing to add.
  EXPECT_EQ(
      scan::scan_warnings({bond(1, 2, 1.0, 1.52, "R", true), turn({1, 2, 3}, 90.0, 120.0, "A"),
                           turn({3, 2, 1}, 90.0, 60.0, "A")},
                          0),
      std::vector<std::string>{});
}

// A grid: both scanned lines first, each follower tied to its own axis's scanned coordinate,
// one numbering of the combinations over both axes. The numbers are the one-axis blocks'.
TEST(GenerateGIC, GridTiesEachFollowerToItsOwnAxis) {
  std::vector<scan::ResolvedCoordinate> coordinates = workedExample();
  coordinates.insert(coordinates.begin() + 1, turn({1, 2, 3}, 100.0, 120.0, "AC1O2H3"));
  coordinates.push_back(turn({1, 2, 3, 4}, 30.0, -30.0, "DC1O2H3N4"));
  // The first axis: C1-O2 with the angle following; the second: H3-N4 with the dihedral.
  const scan::GridAxis grid{2, 4};
  EXPECT_EQ(scan::gic_block(coordinates, 0, 10, scan::GicForm::kAngstrom, grid),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
            "RH3N4(NSteps=4,StepSize=-0.619643)=R(3,4)\n"
            "AC1O2H3=A(1,2,3)\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(AC1O2H3-120.0)/-20.0\n"
            "DC1O2H3N4=D(1,2,3,4)\n"
            "F2(Frozen)=(RH3N4-1.02)/2.478571-(DC1O2H3N4+30.0)/60.0\n");
  EXPECT_EQ(scan::gic_block({coordinates[0], coordinates[1]}, 0, 10, scan::GicForm::kAngstrom),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
            "AC1O2H3=A(1,2,3)\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(AC1O2H3-120.0)/-20.0\n");
  // Each axis is a scan of its own: a dihedral alone on its axis may cross 180 degrees.
  const std::vector<scan::ResolvedCoordinate> crossing = {workedExample()[0],
                                                          turn({1, 2, 3, 4}, 170.0, -170.0, "D")};
  EXPECT_EQ(scan::gic_block(crossing, 0, 10, scan::GicForm::kAngstrom, scan::GridAxis{1, 4}),
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
            "D(NSteps=4,StepSize=5.0)=D(1,2,3,4)\n");

  struct Refusal {
    std::vector<scan::ResolvedCoordinate> coordinates;
    scan::GridAxis grid;
    std::string message;
    std::string argument;
  };
  const Refusal refusals[] = {
      {coordinates, {0, 4}, "grid axis out of range", "grid"},
      {coordinates, {4, 4}, "grid axis out of range", "grid"},
      {coordinates, {2, 0}, "grid_steps must be > 0", "grid_steps"},
      {{workedExample()[0], bond(3, 4, 1.5, 1.5, "RH3N4")},
       {1, 4},
       "Grid primary bond (atoms 3-4) already at target length 1.5",
       ""},
      {{workedExample()[0], turn({1, 2, 3, 4}, 170.0, -170.0, "D"), bond(3, 4, 3.5, 1.5, "R")},
       {1, 4},
       "Dihedral 1-2-3-4 crosses 180 degrees; as the primary coordinate it enters every frozen "
       "combination, so it can cross only when scanned alone; scan it without the others or "
       "choose a target on the same side",
       ""},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    try {
      (void)scan::gic_block(refusal.coordinates, 0, 10, scan::GicForm::kAngstrom, refusal.grid);
      ADD_FAILURE() << "no error";
    } catch (const scan::RequestError& e) {
      EXPECT_EQ(e.what(), refusal.message);
      EXPECT_EQ(e.argument(), refusal.argument);
    }
  }
}

// Gaussian runs a grid as a snake: the first axis to its end, the second a step, the first
// back. A Gaussian 09 scan of two dihedrals in 45 steps each: its 46th point ends the first
// row, its 47th is the same first-axis value a step further along the second, its 92nd the
// first axis's start again.
TEST(GridPlace, FollowsGaussiansSnake) {
  struct Case {
    long long index;
    int steps;
    int step;
    int gridStep;
  };
  const Case cases[] = {{0, 45, 0, 0},   {1, 45, 1, 0},  {45, 45, 45, 0}, {46, 45, 45, 1},
                        {47, 45, 44, 1}, {91, 45, 0, 1}, {92, 45, 0, 2},  {2115, 45, 0, 45},
                        {0, 1, 0, 0},    {2, 1, 1, 1},   {3, 1, 0, 1},    {4, 1, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const scan::GridPlace place = scan::grid_place(c.index, c.steps);
    EXPECT_EQ(place.step, c.step);
    EXPECT_EQ(place.grid_step, c.gridStep);
    EXPECT_EQ(scan::grid_index(place, c.steps), c.index);
  }
  // Every point once, each next to the one before.
  for (const int steps : {1, 2, 10}) {
    SCOPED_TRACE(steps);
    std::vector<int> seen(static_cast<std::size_t>((steps + 1) * 4), 0);
    for (long long index = 0; index < (steps + 1) * 4; ++index) {
      const scan::GridPlace place = scan::grid_place(index, steps);
      ++seen[static_cast<std::size_t>(place.grid_step * (steps + 1) + place.step)];
      if (index == 0) continue;
      const scan::GridPlace before = scan::grid_place(index - 1, steps);
      EXPECT_EQ(std::abs(place.step - before.step) + std::abs(place.grid_step - before.grid_step),
                1);
    }
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1));
  }
}

// The library's words for a grid that makes no sense, with the argument at fault.
TEST(CheckGridRequest, RefusesWhatMakesNoGrid) {
  const auto specs = [](std::vector<std::string> texts) { return scan::parse_scan_specs(texts); };
  struct Refusal {
    std::vector<std::string> specs;
    int primary;
    std::vector<std::string> grid;
    std::optional<int> gridSteps;
    std::string message;
    std::string argument;
  };
  const Refusal refusals[] = {
      {{"1-2"}, 0, {"3-4"}, 0, "grid_steps must be > 0", "grid_steps"},
      {{"1-2"}, 0, {}, 4, "grid_steps is given without grid", "grid_steps"},
      {{"1-2"}, 0, {}, 0, "grid_steps must be > 0", "grid_steps"},
      {{"3-4", "1-2"},
       1,
       {"2-1", "5-6"},
       std::nullopt,
       "grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan "
       "different coordinates",
       "grid"},
      {{"1-2-3-4=60"},
       0,
       {"4-3-2-1=10"},
       std::nullopt,
       "grid scans 4-3-2-1, the coordinate the first axis scans (1-2-3-4); the two axes must "
       "scan different coordinates",
       "grid"},
      {{"1-2", "3-4"},
       0,
       {"5-6", "4-3"},
       6,
       "grid coordinate 4-3 is the first axis's coordinate 3-4; a coordinate belongs to one axis",
       "grid"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message);
    try {
      scan::check_grid_request(specs(refusal.specs), refusal.primary, specs(refusal.grid),
                               refusal.gridSteps);
      ADD_FAILURE() << "no error";
    } catch (const scan::RequestError& e) {
      EXPECT_EQ(e.what(), refusal.message);
      EXPECT_EQ(e.argument(), refusal.argument);
    }
  }
  // Other kinds over the same atoms are other coordinates.
  EXPECT_NO_THROW(scan::check_grid_request(specs({"1-2", "1-2-3=100"}), 0,
                                           specs({"1-2-3-4=60", "3-2=1.0"}), 2));
  EXPECT_NO_THROW(scan::check_grid_request(specs({"1-2"}), 0, {}, std::nullopt));
}

const std::vector<g16log::Atom> kAtoms = {
    {"C", 0.0, 0.0, 0.0}, {"O", 2.5, 0.0, 0.0}, {"H", 0.0, 1.8, 0.0}, {"Xx", 0.0, 0.0, 3.0}};

TEST(ResolveBonds, FillsLengthsAndNames) {
  const auto bonds = scan::resolve_coordinates(kAtoms, {{1, 2, 1.4}, {3, 1, std::nullopt}});
  ASSERT_EQ(bonds.size(), 2u);
  EXPECT_EQ(bonds[0].var_name, "RC1O2");
  EXPECT_DOUBLE_EQ(bonds[0].current, 2.5);
  EXPECT_DOUBLE_EQ(bonds[0].equilibrium, 1.42);
  EXPECT_DOUBLE_EQ(bonds[0].target, 1.4);
  EXPECT_EQ(bonds[1].element_a, "H");
  EXPECT_EQ(bonds[1].element_b, "C");
  EXPECT_DOUBLE_EQ(bonds[1].target, 1.07);
  EXPECT_FALSE(bonds[1].spec.target.has_value());
}

TEST(ResolveBonds, FirstFailingBondDecides) {
  struct Case {
    std::vector<scan::ScanSpec> specs;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 5, std::nullopt}}, "Atom index out of range: 1-5 (the structure has 4 atoms)"},
      {{{1, 2, std::nullopt}, {4, 1, 2.0}, {7, 8, std::nullopt}}, "No radius data for pair: Xx-C"},
      {{{9, 1, std::nullopt}, {4, 1, 2.0}},
       "Atom index out of range: 9-1 (the structure has 4 atoms)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)scan::resolve_coordinates(kAtoms, c.specs); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

// Ghost atoms (Bq), dummy atoms (X) and translation vectors (Tv) are no atoms to bond;
// they still count as atoms of the structure.
TEST(ResolveBonds, RejectsGhostAndDummyAtoms) {
  const std::vector<g16log::Atom> atoms = {
      {"C", 0, 0, 0}, {"Bq", 1, 0, 0}, {"X", 0, 1, 0}, {"Tv", 0, 0, 1}, {"H", 1, 1, 1}};
  struct Case {
    scan::ScanSpec spec;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2, 1.0},
       "Bond 1-2 uses atom 2, a ghost or dummy atom (Bq); scanned bonds join real atoms"},
      {{3, 1, std::nullopt},
       "Bond 3-1 uses atom 3, a ghost or dummy atom (X); scanned bonds join real atoms"},
      {{5, 4, 1.0},
       "Bond 5-4 uses atom 4, a ghost or dummy atom (Tv); scanned bonds join real atoms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT(
        [&] {
          (void)scan::resolve_coordinates(atoms, {{1, 5, std::nullopt}, c.spec});
        },
        ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  EXPECT_EQ(scan::resolve_coordinates(atoms, {{5, 1, std::nullopt}}).front().var_name, "RH5C1");
}

TEST(ResolveBonds, RejectsLengthsThatAreNoFiniteNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<g16log::Atom> atoms = {{"C", 0, 0, 0},
                                           {"O", nan, 0, 0},
                                           {"H", 0, inf, 0},
                                           {"N", 1.7e308, 1.7e308, 0},
                                           {"Xx", 0, nan, 0}};
  struct Case {
    std::vector<scan::ScanSpec> specs;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 1.4}}, "Atom coordinates are not finite numbers in bond: 1-2"},
      {{{3, 1, std::nullopt}}, "Atom coordinates are not finite numbers in bond: 3-1"},
      {{{1, 4, std::nullopt}}, "Atom coordinates are not finite numbers in bond: 1-4"},
      // The radius lookup comes first.
      {{{5, 1, 1.0}}, "No radius data for pair: Xx-C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { (void)scan::resolve_coordinates(atoms, c.specs); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
}

// HOOH-like: H1-O2 along y, O2-O3 along x, H4 below O3 in z; angles of 90 degrees at O2
// and O3 and the dihedral H1-O2-O3-H4 of -90 (a quarter turn, checked with ASE).
const std::vector<g16log::Atom> kTwisted = {
    {"H", 0, 1, 0}, {"O", 0, 0, 0}, {"O", 1.5, 0, 0}, {"H", 1.5, 0, -1}, {"Bq", 3, 3, 3}};

TEST(ResolveBonds, MeasuresAnglesAndDihedralsInDegrees) {
  const auto coordinates = scan::resolve_coordinates(
      kTwisted, {scan::parse_scan_spec("1-2-3=100"), scan::parse_scan_spec("4-3-2-1=270"),
                 scan::parse_scan_spec("2-3=1.4")});
  ASSERT_EQ(coordinates.size(), 3u);
  const auto& angle = coordinates[0];
  EXPECT_EQ(angle.var_name, "AH1O2O3");
  EXPECT_EQ(angle.element_c, "O");
  EXPECT_EQ(angle.element_d, "");
  EXPECT_NEAR(angle.current, 90.0, 1e-12);
  EXPECT_DOUBLE_EQ(angle.target, 100.0);
  EXPECT_TRUE(std::isnan(angle.equilibrium));  // no covalent radii for an angle
  const auto& dihedral = coordinates[1];
  EXPECT_EQ(dihedral.var_name, "DH4O3O2H1");
  EXPECT_EQ(dihedral.element_a, "H");
  EXPECT_EQ(dihedral.element_d, "H");
  EXPECT_NEAR(dihedral.current, -90.0, 1e-12);
  EXPECT_DOUBLE_EQ(dihedral.target, -90.0);  // 270 degrees is -90
  EXPECT_DOUBLE_EQ(coordinates[2].equilibrium, 1.32);
}

TEST(ResolveBonds, RefusesAnglesAndDihedralsItCannotMeasure) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<g16log::Atom> atoms = kTwisted;
  atoms.push_back({"C", 3, 0, 0});          // 6: in line with O2 and O3
  atoms.push_back({"C", nan, 0, 0});        // 7
  atoms.push_back({"C", 1.5, 0.01, -2.0});  // 8: nearly in line with O3 and H4
  atoms.push_back({"X", 0, 0, 5});          // 9
  struct Case {
    const char* spec;
    const char* message;
  };
  const Case cases[] = {
      {"1-2-10=120", "Atom index out of range: 1-2-10 (the structure has 9 atoms)"},
      {"1-2-3-10=60", "Atom index out of range: 1-2-3-10 (the structure has 9 atoms)"},
      {"1-2-5=120",
       "Angle 1-2-5 uses atom 5, a ghost or dummy atom (Bq); scanned angles join real atoms"},
      {"9-1-2-3=60",
       "Dihedral 9-1-2-3 uses atom 9, a ghost or dummy atom (X); scanned dihedrals join real "
       "atoms"},
      {"1-2-7=120", "Atom coordinates are not finite numbers in angle: 1-2-7"},
      {"7-1-2-3=60", "Atom coordinates are not finite numbers in dihedral: 7-1-2-3"},
      {"1-2-3-6=60",
       "Dihedral 1-2-3-6 has no defined value: angle 2-3-6 is 180.0 degrees, within 1 degree "
       "of a straight line; choose four atoms of which no three are in line"},
      {"6-3-2-1=60",
       "Dihedral 6-3-2-1 has no defined value: angle 6-3-2 is 180.0 degrees, within 1 degree "
       "of a straight line; choose four atoms of which no three are in line"},
      {"2-3-4-8=60",
       "Dihedral 2-3-4-8 has no defined value: angle 3-4-8 is 179.427061 degrees, within 1 "
       "degree of a straight line; choose four atoms of which no three are in line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_THAT([&] { (void)scan::resolve_coordinates(atoms, {scan::parse_scan_spec(c.spec)}); },
                ThrowsMessage<std::runtime_error>(StrEq(c.message)));
  }
  // Angles and dihedrals need no radius: elements outside the table are fine.
  atoms[0].symbol = "Xx";
  EXPECT_EQ(scan::resolve_coordinates(atoms, {scan::parse_scan_spec("1-2-3=120")}).size(), 1u);
}

// An angle and a dihedral in the table: kind and units come after the step, the
// equilibrium is "-", and the dihedral's step goes the short way. The units column says
// what the block's numbers are in: a dihedral of the converted form enters its frozen
// combination in radians, and steps in degrees when it is scanned.
TEST(FormatBondTable, ShowsAnglesAndDihedralsInDegreesAndTheBlocksUnits) {
  const auto coordinates = scan::resolve_coordinates(
      kTwisted, {scan::parse_scan_spec("1-2-3=100"), scan::parse_scan_spec("1-2-3-4=170")});
  const std::string head =
      "# Kintrel bond table (primary index: 1)\n"
      "bond        var           current   equilibrium target      source    step      "
      "kind      units     \n";
  const std::string angle =
      "H1-O2-O3    AH1O2O3       90.0      -           100.0       explicit  2.5       angle     ";
  const std::string dihedral =
      "H1-O2-O3-H4 DH1O2O3H4     -90.0     -           170.0       explicit  -25.0     dihedral  ";
  struct Case {
    scan::GicForm form;
    const char* angleUnits;
    const char* dihedralUnits;
  };
  const Case cases[] = {
      {scan::GicForm::kConverted, "degrees   ", "radians   "},
      {scan::GicForm::kBohr, "radians   ", "radians   "},
      {scan::GicForm::kAngstrom, "degrees   ", "degrees   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(scan::gic_form_name(c.form));
    EXPECT_EQ(scan::format_table(coordinates, 0, 4, c.form),
              head + angle + c.angleUnits + "\n" + dihedral + c.dihedralUnits + "\n\n");
  }
  // The dihedral scanned: its step in degrees, its frozen term in radians; alone, degrees.
  const auto rows = scan::table_rows(coordinates, 4, 1, scan::GicForm::kConverted);
  EXPECT_EQ(rows[1].units, "degrees (step), radians (frozen)");
  EXPECT_EQ(scan::table_rows({coordinates[1]}, 4, 0, scan::GicForm::kConverted)[0].units,
            "degrees");
}

// A cell as wide as its column or wider is followed by a blank: far atoms and long element
// numbers never run two columns together.
TEST(FormatBondTable, NeverRunsTwoColumnsTogether) {
  std::vector<g16log::Atom> atoms(1497, g16log::Atom{"H", 0, 0, 0});
  atoms[0] = {"Cl", 0, 0, 0};
  atoms[1] = {"Fe", 1234567.25, 0, 0};
  atoms[1494] = {"C", 0, 0, 0};
  atoms[1495] = {"O", 1.2, 0, 0};
  atoms[1496] = {"N", 1.2, 1.0, 0};
  const auto far = scan::resolve_coordinates(atoms, {scan::parse_scan_spec("1-2")});
  const auto wide = scan::resolve_coordinates(atoms, {scan::parse_scan_spec("1495-1496-1497=120")});
  const std::string farTable = scan::format_table(far, 0, 10, scan::GicForm::kAngstrom);
  const std::string wideTable = scan::format_table(wide, 0, 10);
  EXPECT_NE(farTable.find("Cl1-Fe2     RCl1Fe2       1234567.25 2.34        2.34        auto      "
                          "-123456.491 bond      Angstrom  \n"),
            std::string::npos)
      << farTable;
  EXPECT_NE(wideTable.find("C1495-O1496-N1497 AC1495O1496N1497 90.0      -           120.0       "
                           "explicit  3.0       angle     degrees   \n"),
            std::string::npos)
      << wideTable;
}

// The first six columns are those scripts already read; the step in Angstrom comes last.
TEST(FormatBondTable, PadsColumnsAndEndsWithAnEmptyLine) {
  const auto bonds = scan::resolve_coordinates(kAtoms, {{1, 2, 1.4}, {3, 1, std::nullopt}});
  EXPECT_EQ(scan::format_table(bonds, 1, 4),
            "# Kintrel bond table (primary index: 2)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "C1-O2       RC1O2         2.5       1.42        1.4         explicit  -0.275    "
            "bond      Angstrom  \n"
            "H3-C1       RH3C1         1.8       1.07        1.07        auto      -0.1825   "
            "bond      Angstrom  \n"
            "\n");
  // -0.73 / 7 = -0.104285714...; a lengthening bond steps up.
  const auto more = scan::resolve_coordinates(kAtoms, {{3, 1, std::nullopt}, {1, 3, 2.1}});
  EXPECT_EQ(scan::format_table(more, 0, 7),
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H3-C1       RH3C1         1.8       1.07        1.07        auto      -0.104286 "
            "bond      Angstrom  \n"
            "C1-H3       RC1H3         1.8       1.07        2.1         explicit  0.042857  "
            "bond      Angstrom  \n"
            "\n");
}

}  // namespace
