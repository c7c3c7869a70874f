// Hostile and real-world input: the parser gives a job or one of its own messages, never a
// crash, a hang or another kind of failure.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
using gjf::GJFParser;

namespace {

/// The parser's messages; those ending in ": " are followed by the offending text.
const char* const kMessages[] = {
    "Cannot open file: ",
    "Empty file or invalid format",
    "Invalid control line: ",
    "Missing title section",
    "Missing geometry section",
    "Invalid charge/spin line for geom=check: ",
    "Geometry section must have at least 2 lines",
    "Invalid charge/spin line: ",
    "Invalid coordinate line: ",
    "Invalid coordinate values: ",
    "Z-matrix input is not supported; give the molecule in Cartesian coordinates (first atom "
    "line: ",
    "Z-matrix input is not supported; give the molecule in Cartesian coordinates (Z-matrix "
    "line: ",
    "A NUL byte in line ",
};

/// The message kind of a what() text, or empty when it is none of the parser's.
std::string messageKind(const std::string& what) {
  const std::string prefix = "GJF Parse Error: ";
  // A what() that lacks the parser's prefix gives no kind, which fails the caller's check.
  if (what.compare(0, prefix.size(), prefix) != 0) return "";
  const std::string message = what.substr(prefix.size());
  for (const std::string kind : kMessages) {
    // A kind ending in a blank is followed by the offending text and matches by prefix, so
    // "Invalid coordinate line: C 0.0" gives "Invalid coordinate line: ". Every other kind must
    // match the whole message.
    const bool takes_text = kind.back() == ' ';
    if (takes_text ? message.compare(0, kind.size(), kind) == 0 : message == kind) return kind;
  }
  return "";
}

/// Parses `text` and checks that the outcome is a job or one of the parser's messages.
void expectJobOrMessage(const std::string& text) {
  // Only the parser's exception is caught. Any other exception escapes, and gtest reports the test
  // as failed.
  try {
    (void)GJFParser::parse_string(text);
  } catch (const gjf::GJFParseException& e) {
    EXPECT_NE(messageKind(e.what()), "") << e.what();
  }
}

// A valid job to mutate, touching most reading paths: link 0 lines, three charge pairs, labels
// with type, charge and parameters, a comma-separated line, a Fortran "d" exponent, a link atom
// and a connectivity section.
const std::string kValidJob =
    "%chk=x.chk\n%nproc=4\n#p b3lyp/6-31g(d) opt geom=connectivity\n\ntitle\n\n0 1 0 1\n"
    "C-CT--0.12(fragment=1) 0 0.0 0.1 0.2 H\nH 0.5,0.6,0.7\nO -1 1.0d0 2 3 L H-HC 1\n\n"
    "1 2 1.0 3 1.0\n2\n3\n\n";

TEST(GJFParserRobustness, SurvivesHostileBytes) {
  static const char kNul[] = "#p hf\0x\n\nt\0\n\n0 1\nH\0 0 0 0\nH 0\0 0 0\n";
  // The length is taken from sizeof, so the embedded NULs stay in the text and only the array's
  // terminator is left out.
  const std::string nul(kNul, sizeof(kNul) - 1);
  const std::string invalid_utf8 = "#p hf\n\n\xff\xfe\xc3\n\n0 1\n\xe2\x82 0 0 0\n";
  // 4 << 20 is a 4 MiB route word.
  const std::string long_line = "#p " + std::string(4 << 20, 'x') + "\n\nt\n\n0 1\nH 0 0 0\n";
  // 2 << 20 is a 2 MiB run of digits as x.
  const std::string long_atom = "#p\n\nt\n\n0 1\nH " + std::string(2 << 20, '1') + " 0 0\n";
  // 3 << 20 is 3 MiB of blanks before "0 1" on the title line.
  const std::string long_title = "#p\n\n" + std::string(3 << 20, ' ') + "0 1\n\n0 1\nH 0 0 0\n";
  // An atom line with 1 MiB of blanks and 200000 extra " L" words after its coordinates.
  const std::string many_words = "#p\n\nt\n\n0 1\nH 0 0 0" + std::string(1 << 20, ' ') + [] {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += " L";
    return s;
  }();
  // 50 MiB of newlines and nothing else.
  const std::string blank_lines = std::string(50 << 20, '\n');
  // Leading blank lines never end the input, so the job after 10 MiB of newlines is still read, as
  // the check on its 3 atoms confirms below.
  const std::string blank_then_job = std::string(10 << 20, '\n') + kValidJob;
  const std::string crs = std::string(5 << 20, '\r');
  // 200000 separators in a row give only empty pieces.
  const std::string separators = [] {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += "--link1--\n";
    return s;
  }();
  const std::string* const texts[] = {&nul,        &invalid_utf8, &long_line,   &long_atom,
                                      &long_title, &many_words,   &blank_lines, &blank_then_job,
                                      &crs,        &separators};
  // The multi-job reader runs on the same texts. Its messages are accepted without checking their
  // kind, and any other exception still fails the test.
  for (const std::string* text : texts) {
    SCOPED_TRACE(text->substr(0, 40));
    expectJobOrMessage(*text);
    try {
      (void)GJFParser::parse_string_multi(*text);
    } catch (const gjf::GJFParseException&) {
    }
  }
  // The long atom line's x overflows the double range: a message, not infinity.
  EXPECT_NE(messageKind([&] {
              try {
                (void)GJFParser::parse_string(long_atom);
              } catch (const gjf::GJFParseException& e) {
                return std::string(e.what());
              }
              return std::string();
            }()),
            "");
  EXPECT_EQ(GJFParser::parse_string(blank_then_job).geometry.atoms.size(), 3u);
}

TEST(GJFParserRobustness, SurvivesRandomEdits) {
  // Byte-level mutations of a valid job: replaced, inserted and deleted bytes drawn from the
  // characters that matter to the parser.
  static const char kAlphabet[] = "\n\r\t ,()-=!#%0123456789.eEdD+xHCL\0\xff";
  // As with the NUL test, sizeof keeps the NUL and the 0xff byte in the alphabet.
  const std::string alphabet(kAlphabet, sizeof(kAlphabet) - 1);
  // A fixed seed makes std::mt19937 give the same edits on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick_char(0, alphabet.size() - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text = kValidJob;
    const int edits = 1 + static_cast<int>(rng() % 8);
    // Deletions can empty the text, and an empty text would leave no position to pick.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          text[at] = alphabet[pick_char(rng)];
          break;
        case 1:
          text.insert(at, 1, alphabet[pick_char(rng)]);
          break;
        default:
          text.erase(at, 1);
          break;
      }
    }
    // A failure prints the mutated text, so it can be replayed by hand.
    SCOPED_TRACE(text);
    expectJobOrMessage(text);
  }
}

TEST(GJFParserRobustness, ReadsAHundredThousandAtoms) {
  // Three charge and multiplicity pairs, as for three ONIOM levels.
  std::string text = "#p oniom(b3lyp:uff) geom=connectivity\n\nbig\n\n0 1 0 1 0 1\n";
  for (int i = 0; i < 100000; ++i) {
    text += "C-CT--0.123400 ";
    text += (i % 2 == 0) ? "0" : "-1";
    text += " 1.234567 -2.345678 3.456789 ";
    text += (i % 3 == 0) ? "H\n" : "L\n";
  }
  text += "\n1 2 1.0\n\n";
  const gjf::GJFData job = GJFParser::parse_string(text);
  ASSERT_EQ(job.geometry.atoms.size(), 100000u);
  // Atom 99999 is odd, so its freeze code was written as "-1".
  EXPECT_EQ(job.geometry.atoms[99999].freeze, -1);
  EXPECT_DOUBLE_EQ(*job.geometry.atoms[99999].atom_info.partial_charge, -0.1234);
  // The single connectivity line after the molecule is the only extra section.
  EXPECT_EQ(job.extra_inputs.size(), 1u);
}

TEST(GJFParserRobustness, CorpusFilesParseOrFailWithAMessage) {
  const std::string dir = vorm_test::corpusDir("gjf");
  // Without a corpus folder the test is skipped rather than failed.
  if (dir.empty()) GTEST_SKIP() << "no corpus of Gaussian inputs";
  // Outcomes are counted by kind and printed at the end as a summary of the corpus.
  std::map<std::string, int> outcomes;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    try {
      (void)GJFParser::parse_file(path);
      ++outcomes["parsed"];
    } catch (const gjf::GJFParseException& e) {
      const std::string kind = messageKind(e.what());
      EXPECT_NE(kind, "") << e.what();
      ++outcomes["rejected: " + kind];
      std::cout << "  rejected " << entry.path().filename().string() << ": " << e.what() << "\n";
    }
    try {
      (void)GJFParser::parse_file_multi(path);
      ++outcomes["multi: parsed"];
    } catch (const gjf::GJFParseException& e) {
      // "Job N: " followed by the job's own what().
      const std::string what = e.what();
      // The search starts at 1 so the outer prefix at position 0 is passed over and the job's own
      // message is found and classified.
      const std::size_t inner = what.find("GJF Parse Error: ", 1);
      EXPECT_TRUE(inner != std::string::npos && !messageKind(what.substr(inner)).empty()) << what;
      ++outcomes["multi: rejected"];
    }
  }
  std::cout << files << " corpus files\n";
  for (const auto& [outcome, count] : outcomes)
    std::cout << "  " << outcome << ": " << count << "\n";
}

}  // namespace
