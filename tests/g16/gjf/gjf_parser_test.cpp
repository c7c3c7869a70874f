// Single-job parsing of Gaussian input text: sections, control lines, titles, the molecule
// specification, checkpoint geometry options, and the messages of every failure.
#include "g16/gjf/gjf_parser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "support/gjf_message.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
using gjf::GJFParser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Lines = std::vector<std::string>;

/// A minimal job around one atom line.
std::string jobWithAtom(const std::string& line) {
  return "# hf\n\ntitle\n\n0 1\n" + line + "\n\n";
}

using vorm_test::gjfMessage;

std::string fixture(const std::string& name) {
  return vorm_test::sourcePath("tests/fixtures/gjf/" + name);
}

// ---------------------------------------------------------------------------------------
// Atom lines

struct AtomCase {
  const char* line;
  const char* element;
  std::optional<std::string> atom_type;
  std::optional<double> partial_charge;
  std::optional<int> freeze;
  double x, y, z;
  std::optional<std::string> layer;
  std::optional<std::string> link;
};

const AtomCase kAtomCases[] = {
    {"C 0.0 0.0 0.0", "C", {}, {}, {}, 0, 0, 0, {}, {}},
    {"C 0 0.0 0.0 0.0", "C", {}, {}, 0, 0, 0, 0, {}, {}},
    {"C -1 1.0 2.0 3.0 H", "C", {}, {}, -1, 1, 2, 3, "H", {}},
    // With exactly four words the second is x even though it reads as an integer.
    {"C 1 2 3", "C", {}, {}, {}, 1, 2, 3, {}, {}},
    // The ONIOM link atom specification is kept after the layer, joined by single blanks.
    {"C-CT-0.1 0 1.0 2.0 3.0 L H-HC 4", "C", "CT", 0.1, 0, 1, 2, 3, "L", "H-HC 4"},
    {"C-CT-0.1 0 1.0 2.0 3.0 L  H-HC \t 4  ", "C", "CT", 0.1, 0, 1, 2, 3, "L", "H-HC 4"},
    // Negative MM charges are written with a second hyphen.
    {"O-OW--0.834 0.0 0.0 0.0", "O", "OW", -0.834, {}, 0, 0, 0, {}, {}},
    {"C-C_3-+0.285966 0 0 0", "C", "C_3", 0.285966, {}, 0, 0, 0, {}, {}},
    {"C(fragment=1) 0.0 0.0 0.0", "C", {}, {}, {}, 0, 0, 0, {}, {}},
    {"(fragment=1) 0.0 0.0 0.0", "", {}, {}, {}, 0, 0, 0, {}, {}},
    // Fortran double-precision exponents.
    {"C 1.0d-3 0.0 0.0", "C", {}, {}, {}, 0.001, 0, 0, {}, {}},
    {"C 1.0D+02 -2.5d0 3.0E-1", "C", {}, {}, {}, 100, -2.5, 0.3, {}, {}},
    // The longest leading number of a word counts.
    {"C 1.5abc .5 5.", "C", {}, {}, {}, 1.5, 0.5, 5, {}, {}},
    {"C +1.25 -0.0 1e2", "C", {}, {}, {}, 1.25, 0, 100, {}, {}},
    {"Cl   -0.123456789012   12345.678901234 -98765.4321",
     "Cl",
     {},
     {},
     {},
     -0.123456789012,
     12345.678901234,
     -98765.4321,
     {},
     {}},
    // Commas separate items like blanks, except inside the parameter list.
    {"C,0.5,1.5,2.5", "C", {}, {}, {}, 0.5, 1.5, 2.5, {}, {}},
    {"C, -1, 0.5, 1.5, 2.5, H", "C", {}, {}, -1, 0.5, 1.5, 2.5, "H", {}},
    // Tabs, CR and the other stream blanks separate words too.
    {"N\t0.1\t0.2\t0.3\r", "N", {}, {}, {}, 0.1, 0.2, 0.3, {}, {}},
    {"  H  0 0 0 \v", "H", {}, {}, {}, 0, 0, 0, {}, {}},
    // Five words with a non-integer second word: no freeze code, the fifth is the layer.
    {"C 0.0 1.0 2.0 M", "C", {}, {}, {}, 0, 1, 2, "M", {}},
};

TEST(GJFParser, ParsesAtomLines) {
  for (const AtomCase& c : kAtomCases) {
    SCOPED_TRACE(c.line);
    const gjf::GJFData job = GJFParser::parse_string(jobWithAtom(c.line));
    ASSERT_EQ(job.geometry.atoms.size(), 1u);
    const gjf::AtomCoord& atom = job.geometry.atoms[0];
    EXPECT_EQ(atom.atom_info.element, c.element);
    EXPECT_EQ(atom.atom_info.atom_type, c.atom_type);
    ASSERT_EQ(atom.atom_info.partial_charge.has_value(), c.partial_charge.has_value());
    if (c.partial_charge) {
      EXPECT_DOUBLE_EQ(*atom.atom_info.partial_charge, *c.partial_charge);
    }
    EXPECT_EQ(atom.freeze, c.freeze);
    EXPECT_DOUBLE_EQ(atom.x, c.x);
    EXPECT_DOUBLE_EQ(atom.y, c.y);
    EXPECT_DOUBLE_EQ(atom.z, c.z);
    EXPECT_EQ(atom.oniom_layer, c.layer);
    EXPECT_EQ(atom.oniom_link, c.link);
  }
}

TEST(GJFParser, ReadsCoordinatesExactlyAsStrtod) {
  // Plain decimals take a shortcut; it must give the very same double as strtod.
  const char* const kWords[] = {"0.1",
                                "-0.1",
                                "123456.789012345",
                                "0.000000000000001",
                                "9.999999999999999",
                                "1.7976931348623157",
                                "-45.70012",
                                "0.30000000000000004",
                                "3.14159265358979",
                                "2.220446049250313",
                                "1",
                                "-0",
                                "00012.5000",
                                ".000001"};
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    const gjf::GJFData job =
        GJFParser::parse_string(jobWithAtom(std::string("C ") + word + " " + word + " 0"));
    const double expected = std::strtod(word, nullptr);
    EXPECT_EQ(std::memcmp(&job.geometry.atoms[0].x, &expected, sizeof(double)), 0);
  }
}

TEST(GJFParser, ReadsRandomDecimalsExactlyAsStrtod) {
  // Random plain decimals of up to 17 digits, with the point anywhere, as coordinates and as
  // MM charges; every value must be bit for bit what strtod gives.
  std::mt19937_64 rng(7);
  std::string text = "#p\n\nt\n\n0 1\n";
  std::vector<std::string> words;
  for (int i = 0; i < 20000; ++i) {
    const std::size_t digits = 1 + rng() % 17;
    std::string word = (rng() % 2 == 0) ? "-" : "";
    const std::size_t point = rng() % (digits + 1);
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point) word += '.';
      word += static_cast<char>('0' + rng() % 10);
    }
    words.push_back(word);
    text += "C-CT-" + word + " " + word + " 0 0\n";
  }
  const gjf::GJFData job = GJFParser::parse_string(text);
  ASSERT_EQ(job.geometry.atoms.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i]);
    const double expected = std::strtod(words[i].c_str(), nullptr);
    const gjf::AtomCoord& atom = job.geometry.atoms[i];
    EXPECT_EQ(std::memcmp(&atom.x, &expected, sizeof(double)), 0);
    // "C-CT--0.5" holds a negative charge: all the text after the second hyphen.
    ASSERT_TRUE(atom.atom_info.partial_charge.has_value());
    EXPECT_EQ(std::memcmp(&*atom.atom_info.partial_charge, &expected, sizeof(double)), 0);
  }
}

TEST(GJFParser, KeepsParameterListWithCommas) {
  const gjf::GJFData job = GJFParser::parse_string(jobWithAtom("C(fragment=1,iso=13),0.0,0.0,0.0"));
  ASSERT_EQ(job.geometry.atoms.size(), 1u);
  const gjf::AtomInfo& info = job.geometry.atoms[0].atom_info;
  EXPECT_EQ(info.element, "C");
  EXPECT_EQ(info.params, (std::map<std::string, std::string>{{"fragment", "1"}, {"iso", "13"}}));
}

struct LabelCase {
  const char* label;
  const char* element;
  std::optional<std::string> atom_type;
  std::optional<double> partial_charge;
  std::map<std::string, std::string> params;
};

const LabelCase kLabelCases[] = {
    {"C", "C", {}, {}, {}},
    {"C-CA-0.25", "C", "CA", 0.25, {}},
    {"H(fragment=2)", "H", {}, {}, {{"fragment", "2"}}},
    {"O-OW(fragment=1)", "O", "OW", {}, {{"fragment", "1"}}},
    {"C( a = 1 ,b, c=2=3 ,a=4)tail", "C", {}, {}, {{"a", "4"}, {"c", "2=3"}}},
    // A trailing hyphen adds no part; an empty part between two hyphens does.
    {"C-", "C", {}, {}, {}},
    {"C--", "C", "", {}, {}},
    {"C-CT-", "C", "CT", {}, {}},
    {"C-CT-abc", "C", "CT", {}, {}},
    {"C-CT-0.5x-7", "C", "CT", 0.5, {}},
    {"C-CT-1e999", "C", "CT", {}, {}},
    {" Fe - FE - 2.0 ", "Fe", "FE", 2.0, {}},
    {"-HC", "", "HC", {}, {}},
    // Without a closing parenthesis after the opening one there is no parameter list.
    {"C(a=1", "C(a=1", {}, {}, {}},
    {"C)a=1(", "C)a=1(", {}, {}, {}},
    {"", "", {}, {}, {}},
};

TEST(GJFParser, ParsesAtomLabels) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(c.label);
    const gjf::AtomInfo info = GJFParser::parse_atom_info(c.label);
    EXPECT_EQ(info.element, c.element);
    EXPECT_EQ(info.atom_type, c.atom_type);
    ASSERT_EQ(info.partial_charge.has_value(), c.partial_charge.has_value());
    if (c.partial_charge) {
      EXPECT_DOUBLE_EQ(*info.partial_charge, *c.partial_charge);
    }
    EXPECT_EQ(info.params, c.params);
  }
}

TEST(GJFParser, OniomDetailsSurviveWritingAndReadingBack) {
  // Negative MM charges, link atoms and the charge/multiplicity pairs of every level were
  // once lost on the way through the editor; they must come back unchanged.
  const std::string text =
      "%chk=q.chk\n#p oniom(b3lyp/6-31g(d):amber) geom=connectivity\n\nqmmm\n\n0 1 -1 2 0 1\n"
      "O-OW--0.834 0 0.0 0.0 0.1 H\nC-CT-0.1 -1 1.0 2.0 3.0 L H-HC 1\n\n1 2 1.0\n2\n\n";
  const gjf::GJFData first = GJFParser::parse_string(text);
  const gjf::GJFData again = GJFParser::parse_string(gjf::GJFEditor(first).to_gjf_string());
  EXPECT_THAT(again.geometry.oniom_charge_spin, ElementsAre(-1, 2, 0, 1));
  ASSERT_EQ(again.geometry.atoms.size(), 2u);
  EXPECT_DOUBLE_EQ(*again.geometry.atoms[0].atom_info.partial_charge, -0.834);
  EXPECT_EQ(again.geometry.atoms[1].oniom_layer, "L");
  EXPECT_EQ(again.geometry.atoms[1].oniom_link, "H-HC 1");
  EXPECT_EQ(again.geometry.atoms[1].freeze, -1);
}

// ---------------------------------------------------------------------------------------
// Charge and multiplicity

struct ChargeCase {
  const char* line;
  int charge;
  int spin;
  std::vector<int> further;
};

const ChargeCase kChargeCases[] = {
    {"0 1", 0, 1, {}},
    {"-1 2", -1, 2, {}},
    {"+2 1", 2, 1, {}},
    {"  0   1  \r", 0, 1, {}},
    // One pair per ONIOM level; the further pairs are kept.
    {"0 1 0 1 0 1", 0, 1, {0, 1, 0, 1}},
    {"0 1 -1 2 x 3", 0, 1, {-1, 2}},
    {"0 1 0 1.5 2", 0, 1, {0}},
    // Gaussian's free format: commas separate like blanks.
    {"0,1", 0, 1, {}},
    {"1,2,0,1,", 1, 2, {0, 1}},
    // A stream reads the integer at the start of a word and stops.
    {"0 1a", 0, 1, {}},
    {"0 1.5", 0, 1, {}},
};

TEST(GJFParser, ReadsChargeAndMultiplicity) {
  for (const ChargeCase& c : kChargeCases) {
    SCOPED_TRACE(c.line);
    const gjf::GeomSection g = GJFParser::parse_geometry_section({c.line, "H 0 0 0"});
    EXPECT_EQ(g.charge, c.charge);
    EXPECT_EQ(g.spin, c.spin);
    EXPECT_EQ(g.oniom_charge_spin, c.further);
    EXPECT_EQ(g.atoms.size(), 1u);
  }
}

TEST(GJFParser, SkipsBlankAtomLines) {
  const gjf::GeomSection g = GJFParser::parse_geometry_section({"0 1", "  \t", "H 0 0 0", ""});
  EXPECT_EQ(g.atoms.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Control section

TEST(GJFParser, ReadsLinkZeroLines) {
  const gjf::ControlSection c = GJFParser::parse_control_section(
      {"%chk=job.chk", "%oldchk=old.chk", "%rwf=a.rwf", "%mem=16GB", "%cpu=0-7", "  %kjob l101  ",
       "%NProcShared=8", "%nproc=4", "#p opt"});
  EXPECT_EQ(c.checkpoint_file, "job.chk");
  EXPECT_EQ(c.oldchk_file, "old.chk");
  EXPECT_EQ(c.rwf_file, "a.rwf");
  EXPECT_EQ(c.mem, "16GB");
  EXPECT_EQ(c.cpu, "0-7");
  EXPECT_EQ(c.nproc, 4);  // %NProcShared=8 is read, and the later %nproc=4 replaces it
  EXPECT_THAT(c.other_link0_lines, ElementsAre("%kjob l101"));
  EXPECT_THAT(c.link0_order,
              ElementsAre("%chk=job.chk", "%oldchk=old.chk", "%rwf=a.rwf", "%mem=16GB", "%cpu=0-7",
                          "%kjob l101", "%NProcShared=8", "%nproc=4"));
  EXPECT_THAT(c.route_section, ElementsAre("#p", "opt"));
  EXPECT_THAT(c.raw_lines,
              ElementsAre("%chk=job.chk", "%oldchk=old.chk", "%rwf=a.rwf", "%mem=16GB", "%cpu=0-7",
                          "  %kjob l101  ", "%NProcShared=8", "%nproc=4", "#p opt"));
  EXPECT_FALSE(c.parsed_keywords.has_value());
}

// Gaussian reads link 0 keywords in any letter case; the fields do too.
TEST(GJFParser, ReadsLinkZeroKeywordsInAnyLetterCase) {
  const gjf::ControlSection c = GJFParser::parse_control_section(
      {"%NoSave", "%NProcShared=4", "%MEM=2GB", "%Chk=a.chk", "%OldChk=o.chk", "%RWF=r.rwf",
       "%CPU=0-3", "%NProcLinda=2", "#p"});
  EXPECT_EQ(c.nproc, 4);
  EXPECT_EQ(c.mem, "2GB");
  EXPECT_EQ(c.checkpoint_file, "a.chk");
  EXPECT_EQ(c.oldchk_file, "o.chk");
  EXPECT_EQ(c.rwf_file, "r.rwf");
  EXPECT_EQ(c.cpu, "0-3");
  // %NProcLinda counts Linda workers, not shared-memory processors.
  EXPECT_THAT(c.other_link0_lines, ElementsAre("%NoSave", "%NProcLinda=2"));
  EXPECT_THAT(c.link0_order,
              ElementsAre("%NoSave", "%NProcShared=4", "%MEM=2GB", "%Chk=a.chk", "%OldChk=o.chk",
                          "%RWF=r.rwf", "%CPU=0-3", "%NProcLinda=2"));
}

struct NprocCase {
  Lines lines;
  std::optional<int> nproc;
};

TEST(GJFParser, ReadsProcessorCount) {
  const NprocCase cases[] = {
      {{"%nproc=abc", "#p"}, std::nullopt},
      {{"%nproc=4", "%nprocshared=8", "#p"}, 8},
      {{"%nprocshared=8", "%nproc=4", "#p"}, 4},
      {{"%nproc=4", "%nproc=x", "#p"}, 4},  // an unreadable count keeps the earlier one
      {{"%nproc= 12cores", "#p"}, 12},
      {{"%nproc=99999999999", "#p"}, std::nullopt},
      {{"%nproc=", "#p"}, std::nullopt},
  };
  for (const NprocCase& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_EQ(GJFParser::parse_control_section(c.lines).nproc, c.nproc);
  }
}

TEST(GJFParser, KeepsLinkZeroValuesUntrimmed) {
  const gjf::ControlSection c =
      GJFParser::parse_control_section({"%chk= name.chk", "%oldchk=", "#p"});
  EXPECT_EQ(c.checkpoint_file, " name.chk");
  EXPECT_EQ(c.oldchk_file, "");
  EXPECT_FALSE(c.mem.has_value());
  EXPECT_FALSE(c.nproc.has_value());
}

struct LinkZeroCase {
  Lines lines;
  std::optional<std::string> checkpoint_file;
  std::optional<std::string> mem;
  Lines other;
};

TEST(GJFParser, LaterLinkZeroLinesReplaceEarlierOnesAnywhereInTheControlSection) {
  const LinkZeroCase cases[] = {
      {{"%chk=a.chk", "%chk=b.chk", "#p"}, "b.chk", {}, {}},
      {{"%mem=1GB", "#p opt", "%mem=2GB", "freq"}, {}, "2GB", {}},
      // After the route has ended a known link 0 line still sets its field, and another one
      // is kept trimmed.
      {{"#p opt", "", "  %chk=late.chk ", "%kjob l502"}, "late.chk", {}, {"%kjob l502"}},
      // Keywords are compared without letter case.
      {{"%Chk=x.chk", "%MEM=1GB", "#p"}, "x.chk", "1GB", {}},
      {{"%chk=a.chk", "%CHK=b.chk", "#p"}, "b.chk", {}, {}},
  };
  for (const LinkZeroCase& c : cases) {
    SCOPED_TRACE(c.lines[0] + " / " + c.lines[1]);
    const gjf::ControlSection control = GJFParser::parse_control_section(c.lines);
    EXPECT_EQ(control.checkpoint_file, c.checkpoint_file);
    EXPECT_EQ(control.mem, c.mem);
    EXPECT_EQ(control.other_link0_lines, c.other);
    // Every link 0 line is kept in the order, the replaced ones too.
    std::size_t link0 = 0;
    for (const std::string& line : c.lines) {
      const std::string trimmed = GJFParser::trim(line);
      if (!trimmed.empty() && trimmed[0] == '%') ++link0;
    }
    EXPECT_EQ(control.link0_order.size(), link0);
  }
}

struct RouteCase {
  Lines lines;
  Lines route;
  Lines raw;
};

TEST(GJFParser, ReadsRouteWords) {
  const RouteCase cases[] = {
      {{"#p opt", "freq=noraman"}, {"#p", "opt", "freq=noraman"}, {"#p opt", "freq=noraman"}},
      // Text under the route without a blank line is route text.
      {{"#p hf", "Water molecule"}, {"#p", "hf", "Water", "molecule"}, {}},
      {{"  #N  B3LYP/6-31G(d) \t opt  \r"}, {"#N", "B3LYP/6-31G(d)", "opt"}, {}},
      // An unrecognised % line inside the route is route text; a known one sets its field.
      {{"#p", "%foo", "%mem=1GB", "bar"}, {"#p", "%foo", "bar"}, {}},
      // An empty line ends the route; a later # line is kept only as raw text.
      {{"#p hf", "", "#p mp2"}, {"#p", "hf"}, {"#p hf", "#p mp2"}},
      // "!" starts a comment to the end of the line.
      {{"#p opt ! tight would be better", "freq!no raman", "! only a comment"},
       {"#p", "opt", "freq"},
       {"#p opt ! tight would be better", "freq!no raman", "! only a comment"}},
      {{"#!comment"}, {"#"}, {}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    const gjf::ControlSection control = GJFParser::parse_control_section(c.lines);
    EXPECT_EQ(control.route_section, c.route);
    if (!c.raw.empty()) {
      EXPECT_EQ(control.raw_lines, c.raw);
    }
  }
}

TEST(GJFParser, RouteCommentDoesNotSwallowLaterRouteLines) {
  const gjf::GJFData job = GJFParser::parse_string(
      "%chk=a.chk\n#p b3lyp/6-31g(d) ! level of theory\nopt freq\n\ntitle\n\n0 1\nH 0 0 0\n");
  EXPECT_THAT(job.control.route_section, ElementsAre("#p", "b3lyp/6-31g(d)", "opt", "freq"));
  EXPECT_EQ(job.control.raw_lines[1], "#p b3lyp/6-31g(d) ! level of theory");
}

// Job generators write a blank line between the link 0 lines and the route, and Gaussian
// reads the route from its "#" line all the same.
TEST(GJFParser, ReadsTheRouteAfterABlankLineBelowTheLinkZeroLines) {
  struct Case {
    const char* text;
    Lines link0;
    Lines route;
    Lines raw;
    std::string title;
  };
  const Case cases[] = {
      {"%chk=a.chk\n%mem=1GB\n\n#P opt\r\n\nname\n\n0 2\nC 0 0 0\n",
       {"%chk=a.chk", "%mem=1GB"},
       {"#P", "opt"},
       {"%chk=a.chk", "%mem=1GB", "#P opt\r"},
       "name"},
      // A line of blanks, a route of two lines, a link 0 line inside the route.
      {"%chk=a.chk\n \t\n  # hf\nopt\n%NProcShared=4\n\nname\n\n0 2\nC 0 0 0\n",
       {"%chk=a.chk", "%NProcShared=4"},
       {"#", "hf", "opt"},
       {"%chk=a.chk", "  # hf", "opt", "%NProcShared=4"},
       "name"},
      // With the route in place, a title that starts with "#" stays the title.
      {"%chk=a.chk\n#P opt\n\n# name\n\n0 2\nC 0 0 0\n",
       {"%chk=a.chk"},
       {"#P", "opt"},
       {"%chk=a.chk", "#P opt"},
       "# name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const gjf::GJFData job = GJFParser::parse_string(c.text);
    EXPECT_EQ(job.control.link0_order, c.link0);
    EXPECT_EQ(job.control.route_section, c.route);
    EXPECT_EQ(job.control.raw_lines, c.raw);
    EXPECT_EQ(job.title, c.title);
    EXPECT_EQ(job.geometry.spin, 2);
    ASSERT_EQ(job.geometry.atoms.size(), 1u);
    EXPECT_EQ(job.geometry.atoms[0].atom_info.element, "C");
  }
}

TEST(GJFParser, ValidatesControlLines) {
  EXPECT_TRUE(GJFParser::is_valid_control_line("%chk=a"));
  EXPECT_TRUE(GJFParser::is_valid_control_line("  #p\r"));
  EXPECT_FALSE(GJFParser::is_valid_control_line(""));
  EXPECT_FALSE(GJFParser::is_valid_control_line(" \t\r\n"));
  EXPECT_FALSE(GJFParser::is_valid_control_line("title"));
  EXPECT_FALSE(GJFParser::is_valid_control_line("! comment"));
}

// ---------------------------------------------------------------------------------------
// Sections and separators

struct SplitCase {
  const char* text;
  std::vector<Lines> sections;
};

TEST(GJFParser, SplitsIntoSections) {
  const SplitCase cases[] = {
      {"", {}},
      {"\n\n \n", {}},
      {"a\nb\n\nc\n", {{"a", "b"}, {"c"}}},
      {"\n\n\n\na\n", {{"a"}}},       // leading blank lines never end the input
      {"a\n\n\nb\n", {{"a"}}},        // two blank lines do
      {"a\n \t\n\r\nb\n", {{"a"}}},   // also when they hold blanks
      {"a\n \t\nb", {{"a"}, {"b"}}},  // a line of blanks is a blank line
      {"  a  \r\nb\r\n\r\nc\r\n", {{"  a  \r", "b\r"}, {"c\r"}}},
      {"a\n\nb\n\n", {{"a"}, {"b"}}},
      {"a\n--link1--\nb\n", {{"a", "--link1--", "b"}}},  // separators are not sections' business
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GJFParser::split_by_empty_lines(c.text), c.sections);
  }
}

struct Link1Case {
  const char* text;
  Lines pieces;
};

TEST(GJFParser, SplitsAtSeparatorLines) {
  const Link1Case cases[] = {
      {"", {}},
      {"a\nb", {"a\nb\n"}},
      {"a\n\n", {"a\n\n"}},
      {"--link1--\na\n", {"", "a\n"}},
      {"a\n--Link1--\nb\n", {"a\n", "b\n"}},
      {"a\n  --LINK1--  \r\nb", {"a\n", "b\n"}},
      {"a\n--link1--\n--link1--\nb\n", {"a\n", "", "b\n"}},
      {"a\n--link1--\n", {"a\n"}},
      {"a --link1-- b\n", {"a --link1-- b\n"}},
      {"a\n-- link1 --\n", {"a\n-- link1 --\n"}},
  };
  for (const Link1Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GJFParser::split_by_link1(c.text), c.pieces);
  }
}

TEST(GJFParser, TwoBlankLinesEndTheInput) {
  const std::string head = "#p hf\n\ntitle\n\n0 1\nH 0 0 0\n";
  EXPECT_THAT(GJFParser::parse_string(head + "\nB 1 2 F\n").extra_inputs, ElementsAre("B 1 2 F"));
  EXPECT_THAT(GJFParser::parse_string(head + "\n\nB 1 2 F\n").extra_inputs, IsEmpty());
}

TEST(GJFParser, KeepsLaterSectionsAsRead) {
  const gjf::GJFData job = GJFParser::parse_string(
      "\n\n  \n#p hf geom=connectivity\n\ntitle\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n 1 2 1.0\n "
      "2\r\n\nC 0\n6-31G(d)\n****\n");
  EXPECT_EQ(job.title, "title");
  EXPECT_EQ(job.geometry.atoms.size(), 2u);
  EXPECT_THAT(job.extra_inputs, ElementsAre(" 1 2 1.0\n 2\r", "C 0\n6-31G(d)\n****"));
  EXPECT_FALSE(job.has_connectivity());
  EXPECT_EQ(job.connectivity_section_index, -1);
}

TEST(GJFParser, ParsesOnlyTheFirstJob) {
  const gjf::GJFData job = GJFParser::parse_string(
      "%chk=a.chk\n#p opt\n\nfirst\n\n0 1\nH 0 0 0\n\n--Link1--\n%chk=a.chk\n#p freq "
      "geom=allcheck\n\n");
  EXPECT_EQ(job.title, "first");
  EXPECT_THAT(job.control.route_section, ElementsAre("#p", "opt"));
  EXPECT_THAT(job.extra_inputs, IsEmpty());
  // The second job may even be broken: it is not read.
  EXPECT_NO_THROW(GJFParser::parse_string("#p\n\nt\n\n0 1\nH 0 0 0\n--link1--\nbroken\n"));
}

TEST(GJFParser, TreatsSeparatorInsideALineAsText) {
  const gjf::GJFData job =
      GJFParser::parse_string("#p hf\n\nscan --link1-- test\n\n0 1\nH 0 0 0\n");
  EXPECT_EQ(job.title, "scan --link1-- test");
}

// ---------------------------------------------------------------------------------------
// Titles

struct TitleCase {
  const char* text;
  const char* title;
  int charge;
  int spin;
  std::size_t atoms;
};

TEST(GJFParser, ReadsTitles) {
  const TitleCase cases[] = {
      {"#p hf\n\nwater\n\n0 1\nO 0 0 0\n", "water", 0, 1, 1},
      {"#p hf\n\nline one\n  line two\r\n\n0 1\nO 0 0 0\n", "line one\n  line two\r", 0, 1, 1},
      // A molecule specification straight after the route: no title.
      {"#p hf\n\n0 1\nO 0 0 0\nH 0 0 1\n", "", 0, 1, 2},
      {"#p hf\n\n-1,2\nO 0 0 0\n", "", -1, 2, 1},
      // A one-line title of two integers is still a title.
      {"#p hf\n\n0 1\n\n1 2\nO 0 0 0\n", "0 1", 1, 2, 1},
      // ONIOM pairs are not "exactly two integers": the section is a title.
      {"#p hf\n\n0 1 0 1\n\n0 1\nO 0 0 0\n", "0 1 0 1", 0, 1, 1},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.text);
    const gjf::GJFData job = GJFParser::parse_string(c.text);
    EXPECT_EQ(job.title, c.title);
    EXPECT_EQ(job.geometry.charge, c.charge);
    EXPECT_EQ(job.geometry.spin, c.spin);
    EXPECT_EQ(job.geometry.atoms.size(), c.atoms);
  }
}

// ---------------------------------------------------------------------------------------
// Geometry from the checkpoint file

TEST(GJFParser, AllCheckJobHasNoTitleOrMolecule) {
  const gjf::GJFData job = GJFParser::parse_string("%oldchk=a.chk\n#p freq geom=allcheck\n");
  EXPECT_EQ(job.title, "");
  EXPECT_EQ(job.geometry.charge, 0);
  EXPECT_EQ(job.geometry.spin, 0);
  EXPECT_THAT(job.geometry.atoms, IsEmpty());
  EXPECT_THAT(job.extra_inputs, IsEmpty());

  const gjf::GJFData more =
      GJFParser::parse_string("#p opt geom=allchk guess=read\n\n1 2 3\n\nB 1 2 F\nA 1 2 3 F\n");
  EXPECT_EQ(more.title, "");
  EXPECT_THAT(more.extra_inputs, ElementsAre("1 2 3", "B 1 2 F\nA 1 2 3 F"));
}

TEST(GJFParser, AllCheckWinsOverCheck) {
  const gjf::GJFData job = GJFParser::parse_string("#p geom=(check,allcheck)\n\ntitle\n\n0 1\n");
  EXPECT_EQ(job.title, "");
  EXPECT_THAT(job.extra_inputs, ElementsAre("title", "0 1"));
}

TEST(GJFParser, CheckJobReadsOnlyChargeAndMultiplicity) {
  const gjf::GJFData job = GJFParser::parse_string(
      "%oldchk=a.chk\n#p opt geom=check guess=read\n\ntitle\n\n-1 2\nH 0 0 0\n\nB 1 2 F\n");
  EXPECT_EQ(job.title, "title");
  EXPECT_EQ(job.geometry.charge, -1);
  EXPECT_EQ(job.geometry.spin, 2);
  EXPECT_THAT(job.geometry.atoms, IsEmpty());
  EXPECT_THAT(job.extra_inputs, ElementsAre("B 1 2 F"));
}

TEST(GJFParser, CheckJobReadsChargeLineVariants) {
  // A lone charge line after the route is the molecule section (no title).
  const gjf::GJFData untitled = GJFParser::parse_string("#p geom=check\n\n0 1\n");
  EXPECT_EQ(untitled.title, "");
  EXPECT_EQ(untitled.geometry.spin, 1);

  const gjf::GJFData oniom =
      GJFParser::parse_string("#p oniom(b3lyp:uff) geom=check\n\nt\n\n0,1,0,1 0 3 junk\n");
  EXPECT_EQ(oniom.geometry.charge, 0);
  EXPECT_EQ(oniom.geometry.spin, 1);
  EXPECT_THAT(oniom.geometry.oniom_charge_spin, ElementsAre(0, 1, 0, 3));
}

// ---------------------------------------------------------------------------------------
// Line ends

TEST(GJFParser, ReadsCrlfInputLikeLfInput) {
  const std::string lf =
      "%chk=w.chk\n%mem=2GB\n%nproc=4\n#p b3lyp/6-31g(d)\nopt\n\nwater\n\n0 1\n"
      "O-OW--0.834 -1 0.0 0.0 0.1173 H\nH 0.0 0.7572 -0.4692\n\n1 2 1.0\n";
  const gjf::GJFData a = GJFParser::parse_string(lf);
  const gjf::GJFData b = GJFParser::parse_file(fixture("water_crlf.gjf"));
  EXPECT_EQ(b.control.checkpoint_file, a.control.checkpoint_file);
  EXPECT_EQ(b.control.mem, a.control.mem);
  EXPECT_EQ(b.control.nproc, a.control.nproc);
  EXPECT_EQ(b.control.route_section, a.control.route_section);
  EXPECT_EQ(b.geometry.charge, a.geometry.charge);
  EXPECT_EQ(b.geometry.spin, a.geometry.spin);
  ASSERT_EQ(b.geometry.atoms.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b.geometry.atoms[i].atom_info.element, a.geometry.atoms[i].atom_info.element);
    EXPECT_EQ(b.geometry.atoms[i].atom_info.partial_charge,
              a.geometry.atoms[i].atom_info.partial_charge);
    EXPECT_EQ(b.geometry.atoms[i].freeze, a.geometry.atoms[i].freeze);
    EXPECT_EQ(b.geometry.atoms[i].x, a.geometry.atoms[i].x);
    EXPECT_EQ(b.geometry.atoms[i].y, a.geometry.atoms[i].y);
    EXPECT_EQ(b.geometry.atoms[i].z, a.geometry.atoms[i].z);
    EXPECT_EQ(b.geometry.atoms[i].oniom_layer, a.geometry.atoms[i].oniom_layer);
  }
  // What is kept as text keeps its CR.
  EXPECT_EQ(b.title, "water\r");
  EXPECT_EQ(b.control.raw_lines[0], "%chk=w.chk\r");
  EXPECT_THAT(b.extra_inputs, ElementsAre("1 2 1.0\r"));
}

/// Switches LC_NUMERIC to a locale with a decimal comma (an installed one, or one compiled
/// into `dir`) until destroyed; `active()` is false when none can be had.
class CommaLocale {
 public:
  explicit CommaLocale(const vorm_test::TempDir& dir) {
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!active_ && std::filesystem::exists("/usr/bin/localedef")) {
      (void)vorm_test::runProgram("/usr/bin/localedef",
                                  {"-i", "de_DE", "-f", "UTF-8", dir.file("de_DE.UTF-8")});
      setenv("LOCPATH", dir.path().c_str(), 1);
      active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
      unsetenv("LOCPATH");
    }
    if (active_ && std::strtod("1,5", nullptr) != 1.5) {
      std::setlocale(LC_NUMERIC, "C");
      active_ = false;
    }
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

TEST(GJFParser, ReadsDecimalPointsWhateverTheProcessLocale) {
  // A program embedding the library may adopt a locale whose decimal separator is a comma;
  // Gaussian input still writes points, and every number must read as in the "C" locale.
  vorm_test::TempDir dir;
  const CommaLocale comma(dir);
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma available";
  const gjf::GJFData job = GJFParser::parse_string(
      "#p\n\nt\n\n0 1\nC 1.0e-1 +2.5 -7.5d-1\nC-CT-+0.5 0 0 0.123456789012345678\n");
  ASSERT_EQ(job.geometry.atoms.size(), 2u);
  EXPECT_EQ(job.geometry.atoms[0].x, 0.1);
  EXPECT_EQ(job.geometry.atoms[0].y, 2.5);
  EXPECT_EQ(job.geometry.atoms[0].z, -0.75);
  EXPECT_EQ(job.geometry.atoms[1].atom_info.partial_charge, 0.5);
  EXPECT_EQ(job.geometry.atoms[1].z, 0.123456789012345678);
  EXPECT_TRUE(GJFParser::is_number("1.5"));
  EXPECT_TRUE(GJFParser::is_number("-2.5e-3"));
  EXPECT_FALSE(GJFParser::is_number("1,5"));
}

// ---------------------------------------------------------------------------------------
// Utilities

TEST(GJFParser, Trims) {
  EXPECT_EQ(GJFParser::trim(" \t\r\n a b \r\n\t "), "a b");
  EXPECT_EQ(GJFParser::trim(" \t\r\n"), "");
  EXPECT_EQ(GJFParser::trim(""), "");
  EXPECT_EQ(GJFParser::trim("\va\f"), "\va\f");  // only space, tab, CR and LF go
}

TEST(GJFParser, SplitsStrings) {
  EXPECT_THAT(GJFParser::split_string("", ','), IsEmpty());
  EXPECT_THAT(GJFParser::split_string("a,b", ','), ElementsAre("a", "b"));
  EXPECT_THAT(GJFParser::split_string("a,,b", ','), ElementsAre("a", "", "b"));
  EXPECT_THAT(GJFParser::split_string("a,", ','), ElementsAre("a"));
  EXPECT_THAT(GJFParser::split_string(",", ','), ElementsAre(""));
  EXPECT_THAT(GJFParser::split_string(",a", ','), ElementsAre("", "a"));
}

struct PredicateCase {
  std::string text;
  bool expected;
};

TEST(GJFParser, RecognisesIntegers) {
  const PredicateCase cases[] = {
      {"+3", true},
      {"-1", true},
      {"0", true},
      {" 3", true},  // the conversion skips leading blanks
      {"2147483647", true},
      {"-2147483648", true},
      {"2147483648", false},
      {"-2147483649", false},
      {"99999999999999999999", false},
      {"1.0", false},
      {"12a", false},
      {"3 ", false},
      {"", false},
      {"+", false},
      {"-", false},
      {"0x10", false},
      {std::string("1\0", 2), false},
  };
  for (const PredicateCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GJFParser::is_integer(c.text), c.expected);
  }
}

TEST(GJFParser, RecognisesNumbers) {
  const PredicateCase cases[] = {
      {"1.0", true},   {"-1e5", true},
      {" 1", true},    {".5", true},
      {"inf", true},   {"nan", true},
      {"1e999", true}, {"0x1p3", true},
      {"", false},     {"1.0x", false},
      {"1 ", false},   {".", false},
      {"1d5", false},  {std::string("1\0", 2), false},
  };
  for (const PredicateCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GJFParser::is_number(c.text), c.expected);
  }
}

TEST(GJFParser, RecognisesChargeMultiplicityLines) {
  const PredicateCase cases[] = {
      {"0 1", true},     {"-1 2", true},     {" 0 1 \r", true}, {"0,1", true},
      {"0 , 1 ,", true}, {"0 1 0 1", false}, {"0", false},      {"0 1a", false},
      {"a b", false},    {"", false},        {"0 1.0", false},
  };
  for (const PredicateCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GJFParser::is_valid_geometry_first_line(c.text), c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// Failures

struct FailureCase {
  std::string text;
  std::string message;
};

TEST(GJFParser, ReportsEveryFailure) {
  const FailureCase cases[] = {
      {"", "Empty file or invalid format"},
      {"\n \n\t\r\n", "Empty file or invalid format"},
      {"--Link1--\n#p hf\n\nt\n\n0 1\nH 0 0 0\n", "Empty file or invalid format"},
      {"%chk=a\nWater\n#p hf\n\nt\n\n0 1\nH 0 0 0\n", "Invalid control line: Water"},
      {"  ! comment\n#p\n", "Invalid control line:   ! comment"},
      {"#p hf\n", "Missing title section"},
      {"#p hf\n\ntitle\n", "Missing geometry section"},
      {"#p hf\n\ntitle\n\n\nnothing after two blank lines\n", "Missing geometry section"},
      {"#p geom=check\n\ntitle\n\nx y\r\n", "Invalid charge/spin line for geom=check: x y\r"},
      {"#p hf\n\ntitle\n\n0 1\n", "Geometry section must have at least 2 lines"},
      {"#p hf\n\ntitle\n\na b\nH 0 0 0\n", "Invalid charge/spin line: a b"},
      {"#p hf\n\ntitle\n\n0\nH 0 0 0\n", "Invalid charge/spin line: 0"},
      {jobWithAtom("C 0.0 0.0"), "Invalid coordinate line: C 0.0 0.0"},
      {jobWithAtom("C 0.0 0.0\r"), "Invalid coordinate line: C 0.0 0.0\r"},
      // Z-matrix lines are not read; a Z-matrix starts with a lone label.
      {jobWithAtom("C"),
       "Z-matrix input is not supported; give the molecule in Cartesian coordinates (first atom "
       "line: C)"},
      {jobWithAtom("  8\r"),
       "Z-matrix input is not supported; give the molecule in Cartesian coordinates (first atom "
       "line: 8)"},
      {jobWithAtom("H 1 1.09"), "Invalid coordinate line: H 1 1.09"},
      // Z-matrix lines after Cartesian ones, as ASE's mixed input has them.
      {jobWithAtom("B 0 0.00 0.00 0.00\nH 0 1.31 0.00 0.00\nH 1 r1 2 a1\nB 2 r1 1 a2 3 0"),
       "Z-matrix input is not supported; give the molecule in Cartesian coordinates (Z-matrix "
       "line: H 1 r1 2 a1)"},
      {jobWithAtom("O 0 0 0\nH 1 0.96"),
       "Z-matrix input is not supported; give the molecule in Cartesian coordinates (Z-matrix "
       "line: H 1 0.96)"},
      {jobWithAtom("O 0 0 0\nH 0 0.96 0\nH 0.7 0 0\nC 1 1.5, 2 -x1 3 d1 0"),
       "Z-matrix input is not supported; give the molecule in Cartesian coordinates (Z-matrix "
       "line: C 1 1.5, 2 -x1 3 d1 0)"},
      // Not a Z-matrix line: no atom 2 before it, a value no variable, a flag no 0 or 1.
      {jobWithAtom("O 0 0 0\nH 2 0.96"), "Invalid coordinate line: H 2 0.96"},
      {jobWithAtom("O 0 0 0\nH 0 0 0\nH 1 0.96 2 (x)"),
       "Invalid coordinate values: H 1 0.96 2 (x)"},
      {jobWithAtom("O 0 0 0\nH 0 0 0\nH 0 0 1\nC 1 1.5 2 x1 3 d1 7"),
       "Invalid coordinate values: C 1 1.5 2 x1 3 d1 7"},
      {jobWithAtom("C 0 0 0 H"), "Invalid coordinate values: C 0 0 0 H"},
      {jobWithAtom("C x 0 0"), "Invalid coordinate values: C x 0 0"},
      {jobWithAtom("C 1e999 0 0"), "Invalid coordinate values: C 1e999 0 0"},
      {jobWithAtom("C 0 0 -1e-400"), "Invalid coordinate values: C 0 0 -1e-400"},
      // A title section of two lines starting with two integers is a molecule section.
      {"#p hf\n\n0 1\nMy title\n\n0 1\nH 0 0 0\n", "Invalid coordinate line: My title"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gjfMessage([&] { (void)GJFParser::parse_string(c.text); }),
              "GJF Parse Error: " + c.message);
  }
}

// Gaussian's own word for the option is Checkpoint: such a job has no atom lines.
TEST(GJFParser, ReadsGeomCheckpointAsGeomCheck) {
  const gjf::GJFData job = GJFParser::parse_string(
      "%chk=a.chk\n#p hf Geom=CheckPoint Guess=Read\n\nrestart\n\n2 1\n\nB 1 2 F\n");
  EXPECT_EQ(job.title, "restart");
  EXPECT_EQ(job.geometry.charge, 2);
  EXPECT_EQ(job.geometry.spin, 1);
  EXPECT_TRUE(job.geometry.atoms.empty());
  EXPECT_EQ(job.extra_inputs, std::vector<std::string>{"B 1 2 F"});
  // And Geom=AllCheckpoint takes the title and the molecule from the checkpoint file too.
  const gjf::GJFData all =
      GJFParser::parse_string("%chk=a.chk\n#p hf geom=AllCheckpoint\n\nB 1 2 F\n");
  EXPECT_EQ(all.title, "");
  EXPECT_EQ(all.extra_inputs, std::vector<std::string>{"B 1 2 F"});
}

TEST(GJFParser, ReportsFailuresOfTheSectionReaders) {
  EXPECT_EQ(gjfMessage([] { (void)GJFParser::parse_geometry_section({"0 1"}); }),
            "GJF Parse Error: Geometry section must have at least 2 lines");
  EXPECT_EQ(gjfMessage([] { (void)GJFParser::parse_geometry_section({}); }),
            "GJF Parse Error: Geometry section must have at least 2 lines");
  EXPECT_EQ(gjfMessage([] {
              (void)GJFParser::parse_control_section({"#p", "", " \t"});
            }),
            "GJF Parse Error: Invalid control line:  \t");
}

TEST(GJFParser, ReportsFileThatCannotBeOpened) {
  vorm_test::TempDir dir;
  const std::string missing = dir.file("missing.gjf");
  EXPECT_EQ(gjfMessage([&] { (void)GJFParser::parse_file(missing); }),
            "GJF Parse Error: Cannot open file: " + missing);
  const std::string folder = dir.path().string();
  EXPECT_EQ(gjfMessage([&] { (void)GJFParser::parse_file(folder); }),
            "GJF Parse Error: Cannot open file: " + folder);
}

TEST(GJFParser, ParseFileReadsTheFirstJobOfAFile) {
  const gjf::GJFData job = GJFParser::parse_file(fixture("three_jobs.gjf"));
  EXPECT_EQ(job.title, "optimisation");
  EXPECT_EQ(job.geometry.atoms.size(), 3u);
}

// A restart (Opt, Freq, IRC, Scan with Restart) continues from the checkpoint file: the job
// may give a title and a charge line and no atoms, or nothing after the route; each is read
// and written back as it was.
TEST(GJFParser, ReadsRestartJobsWithoutAtoms) {
  struct Case {
    const char* text;
    const char* title;
    int spin;
  };
  const Case cases[] = {
      {"%chk=scan.chk\n#p opt=restart\n\n", "", 0},
      {"%chk=scan.chk\n#p Opt=(Restart,MaxCycles=50) b3lyp/6-31g(d)\n\nrestarted\n\n0 1\n\n",
       "restarted", 1},
      {"#p freq=restart\n\nfrequencies again\n\n", "frequencies again", 0},
      {"#p irc=(restart) hf/3-21g\n\n-1 2\n\n", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const gjf::GJFData job = GJFParser::parse_string(c.text);
    EXPECT_TRUE(GJFParser::is_restart(job.control));
    EXPECT_EQ(job.title, c.title);
    EXPECT_EQ(job.geometry.spin, c.spin);
    EXPECT_TRUE(job.geometry.atoms.empty());
    // The writer ends the route line with a blank, as it always has.
    std::string written = gjf::GJFEditor(job).to_gjf_string();
    written.erase(written.find(" \n"), 1);
    EXPECT_EQ(written, c.text);
  }
  // In a file of several jobs, as the second.
  const std::string two =
      "%chk=scan.chk\n#p opt hf/3-21g\n\nfirst\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n"
      "--Link1--\n%chk=scan.chk\n#p opt=restart\n\n";
  const gjf::GJFMultiData jobs = GJFParser::parse_string_multi(two);
  ASSERT_EQ(jobs.job_count(), 2u);
  EXPECT_TRUE(jobs.jobs[1].geometry.atoms.empty());
  const gjf::GJFMultiData again =
      GJFParser::parse_string_multi(gjf::GJFMultiEditor(jobs).to_gjf_string());
  ASSERT_EQ(again.job_count(), 2u);
  EXPECT_EQ(again.jobs[1].control.route_section, jobs.jobs[1].control.route_section);
  EXPECT_TRUE(again.jobs[1].geometry.atoms.empty());
  // Without Restart a missing molecule is still an error.
  EXPECT_EQ(gjfMessage([] { (void)GJFParser::parse_string("#p opt\n\ntitle\n\n"); }),
            "GJF Parse Error: Missing geometry section");
}

}  // namespace

// Gaussian's manual writes nuclear-property lists as (param=value[, ...]), and ASE writes
// them with a blank after each comma: the blanks belong to the label.
TEST(GJFParser, ReadsPropertyListsWithBlanks) {
  struct Case {
    const char* line;
    const char* element;
    std::map<std::string, std::string> params;
    double z;
  };
  const Case cases[] = {
      {"H(Iso=2, Spin=1) 0.0 0.0 0.74", "H", {{"Iso", "2"}, {"Spin", "1"}}, 0.74},
      {"H(zeff=-1.0, nmagm=-8.89, iso=0.1134289259)   0.0 0.0 0.5",
       "H",
       {{"zeff", "-1.0"}, {"nmagm", "-8.89"}, {"iso", "0.1134289259"}},
       0.5},
      {"C-CA--0.12( Fragment=1 , Iso=13 ) -1 0 0 1.5 H",
       "C",
       {{"Fragment", "1"}, {"Iso", "13"}},
       1.5},
      {"O(Iso=18) 0 0 2", "O", {{"Iso", "18"}}, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const gjf::GJFData job = GJFParser::parse_string(jobWithAtom(c.line));
    ASSERT_EQ(job.geometry.atoms.size(), 1u);
    const gjf::AtomCoord& atom = job.geometry.atoms[0];
    EXPECT_EQ(atom.atom_info.element, c.element);
    EXPECT_EQ(atom.atom_info.params, c.params);
    EXPECT_DOUBLE_EQ(atom.z, c.z);
    // Written back, the list stands as it was written, blanks and order included.
    const std::string label(c.line, std::strchr(c.line, ')') + 1);
    const std::string written = gjf::GJFEditor(job).to_gjf_string();
    EXPECT_NE(written.find(label.substr(label.find('('))), std::string::npos) << written;
    const gjf::GJFData back = GJFParser::parse_string(written);
    EXPECT_EQ(back.geometry.atoms[0].atom_info.params, c.params);
  }
  // A list changed since it was read is written from its parameters.
  gjf::GJFData job = GJFParser::parse_string(jobWithAtom("H(Iso=2, Spin=1) 0 0 0"));
  job.geometry.atoms[0].atom_info.params["Iso"] = "3";
  EXPECT_NE(gjf::GJFEditor(job).to_gjf_string().find("H(Iso=3,Spin=1) "), std::string::npos);
  // A parenthesis that never closes groups nothing: the line is four words as before.
  const gjf::GJFData open = GJFParser::parse_string(jobWithAtom("H(Iso=2 1 2 3"));
  EXPECT_EQ(open.geometry.atoms[0].x, 1.0);
  EXPECT_EQ(open.geometry.atoms[0].z, 3.0);
}

// Gaussian stops reading a job at two blank lines in a row. What follows is no section of the
// job, but it is the user's: kept, with the line where it starts, and written back behind the
// same two blank lines.
TEST(GJFParser, KeepsTextAfterTheEndOfAJob) {
  const std::string text =
      "#p hf/gen\n\nt\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n! basis below\n\n\n"
      "H 0\nSTO-3G\n****\n\n\n";
  const gjf::GJFData job = GJFParser::parse_string(text);
  EXPECT_EQ(job.extra_inputs, Lines{"! basis below"});
  EXPECT_EQ(job.text_after_end, "H 0\nSTO-3G\n****\n");
  EXPECT_EQ(job.text_after_end_line, 12u);
  const std::string written = gjf::GJFEditor(job).to_gjf_string();
  EXPECT_THAT(written, ::testing::EndsWith("\n! basis below\n\n\nH 0\nSTO-3G\n****\n\n"));
  const gjf::GJFData back = GJFParser::parse_string(written);
  EXPECT_EQ(back.extra_inputs, job.extra_inputs);
  EXPECT_EQ(back.text_after_end, job.text_after_end);

  // Blank lines alone after the end are no text; a job of a file of several counts its line
  // in the file, and the text stops at the next job.
  EXPECT_EQ(GJFParser::parse_string("#p hf\n\nt\n\n0 1\nH 0 0 0\n\n\n\n \n").text_after_end, "");
  const gjf::GJFMultiData jobs = GJFParser::parse_string_multi(
      "#p hf\n\nfirst\n\n0 1\nH 0 0 0\n\n\nleft over\n--Link1--\n#p hf\n\nsecond\n\n0 1\n"
      "H 0 0 0\n\n\n\nalso left\r\n");
  ASSERT_EQ(jobs.jobs.size(), 2u);
  EXPECT_EQ(jobs.jobs[0].text_after_end, "left over\n");
  EXPECT_EQ(jobs.jobs[0].text_after_end_line, 9u);
  EXPECT_EQ(jobs.jobs[1].text_after_end, "also left\r\n");
  EXPECT_EQ(jobs.jobs[1].text_after_end_line, 20u);
}
