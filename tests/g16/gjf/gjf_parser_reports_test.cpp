// The text reports of parsed data: control and geometry sections, one job and several jobs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"

namespace gjf = vorm::g16::gjf;
using gjf::GJFParser;

namespace {

// Same two jobs as in the multi-job tests.
const std::string kJobA = "%chk=a.chk\n#p hf\n\nfirst\n\n0 1\nH 0 0 0\n";
const std::string kJobB = "#p mp2\n\nsecond\n\n-1 2\nCl 0 0 1.5\n";

TEST(GJFParserReports, FormatsControlSection) {
  gjf::ControlSection c;
  // A default section prints only its heading. An empty old checkpoint name is still printed,
  // because the field is set.
  EXPECT_EQ(GJFParser::format_control_section(c), "Control Section:\n");
  c.checkpoint_file = "a.chk";
  c.oldchk_file = "";
  c.mem = "4GB";  // not reported
  c.nproc = 8;    // not reported
  c.route_section = {"#p", "opt", "freq"};
  EXPECT_EQ(GJFParser::format_control_section(c),
            "Control Section:\n"
            "  Checkpoint file: a.chk\n"
            "  Old checkpoint file: \n"
            "  Route keywords: #p opt freq\n");
}

// The checkpoint files of a job that spells the keywords its own way are reported too.
TEST(GJFParserReports, ReportsCheckpointFilesWhateverTheirKeywordsCase) {
  // %NoSave is an unrecognised link 0 line and does not appear in the report.
  const gjf::ControlSection c =
      GJFParser::parse_control_section({"%NoSave", "%OldChk=scan.chk", "%Chk=ts.chk", "#p opt"});
  EXPECT_EQ(GJFParser::format_control_section(c),
            "Control Section:\n"
            "  Checkpoint file: ts.chk\n"
            "  Old checkpoint file: scan.chk\n"
            "  Route keywords: #p opt\n");
}

TEST(GJFParserReports, FormatsGeometrySection) {
  // This covers a negative-charge label with parameters, a label with type and no charge, and an
  // atom with no element followed by a link atom.
  const gjf::GeomSection g = GJFParser::parse_geometry_section(
      {"-1 2", "C -1 0.0 0.0 1.5", "O-OW--0.834(fragment=1,a=x) 0 0.00001 1234567 -0.5 H",
       "N-NA 0.0001 123456 0.1234567", "(fragment=2) 0.5 2 3 L H-HC 4"});
  // Numbers print with six significant digits (1234567 as 1.23457e+06, 0.00001 as 1e-05).
  // Parameters print in key order, whatever order they were written in. A link atom is not
  // reported.
  EXPECT_EQ(GJFParser::format_geometry_section(g),
            "Geometry Section:\n"
            "  Charge: -1, Spin: 2\n"
            "  Atoms (4):\n"
            "    1. C (0, 0, 1.5) [freeze: -1]\n"
            "    2. O-OW--0.834 (1e-05, 1.23457e+06, -0.5) [freeze: 0] [layer: H] "
            "{a=x, fragment=1}\n"
            "    3. N-NA (0.0001, 123456, 0.123457)\n"
            "    4.  (0.5, 2, 3) [layer: L] {fragment=2}\n");
}

/// Decimal comma and digit groups of three, as many national locales have them.
struct GroupingCommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Numbers must print with a plain point and no digit groups even when the global C++ locale would
// put commas and dots in them.
TEST(GJFParserReports, WritesPlainNumbersWhateverTheGlobalLocale) {
  gjf::GeomSection g;
  g.charge = -1234;
  g.spin = 2;
  g.atoms.resize(1);
  g.atoms[0].atom_info.element = "C";
  // The charge prints after two hyphens although no atom type is set, giving "C--0.5".
  g.atoms[0].atom_info.partial_charge = -0.5;
  g.atoms[0].x = 1.5;
  g.atoms[0].y = 123456;
  g.atoms[0].z = -2.25;
  g.atoms[0].freeze = -1000;
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GroupingCommaNumpunct));
  const std::string report = GJFParser::format_geometry_section(g);
  // The previous locale is restored before the expectation, so later tests run under the locale
  // they started with.
  std::locale::global(previous);
  EXPECT_EQ(report,
            "Geometry Section:\n"
            "  Charge: -1234, Spin: 2\n"
            "  Atoms (1):\n"
            "    1. C--0.5 (1.5, 123456, -2.25) [freeze: -1000]\n");
}

TEST(GJFParserReports, FormatsOneJob) {
  const gjf::GJFData job = GJFParser::parse_string(
      "%chk=c.chk\n#p opt geom=connectivity\n\nline one\nline two\n\n0 1\nH 0 0 0\nH 0 0 "
      "0.74\n\n1 2 1.0\n2\n\nB 1 2 F\n");
  // Each extra section prints with its first line indented and the rest of its lines as read, as
  // the "2" shows; a title of two lines is printed the same way.
  EXPECT_EQ(GJFParser::format_full_gjf(job),
            "GJF File Analysis:\n"
            "==================\n"
            "\n"
            "Control Section:\n"
            "  Checkpoint file: c.chk\n"
            "  Route keywords: #p opt geom=connectivity\n"
            "\n"
            "Title: line one\n"
            "line two\n"
            "\n"
            "Geometry Section:\n"
            "  Charge: 0, Spin: 1\n"
            "  Atoms (2):\n"
            "    1. H (0, 0, 0)\n"
            "    2. H (0, 0, 0.74)\n"
            "\n"
            "Extra Input Sections (2):\n"
            "  Section 1:\n"
            "    1 2 1.0\n"
            "2\n"
            "  Section 2:\n"
            "    B 1 2 F\n");
}

TEST(GJFParserReports, ReportsEmptyTitle) {
  const gjf::GJFData job = GJFParser::parse_string("%oldchk=a.chk\n#p freq geom=allcheck\n");
  // With geom=allcheck there is no title or molecule. The empty title reads "(empty)", charge and
  // multiplicity stay 0, and no extra-input heading appears.
  EXPECT_EQ(GJFParser::format_full_gjf(job),
            "GJF File Analysis:\n"
            "==================\n"
            "\n"
            "Control Section:\n"
            "  Old checkpoint file: a.chk\n"
            "  Route keywords: #p freq geom=allcheck\n"
            "\n"
            "Title: (empty)\n"
            "\n"
            "Geometry Section:\n"
            "  Charge: 0, Spin: 0\n"
            "  Atoms (0):\n"
            "\n");
}

TEST(GJFParserReports, FormatsSeveralJobs) {
  const gjf::GJFMultiData multi = GJFParser::parse_string_multi(kJobA + "--Link1--\n" + kJobB);
  // Each job is preceded by its "--- Job N ---" line and followed by a blank line of its own after
  // the single-job report.
  EXPECT_EQ(GJFParser::format_full_multi_gjf(multi),
            "GJF Multi-Job File Analysis:\n"
            "============================\n"
            "Total jobs: 2\n"
            "\n"
            "--- Job 1 ---\n"
            "GJF File Analysis:\n"
            "==================\n"
            "\n"
            "Control Section:\n"
            "  Checkpoint file: a.chk\n"
            "  Route keywords: #p hf\n"
            "\n"
            "Title: first\n"
            "\n"
            "Geometry Section:\n"
            "  Charge: 0, Spin: 1\n"
            "  Atoms (1):\n"
            "    1. H (0, 0, 0)\n"
            "\n"
            "\n"
            "--- Job 2 ---\n"
            "GJF File Analysis:\n"
            "==================\n"
            "\n"
            "Control Section:\n"
            "  Route keywords: #p mp2\n"
            "\n"
            "Title: second\n"
            "\n"
            "Geometry Section:\n"
            "  Charge: -1, Spin: 2\n"
            "  Atoms (1):\n"
            "    1. Cl (0, 0, 1.5)\n"
            "\n");
  // With no jobs, only the heading and a count of 0 are printed.
  EXPECT_EQ(GJFParser::format_full_multi_gjf(gjf::GJFMultiData{}),
            "GJF Multi-Job File Analysis:\n"
            "============================\n"
            "Total jobs: 0\n"
            "\n");
}

}  // namespace
