// Point-charge text: detection, reading and its place ahead of the XYZ reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace xyz = vorm::xyz;

namespace {

constexpr const char* kWater =
    "O 0.0 0.0 0.0 -0.834\n"
    "H 0.757 0.586 0.0 0.417\n"
    "H -0.757 0.586 0.0 0.417\n";

constexpr const char* kChgComment = "CHG Format (Element X Y Z Charge)";

std::vector<std::string> symbolsOf(const xyz::ParseResult& result) {
  std::vector<std::string> symbols;
  if (result.frames.empty()) return symbols;
  for (const auto& atom : result.frames[0].geometry.getAtoms()) symbols.push_back(atom.symbol);
  return symbols;
}

/// The text read in memory, then from a file (which decides the layout on its first lines).
std::vector<xyz::ParseResult> readInMemoryAndFromFile(const std::string& text) {
  vorm_test::TempDir dir;
  const std::string path = dir.file("text.xyz");
  vorm_test::writeFile(path, text);
  return {xyz::parseString(text, {}), xyz::parseFile(path, {})};
}

}  // namespace

TEST(XyzPointCharges, ReadsWaterAsOneFrame) {
  ASSERT_TRUE(xyz::isChgFormat(kWater));
  const auto result = xyz::parseString(kWater, {});
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(result.errorMessage, "");
  ASSERT_EQ(result.frames.size(), 1u);
  const auto& frame = result.frames[0];
  EXPECT_EQ(frame.comment, kChgComment);
  EXPECT_EQ(symbolsOf(result), (std::vector<std::string>{"O", "H", "H"}));
  EXPECT_DOUBLE_EQ(frame.geometry.getAtoms()[2].x, -0.757);
  EXPECT_DOUBLE_EQ(frame.geometry.getAtoms()[2].y, 0.586);
  EXPECT_FALSE(frame.hasChargeMultiplicity);
  EXPECT_EQ(frame.charge, 0);
  EXPECT_FALSE(frame.optInfo.hasData);
}

TEST(XyzPointCharges, DetectsOnlyThreeChargeLinesAmongTenExamined) {
  struct Case {
    const char* name;
    std::string text;
    bool detected;
  };
  std::string sevenOthers;
  for (int i = 0; i < 7; ++i) sevenOthers += "junk line\n";
  const std::string eightOthers = sevenOthers + "junk line\n";
  const Case cases[] = {
      {"three lines", kWater, true},
      {"two lines", "O 0 0 0 -0.8\nH 1 0 0 0.4\n", false},
      {"empty", "", false},
      {"comments and blanks do not count",
       "# header\n\n#x\nC 0 0 0 1\n# mid\n\n" + sevenOthers + "C 1 0 0 1\nC 2 0 0 1\n", true},
      {"late lines do not help", eightOthers + "C 0 0 0 1\nC 1 0 0 1\nC 2 0 0 1\n", false},
      {"atomic number element", "8 0 0 0 -0.8\n8 1 0 0 -0.8\n8 2 0 0 -0.8\n", false},
      {"non-numeric charge", "H 0 0 0 q\nH 1 0 0 q\nH 2 0 0 q\n", false},
      {"four tokens", "H 0 0 0\nH 1 0 0\nH 2 0 0\n", false},
      {"D exponents", "H 1.0D-01 0 0 1D0\nH 0 1.0d-01 0 1\nH 0 0 0 1.0D+00\n", true},
      {"carriage returns", "H 0 0 0 1\r\nH 1 0 0 1\r\nH 2 0 0 1\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xyz::isChgFormat(c.text), c.detected);
  }
}

TEST(XyzPointCharges, TwoLinesGoToTheXyzReader) {
  const auto result = xyz::parseString("O 0 0 0 -0.8\nH 1 0 0 0.4\n", {});
  ASSERT_TRUE(result.is_valid());
  ASSERT_EQ(result.frames.size(), 1u);
  EXPECT_EQ(result.frames[0].comment, "Simplified XYZ format");
  EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
}

TEST(XyzPointCharges, ReadsEveryLineWithFiveTokensOnceDetected) {
  const std::string text = std::string(kWater) +
                           "# a comment\n"
                           "H 1.0 2.0 3.0 q\n"         // charge need not be a number here
                           "H 1.0 2.0 3.0\n"           // four tokens: skipped
                           "8 0 0 0 -0.8\n"            // atomic number: skipped
                           "cl 1 x 3 0.1\n"            // bad coordinate: skipped
                           "NA 1.0D-01 0 0 1 more\n";  // D exponent, extra tokens
  const auto result = xyz::parseString(text, {});
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(symbolsOf(result), (std::vector<std::string>{"O", "H", "H", "H", "Na"}));
  EXPECT_DOUBLE_EQ(result.frames[0].geometry.getAtoms()[4].x, 0.1);
}

// Extended XYZ carries atomic numbers, forces or charges after the coordinates and
// Lattice="..." on its comment line: read as point charges, the comment line became atom 1
// and every atom index moved by one. A text that starts with a whole standard frame is XYZ.
TEST(XyzPointCharges, TextStartingWithAStandardFrameIsXyz) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> comments;  // one a frame
    std::vector<std::string> symbols;   // of the first frame
  };
  const std::string lattice =
      "Lattice=\"8.0 0.0 0.0 0.0 8.0 0.0 0.0 0.0 8.0\" Properties=species:S:1:pos:R:3:Z:I:1 "
      "pbc=\"T T T\"";
  const std::string water = "O 0 0 0.1173 8\nH 0 0.7572 -0.4692 1\nH 0 -0.7572 -0.4692 1\n";
  const std::vector<Case> cases = {
      {"lattice comment, atomic number column",
       "3\n" + lattice + "\n" + water,
       {lattice},
       {"O", "H", "H"}},
      {"two frames with a charge column",
       "3\n0 1 E=-1.0\nO 0 0 0 -0.8\nH 1 0 0 0.4\nH 0 1 0 0.4\n"
       "3\nC 1 2 3 is a comment\nO 0 0 0 -0.8\nH 1 0 0 0.4\nH 0 1 0 0.4\n",
       {"0 1 E=-1.0", "C 1 2 3 is a comment"},
       {"O", "H", "H"}},
      {"blank lines before the count line",
       "\n  \n3\n" + lattice + "\n" + water,
       {lattice},
       {"O", "H", "H"}},
      {"CRLF line ends, no final line end",
       "3\r\n" + lattice + "\r\nO 0 0 0 8\r\nH 1 0 0 1\r\nH 0 1 0 1",
       {lattice},
       {"O", "H", "H"}},
      {"only the first frame whole",
       "3\n" + lattice + "\n" + water + "3\nc\nO 0 0 0 8\n",
       {lattice, "c"},
       {"O", "H", "H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(xyz::isChgFormat(c.text));
    for (const auto& result : readInMemoryAndFromFile(c.text)) {
      ASSERT_TRUE(result.is_valid()) << result.errorMessage;
      std::vector<std::string> comments;
      for (const auto& frame : result.frames) comments.push_back(frame.comment);
      EXPECT_EQ(comments, c.comments);
      EXPECT_EQ(symbolsOf(result), c.symbols);
    }
  }
  // The comment line's values are read as in any XYZ file.
  const auto metadata = xyz::parseString(cases[1].text, {});
  EXPECT_TRUE(metadata.frames[0].hasChargeMultiplicity);
  EXPECT_EQ(metadata.frames[0].multiplicity, 1);
  EXPECT_DOUBLE_EQ(metadata.frames[0].optInfo.energy, -1.0);
  EXPECT_DOUBLE_EQ(xyz::parseString(cases[0].text, {}).frames[0].geometry.getAtoms()[0].z, 0.1173);
}

// A count line alone does not make XYZ: the first frame must be whole and read.
TEST(XyzPointCharges, TextWhoseFirstFrameDoesNotReadStaysPointCharges) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> symbols;
  };
  const std::vector<Case> cases = {
      {"fewer atom lines than counted",
       "4\nwater\nO 0 0 0 -0.8\nH 1 0 0 0.4\nH 0 1 0 0.4\n",
       {"O", "H", "H"}},
      {"no comment line", "3\nO 0 0 0 -0.8\nH 1 0 0 0.4\nH 0 1 0 0.4\n", {"O", "H", "H"}},
      {"an unreadable coordinate",
       "3\nc\nO 0 0 0 -0.8\nH 1 x 0 0.4\nH 0 1 0 0.4\nH 0 0 1 0.4\n",
       {"O", "H", "H"}},
      {"a blank atom line", "3\nc\nO 0 0 0 -0.8\n\nH 0 1 0 0.4\nH 0 0 1 0.4\n", {"O", "H", "H"}},
      {"a count of zero", "0\nc\nO 0 0 0 -0.8\nH 1 0 0 0.4\nH 0 1 0 0.4\n", {"O", "H", "H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(xyz::isChgFormat(c.text));
    for (const auto& result : readInMemoryAndFromFile(c.text)) {
      ASSERT_TRUE(result.is_valid()) << result.errorMessage;
      ASSERT_EQ(result.frames.size(), 1u);
      EXPECT_EQ(result.frames[0].comment, kChgComment);
      EXPECT_EQ(symbolsOf(result), c.symbols);
    }
  }
}

TEST(XyzPointCharges, ReadsExtendedXyzFile) {
  const auto result =
      xyz::parseFile(vorm_test::sourcePath("tests/fixtures/xyz/water_extended.xyz"), {});
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_EQ(result.frames[1].comment.substr(0, 9), "Lattice=\"");
  EXPECT_DOUBLE_EQ(result.frames[1].optInfo.energy, -76.43);
  EXPECT_EQ(symbolsOf(result), (std::vector<std::string>{"O", "H", "H"}));
  const auto& atoms = result.frames[1].geometry.getAtoms();
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_DOUBLE_EQ(atoms[0].z, 0.119);
  EXPECT_DOUBLE_EQ(atoms[2].y, -0.761);
}

// Files are read a block of a megabyte at a time; the first frame is looked at whole
// before the layout is decided.
TEST(XyzPointCharges, ReadsExtendedXyzFileWithAFrameLargerThanABlock) {
  constexpr int kAtoms = 50000;
  std::string text;
  for (int f = 0; f < 2; ++f) {
    text += std::to_string(kAtoms) +
            "\nLattice=\"50 0 0 0 50 0 0 0 50\" step=" + std::to_string(f) + "\n";
    for (int i = 0; i < kAtoms; ++i) {
      text += "Ar " + std::to_string(i) + ".5 " + std::to_string(f) + " 0.25 18 -0.001\n";
    }
  }
  ASSERT_GT(text.size() / 2, std::size_t{1} << 20);
  vorm_test::TempDir dir;
  const std::string path = dir.file("argon.xyz");
  vorm_test::writeFile(path, text);
  const auto result = xyz::parseFile(path, {});
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_EQ(result.frames[0].geometry.getAtomCount(), static_cast<std::size_t>(kAtoms));
  EXPECT_EQ(result.frames[1].geometry.getAtomCount(), static_cast<std::size_t>(kAtoms));
  EXPECT_DOUBLE_EQ(result.frames[1].geometry.getAtoms()[kAtoms - 1].x, kAtoms - 0.5);
  EXPECT_DOUBLE_EQ(result.frames[1].geometry.getAtoms()[0].y, 1.0);
}

TEST(XyzPointCharges, ReportsFailures) {
  const auto empty = xyz::parseChg("");
  EXPECT_FALSE(empty.is_valid());
  EXPECT_EQ(empty.errorMessage, "Empty content");
  EXPECT_TRUE(empty.frames.empty());

  for (const char* text : {"\n", "# only a comment\n", "H 0 0 0\n", "1 2 3 4 5\n"}) {
    SCOPED_TRACE(text);
    const auto result = xyz::parseChg(text);
    EXPECT_FALSE(result.is_valid());
    EXPECT_EQ(result.errorMessage, "No valid atoms found in CHG format");
    EXPECT_TRUE(result.frames.empty());
  }
}

TEST(XyzPointCharges, KeepsDefaultConfigWhateverWasPassed) {
  xyz::ParserConfig config;
  config.elementColumn = 5;
  const auto result = xyz::parseString(kWater, config);
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(result.config.elementColumn, 1);
  EXPECT_EQ(symbolsOf(result).front(), "O");
}

TEST(XyzPointCharges, ReadsChargeFile) {
  const auto result =
      xyz::parseFile(vorm_test::sourcePath("tests/fixtures/xyz/water_charges.chg"), {});
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  EXPECT_EQ(result.frames[0].comment, kChgComment);
  EXPECT_EQ(symbolsOf(result), (std::vector<std::string>{"O", "H", "H"}));
  EXPECT_DOUBLE_EQ(result.frames[0].geometry.getAtoms()[0].z, 0.1173);
}
