// GIC lines read one at a time, and a scan block joined to a job's coordinate-modification
// section so that the job scans one coordinate and defines each name once.
#include "scan/gic_section.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace scan = vorm::scan;

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(ReadGicLine, TellsLabelsOptionsAndTheNamesAnExpressionUses) {
  struct Case {
    const char* line;
    const char* name;
    const char* options;
    const char* expression;
    bool scanned;
    bool frozen;
    std::vector<std::string> uses;
  };
  const Case cases[] = {
      {"RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903",
       "RC1O2",
       "NSteps=10,StepSize=-0.11",
       "R(1,2)*0.529177210903",
       true,
       false,
       {}},
      {"F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571",
       "F1",
       "Frozen",
       "(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571",
       false,
       true,
       {"RC1O2", "RH3N4"}},
      {"rx(nsteps=4, stepsize=0.1) = R(1,2) ! scanned",
       "rx",
       "nsteps=4, stepsize=0.1",
       "R(1,2)",
       true,
       false,
       {}},
      {"F3 (Freeze) = X1 + 2.5e-3*Y_2",
       "F3",
       "Freeze",
       "X1 + 2.5e-3*Y_2",
       false,
       true,
       {"X1", "Y_2"}},
      {"RH3N4=R(3,4)", "RH3N4", "", "R(3,4)", false, false, {}},
      // No label: the expression and options after it.
      {"R(1,2) Freeze", "", "Freeze", "R(1,2)", false, true, {}},
      {"D(1, 2, 3, 4) NSteps=5 StepSize=10.0",
       "",
       "NSteps=5 StepSize=10.0",
       "D(1, 2, 3, 4)",
       true,
       false,
       {}},
      {"FreezeAll", "", "", "FreezeAll", false, false, {"FreezeAll"}},
      {"  ! a comment", "", "", "", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const scan::GicLine line = scan::read_gic_line(c.line);
    EXPECT_EQ(line.text, c.line);
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.options, c.options);
    EXPECT_EQ(line.expression, c.expression);
    EXPECT_EQ(line.scanned, c.scanned);
    EXPECT_EQ(line.frozen, c.frozen);
    EXPECT_EQ(line.uses, c.uses);
  }
}

// The block kintrel writes for HOOH: the dihedral scanned, O2-O3 following.
const char kBlock[] =
    "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
    "RO2O3=R(2,3)*0.529177210903\n"
    "F1(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044\n";

// An earlier scan of O2-O3 with H1-O2 following, as kintrel wrote it.
const std::vector<std::string> kEarlierScan = {
    "RO2O3(NSteps=10,StepSize=0.0044)=R(2,3)*0.529177210903",
    "RH1O2=R(1,2)*0.529177210903",
    "F1(Frozen)=(RO2O3-1.5)/-0.044-(RH1O2-1.0)/-0.036",
};

std::string blockLines() {
  std::string text = kBlock;
  text.pop_back();
  return text;
}

TEST(AddBlockToSection, AnEmptySectionIsTheBlock) {
  EXPECT_EQ(scan::add_block_to_section({}, kBlock, false), blockLines());
  // Blank lines at the end of a section go; the block follows the last line.
  EXPECT_EQ(scan::add_block_to_section({"R(5,6) Freeze", "", " "}, kBlock, false),
            "R(5,6) Freeze\n" + blockLines());
}

TEST(AddBlockToSection, RefusesASecondScanUnlessReplacing) {
  const std::string message =
      "the job already scans RO2O3 (line: "
      "RO2O3(NSteps=10,StepSize=0.0044)=R(2,3)*0.529177210903); a second scanned coordinate "
      "would make a two-dimensional scan; use replace_scan to replace it";
  EXPECT_THAT([] { (void)scan::add_block_to_section(kEarlierScan, kBlock, false); },
              ThrowsMessage<std::runtime_error>(StrEq(message)));
  // A scan without a label, in any letter case, is a scan too.
  EXPECT_THAT(
      [] { (void)scan::add_block_to_section({"R(5,6) nsteps=3 stepsize=0.1"}, kBlock, false); },
      ThrowsMessage<std::runtime_error>(
          StrEq("the job already scans R(5,6) (line: R(5,6) nsteps=3 stepsize=0.1); "
                "a second scanned coordinate would make a two-dimensional scan; use "
                "replace_scan to replace it")));
}

// Every scanned line is an axis of the grid Gaussian would run: a grid's block beside a scan,
// or any block beside a grid, names how many there would be.
TEST(AddBlockToSection, NamesTheDimensionsAGridWouldAdd) {
  const std::string gridBlock =
      "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
      "RH3N4(NSteps=4,StepSize=-0.499643)=R(3,4)*0.529177210903\n";
  std::vector<std::string> earlierGrid = kEarlierScan;
  earlierGrid.push_back("AX(NSteps=3,StepSize=1.0)=A(1,2,3)*57.2957795131");
  struct Case {
    std::vector<std::string> section;
    std::string block;
    std::string why;
  };
  const Case cases[] = {
      {kEarlierScan, gridBlock,
       "with the block's it would scan 3 coordinates, a scan of 3 dimensions"},
      {earlierGrid, kBlock, "with the block's it would scan 3 coordinates, a scan of 3 dimensions"},
      {earlierGrid, gridBlock,
       "with the block's it would scan 4 coordinates, a scan of 4 dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THAT([&c] { (void)scan::add_block_to_section(c.section, c.block, false); },
                ThrowsMessage<std::runtime_error>(
                    StrEq("the job already scans RO2O3 (line: "
                          "RO2O3(NSteps=10,StepSize=0.0044)=R(2,3)*0.529177210903); " +
                          c.why + "; use replace_scan to replace it")));
  }
  // Replacing takes both scanned lines of an earlier grid, and a grid's block stays whole.
  const std::string replaced = scan::add_block_to_section(earlierGrid, gridBlock, true);
  EXPECT_EQ(replaced, gridBlock.substr(0, gridBlock.size() - 1));
}

// Replacing takes out the scanned line, every frozen line that uses its name and each
// definition only those used; the user's own lines stay, and the new combinations are
// numbered after the highest F<k> left.
TEST(AddBlockToSection, ReplacingTakesOutTheEarlierScanAndWhatOnlyItUsed) {
  struct Case {
    const char* name;
    std::vector<std::string> section;
    std::string expected;
  };
  std::vector<std::string> withOwn = kEarlierScan;
  withOwn.insert(withOwn.begin(), "F1(Frozen)=R(5,6)-R(7,8)");
  withOwn.insert(withOwn.begin(), "RX=R(9,10)");
  withOwn.push_back("F4(Frozen)=RX-RH1O2");
  const Case cases[] = {
      {"kintrel's own scan", kEarlierScan,
       "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
       "RO2O3=R(2,3)*0.529177210903\n"
       "F1(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044"},
      // RH1O2 stays: F4 of the user uses it. The new combination follows F4.
      {"the user's lines beside it", withOwn,
       "RX=R(9,10)\n"
       "F1(Frozen)=R(5,6)-R(7,8)\n"
       "RH1O2=R(1,2)*0.529177210903\n"
       "F4(Frozen)=RX-RH1O2\n"
       "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
       "RO2O3=R(2,3)*0.529177210903\n"
       "F5(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044"},
      // A definition used only by a removed definition goes too.
      {"a chain of definitions",
       {"RA=R(1,2)", "RB=RA*2", "RS(NSteps=3,StepSize=0.1)=RB+R(3,4)", "! kept comment"},
       "! kept comment\n" + blockLines()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scan::add_block_to_section(c.section, kBlock, true), c.expected);
  }
}

TEST(AddBlockToSection, WithoutAScanTheUsersCombinationsKeepTheirNumbers) {
  EXPECT_EQ(scan::add_block_to_section({"f2(frozen)=R(5,6)-R(7,8)"}, kBlock, false),
            "f2(frozen)=R(5,6)-R(7,8)\n"
            "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
            "RO2O3=R(2,3)*0.529177210903\n"
            "F3(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044");
}

TEST(AddBlockToSection, DefinesEachNameOnce) {
  // The same expression, written another way, is the same coordinate: not written twice.
  EXPECT_EQ(scan::add_block_to_section({"RO2O3 = r(2, 3) * 0.529177210903"}, kBlock, false),
            "RO2O3 = r(2, 3) * 0.529177210903\n"
            "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
            "F1(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044");
  // A plain definition of the scanned coordinate becomes the scanned line where it stands.
  EXPECT_EQ(scan::add_block_to_section({"DH1O2O3H4=D(1,2,3,4)", "F7(Frozen)=DH1O2O3H4-R(5,6)"},
                                       kBlock, false),
            "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)\n"
            "F7(Frozen)=DH1O2O3H4-R(5,6)\n"
            "RO2O3=R(2,3)*0.529177210903\n"
            "F8(Frozen)=(DH1O2O3H4-1.047198)/-0.916298-(RO2O3-1.5)/-0.044");
  struct Case {
    const char* line;
    const char* blockLine;
  };
  const Case refusals[] = {
      {"RO2O3=R(2,3)", "RO2O3=R(2,3)*0.529177210903"},
      {"DH1O2O3H4=D(4,3,2,1)", "DH1O2O3H4(NSteps=10,StepSize=-5.25)=D(1,2,3,4)"},
      {"rO2o3(Inactive)=R(2,3)*0.529177210903", "RO2O3=R(2,3)*0.529177210903"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.line);
    const std::string name = scan::read_gic_line(c.line).name;
    EXPECT_THAT([&] { (void)scan::add_block_to_section({c.line}, kBlock, true); },
                ThrowsMessage<std::runtime_error>(
                    StrEq("the job already defines " + name + " as '" + c.line +
                          "', and the scan block defines it as '" + c.blockLine +
                          "'; rename or remove the job's line")));
  }
}

}  // namespace
