// Hostile Gaussian input: huge words, deep parentheses, absurd atom numbers, NUL bytes,
// invalid UTF-8 and tens of megabytes of blank lines. Each gives a job or the parser's own
// failure, in time linear in its size and with memory a small multiple of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/alloc_meter.hpp"
#include "support/gjf_message.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
using gjf::GJFParser;

namespace {

/// Peak of live heap bytes above what was live before `call`, while it ran.
template <typename Call>
std::size_t peakDuring(Call call) {
  const std::size_t before = g_live;
  g_peak = g_live;
  call();
  return g_peak - before;
}

/// The what() text of the parser's failure, or "" when the text parses.
std::string parseFailure(const std::string& text) {
  try {
    (void)GJFParser::parse_string(text);
  } catch (const gjf::GJFParseException& e) {
    return e.what();
  }
  return "";
}

std::string job(const std::string& route, const std::string& rest) {
  return route + "\n\ntitle\n\n" + rest;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(GJFHostileInput, RouteWordOfOneMegabyte) {
  const std::string word = "iop(" + std::string(kMiB, '7') + ")";
  const std::string text = job("#p hf/sto-3g " + word, "0 1\nH 0 0 0\nH 0 0 0.74\n\n");
  std::size_t peak = 0;
  peak = peakDuring([&] {
    const gjf::GJFData data = GJFParser::parse_string(text);
    EXPECT_EQ(data.geometry.atoms.size(), 2u);
    ASSERT_FALSE(data.control.route_section.empty());
    EXPECT_EQ(data.control.route_section.back(), word);
    const std::string written = gjf::GJFEditor(data).to_gjf_string();
    EXPECT_NE(written.find(word), std::string::npos);
  });
  EXPECT_LT(peak, 16 * text.size());

  peak = peakDuring([&] {
    const gjf::ParsedKeywords parsed = GJFParser::parse_keywords_from_line("#p " + word, "");
    EXPECT_LE(parsed.keywords.size(), 1u);
  });
  EXPECT_LT(peak, 16 * text.size());
}

TEST(GJFHostileInput, TenThousandNestedParenthesesInARouteWord) {
  const std::string balanced = "opt" + std::string(10000, '(') + "ts" + std::string(10000, ')');
  const std::string unclosed = "opt" + std::string(10000, '(') + "ts";
  const std::string unopened = "opt" + std::string(10000, ')') + "ts";
  for (const std::string& word : {balanced, unclosed, unopened}) {
    SCOPED_TRACE(word.substr(0, 8) + "..." + word.substr(word.size() - 4));
    const std::string failure =
        parseFailure(job("#p hf/sto-3g " + word, "0 1\nH 0 0 0\nH 0 0 0.74\n\n"));
    if (!failure.empty()) {
      EXPECT_EQ(failure.rfind("GJF Parse Error: ", 0), 0u) << failure;
    }
    (void)GJFParser::parse_keywords_from_line("#p hf " + word + " freq", "");
    (void)GJFParser::parse_keywords_from_line("#p " + word + "=" + word, "");
  }
}

TEST(GJFHostileInput, ConnectivityNamingAtom2147483647) {
  const std::string route = "#p hf/sto-3g opt geom=connectivity";
  const gjf::GJFData data =
      GJFParser::parse_string(job(route, "0 1\nH 0 0 0\nH 0 0 0.74\n\n1 2147483647 1.0\n2\n\n"));
  gjf::GJFEditor editor(data);
  editor.parse_connectivity_from_section(0);
  ASSERT_EQ(editor.get_bond_count(), 1u);
  EXPECT_EQ(editor.get_all_bonds()[0].atom2, 2147483646u);
  // The partner lies far beyond the two atoms; the section still has one line per atom.
  std::size_t peak = peakDuring([&] {
    editor.update_connectivity_section();
    const std::string written = editor.to_gjf_string();
    EXPECT_LT(written.size(), 1000u);
    EXPECT_NE(written.find("\n1 2147483647 1.0\n2\n"), std::string::npos) << written;
  });
  EXPECT_LT(peak, 64 * 1024u);

  // Without an atom count the section would need two billion lines: refused at once.
  gjf::ConnectivitySection section;
  section.parse_from_lines({"1 2147483647 1.0"});
  peak = peakDuring([&] {
    try {
      (void)section.to_lines();
      ADD_FAILURE() << "two billion lines written";
    } catch (const gjf::GJFParseException& e) {
      EXPECT_STREQ(e.what(), "GJF Parse Error: Connectivity atom number too large: 2147483647");
    }
  });
  EXPECT_LT(peak, 64 * 1024u);

  // Numbers beyond the int range are no atom numbers: skipped or refused, never thrown as
  // anything but the library's own failure.
  for (const char* line :
       {"1 2147483648 1.0", "2147483648 1 1.0", "1 -2147483648 1.0", "1 99999999999999999999 1.0",
        "2147483647 1 1.0", "0 0 1.0", "-1 2 1.0"}) {
    SCOPED_TRACE(line);
    try {
      gjf::GJFEditor other(GJFParser::parse_string(
          job(route, "0 1\nH 0 0 0\nH 0 0 0.74\n\n" + std::string(line) + "\n\n")));
      other.parse_connectivity_from_section(0);
      other.update_connectivity_section();
      EXPECT_LT(other.to_gjf_string().size(), 1000u);
    } catch (const gjf::GJFParseException& e) {
      SUCCEED() << e.what();
    }
  }
}

TEST(GJFHostileInput, NulBytesAreRefusedWithTheirLine) {
  // A NUL byte cut messages short and was written back into jobs; no Gaussian input holds
  // one, so text and files holding one are refused, naming its line.
  static const char kNulTitle[] = "#p hf/sto-3g\n\nti\0tle\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n";
  static const char kNulAtom[] = "#p hf\n\nt\n\n0 1\nH 0 0 0\nH\0 0 0 1\n\n";
  static const char kNulRoute[] = "#p hf\0opt\n\nt\n\n0 1\nH 0 0 0\n\n";
  static const char kNulCharge[] = "#p hf\n\nt\n\n0\0 1\nH 0 0 0\n\n";
  const struct {
    std::string text;
    int line;
  } cases[] = {
      {std::string(kNulTitle, sizeof kNulTitle - 1), 3},
      {std::string(kNulAtom, sizeof kNulAtom - 1), 7},
      {std::string(kNulRoute, sizeof kNulRoute - 1), 1},
      {std::string(kNulCharge, sizeof kNulCharge - 1), 5},
      // Beyond the first megabyte, which is looked at before the rest is read.
      {"#p hf\n\nt\n\n0 1\nH 0 0 0\n\n" + std::string(2 << 20, '!') + "\n\n" + std::string(1, '\0'),
       10},
  };
  vorm_test::TempDir dir;
  const std::string path = dir.file("nul.gjf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = std::to_string(c.line);
    EXPECT_EQ(parseFailure(c.text),
              "GJF Parse Error: A NUL byte in line " + line + ": no Gaussian input holds one");
    EXPECT_EQ(vorm_test::gjfMessage([&] { (void)GJFParser::parse_string_multi(c.text); }),
              "GJF Parse Error: A NUL byte in line " + line + ": no Gaussian input holds one");
    vorm_test::writeFile(path, c.text);
    for (const auto& parse :
         std::vector<std::function<void()>>{[&] { (void)GJFParser::parse_file(path); },
                                            [&] { (void)GJFParser::parse_file_multi(path); }}) {
      EXPECT_EQ(vorm_test::gjfMessage(parse),
                "GJF Parse Error: Not a text file: " + path + " (a NUL byte in line " + line + ")");
    }
  }
}

TEST(GJFHostileInput, InvalidUtf8IsKeptOrRefused) {
  const std::string invalidTitle = "#p hf/sto-3g\n\ntitle \xff\xfe\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n";
  const gjf::GJFData data = GJFParser::parse_string(invalidTitle);
  EXPECT_EQ(data.title, "title \xff\xfe");
  EXPECT_EQ(data.geometry.atoms.size(), 2u);
  const std::string written = gjf::GJFEditor(data).to_gjf_string();
  EXPECT_NE(written.find("title \xff\xfe\n"), std::string::npos);

  for (const std::string& text : std::vector<std::string>{
           "#p hf\n\nt\n\n0 1\nH 0 0 0\n\xc3\x28 0 0 1\n\n",
           "#p hf \xed\xa0\x80 \xf4\x90\x80\x80\n\n\xc0\xaf\n\n0 1\n\xe2\x82 0 0 0\n\n"}) {
    SCOPED_TRACE(text);
    const std::string failure = parseFailure(text);
    if (!failure.empty()) {
      EXPECT_EQ(failure.rfind("GJF Parse Error: ", 0), 0u) << failure;
    }
  }
}

TEST(GJFHostileInput, MessagesQuoteAtMostAKilobyteOfALine) {
  // A gigabyte line in a message would be copied several times over and flood the terminal.
  const std::string huge(8 * kMiB, 'x');
  const std::string shown = huge.substr(0, 1024) + "...";
  const std::string atoms = "0 1\nH 0 0 0\nH 0 0 0.74\n\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {huge + "\n\nt\n\n" + atoms, "Invalid control line: " + shown},
      {job("#p hf", "0 1\n" + huge + " 0 0\n\n"), "Invalid coordinate line: " + shown},
      {job("#p hf", huge + "\nH 0 0 0\n\n"), "Invalid charge/spin line: " + shown},
      {job("#p hf geom=check", huge + "\n\n"), "Invalid charge/spin line for geom=check: " + shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 30));
    std::string failure;
    const std::size_t peak = peakDuring([&] { failure = parseFailure(c.text); });
    EXPECT_EQ(failure, "GJF Parse Error: " + c.message);
    EXPECT_LT(peak, 2 * c.text.size());
  }
  // A line of exactly 1024 bytes is quoted whole.
  const std::string edge(1024, 'y');
  EXPECT_EQ(parseFailure(edge + "\n\nt\n\n" + atoms),
            "GJF Parse Error: Invalid control line: " + edge);
}

TEST(GJFHostileInput, FiftyMegabytesOfBlankLines) {
  const std::string blank(50 * kMiB, '\n');
  std::size_t peak = peakDuring(
      [&] { EXPECT_EQ(parseFailure(blank), "GJF Parse Error: Empty file or invalid format"); });
  EXPECT_LT(peak, 4 * blank.size());
  peak = peakDuring([&] {
    try {
      (void)GJFParser::parse_string_multi(blank);
      ADD_FAILURE() << "blank lines hold no job";
    } catch (const gjf::GJFParseException& e) {
      SUCCEED() << e.what();
    }
  });
  EXPECT_LT(peak, 4 * blank.size());

  // The same blank lines before a job and after its last section.
  const std::string padded = blank + "#p hf/sto-3g\n\ntitle\n\n0 1\nH 0 0 0\nH 0 0 0.74\n" + blank;
  peak = peakDuring([&] {
    const gjf::GJFData data = GJFParser::parse_string(padded);
    EXPECT_EQ(data.geometry.atoms.size(), 2u);
  });
  EXPECT_LT(peak, 4 * padded.size());
}

}  // namespace
