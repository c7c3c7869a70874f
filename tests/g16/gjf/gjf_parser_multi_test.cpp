// Files of several jobs joined by "--Link1--" lines: where jobs begin and end, failures
// naming the job, and whole files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <string>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/gjf_message.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
using gjf::GJFParser;
using ::testing::ElementsAre;

namespace {

using vorm_test::gjfMessage;

// Resolves a name under the fixture folder of the GJF tests through `vorm_test::sourcePath`, so
// the tests find the fixtures wherever they run from.
std::string fixture(const std::string& name) {
  return vorm_test::sourcePath("tests/fixtures/gjf/" + name);
}

// Link 0 line, route, title "first", charge 0 and multiplicity 1, one H atom; it ends on its last
// atom line, so a separator can be appended directly.
const std::string kJobA = "%chk=a.chk\n#p hf\n\nfirst\n\n0 1\nH 0 0 0\n";
// No link 0 line; charge -1 and multiplicity 2 let the tests tell the second job apart from the
// first.
const std::string kJobB = "#p mp2\n\nsecond\n\n-1 2\nCl 0 0 1.5\n";

// With no separator the multi-job reader must give exactly what the single-job reader gives,
// including the extra input after the one blank line.
TEST(GJFParserMulti, TextWithoutSeparatorIsOneJob) {
  const std::string text = kJobA + "\nB 1 2 F\n";
  const gjf::GJFMultiData multi = GJFParser::parse_string_multi(text);
  ASSERT_EQ(multi.job_count(), 1u);
  const gjf::GJFData single = GJFParser::parse_string(text);
  EXPECT_EQ(multi.jobs[0].title, single.title);
  EXPECT_EQ(multi.jobs[0].control.raw_lines, single.control.raw_lines);
  EXPECT_EQ(multi.jobs[0].geometry.atoms.size(), single.geometry.atoms.size());
  EXPECT_EQ(multi.jobs[0].extra_inputs, single.extra_inputs);
}

TEST(GJFParserMulti, SeparatesJobsAtSeparatorLinesInAnyForm) {
  const char* const kSeparators[] = {"--Link1--", "--link1--", "--LINK1--", "  --lInK1--\t",
                                     "--Link1--\r"};
  // Separators match in any letter case, with blanks, tabs or a CR around them; the trace names
  // the form that failed.
  for (const char* separator : kSeparators) {
    SCOPED_TRACE(separator);
    const gjf::GJFMultiData multi = GJFParser::parse_string_multi(kJobA + separator + "\n" + kJobB);
    ASSERT_EQ(multi.job_count(), 2u);
    EXPECT_EQ(multi.jobs[0].title, "first");
    EXPECT_EQ(multi.jobs[1].title, "second");
    EXPECT_EQ(multi.jobs[1].geometry.charge, -1);
  }
}

// A leading separator, a piece of nothing but blanks and tabs, two separators in a row and a
// trailing separator each give an empty piece, and no job is made from one.
TEST(GJFParserMulti, SkipsEmptyPieces) {
  const gjf::GJFMultiData multi = GJFParser::parse_string_multi(
      "--link1--\n" + kJobA + "--link1--\n \n\t\n--link1--\n" + kJobB + "--link1--\n");
  ASSERT_EQ(multi.job_count(), 2u);
  EXPECT_EQ(multi.jobs[0].title, "first");
  EXPECT_EQ(multi.jobs[1].title, "second");
}

struct FailureCase {
  std::string text;
  std::string message;
};

// The outer message is the parser's prefix, "Job N: ", then the failing job's whole what(), so the
// prefix shows twice; with only empty pieces the message names no job.
TEST(GJFParserMulti, ReportsFailures) {
  const FailureCase cases[] = {
      {"", "No valid jobs found in input"},
      {"\n  \n\r\n", "No valid jobs found in input"},
      {"--link1--\n--LINK1--\n \n", "No valid jobs found in input"},
      // Job numbers count every piece, empty ones included; the job's own message keeps its
      // prefix.
      {"#p\n", "Job 1: GJF Parse Error: Missing title section"},
      {"--link1--\n#p\n", "Job 2: GJF Parse Error: Missing title section"},
      {kJobA + "--link1--\n--link1--\n#p\n\nt\n\n0 1\nH 0 0\n",
       "Job 3: GJF Parse Error: Invalid coordinate line: H 0 0"},
      {kJobA + "--link1--\ntitle without route\n",
       "Job 2: GJF Parse Error: Invalid control line: title without route"},
  };
  // In the third case the pieces are kJobA, an empty piece and the broken job, so the failure is
  // reported as job 3.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gjfMessage([&] { (void)GJFParser::parse_string_multi(c.text); }),
              "GJF Parse Error: " + c.message);
  }
}

TEST(GJFParserMulti, ReadsFiles) {
  // The fixture's second job has an empty title and no atoms, and its third has multiplicity 1 and
  // no atoms, so a job without atom lines is accepted inside a file.
  const gjf::GJFMultiData multi = GJFParser::parse_file_multi(fixture("three_jobs.gjf"));
  ASSERT_EQ(multi.job_count(), 3u);
  EXPECT_EQ(multi.jobs[0].title, "optimisation");
  EXPECT_EQ(multi.jobs[0].geometry.atoms.size(), 3u);
  EXPECT_EQ(multi.jobs[1].title, "");
  EXPECT_TRUE(multi.jobs[1].geometry.atoms.empty());
  EXPECT_EQ(multi.jobs[2].title, "single point");
  EXPECT_EQ(multi.jobs[2].geometry.spin, 1);
  EXPECT_TRUE(multi.jobs[2].geometry.atoms.empty());

  EXPECT_EQ(gjfMessage([] {
              (void)GJFParser::parse_file_multi(fixture("bad/second_job_control_only.gjf"));
            }),
            "GJF Parse Error: Job 2: GJF Parse Error: Missing title section");

  // The file inside the fresh directory is never written, so opening it fails and the message
  // carries the path as given.
  vorm_test::TempDir dir;
  const std::string missing = dir.file("none.gjf");
  EXPECT_EQ(gjfMessage([&] { (void)GJFParser::parse_file_multi(missing); }),
            "GJF Parse Error: Cannot open file: " + missing);
}

TEST(GJFParserMulti, AFileReadsAsItsTextDoes) {
  // A file is held whole and the text of the atom lines read is handed back as the records
  // grow; what the parser reads from a file must be what it reads from the same text held by
  // the caller, for every job and for the lines counted across them.
  std::string job1 = "%chk=big.chk\n#p oniom(hf:amber) geom=connectivity\n\nbig\n\n0 1 0 1\n";
  std::string bonds;
  // 60000 atoms: every 13th label has a type, a negative charge and a Fragment parameter; the
  // others alternate "H-HC-0.06" and "C". The freeze code is 0 or -1, x is 0.5*i, z is i%17, and
  // the first 50 atoms are layer H.
  for (int i = 0; i < 60000; ++i) {
    job1 += i % 13 == 0 ? "C-CT--0.12(Fragment=" + std::to_string(i % 3) + ")"
                        : std::string(i % 2 ? "H-HC-0.06" : "C");
    job1 += " " + std::to_string(-(i % 2)) + " " + std::to_string(0.5 * i) + " -1.25 " +
            std::to_string(i % 17) + ".0 " + (i < 50 ? "H" : "L");
    // Every 997th atom gets a link atom. For i = 0, 997, ..., 59820 that is 60 + 1 = 61 links, as
    // checked below.
    if (i % 997 == 0) job1 += " H-HC " + std::to_string(i + 1);
    job1 += "\n";
    // Each atom is bonded to the next with order 1.0; the last atom, 60000, lists no bond.
    bonds +=
        std::to_string(i + 1) + (i + 1 < 60000 ? " " + std::to_string(i + 2) + " 1.0\n" : "\n");
  }
  job1 += "\n" + bonds + "\n";
  // The two blank lines after the second atom end the job, so "notes\nmore\n" is text after the
  // end, not an extra input.
  const std::string job2 = "#p hf\n\nsecond\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n\nnotes\nmore\n";
  const std::string text = job1 + "--Link1--\n" + job2;
  vorm_test::TempDir dir;
  const std::string path = dir.file("big.gjf");
  vorm_test::writeFile(path, text);

  const gjf::GJFMultiData from_text = GJFParser::parse_string_multi(text);
  // Both file readers are held to the same result as the reader of text in memory.
  for (const gjf::GJFMultiData& from_file :
       {GJFParser::parse_file_multi(path), GJFParser::parse_file_jobs(path)}) {
    ASSERT_EQ(from_file.job_count(), 2u);
    for (std::size_t j = 0; j < 2; ++j) {
      SCOPED_TRACE("job " + std::to_string(j + 1));
      const gjf::GJFData& a = from_text.jobs[j];
      const gjf::GJFData& b = from_file.jobs[j];
      ASSERT_EQ(a.geometry.atoms.size(), b.geometry.atoms.size());
      for (std::size_t i = 0; i < a.geometry.atoms.size(); ++i) {
        const gjf::AtomCoord& p = a.geometry.atoms[i];
        const gjf::AtomCoord& q = b.geometry.atoms[i];
        // One assertion per atom stops at the first mismatch and names the atom, so a broken run
        // does not report up to 60000 failures.
        ASSERT_TRUE(p.atom_info.element == q.atom_info.element &&
                    p.atom_info.atom_type == q.atom_info.atom_type &&
                    p.atom_info.partial_charge == q.atom_info.partial_charge &&
                    p.atom_info.params == q.atom_info.params && p.freeze == q.freeze &&
                    p.x == q.x && p.y == q.y && p.z == q.z && p.oniom_layer == q.oniom_layer)
            << "atom " << i;
      }
      EXPECT_EQ(a.geometry.oniom_links, b.geometry.oniom_links);
      EXPECT_EQ(a.extra_inputs, b.extra_inputs);
      EXPECT_EQ(a.text_after_end, b.text_after_end);
      EXPECT_EQ(a.text_after_end_line, b.text_after_end_line);
    }
  }
  EXPECT_EQ(from_text.jobs[0].geometry.oniom_links.size(), 61u);
  EXPECT_EQ(from_text.jobs[1].text_after_end, "notes\nmore\n");
  // Counted in the file: the first job's lines, the separator, then the second job's.
  EXPECT_EQ(from_text.jobs[1].text_after_end_line,
            static_cast<std::size_t>(std::count(job1.begin(), job1.end(), '\n')) + 1 + 10);
  const gjf::GJFData single = GJFParser::parse_file(path);
  // parse_file reads only the first job; the last atom's z is 59999 % 17 = 6.
  EXPECT_EQ(single.geometry.atoms.size(), 60000u);
  EXPECT_EQ(single.geometry.atoms.back().z, static_cast<double>(59999 % 17));
}

}  // namespace
