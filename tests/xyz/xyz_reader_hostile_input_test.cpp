// Hostile XYZ text: an absurd atom count, a comment line of megabytes, NUL bytes and
// invalid UTF-8, tens of megabytes of blank lines. Each gives frames or the reader's own
// failure, in time linear in its size and with memory a small multiple of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/alloc_meter.hpp"
#include "xyz/xyz_reader.hpp"

using vorm::xyz::ParseResult;
using vorm::xyz::parseString;

namespace {

/// Reads `text` and reports the peak of live heap bytes above what was live before.
ParseResult parseMetered(const std::string& text, std::size_t& peak) {
  const std::size_t before = g_live;
  g_peak = g_live;
  ParseResult result = parseString(text);
  peak = g_peak - before;
  return result;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(XyzHostileInput, CountLineOfTwoBillion) {
  std::string atoms;
  for (int i = 0; i < 1000; ++i) atoms += "H 0.0 0.0 " + std::to_string(i) + ".0\n";
  for (const std::string& text : std::vector<std::string>{
           "2000000000\ncomment\n" + atoms, "2000000000\n" + atoms, "2000000000\n",
           "2147483647\nc\nH 0 0 0\n", "2147483648\nc\nH 0 0 0\nH 0 0 1\nH 0 0 2\n"}) {
    SCOPED_TRACE(text.substr(0, 30));
    std::size_t peak = 0;
    const ParseResult result = parseMetered(text, peak);
    // No room is made for atoms that are not there.
    EXPECT_LT(peak, 64 * text.size() + 64 * 1024);
    if (result.is_valid()) {
      ASSERT_FALSE(result.frames.empty());
      EXPECT_LE(result.frames[0].geometry.getAtomCount(), 1000u);
    } else {
      EXPECT_EQ(result.errorMessage, "Failed to parse any valid frames");
    }
  }
}

TEST(XyzHostileInput, CommentLineOfEightMegabytes) {
  const std::string comment = "E=-76.4 " + std::string(8 * kMiB, 'c') + " charge=1 mult=2";
  const std::string text = "2\n" + comment + "\nH 0 0 0\nH 0 0 0.74\n";
  std::size_t peak = 0;
  const ParseResult result = parseMetered(text, peak);
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  ASSERT_EQ(result.frames.size(), 1u);
  EXPECT_EQ(result.frames[0].comment, comment);
  EXPECT_EQ(result.frames[0].geometry.getAtomCount(), 2u);
  EXPECT_LT(peak, 8 * text.size());
}

TEST(XyzHostileInput, NulBytesAndInvalidUtf8) {
  // No XYZ text holds a NUL byte: one anywhere, even in a comment, refuses the text and names
  // its line, instead of a comment or message cut short there.
  static const char kNulComment[] = "2\nwa\0ter\nH 0 0 0\nH 0 0 0.74\n";
  static const char kNulAtom[] = "3\nc\nH 0 0 0\nH 0\0 0 1\n\xe2\x82 0 0 2\n";
  static const char kNulOnly[] = "\0\0\0\n\0\n";
  const struct {
    std::string text;
    int line;
  } nulCases[] = {
      {std::string(kNulComment, sizeof kNulComment - 1), 2},
      {std::string(kNulAtom, sizeof kNulAtom - 1), 4},
      {std::string(kNulOnly, sizeof kNulOnly - 1), 1},
  };
  for (const auto& c : nulCases) {
    SCOPED_TRACE(c.line);
    const ParseResult result = parseString(c.text);
    EXPECT_FALSE(result.is_valid());
    EXPECT_EQ(result.errorMessage,
              "A NUL byte in line " + std::to_string(c.line) + ": no XYZ text holds one");
  }

  // No text at all, not even a pointer to it (looked for NUL bytes all the same).
  EXPECT_EQ(parseString(std::string_view()).errorMessage, "Empty content");

  // Bytes that are no UTF-8 are kept as they are where text is kept, and are no atoms.
  const ParseResult result = parseString("2\nwa ter \xff\xfe\xc3\x28\nH 0 0 0\nH 0 0 0.74\n");
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  EXPECT_EQ(result.frames[0].comment, std::string("wa ter \xff\xfe\xc3\x28"));
  for (const std::string& text : {std::string("\xc0\xaf 0 0 0\n\xed\xa0\x80 1 1 1\n\xff 2 2 2\n"),
                                  std::string("\xef\xbb\xbf"
                                              "2\nbom\nH 0 0 0\nH 0 0 1\n")}) {
    SCOPED_TRACE(text);
    const ParseResult other = parseString(text);
    if (!other.is_valid()) {
      EXPECT_EQ(other.errorMessage, "Failed to parse any valid frames");
    }
  }
}

TEST(XyzHostileInput, FiftyMegabytesOfBlankLines) {
  const std::string blank(50 * kMiB, '\n');
  std::size_t peak = 0;
  ParseResult result = parseMetered(blank, peak);
  EXPECT_FALSE(result.is_valid());
  EXPECT_EQ(result.errorMessage, "Failed to parse any valid frames");
  EXPECT_LT(peak, 24 * blank.size());

  // Between two frames and after the last one, blank lines are separators.
  const std::string frame = "2\nframe\nH 0 0 0\nH 0 0 0.74\n";
  const std::string some(4 * kMiB, '\n');
  const std::string padded = frame + some + frame + some;
  result = parseMetered(padded, peak);
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  EXPECT_EQ(result.frames.size(), 2u);
  EXPECT_LT(peak, 24 * padded.size());
}

TEST(XyzHostileInput, EveryLineACountLine) {
  // Each count line opens a frame whose atom lines are all unreadable, so every frame holds
  // no atom and the next one starts two lines further on: 20 MB of such lines must not make
  // every frame walk the rest of the text.
  std::string text;
  for (std::size_t i = 0; i < 2'500'000; ++i) text += "2000000\n";
  std::size_t peak = 0;
  const ParseResult result = parseMetered(text, peak);
  EXPECT_FALSE(result.is_valid());
  EXPECT_EQ(result.errorMessage, "Failed to parse any valid frames");
  ASSERT_EQ(result.frames.size(), 1'250'000u);
  EXPECT_EQ(result.frames.back().comment, "2000000");
  EXPECT_EQ(result.frames.back().geometry.getAtomCount(), 0u);
  // Still linear: every 16 bytes of text make one frame record, which the growing list of
  // frames holds at most three times over, and the table of lines takes a few bytes a byte.
  EXPECT_LT(peak, 3 * result.frames.size() * sizeof(vorm::xyz::XyzFrame) + 4 * text.size());
}

TEST(XyzHostileInput, FramesAfterAnUnreadableAtomLineFollowTheAtomsRead) {
  // The first frame reads one atom out of three lines, so the next frame starts one line
  // after its comment line, at the "1" that the first frame could not read as an atom.
  const ParseResult result =
      parseString("3\nfirst\nH 0 0 0\n1\nsecond\nO 1 1 1\n\n1\nthird\nN 0 0 2\n");
  ASSERT_TRUE(result.is_valid()) << result.errorMessage;
  ASSERT_EQ(result.frames.size(), 3u);
  const char* const comments[] = {"first", "second", "third"};
  const char* const symbols[] = {"H", "O", "N"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.frames[i].comment, comments[i]);
    ASSERT_EQ(result.frames[i].geometry.getAtomCount(), 1u);
    EXPECT_EQ(result.frames[i].geometry.getAtoms()[0].symbol, symbols[i]);
  }
  EXPECT_EQ(result.frames[2].geometry.getAtoms()[0].z, 2.0);
}

}  // namespace
