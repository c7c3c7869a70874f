// Charge, multiplicity and optimisation values read from comment lines.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>

#include "xyz/xyz_reader.hpp"

namespace xyz = vorm::xyz;

namespace {

// The defining patterns of the optimisation values, run through std::regex, as the
// yardstick for the reader's own matching.
xyz::OptimizationInfo referenceOptimizationInfo(const std::string& comment) {
  static const char* const kNumber = "\\s*=\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)";
  static const std::regex kPatterns[] = {
      std::regex(std::string("MaxF") + kNumber, std::regex::ECMAScript),
      std::regex(std::string("RMSF") + kNumber, std::regex::ECMAScript),
      std::regex(std::string("MaxD") + kNumber, std::regex::ECMAScript),
      std::regex(std::string("RMSD") + kNumber, std::regex::ECMAScript),
      std::regex(std::string("E") + kNumber, std::regex::ECMAScript),
  };
  xyz::OptimizationInfo info;
  double* fields[] = {&info.maxForce, &info.rmsForce, &info.maxDisplacement, &info.rmsDisplacement,
                      &info.energy};
  for (int i = 0; i < 5; ++i) {
    std::smatch match;
    if (!std::regex_search(comment, match, kPatterns[i])) continue;
    if (const auto value = xyz::parseScientificNumber(match[1].str())) {
      *fields[i] = *value;
      info.hasData = true;
    }
  }
  return info;
}

void expectSameInfo(const xyz::OptimizationInfo& actual, const xyz::OptimizationInfo& expected) {
  EXPECT_EQ(actual.hasData, expected.hasData);
  EXPECT_EQ(actual.maxForce, expected.maxForce);
  EXPECT_EQ(actual.rmsForce, expected.rmsForce);
  EXPECT_EQ(actual.maxDisplacement, expected.maxDisplacement);
  EXPECT_EQ(actual.rmsDisplacement, expected.rmsDisplacement);
  EXPECT_EQ(actual.energy, expected.energy);
}

}  // namespace

TEST(XyzMetadata, MatchesTheDefiningPatternsOnTrickyComments) {
  const char* comments[] = {
      "MaxE=2",
      "E = -1.5",
      "E=.5",
      "E=1e",
      "E=1e+",
      "E=1.e5",
      "E=1.",
      "E=.",
      "E=-.5e-3",
      "E=+-5 E=7",
      "RMSF=-3",
      "rmsf=1 maxf=2 e=3",
      "Energy=5",
      "E=abc E=4",
      "E=1 E=2",
      "MaxF=1 MaxF=2 RMSF=3 RMSF=4",
      "MaxF\t=\v 3",
      "MaxF =\n4",
      "E==5",
      "E= =5",
      "MaxF=1e999 MaxF=2",
      "E=1e999",
      "E=1.5D-03",
      "E=0x10",
      "E=12abc",
      "E=1.2.3",
      "E=-",
      "MaxD=5 RMSD=.25E+2 E=-76.123456789",
      "Step 3 E=-76.40 MaxF=1.2e-03 RMSF=4.0e-04",
      "0 1 E=-7.640000e+01 MaxF=1.200000e-03",
      "xE=3",
      "E=3x",
      "EE=4",
      "E =\t\f6",
      "MaxFMaxF=9",
      "RMSDE=2",
      "E=00012",
      "E=-0",
      "",
      "no values here",
      "E",
      "E=",
      "MaxF=1E5E=3",
      "E=1e5e5",
      "E=9.",
      "RMSF=1..2",
      "MaxD=+.5",
      "MaxD=+.",
      "E=1e-400",
      "E=\xc2\xa0"
      "5",
      "\xff"
      "E=2",
  };
  for (const char* comment : comments) {
    SCOPED_TRACE(comment);
    expectSameInfo(xyz::parseOptimizationInfo(comment), referenceOptimizationInfo(comment));
  }
}

TEST(XyzMetadata, MatchesTheDefiningPatternsOnRandomComments) {
  const char* pieces[] = {"E", "MaxF", "RMSF", "MaxD", "RMSD", "=", " ", "\t", "-", "+", ".",
                          "1", "2",    "0",    "e",    "E",    "x", "5", "d",  "9", "=", "e-"};
  constexpr int kPieces = sizeof(pieces) / sizeof(pieces[0]);
  std::mt19937 rng(2024);
  for (int i = 0; i < 20000; ++i) {
    std::string comment;
    const int length = static_cast<int>(rng() % 14);
    for (int k = 0; k < length; ++k) comment += pieces[rng() % kPieces];
    SCOPED_TRACE("[" + comment + "]");
    expectSameInfo(xyz::parseOptimizationInfo(comment), referenceOptimizationInfo(comment));
    if (HasFailure()) return;
  }
}

TEST(XyzMetadata, ReadsOptimizationValues) {
  const auto info = xyz::parseOptimizationInfo("Step 3 E=-76.40 MaxF=1.2e-03 RMSF=4.0e-04");
  EXPECT_TRUE(info.hasData);
  EXPECT_DOUBLE_EQ(info.energy, -76.40);
  EXPECT_DOUBLE_EQ(info.maxForce, 1.2e-3);
  EXPECT_DOUBLE_EQ(info.rmsForce, 4.0e-4);
  EXPECT_EQ(info.maxDisplacement, -1.0);
  EXPECT_EQ(info.rmsDisplacement, -1.0);

  const auto none = xyz::parseOptimizationInfo("Water molecule, B3LYP");
  EXPECT_FALSE(none.hasData);
  EXPECT_EQ(none.energy, 0.0);
  EXPECT_EQ(none.maxForce, -1.0);

  // No word boundary before "E"; lower-case keys give nothing.
  EXPECT_EQ(xyz::parseOptimizationInfo("MaxE=2").energy, 2.0);
  EXPECT_FALSE(xyz::parseOptimizationInfo("e=2 maxf=1").hasData);
  // Only the first occurrence counts, even when its number is out of range.
  EXPECT_FALSE(xyz::parseOptimizationInfo("E=1e999 E=5").hasData);
}

TEST(XyzMetadata, ReadsTheEnergyOfXtbAndAseTrajectories) {
  struct Case {
    const char* comment;
    bool hasData;
    double energy;
  };
  const Case cases[] = {
      // xtb's xtbscan.log and xtbopt.xyz, as xtb 6.5.1 writes them.
      {" energy: -13.138581532405 xtb: 6.5.1 (unknown)", true, -13.138581532405},
      {" energy: -9.052736707870 gnorm: 0.000344 xtb: 6.5.1 (unknown)", true, -9.05273670787},
      // ASE's extended XYZ.
      {"Lattice=\"10 0 0 0 10 0 0 0 10\" Properties=species:S:1:pos:R:3 energy=-76.4 "
       "pbc=\"F F F\"",
       true, -76.4},
      {"Properties=species:S:1:pos:R:3 free_energy=-1.5 energy=-1.25", true, -1.25},
      {"energy = 2.5e-1", true, 0.25},
      {"energy:\t-3", true, -3.0},
      // Our own key wins where both stand; an "E=" that is out of range still counts.
      {"E=-1.5 energy=-2.5", true, -1.5},
      {"energy=-2.5 E=-1.5", true, -1.5},
      {"E=1e999 energy=-2.5", false, 0.0},
      // The word must stand alone and be followed by "=" or ":" and a number.
      {"free_energy=-1.5", false, 0.0},
      {"potential_energy: -4", false, 0.0},
      {"xenergy=1", false, 0.0},
      {"energy -4", false, 0.0},
      {"energy=abc", false, 0.0},
      {"energy: kcal/mol", false, 0.0},
      {"Energy=5", false, 0.0},
      {"ENERGY: 5", false, 0.0},
      {"energy=abc energy=6", true, 6.0},
      {"energyenergy=7", false, 0.0},
      {"energy==7", false, 0.0},
      {"energy=1e999", false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    const auto info = xyz::parseOptimizationInfo(c.comment);
    EXPECT_EQ(info.hasData, c.hasData);
    EXPECT_EQ(info.energy, c.energy);
    EXPECT_EQ(info.maxForce, -1.0);
  }

  // A frame of xtb's trajectory read whole: the energy exactly as printed, no charge.
  const auto result = xyz::parseString(
      "2\n energy: -1.165337825513 xtb: 6.5.1 (unknown)\nh 0 0 0\nh 0 0 0.74\n", {});
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(result.frames[0].optInfo.energy, -1.165337825513);
  EXPECT_FALSE(result.frames[0].hasChargeMultiplicity);
}

TEST(XyzMetadata, ReadsChargeAndMultiplicity) {
  struct Case {
    const char* comment;
    int charge;
    int multiplicity;
    bool hasCharge;
    bool hasMultiplicity;
  };
  const Case cases[] = {
      {"0 1", 0, 1, true, true},
      {"  -1   2  title words ", -1, 2, true, true},
      {"charge=-1 mult=2", -1, 2, true, true},
      {"Q=2 Spin=0", 2, 1, true, true},
      {"1 2 charge=5", 5, 2, true, true},
      {"charge=1.5", 0, 1, false, false},
      {"charge=1 charge=2", 2, 1, true, false},
      {"multiplicity=3", 0, 3, false, true},
      {"MULT=-4", 0, 1, false, true},
      {"charge = 1", 0, 1, false, false},
      {"charge= =1 =2 q=", 0, 1, false, false},
      {"q=+3 spin=+2", 3, 2, true, true},
      {"charge=1=2", 0, 1, false, false},
      {"1", 0, 1, false, false},
      {"1 x 2", 0, 1, false, false},
      {"1 2.0", 0, 1, false, false},
      {"0 0", 0, 1, true, true},
      {"E=-76.4 0 1", 0, 1, false, false},
      {"", 0, 1, false, false},
      {" \t\r\n", 0, 1, false, false},
      {"charge=2147483647 mult=-2147483648", 2147483647, 1, true, true},
      // Values beyond the int range are not read rather than narrowed.
      {"charge=2147483648", 0, 1, false, false},
      {"99999999999 2", 0, 1, false, false},
      {"99999999999 2 mult=3", 0, 3, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    const auto info = xyz::parseChargeMultiplicity(c.comment);
    EXPECT_EQ(info.charge, c.charge);
    EXPECT_EQ(info.multiplicity, c.multiplicity);
    EXPECT_EQ(info.hasCharge, c.hasCharge);
    EXPECT_EQ(info.hasMultiplicity, c.hasMultiplicity);
    EXPECT_EQ(info.found, c.hasCharge || c.hasMultiplicity);
  }
}

TEST(XyzMetadata, SurvivesCommentLinesOfSeveralMegabytes) {
  const std::size_t size = 6u << 20;
  struct Case {
    const char* name;
    std::string comment;
    bool hasData;
    double energy;
  };
  const Case cases[] = {
      {"filler then a value", std::string(size, 'x') + " E=-1.5", true, -1.5},
      {"a value with millions of digits", "E=" + std::string(size, '1'), false, 0.0},
      {"millions of digits after the point", "E=0." + std::string(size, '0') + "25", false, 0.0},
      {"blanks around the sign", "E" + std::string(size, ' ') + "=" + std::string(size, '\t') + "2",
       true, 2.0},
      {"keys without values",
       [&] {
         std::string s;
         while (s.size() < size) s += "E=MaxF=RMSD= ";
         return s;
       }(),
       false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = xyz::parseOptimizationInfo(c.comment);
    EXPECT_EQ(info.hasData, c.hasData);
    EXPECT_EQ(info.energy, c.energy);
    EXPECT_FALSE(xyz::parseChargeMultiplicity(c.comment).found);
  }

  // The same comments inside a frame read by the whole reader.
  const std::string text = "1\n" + cases[0].comment + " 1 charge=1\nH 0 0 0\n";
  const auto result = xyz::parseString(text, {});
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(result.frames[0].optInfo.energy, -1.5);
  EXPECT_EQ(result.frames[0].charge, 1);
  EXPECT_EQ(result.frames[0].comment.size(), size + 18);
}
