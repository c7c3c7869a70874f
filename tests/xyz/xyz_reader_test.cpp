// The XYZ reader: layouts, frame reading, failures and the file entry.
#include "xyz/xyz_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/detail/elements.hpp"
#include "core/detail/text.hpp"
#include "core/error.hpp"
#include "support/test_support.hpp"

namespace xyz = vorm::xyz;

namespace {

std::string fixture(const std::string& name) {
  return vorm_test::sourcePath("tests/fixtures/xyz/" + name);
}

std::vector<std::string> symbolsOf(const xyz::XyzFrame& frame) {
  std::vector<std::string> symbols;
  for (const auto& atom : frame.geometry.getAtoms()) symbols.push_back(atom.symbol);
  return symbols;
}

constexpr const char* kTwoFrames =
    "2\n"
    "first\n"
    "H 0.0 0.0 0.0\n"
    "H 0.0 0.0 0.74\n"
    "2\n"
    "second\n"
    "H 0.0 0.0 0.0\n"
    "H 0.0 0.0 0.80\n";

}  // namespace

TEST(XyzReader, ReadsStandardTrajectoryWhateverTheBlankLines) {
  const std::string variants[] = {
      kTwoFrames,
      std::string("2\nfirst\nH 0.0 0.0 0.0\nH 0.0 0.0 0.74\n\n\n  \t\n"
                  "2\nsecond\nH 0.0 0.0 0.0\nH 0.0 0.0 0.80\n\n\n"),
      std::string("2\r\nfirst\r\nH 0.0 0.0 0.0\r\nH 0.0 0.0 0.74\r\n\r\n"
                  "2\r\nsecond\r\nH 0.0 0.0 0.0\r\nH 0.0 0.0 0.80"),
  };
  for (const auto& text : variants) {
    SCOPED_TRACE(text);
    const auto result = xyz::parseString(text, {});
    ASSERT_TRUE(result.is_valid());
    EXPECT_EQ(result.errorMessage, "");
    ASSERT_EQ(result.frames.size(), 2u);
    EXPECT_EQ(result.frames[0].comment, "first");
    EXPECT_EQ(result.frames[1].comment, "second");
    ASSERT_EQ(result.frames[1].geometry.getAtomCount(), 2u);
    EXPECT_DOUBLE_EQ(result.frames[0].geometry.getAtoms()[1].z, 0.74);
    EXPECT_DOUBLE_EQ(result.frames[1].geometry.getAtoms()[1].z, 0.80);
  }
}

TEST(XyzReader, ReadsFrameFieldsAndMetadataOfEachStandardFrame) {
  const auto result = xyz::parseString(
      "3\n  charge=-1 mult=2 E=-76.4 MaxF=1.2e-03  \nO 0 0 0\nh 0.757 0.586 0\nH -0.757 0.586 0\n"
      "3\nno values\nO 0 0 0\nH 0.757 0.586 0\nH -0.757 0.586 0\n",
      {});
  ASSERT_TRUE(result.is_valid());
  ASSERT_EQ(result.frames.size(), 2u);
  const auto& first = result.frames[0];
  EXPECT_EQ(first.comment, "charge=-1 mult=2 E=-76.4 MaxF=1.2e-03");
  EXPECT_EQ(first.charge, -1);
  EXPECT_EQ(first.multiplicity, 2);
  EXPECT_TRUE(first.hasChargeMultiplicity);
  EXPECT_TRUE(first.optInfo.hasData);
  EXPECT_DOUBLE_EQ(first.optInfo.energy, -76.4);
  EXPECT_DOUBLE_EQ(first.optInfo.maxForce, 1.2e-3);
  EXPECT_EQ(first.optInfo.rmsForce, -1.0);
  EXPECT_EQ(symbolsOf(first), (std::vector<std::string>{"O", "H", "H"}));
  const auto& second = result.frames[1];
  EXPECT_FALSE(second.hasChargeMultiplicity);
  EXPECT_EQ(second.charge, 0);
  EXPECT_EQ(second.multiplicity, 1);
  EXPECT_FALSE(second.optInfo.hasData);
}

TEST(XyzReader, ReadsSimplifiedLayoutAsOneFrameWithoutMetadata) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> symbols;
  };
  const Case cases[] = {
      {"count followed by a word", "2 atoms\n0 1\nH 0 0 0\nH 0 0 0.74\n", {"H", "H"}},
      {"blank first line", "\nC 0 0 0\nO 0 0 1.2\n", {"C", "O"}},
      {"bare atom lines", "C 0 0 0\nO 0 0 1.2\n", {"C", "O"}},
      // Count and comment lines of later frames are skipped; every atom lands in one frame.
      {"trajectory after a non-integer first line",
       "x\nstep 1\nH 0 0 0\nH 0 0 0.7\n2\nE=-1.0\nH 0 0 0\nH 0 0 0.8\n",
       {"H", "H", "H", "H"}},
      {"atomic numbers and malformed lines",
       "6 0 0 0\nC 0 0\nC a b c\n8 1 1 1 extra\n",
       {"6", "8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = xyz::parseString(c.text, {});
    ASSERT_TRUE(result.is_valid());
    ASSERT_EQ(result.frames.size(), 1u);
    const auto& frame = result.frames[0];
    EXPECT_EQ(frame.comment, "Simplified XYZ format");
    EXPECT_EQ(symbolsOf(frame), c.symbols);
    EXPECT_FALSE(frame.hasChargeMultiplicity);
    EXPECT_FALSE(frame.optInfo.hasData);
  }
}

TEST(XyzReader, ReportsFailuresThroughTheResult) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
    std::size_t frames;
  };
  const Case cases[] = {
      {"empty text", "", "Empty content", 0},
      {"only blank lines", "\n  \n\t\n", "Failed to parse any valid frames", 0},
      {"single line feed", "\n", "Failed to parse any valid frames", 0},
      {"count zero", "0\ncomment\nH 0 0 0\n", "Failed to parse any valid frames", 0},
      {"negative count", "-2\ncomment\nH 0 0 0\n", "Failed to parse any valid frames", 0},
      {"count beyond int", "99999999999\ncomment\nH 0 0 0\n", "Failed to parse any valid frames",
       0},
      {"first frame without atoms", "2\ncomment\nH 0 0\nH x 0 0\n",
       "Failed to parse any valid frames", 1},
      {"count line only", "3\n", "Failed to parse any valid frames", 1},
      {"no atom line in simplified text", "hello\nworld\n", "Failed to parse any valid frames", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = xyz::parseString(c.text, {});
    EXPECT_FALSE(result.is_valid());
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.errorMessage, c.message);
    ASSERT_EQ(result.frames.size(), c.frames);
    if (c.frames > 0) {
      EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 0u);
    }
  }
}

TEST(XyzReader, ReadsMalformedFramesAsFarAsTheyGo) {
  // A count of 3 and two atom lines at the end of the text: one frame of two atoms.
  {
    const auto result = xyz::parseString("3\nshort\nH 0 0 0\nH 0 0 1\n", {});
    ASSERT_TRUE(result.is_valid());
    ASSERT_EQ(result.frames.size(), 1u);
    EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
  }
  // A malformed middle atom line shifts the next position onto the third atom line,
  // which is no count line: a frame follows, which would be lost, so the text is refused.
  {
    const auto result =
        xyz::parseString("3\nf1\nH 0 0 0\nbroken\nH 0 0 1\n3\nf2\nH 0 0 0\nH 0 0 1\nH 0 0 2\n", {});
    EXPECT_FALSE(result.is_valid());
    EXPECT_TRUE(result.frames.empty());
    EXPECT_EQ(result.errorMessage,
              "Line 5, after frame 1, is no atom count that starts a next frame: 'H 0 0 1'");
  }
  // A blank last atom line is skipped as a separator and the next frame reads normally.
  {
    const auto result =
        xyz::parseString("3\nf1\nH 0 0 0\nH 0 0 1\n\n3\nf2\nH 0 0 0\nH 0 0 1\nH 0 0 2\n", {});
    ASSERT_TRUE(result.is_valid());
    ASSERT_EQ(result.frames.size(), 2u);
    EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
    EXPECT_EQ(result.frames[1].geometry.getAtomCount(), 3u);
    EXPECT_EQ(result.frames[1].comment, "f2");
  }
  // A later frame without atoms keeps the result valid.
  {
    const auto result = xyz::parseString("1\nf1\nH 0 0 0\n1\nf2\nnot an atom\n", {});
    ASSERT_TRUE(result.is_valid());
    ASSERT_EQ(result.frames.size(), 2u);
    EXPECT_EQ(result.frames[1].geometry.getAtomCount(), 0u);
  }
  // Text after the last frame that is not a count line ends the scan quietly.
  {
    const auto result = xyz::parseString("1\nf1\nH 0 0 0\ntrailing words\n", {});
    ASSERT_TRUE(result.is_valid());
    EXPECT_EQ(result.frames.size(), 1u);
  }
}

// Lines the plain layout does not have after a frame's atoms: cell vectors are skipped and
// said once; any other line before a later frame refuses the text with its line, where the
// reader used to stop and drop the frames after it without a word.
TEST(XyzReader, SkipsCellVectorsBetweenFramesAndRefusesOtherLines) {
  const auto file = xyz::parseFile(fixture("silicon_cell_vectors.xyz"));
  ASSERT_TRUE(file.is_valid()) << file.errorMessage;
  ASSERT_EQ(file.frames.size(), 3u);
  for (const auto& frame : file.frames) EXPECT_EQ(frame.geometry.getAtomCount(), 2u);
  EXPECT_DOUBLE_EQ(file.frames[2].geometry.getAtoms()[1].z, 1.3625);
  EXPECT_DOUBLE_EQ(file.frames[1].optInfo.energy, -10.85);
  EXPECT_EQ(file.warnings,
            std::vector<std::string>{"line 5: 'VEC1       0.00000000       2.71500000       "
                                     "2.71500000' and 8 more cell vector lines after the atoms "
                                     "of frames are skipped"});
  struct Case {
    const char* name;
    std::string text;
    std::size_t frames;
    std::vector<std::string> warnings;
    const char* error;
  };
  const std::string h2 = "2\nH2\nH 0 0 0\nH 0 0 0.74\n";
  const Case cases[] = {
      {"one translation vector",
       h2 + "Tv 0.0 2.715 2.715\n" + h2,
       2,
       {"line 5: 'Tv 0.0 2.715 2.715', a cell vector after the atoms of a frame, is skipped"},
       ""},
      {"two, upper and lower case, with blank lines",
       h2 + "\n  TV 1 0 0\r\n\nvec3 0 0 1\n" + h2,
       2,
       {"line 6: 'TV 1 0 0' and 1 more cell vector line after the atoms of frames are skipped"},
       ""},
      {"an unknown line between frames",
       h2 + "END 1 2 3\n\n" + h2,
       0,
       {},
       "Line 5, after frame 1, is no atom count that starts a next frame: 'END 1 2 3'"},
      {"a fourth cell vector",
       h2 + "VEC4 0 0 1\n" + h2,
       0,
       {},
       "Line 5, after frame 1, is no atom count that starts a next frame: 'VEC4 0 0 1'"},
      {"a cell vector short of a number",
       h2 + h2 + "VEC1 0 0\n" + h2,
       0,
       {},
       "Line 9, after frame 2, is no atom count that starts a next frame: 'VEC1 0 0'"},
      // After the last frame, text ends the frames: nothing after it is lost.
      {"a note after the last frame", h2 + "written by hand\n", 1, {}, ""},
  };
  const vorm_test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vorm_test::writeFile(dir.file("cell.xyz"), c.text);
    for (const auto& result : {xyz::parseString(c.text), xyz::parseFile(dir.file("cell.xyz"))}) {
      EXPECT_EQ(result.is_valid(), c.frames > 0);
      EXPECT_EQ(result.frames.size(), c.frames);
      EXPECT_EQ(result.warnings, c.warnings);
      EXPECT_EQ(result.errorMessage, c.error);
    }
  }
}

// The failures a caller that names the file passes on: those that say where.
TEST(XyzReader, NamesTheFileInTheFailuresThatSayWhere) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"1\na\nC 0 0 0\nEND\n1\nb\nC 0 0 1\n",
       "Not an XYZ file: run.xyz (line 4, after frame 1, is no atom count that starts a next "
       "frame: 'END')"},
      {"1\na\nC 0 0 0\n", ""},
      {"not\na molecule\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xyz::fileFailureMessage(xyz::parseString(c.text), "run.xyz"), c.message);
  }
  xyz::ParseResult binary;
  binary.errorMessage = "Not a text file: run.xyz (a NUL byte in line 3)";
  EXPECT_EQ(xyz::fileFailureMessage(binary, "run.xyz"), binary.errorMessage);
}

TEST(XyzReader, HugeCountLineReadsOnlyThePresentLines) {
  // Reserving room for two billion atoms would exhaust memory (and throw); the result
  // shows the frame was read from the lines present instead.
  const auto result = xyz::parseString("2000000000\nbig\nH 0 0 0\nH 0 0 1\n", {});
  ASSERT_TRUE(result.is_valid());
  ASSERT_EQ(result.frames.size(), 1u);
  EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
  EXPECT_EQ(result.frames[0].comment, "big");

  const std::vector<std::string> lines = {"2147483647", "c", "H 0 0 0"};
  const auto frame = xyz::parseXyzFrame(lines, 0, {});
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->geometry.getAtomCount(), 1u);
}

TEST(XyzReader, ReadsCoordinatesAndNormalisesSymbols) {
  struct Case {
    const char* line;
    bool atom;
    const char* symbol;
    double x;
  };
  const Case cases[] = {
      {"CL 1.0D+00 0 0", true, "Cl", 1.0}, {"cl 1.0d+00 0 0", true, "Cl", 1.0},
      {"Cl 1.5e-1 0 0", true, "Cl", 0.15}, {"h\t+2.5\v0\f0 extra tokens", true, "H", 2.5},
      {"FE 0x1p3 0 0", true, "Fe", 8.0},   {"C 1.0e500 0 0", false, "", 0.0},
      {"C 1.0 0 1e-400", false, "", 0.0},  {"C 1,0 0 0", false, "", 0.0},
      {"C 1.0 0", false, "", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> lines = {"1", "comment", c.line};
    const auto frame = xyz::parseXyzFrame(lines, 0, {});
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->geometry.getAtomCount(), c.atom ? 1u : 0u);
    if (!c.atom) continue;
    EXPECT_EQ(frame->geometry.getAtoms()[0].symbol, c.symbol);
    EXPECT_DOUBLE_EQ(frame->geometry.getAtoms()[0].x, c.x);
  }
}

TEST(XyzReader, ReadsFrameAtAnIndex) {
  const std::vector<std::string> lines = {"junk",      " 2 \r", "  the comment \r",
                                          "H 0 0 0\r", "bad",   "1"};
  const auto frame = xyz::parseXyzFrame(lines, 1, {});
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->comment, "the comment");
  EXPECT_EQ(frame->geometry.getAtomCount(), 1u);  // the bad line still uses up a place

  // A count line that is the last line gives a frame with an empty comment.
  const auto last = xyz::parseXyzFrame(lines, 5, {});
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->comment, "");
  EXPECT_EQ(last->geometry.getAtomCount(), 0u);

  for (const std::size_t index :
       {std::size_t{0}, std::size_t{2}, std::size_t{6}, std::size_t{100}}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(xyz::parseXyzFrame(lines, index, {}).has_value());
  }
  for (const char* count : {"0", "-2", "+", "99999999999", "2.0", "2 atoms", ""}) {
    SCOPED_TRACE(count);
    EXPECT_FALSE(xyz::parseXyzFrame({count, "c", "H 0 0 0"}, 0, {}).has_value());
  }
  EXPECT_TRUE(xyz::parseXyzFrame({"+1", "c", "H 0 0 0"}, 0, {}).has_value());
}

TEST(XyzReader, UsesConfiguredColumns) {
  xyz::ParserConfig config;
  config.elementColumn = 2;
  config.xColumn = 3;
  config.yColumn = 4;
  config.zColumn = 5;
  const auto result = xyz::parseString("2\nc\n1 C 1 2 3\n2 O 4 5 6 extra\n", config);
  ASSERT_TRUE(result.is_valid());
  EXPECT_EQ(result.config.elementColumn, 2);
  EXPECT_EQ(result.config.zColumn, 5);
  ASSERT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
  EXPECT_EQ(result.frames[0].geometry.getAtoms()[1].symbol, "O");
  EXPECT_DOUBLE_EQ(result.frames[0].geometry.getAtoms()[1].z, 6.0);

  // Columns in another order, and a line short of the largest column.
  xyz::ParserConfig swapped;
  swapped.elementColumn = 4;
  swapped.xColumn = 1;
  swapped.yColumn = 2;
  swapped.zColumn = 3;
  const auto other = xyz::parseString("2\nc\n1 2 3 N\n1 2 3\n", swapped);
  ASSERT_TRUE(other.is_valid());
  ASSERT_EQ(other.frames[0].geometry.getAtomCount(), 1u);
  EXPECT_EQ(other.frames[0].geometry.getAtoms()[0].symbol, "N");
  EXPECT_DOUBLE_EQ(other.frames[0].geometry.getAtoms()[0].x, 1.0);
}

TEST(XyzReader, ColumnBelowOneReadsNoAtoms) {
  xyz::ParserConfig config;
  config.xColumn = 0;
  const auto result = xyz::parseString("1\nc\nH 0 0 0\n", config);
  EXPECT_FALSE(result.is_valid());
  EXPECT_EQ(result.errorMessage, "Failed to parse any valid frames");
  EXPECT_FALSE(xyz::isValidCoordinateLine("H 0 0 0", config));
}

TEST(XyzReader, ReadsFilesAsStoredIncludingCarriageReturns) {
  const auto result = xyz::parseFile(fixture("water_dimer_crlf.xyz"), {});
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  ASSERT_EQ(result.frames.size(), 2u);
  EXPECT_EQ(result.frames[0].comment, "0 1 E=-152.8 step 1");
  EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 6u);
  EXPECT_EQ(result.frames[1].geometry.getAtoms()[5].symbol, "H");
  EXPECT_DOUBLE_EQ(result.frames[1].optInfo.energy, -152.81);
}

TEST(XyzReader, ReportsFileThatCannotBeOpened) {
  xyz::ParserConfig config;
  config.elementColumn = 3;
  const std::string missing = fixture("no_such_file.xyz");
  const auto result = xyz::parseFile(missing, config);
  EXPECT_FALSE(result.is_valid());
  EXPECT_EQ(result.errorMessage, "Failed to open file: " + missing);
  EXPECT_TRUE(result.frames.empty());
  EXPECT_EQ(result.config.elementColumn, 1);

  const std::string directory = vorm_test::sourcePath("tests/fixtures/xyz");
  const auto dirResult = xyz::parseFile(directory, {});
  EXPECT_FALSE(dirResult.is_valid());
  EXPECT_EQ(dirResult.errorMessage, "Failed to open file: " + directory);
}

namespace {

/// Everything a read gives, numbers bit for bit.
void expectSameResult(const xyz::ParseResult& actual, const xyz::ParseResult& expected) {
  EXPECT_EQ(actual.valid, expected.valid);
  EXPECT_EQ(actual.errorMessage, expected.errorMessage);
  EXPECT_EQ(actual.config.elementColumn, expected.config.elementColumn);
  ASSERT_EQ(actual.frames.size(), expected.frames.size());
  for (std::size_t f = 0; f < expected.frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const xyz::XyzFrame& a = actual.frames[f];
    const xyz::XyzFrame& e = expected.frames[f];
    EXPECT_EQ(a.comment, e.comment);
    EXPECT_EQ(a.charge, e.charge);
    EXPECT_EQ(a.multiplicity, e.multiplicity);
    EXPECT_EQ(a.optInfo.hasData, e.optInfo.hasData);
    EXPECT_EQ(a.optInfo.energy, e.optInfo.energy);
    ASSERT_EQ(a.geometry.getAtomCount(), e.geometry.getAtomCount());
    for (std::size_t i = 0; i < e.geometry.getAtomCount(); ++i) {
      const auto& x = a.geometry.getAtoms()[i];
      const auto& y = e.geometry.getAtoms()[i];
      ASSERT_TRUE(x.symbol == y.symbol && std::memcmp(&x.x, &y.x, sizeof(double)) == 0 &&
                  std::memcmp(&x.y, &y.y, sizeof(double)) == 0 &&
                  std::memcmp(&x.z, &y.z, sizeof(double)) == 0)
          << "atom " << i;
    }
  }
}

/// A trajectory of `frames` frames of `atoms` atoms, about 40 bytes a line.
std::string trajectory(int frames, int atoms, const std::string& lineEnd = "\n") {
  std::string text;
  for (int f = 0; f < frames; ++f) {
    text += std::to_string(atoms) + lineEnd + "step " + std::to_string(f) + " E=-1." +
            std::to_string(f) + lineEnd;
    for (int i = 0; i < atoms; ++i) {
      text += (i % 3 == 0 ? "C " : "h\t") + std::to_string(f) + "." + std::to_string(i) +
              " -0.000" + std::to_string(i % 997) + " 12.5e-1" + lineEnd;
    }
  }
  return text;
}

}  // namespace

TEST(XyzReader, ThrowsForFilesThatCannotBeUsedWhenAsked) {
  const std::string missing = fixture("no_such_file.xyz");
  const std::string directory = vorm_test::sourcePath("tests/fixtures/xyz");
  const struct {
    std::string path;
    std::string message;
    int reason;
  } cases[] = {
      {missing, "Cannot open file: " + missing, ENOENT},
      {directory, "Cannot open file: " + directory, EISDIR},
      // Opens, and the first read fails: a process's memory is read at the addresses it maps.
      {"/proc/self/mem", "Cannot read file: /proc/self/mem", EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      (void)xyz::parseFileOrThrow(c.path, {});
      ADD_FAILURE() << "no FileError";
    } catch (const vorm::FileError& e) {
      EXPECT_STREQ(e.what(), c.message.c_str());
      EXPECT_EQ(e.path(), c.path);
      EXPECT_EQ(e.reason(), std::error_code(c.reason, std::generic_category()));
    }
  }
  // What can be read gives what parseFile gives, text that is no XYZ included.
  vorm_test::TempDir dir;
  const std::string bad = dir.file("bad.xyz");
  vorm_test::writeFile(bad, "not\nan\nxyz file\n");
  for (const std::string& path : {fixture("water_dimer_crlf.xyz"), bad}) {
    SCOPED_TRACE(path);
    expectSameResult(xyz::parseFileOrThrow(path, {}), xyz::parseFile(path, {}));
  }
  EXPECT_EQ(xyz::parseFileOrThrow(bad, {}).errorMessage, "Failed to parse any valid frames");
}

TEST(XyzReader, ReadsLargeFilesAsTheWholeTextReads) {
  // Files are read a block of a megabyte at a time; frames, blank runs, comment lines and
  // lines cross the blocks' edges, and some frames are larger than a block.
  const std::string frames = trajectory(120, 700);
  std::string lateUnreadable = trajectory(60, 700);
  lateUnreadable += "3\nthree lines, one unreadable\nH 0 0 0\nH 0 0 x\nH 0 0 1\n";
  lateUnreadable += trajectory(30, 700);
  std::string manyComments;
  while (manyComments.size() < (std::size_t{3} << 20)) manyComments += "# point charges follow\n";
  std::string charges = manyComments;
  for (int i = 0; i < 50000; ++i) charges += "O " + std::to_string(i) + " 0.5 1.5 -0.834\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"frames", frames},
      {"frames with CRLF and no final line end", trajectory(80, 900, "\r\n") + "1\nend\nHe 0 0 0"},
      {"blank runs between frames", trajectory(3, 40000) + std::string(3 << 20, '\n') +
                                        std::string(100, ' ') + "\n" + trajectory(2, 5)},
      {"frames larger than a block", trajectory(2, 60000)},
      {"unreadable atom line late in the file", lateUnreadable},
      {"count larger than the lines left", trajectory(40, 900) + "2000000\nlast\nH 0 0 0\n"},
      {"point charges after megabytes of comments", charges},
      {"atom list after megabytes of comments", manyComments + "H 0 0 0\nH 0 0 1\nO 1 1 1\n"},
  };
  vorm_test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("large.xyz");
    vorm_test::writeFile(path, c.text);
    expectSameResult(xyz::parseFile(path, {}), xyz::parseString(c.text, {}));
  }
  // A first megabyte with no line end is no XYZ text: the file is refused from that block
  // instead of being read whole.
  const std::string path = dir.file("one_line.xyz");
  vorm_test::writeFile(path, std::string(3 << 20, '7') + "\nc\nH 0 0 0\n");
  EXPECT_EQ(xyz::parseFile(path, {}).errorMessage,
            "Not a text file: " + path + " (no line end in its first megabyte)");
}

namespace {
namespace plain {

// The reading rules applied the plain way: a vector of line copies, token vectors and
// strtod on a copy. The reader works in one pass over views; on any text both must agree.

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    const auto lf = text.find('\n', p);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(p));
      break;
    }
    lines.push_back(text.substr(p, lf - p));
    p = lf + 1;
  }
  return lines;
}

std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool isInteger(const std::string& s) {
  const std::size_t start = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (start == s.size()) return false;
  for (std::size_t i = start; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::string copy = text;
  for (char& c : copy) c = c == 'D' ? 'E' : (c == 'd' ? 'e' : c);
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (errno == ERANGE || end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

bool isElement(const std::string& s) {
  static const std::set<std::string> known(std::begin(vorm::detail::kElementSymbols),
                                           std::end(vorm::detail::kElementSymbols));
  return known.count(s) > 0;
}

// Case mapped when that gives an element, Bq, X, Tv or a ghost "El-Bq"; as written otherwise.
std::string symbol(const std::string& written) {
  std::string s = written;
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(s[i]))
                                    : std::tolower(static_cast<unsigned char>(s[i])));
  }
  const bool ghost = s.size() > 3 && s.compare(s.size() - 3, 3, "-bq") == 0 &&
                     isElement(s.substr(0, s.size() - 3));
  return isElement(s) || s == "Bq" || s == "X" || s == "Tv" || ghost ? s : written;
}

// A number other than a plain atomic number (a sign, a point, an exponent) is no label.
bool elementToken(const std::string& t) {
  if (std::isalpha(static_cast<unsigned char>(t[0])) || t.size() > 64) return true;
  return t.find_first_not_of("0123456789") == std::string::npos || !number(t);
}

bool coordinates(const std::vector<std::string>& t, std::size_t need) {
  return t.size() >= need && elementToken(t[0]) && number(t[1]) && number(t[2]) && number(t[3]);
}

std::optional<xyz::XyzFrame> frameAt(const std::vector<std::string>& lines, std::size_t i) {
  if (i >= lines.size() || !isInteger(trim(lines[i]))) return std::nullopt;
  const long long count = std::strtoll(trim(lines[i]).c_str(), nullptr, 10);
  if (count <= 0 || count > 2147483647) return std::nullopt;
  xyz::XyzFrame frame;
  if (i + 1 < lines.size()) frame.comment = trim(lines[i + 1]);
  for (std::size_t k = i + 2; k < lines.size() && k <= i + 1 + static_cast<std::size_t>(count);
       ++k) {
    const auto t = tokens(trim(lines[k]));
    if (coordinates(t, 4)) {
      frame.geometry.atoms.push_back({symbol(t[0]), *number(t[1]), *number(t[2]), *number(t[3])});
    }
  }
  return frame;
}

// A cell vector line after a frame's atoms: VEC1 to VEC3 or Tv and three numbers.
bool isCellVector(const std::string& line) {
  const auto t = tokens(trim(line));
  if (t.size() != 4) return false;
  std::string name = t[0];
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (name == "tv" || name == "vec1" || name == "vec2" || name == "vec3") && number(t[1]) &&
         number(t[2]) && number(t[3]);
}

bool isChg(const std::vector<std::string>& lines) {
  int examined = 0;
  int found = 0;
  for (const auto& line : lines) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (++examined > 10) break;
    const auto tok = tokens(t);
    if (tok.size() > 4 && std::isalpha(static_cast<unsigned char>(tok[0][0])) &&
        coordinates(tok, 5) && number(tok[4])) {
      ++found;
    }
  }
  return found > 2;
}

std::size_t firstNonBlank(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && trim(lines[i]).empty()) ++i;
  return i;
}

// A count line (after any blank lines), a comment line and as many atom lines as counted.
bool startsWithStandardFrame(const std::vector<std::string>& lines) {
  const std::size_t i = firstNonBlank(lines);
  if (i == lines.size() || !isInteger(trim(lines[i]))) return false;
  const long long count = std::strtoll(trim(lines[i]).c_str(), nullptr, 10);
  if (count <= 0 || count > 2147483647) return false;
  if (lines.size() < i + 2 + static_cast<std::size_t>(count)) return false;
  for (std::size_t k = i + 2; k < i + 2 + static_cast<std::size_t>(count); ++k) {
    if (!coordinates(tokens(lines[k]), 4)) return false;
  }
  return true;
}

bool isChgText(const std::vector<std::string>& lines) {
  return isChg(lines) && !startsWithStandardFrame(lines);
}

xyz::ParseResult parse(const std::string& text) {
  xyz::ParseResult result;
  const auto lines = splitLines(text);
  if (lines.empty()) {
    result.errorMessage = "Empty content";
    return result;
  }
  xyz::XyzFrame one;
  if (isChgText(lines)) {
    one.comment = "CHG Format (Element X Y Z Charge)";
    for (const auto& line : lines) {
      const std::string t = trim(line);
      if (t.empty() || t[0] == '#') continue;
      const auto tok = tokens(t);
      if (tok.size() > 4 && std::isalpha(static_cast<unsigned char>(tok[0][0])) &&
          coordinates(tok, 5)) {
        one.geometry.atoms.push_back(
            {symbol(tok[0]), *number(tok[1]), *number(tok[2]), *number(tok[3])});
      }
    }
    if (!one.geometry.atoms.empty()) result.frames.push_back(one);
    result.valid = !result.frames.empty();
    if (!result.valid) result.errorMessage = "No valid atoms found in CHG format";
    return result;
  }
  const std::size_t first = firstNonBlank(lines);
  if (first < lines.size() && isInteger(trim(lines[first]))) {
    std::size_t p = first;
    std::size_t cells = 0;
    std::size_t firstCell = 0;
    while (p < lines.size()) {
      auto frame = frameAt(lines, p);
      if (!frame && !result.frames.empty() && isCellVector(lines[p])) {
        if (cells++ == 0) firstCell = p;
        ++p;
        while (p < lines.size() && trim(lines[p]).empty()) ++p;
        continue;
      }
      if (!frame) {
        // Refused when a count line follows: the frames after it would be lost.
        for (std::size_t q = p + 1; q < lines.size() && !result.frames.empty(); ++q) {
          if (frameAt(lines, q)) {
            result.errorMessage = "Line " + std::to_string(p + 1) + ", after frame " +
                                  std::to_string(result.frames.size()) +
                                  ", is no atom count that starts a next frame: '" +
                                  vorm::detail::excerpt(trim(lines[p]), 80) + "'";
            result.frames.clear();
            return result;
          }
        }
        break;
      }
      p += frame->geometry.atoms.size() + 2;
      result.frames.push_back(*frame);
      if (p >= lines.size()) break;
      while (p < lines.size() && trim(lines[p]).empty()) ++p;
    }
    if (cells > 0) {
      const std::string shown = "line " + std::to_string(firstCell + 1) + ": '" +
                                vorm::detail::excerpt(trim(lines[firstCell]), 80) + "'";
      result.warnings.push_back(
          cells == 1 ? shown + ", a cell vector after the atoms of a frame, is skipped"
                     : shown + " and " + std::to_string(cells - 1) +
                           (cells == 2 ? " more cell vector line" : " more cell vector lines") +
                           " after the atoms of frames are skipped");
    }
  } else {
    one.comment = "Simplified XYZ format";
    for (const auto& line : lines) {
      const auto t = tokens(trim(line));
      if (coordinates(t, 4)) {
        one.geometry.atoms.push_back({symbol(t[0]), *number(t[1]), *number(t[2]), *number(t[3])});
      }
    }
    if (!one.geometry.atoms.empty()) result.frames.push_back(one);
  }
  result.valid = !result.frames.empty() && !result.frames[0].geometry.atoms.empty();
  if (!result.valid) result.errorMessage = "Failed to parse any valid frames";
  return result;
}

bool isStandard(const std::string& text) {
  const auto lines = splitLines(text);
  if (lines.empty() || !isInteger(trim(lines[0]))) return false;
  const long long count = std::strtoll(trim(lines[0]).c_str(), nullptr, 10);
  if (count < 1 || count > 100000 || lines.size() < static_cast<std::size_t>(count) + 2) {
    return false;
  }
  for (long long k = 0; k < std::min(count, 5LL); ++k) {
    if (!coordinates(tokens(lines[2 + static_cast<std::size_t>(k)]), 4)) return false;
  }
  return true;
}

bool isSimplified(const std::string& text) {
  const auto lines = splitLines(text);
  int found = 0;
  for (std::size_t i = 0; i < lines.size() && i < 10; ++i) {
    if (coordinates(tokens(lines[i]), 4)) ++found;
  }
  return found > 2;
}

bool sameNumber(double a, double b) {
  return (a == b && std::signbit(a) == std::signbit(b)) || (a != a && b != b);
}

}  // namespace plain
}  // namespace

TEST(XyzReader, AgreesWithAPlainReadingOnRandomText) {
  const char* pieces[] = {"2\n",
                          "1\n",
                          "3\r\n",
                          "0\n",
                          "-1\n",
                          "+2\n",
                          "H 0 0 0\n",
                          "-7.25 1 2 3\n",
                          "OT1 0 0 0\n",
                          "he-bq 1 2 3\n",
                          "cl 1 2 3\n",
                          "N 1 2 3 4\n",
                          "He 1 2 3 q\n",
                          "8 0 0 0 1\n",
                          "O 1e999 0 0\n",
                          "C 1.0D+00 2 3 -0.5\n",
                          "0 1\n",
                          "# note\n",
                          "#",
                          "\n",
                          " ",
                          "\t",
                          "\v",
                          "\f",
                          "\r",
                          "x",
                          "1",
                          ".",
                          " 2",
                          "e",
                          "-",
                          " 0x1p3",
                          "99999999999\n",
                          "H",
                          " 0.5",
                          " 1e-400",
                          " nan",
                          " -0",
                          " 1d2",
                          "Tv 1 2 3\n",
                          "VEC2 0 2.715 2.715\n",
                          "vec4 0 0 0\n"};
  constexpr int kPieces = sizeof(pieces) / sizeof(pieces[0]);
  std::mt19937 rng(77);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    const int length = static_cast<int>(rng() % 40);
    for (int k = 0; k < length; ++k) text += pieces[rng() % kPieces];
    SCOPED_TRACE(text);
    const auto expected = plain::parse(text);
    const auto actual = xyz::parseString(text, {});
    ASSERT_EQ(actual.is_valid(), expected.valid);
    ASSERT_EQ(actual.errorMessage, expected.errorMessage);
    ASSERT_EQ(actual.warnings, expected.warnings);
    ASSERT_EQ(actual.frames.size(), expected.frames.size());
    for (std::size_t f = 0; f < expected.frames.size(); ++f) {
      ASSERT_EQ(actual.frames[f].comment, expected.frames[f].comment);
      const auto& want = expected.frames[f].geometry.getAtoms();
      const auto& got = actual.frames[f].geometry.getAtoms();
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t a = 0; a < want.size(); ++a) {
        ASSERT_EQ(got[a].symbol, want[a].symbol);
        ASSERT_TRUE(plain::sameNumber(got[a].x, want[a].x));
        ASSERT_TRUE(plain::sameNumber(got[a].y, want[a].y));
        ASSERT_TRUE(plain::sameNumber(got[a].z, want[a].z));
      }
    }
    ASSERT_EQ(xyz::isChgFormat(text), plain::isChgText(plain::splitLines(text)));
    ASSERT_EQ(xyz::isStandardXyzFormat(text), plain::isStandard(text));
    ASSERT_EQ(xyz::isSimplifiedXyzFormat(text), plain::isSimplified(text));
  }
}

TEST(XyzReader, KeepsItsPromisesOnRandomText) {
  const char* pieces[] = {"2\n",
                          "1\n",
                          "3\r\n",
                          "0\n",
                          "-1\n",
                          "H 0 0 0\n",
                          "cl 1 2 3\n",
                          "C 1.0D+00 2 3 -0.5\n",
                          "O 1e999 0 0\n",
                          "E=-1.5 MaxF=2\n",
                          "0 1\n",
                          "# note\n",
                          "\n",
                          " ",
                          "\t",
                          "\v",
                          "\f",
                          "\r",
                          "x",
                          "=",
                          "1",
                          ".",
                          "e",
                          "-",
                          "\0",
                          "0x1p3",
                          "99999999999\n",
                          "charge=1 mult=3\n"};
  constexpr int kPieces = sizeof(pieces) / sizeof(pieces[0]);
  std::mt19937 rng(4242);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    const int length = static_cast<int>(rng() % 30);
    for (int k = 0; k < length; ++k) {
      const char* piece = pieces[rng() % kPieces];
      text += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
    }
    SCOPED_TRACE(text);
    xyz::ParseResult result;
    ASSERT_NO_THROW(result = xyz::parseString(text, {}));
    EXPECT_EQ(result.is_valid(), result.errorMessage.empty());
    if (result.is_valid()) {
      ASSERT_FALSE(result.frames.empty());
      EXPECT_GT(result.frames[0].geometry.getAtomCount(), 0u);
    }
    for (const auto& frame : result.frames) EXPECT_GE(frame.multiplicity, 1);
    if (HasFailure()) return;
  }
}

TEST(XyzReader, ParsesEveryCorpusFileWithoutCrashing) {
  const std::string dir = vorm_test::corpusDir("xyz");
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  int files = 0;
  int valid = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    const auto result = xyz::parseFile(entry.path().string(), {});
    if (result.is_valid()) {
      ++valid;
      EXPECT_TRUE(result.errorMessage.empty());
      EXPECT_GT(result.frames[0].geometry.getAtomCount(), 0u);
    } else {
      EXPECT_FALSE(result.errorMessage.empty());
    }
  }
  std::cout << "corpus: " << valid << " of " << files << " files valid\n";
  EXPECT_GT(files, 0);
}
