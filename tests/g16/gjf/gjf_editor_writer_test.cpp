// Gaussian input text written by GJFEditor: exact bytes of every part of a job, saving to
// a file, and a round trip over the corpus of real inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;

namespace {

// Sets only the element and the three coordinates; type, charge, params, freeze and layer stay at
// AtomCoord's defaults, so each test adds just the fields it checks.
gjf::AtomCoord makeAtom(const std::string& element, double x, double y, double z) {
  gjf::AtomCoord atom;
  atom.atom_info.element = element;
  atom.x = x;
  atom.y = y;
  atom.z = z;
  return atom;
}

/// A job with route "#p HF/STO-3G", title "t", charge 0, multiplicity 1 and the given atoms.
gjf::GJFData makeJob(std::vector<gjf::AtomCoord> atoms = {}) {
  gjf::GJFData data;
  // Route words are kept as separate strings; the writer follows each with one blank, so this
  // route writes as "#p HF/STO-3G \n", the line atomLine's header expects.
  data.control.route_section = {"#p", "HF/STO-3G"};
  data.title = "t";
  data.geometry.charge = 0;
  data.geometry.spin = 1;
  data.geometry.atoms = std::move(atoms);
  return data;
}

// Takes the job by value and moves it into the editor, so a caller passing a named job keeps its
// own copy and can write it again after changing it.
std::string write(gjf::GJFData data) { return gjf::GJFEditor(std::move(data)).to_gjf_string(); }

/// The single atom line of a one-atom job written with makeJob's header; `link` is the atom's
/// ONIOM link atom, if any.
std::string atomLine(const gjf::AtomCoord& atom,
                     const std::optional<std::string>& link = std::nullopt) {
  gjf::GJFData job = makeJob({atom});
  // oniom_links is keyed by atom index, and key 0 ties the link to the job's only atom.
  if (link) job.geometry.oniom_links[0] = *link;
  const std::string text = write(std::move(job));
  // Route line with its trailing blank, blank line, title, blank line, charge and multiplicity: 14
  // + 1 + 2 + 1 + 4 = 22 characters.
  const std::string header = "#p HF/STO-3G \n\nt\n\n0 1\n";
  EXPECT_EQ(text.substr(0, header.size()), header);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");  // the blank line that ends the job
  // Drops the header and the job's closing newline, leaving the atom line with its own line end.
  // For the 84-character water line the text is 22 + 84 + 1 = 107 long, and substr(22, 84) is that
  // line.
  return text.substr(header.size(), text.size() - header.size() - 1);
}

// Right-pads with blanks up to width. Text already as wide or wider comes back unchanged, never
// cut, which is how the tests expect over-long labels and coordinates to push the later columns
// right.
std::string pad(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

}  // namespace

TEST(GJFWriter, WritesWaterJobExactly) {
  gjf::GJFData data;
  data.control.route_section = {"#p", "HF/STO-3G"};
  data.title = "water";
  data.geometry.charge = 0;
  data.geometry.spin = 1;
  data.geometry.atoms = {makeAtom("O", 0.0, 0.0, 0.1173)};

  // Atom line layout: label in 40 columns, a 4-column freeze field (blank, two columns, blank)
  // left blank here, three 12-column "%.6f" coordinates, then blank, layer, blank: 40 + 4 + 36 + 3
  // + 1 = 84.
  const std::string atom_line = pad("O", 40) + "    " + pad("0.000000", 12) + pad("0.000000", 12) +
                                pad("0.117300", 12) + "   \n";
  ASSERT_EQ(atom_line.size(), 84u);
  // The lone "\n" after the atom line is the blank line that ends the job.
  EXPECT_EQ(write(data), "#p HF/STO-3G \n\nwater\n\n0 1\n" + atom_line + "\n");
}

// A job built in code names its link 0 fields in no order: they are written in a fixed one,
// before the other lines.
TEST(GJFWriter, WritesLinkZeroFieldsOfABuiltJobInFixedOrder) {
  gjf::GJFEditor editor(makeJob());
  // Extra lines are stored before any named field is set, yet the expected text puts them after
  // all named fields.
  editor.get_data().control.other_link0_lines = {"%subst L703 /tmp", "%nosave"};
  // The setters run in an order unlike the written one, so the test shows the fixed order does not
  // come from the order of the calls.
  editor.set_checkpoint_file("job.chk");
  editor.set_mem("16GB");
  editor.set_oldchk_file("old.chk");
  editor.set_cpu("0-7");
  editor.set_nproc(8);
  editor.set_rwf_file("job.rwf");

  // Fixed order for a built job: oldchk, chk, rwf, mem, nproc, cpu, then other_link0_lines in
  // their stored order, then the route.
  EXPECT_EQ(editor.to_gjf_string(),
            "%oldchk=old.chk\n%chk=job.chk\n%rwf=job.rwf\n%mem=16GB\n%nproc=8\n%cpu=0-7\n"
            "%subst L703 /tmp\n%nosave\n"
            "#p HF/STO-3G \n\nt\n\n0 1\n\n");
}

// Gaussian deletes at the end of a run the files named before %NoSave: a job that keeps
// its checkpoint file by naming it after %NoSave must keep it written back.
constexpr const char* kNoSaveJob =
    "%NoSave\n%NProcShared=4\n%Mem=4GB\n%chk=x.chk\n#p hf/sto-3g\n\nt\n\n0 1\nH 0 0 0\n\n";

// Everything before the first '#', that is, the link 0 lines of these jobs. With no '#' at all,
// find gives npos and the whole text comes back.
std::string link0Part(const std::string& text) { return text.substr(0, text.find('#')); }

TEST(GJFWriter, KeepsLinkZeroLinesInTheOrderAndSpellingRead) {
  // An unedited parsed job keeps %NoSave first and the keywords as spelled ("%NProcShared",
  // "%Mem"). The written text and get_link0_lines agree on this.
  const gjf::GJFEditor editor(gjf::GJFParser::parse_string(kNoSaveJob));
  EXPECT_EQ(link0Part(editor.to_gjf_string()), "%NoSave\n%NProcShared=4\n%Mem=4GB\n%chk=x.chk\n");
  EXPECT_EQ(editor.get_link0_lines(),
            (std::vector<std::string>{"%NoSave", "%NProcShared=4", "%Mem=4GB", "%chk=x.chk"}));
}

TEST(GJFWriter, WritesEditedLinkZeroValuesInPlace) {
  // Each case edits a fresh parse of kNoSaveJob. link0 is the expected link 0 text, checked
  // against both the written text and get_link0_lines.
  struct Case {
    const char* name;
    std::function<void(gjf::GJFEditor&)> edit;
    std::string link0;
  };
  const std::vector<Case> cases = {
      {"values changed where they stand, keywords as spelled",
       [](gjf::GJFEditor& e) {
         e.set_nproc(8);
         e.set_mem("16GB");
         e.set_checkpoint_file("y.chk");
       },
       "%NoSave\n%NProcShared=8\n%Mem=16GB\n%chk=y.chk\n"},
      {"new fields after the lines read, in the fixed order",
       [](gjf::GJFEditor& e) {
         e.set_cpu("0-3");
         e.set_oldchk_file("old.chk");
       },
       "%NoSave\n%NProcShared=4\n%Mem=4GB\n%chk=x.chk\n%oldchk=old.chk\n%cpu=0-3\n"},
      {"a removed field loses its line; set again, it comes back in its place",
       [](gjf::GJFEditor& e) {
         // With both nproc and mem removed, the new %Mem goes back between %NoSave and %chk, where
         // the read line stood, not after the other lines.
         e.remove_nproc();
         e.remove_mem();
         e.set_mem("1GB");
       },
       "%NoSave\n%Mem=1GB\n%chk=x.chk\n"},
      {"other lines removed and added",
       [](gjf::GJFEditor& e) {
         auto& others = e.get_data().control.other_link0_lines;
         // Clearing the record's other lines drops %NoSave. The added line lands after the named
         // fields.
         others.clear();
         others.push_back("%kjob l502");
       },
       "%NProcShared=4\n%Mem=4GB\n%chk=x.chk\n%kjob l502\n"},
      {"fields set through the record",
       [](gjf::GJFEditor& e) { e.get_data().control.checkpoint_file.reset(); },
       "%NoSave\n%NProcShared=4\n%Mem=4GB\n"},
  };
  // A new parse per case keeps the edits of one case out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor(gjf::GJFParser::parse_string(kNoSaveJob));
    c.edit(editor);
    const std::string text = editor.to_gjf_string();
    EXPECT_EQ(link0Part(text), c.link0);
    std::string lines;
    // Joins the lines with "\n" so the list compares against the same expected text as the written
    // link 0 part.
    for (const std::string& line : editor.get_link0_lines()) lines += line + "\n";
    EXPECT_EQ(lines, c.link0);
  }
}

TEST(GJFWriter, KeepsLinkZeroLinesAsReadUntilTheirValueChanges) {
  struct Case {
    const char* name;
    std::string link0;
    // When empty, the job is written without any edit, which shows how the lines as read are
    // written back.
    std::optional<int> nproc;  // set through the editor when present
    std::string written;
  };
  const std::vector<Case> cases = {
      // The later line gives the value; the earlier one stays as it was read.
      {"overridden line kept", "%nproc=4\n%NPROCSHARED=8\n", std::nullopt,
       "%nproc=4\n%NPROCSHARED=8\n"},
      {"the line in effect takes the new value", "%nproc=4\n%NPROCSHARED=8\n", 2,
       "%nproc=4\n%NPROCSHARED=2\n"},
      {"a count written with a blank", "%nproc= 4\n", std::nullopt, "%nproc= 4\n"},
      {"the same count set again", "%nproc= 4\n", 4, "%nproc= 4\n"},
      {"a new count", "%nproc= 4\n", 6, "%nproc=6\n"},
      {"an unreadable count stays in its place", "%nproc=all\n%chk=a.chk\n", std::nullopt,
       "%nproc=all\n%chk=a.chk\n"},
      {"an unreadable count and one set later", "%nproc=all\n%chk=a.chk\n", 2,
       "%nproc=all\n%chk=a.chk\n%nproc=2\n"},
      {"lines inside the route", "%chk=a.chk\n#p\n%MEM=1GB\n", std::nullopt,
       "%chk=a.chk\n%MEM=1GB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A "#p" route is added only when the case brings none. In the last case "%MEM=1GB" follows
    // "#p" in the input, yet it is written back among the link 0 lines before the route.
    const std::string route = c.link0.find('#') == std::string::npos ? "#p\n" : "";
    gjf::GJFEditor editor(
        gjf::GJFParser::parse_string(c.link0 + route + "\nt\n\n0 1\nH 0 0 0\n\n"));
    if (c.nproc) editor.set_nproc(*c.nproc);
    EXPECT_EQ(link0Part(editor.to_gjf_string()), c.written);
  }
}

// An empty route writes no route line, only the blank line after it. An empty title writes neither
// the title nor its blank line. A two-line title is written as stored, and a route word holding a
// blank is written unchanged.
TEST(GJFWriter, WritesBlankLineForEmptyRouteAndNoTitleSectionForEmptyTitle) {
  struct Case {
    const char* name;
    std::vector<std::string> route;
    std::string title;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty route", {}, "t", "%chk=a.chk\n\nt\n\n0 1\n\n"},
      {"empty title", {"#p"}, "", "%chk=a.chk\n#p \n\n0 1\n\n"},
      {"both empty", {}, "", "%chk=a.chk\n\n0 1\n\n"},
      {"title of two lines", {"#"}, "first\nsecond", "%chk=a.chk\n# \n\nfirst\nsecond\n\n0 1\n\n"},
      {"word with a blank",
       {"#p", "opt(addgic)", "a b"},
       "t",
       "%chk=a.chk\n#p opt(addgic) a b \n\nt\n\n0 1\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFData data = makeJob();
    // The %chk line gives the text a first line, so an empty route shows as the blank line right
    // after it.
    data.control.checkpoint_file = "a.chk";
    data.control.route_section = c.route;
    data.title = c.title;
    EXPECT_EQ(write(data), c.expected);
  }
}

TEST(GJFWriter, UnusualJobsReadBackUnchanged) {
  // Two blank lines in a row would end the input before the molecule specification.
  for (const std::string text :
       {"#p hf/sto-3g sp geom=check guess=read\n\n0 1\n\n",
        "#p hf/sto-3g\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\nB 1 2 F\n",
        // An empty atom type written as "H-" would read back as none.
        "#p hf/sto-3g\n\nt\n\n0 1\nH--x 0 0 0\nH-- 0 0 0.74\n\n",
        // An unreadable processor count is kept as written; dropping it would leave a
        // job without control lines, whose title would read back as one.
        "%nprocshared=all\n\nt\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n",
        // Atoms without an element: the label must still be a word of its own.
        "#p hf/sto-3g\n\nt\n\n0 1\n- 0 0 0\n-  -1 0 0 0.74\n(fragment=1) 0 0 1\n\n",
        // A "(" left open in a coordinate, which the writer drops, groups no later commas.
        "#p hf/sto-3g\n\nt\n\n0 1\nH 0 0 0\nH 0.0(0.7 0 0.74 L,,,H 1\n\n"}) {
    SCOPED_TRACE(text);
    // Parse, write, parse again. The title, the other link 0 lines and each atom's element, type
    // and layer must survive.
    const gjf::GJFData first = gjf::GJFParser::parse_string(text);
    const std::string written = gjf::GJFEditor(first).to_gjf_string();
    const gjf::GJFData again = gjf::GJFParser::parse_string(written);
    EXPECT_EQ(again.title, first.title);
    EXPECT_EQ(again.control.other_link0_lines, first.control.other_link0_lines);
    ASSERT_EQ(again.geometry.atoms.size(), first.geometry.atoms.size());
    for (std::size_t i = 0; i < first.geometry.atoms.size(); ++i) {
      EXPECT_EQ(again.geometry.atoms[i].atom_info.element,
                first.geometry.atoms[i].atom_info.element);
      EXPECT_EQ(again.geometry.atoms[i].atom_info.atom_type,
                first.geometry.atoms[i].atom_info.atom_type);
      EXPECT_EQ(again.geometry.atoms[i].oniom_layer, first.geometry.atoms[i].oniom_layer);
    }
    // The second write must equal the first, so a single write already reaches the form that the
    // parser and writer keep unchanged.
    EXPECT_EQ(gjf::GJFEditor(again).to_gjf_string(), written);
  }
}

// A job read from a file with CRLF line ends keeps the carriage returns in its title and
// sections; the text written from it has LF line ends only.
TEST(GJFWriter, WritesLfLineEndsOnlyForACrlfJob) {
  const gjf::GJFData crlf =
      gjf::GJFParser::parse_file(vorm_test::sourcePath("tests/fixtures/gjf/water_crlf.gjf"));
  // Parsing keeps the carriage returns: the title ends in "\r" and so does the one extra section.
  ASSERT_EQ(crlf.title, "water\r");
  ASSERT_EQ(crlf.extra_inputs, std::vector<std::string>{"1 2 1.0\r"});
  const std::string text = write(crlf);
  // No carriage return anywhere in the output, not even in the title and section that held them.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\n\nwater\n\n0 1\n"), std::string::npos);
  // Tail: the atom line's three trailing blanks, the blank line, the section without its "\r", and
  // the closing blank line.
  EXPECT_EQ(text.substr(text.size() - 14), "   \n\n1 2 1.0\n\n");

  struct Case {
    const char* name;
    std::string title;
    std::string section;
    std::string written;  // from the title on
  };
  const std::vector<Case> cases = {
      {"CRLF inside a section", "t\r", "A\r\nB\r", "t\n\n0 1\n\nA\nB\n\n"},
      {"several carriage returns before a line end", "t\r\r", "A\r\r\nB", "t\n\n0 1\n\nA\nB\n\n"},
      {"a carriage return inside a line is text", "a\rb", "A\rB", "a\rb\n\n0 1\n\nA\rB\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFData data = makeJob();
    data.title = c.title;
    data.extra_inputs = {c.section};
    const std::string written = write(data);
    // makeJob has no link 0 lines, so the first "\n\n" is the route line's end plus its blank
    // line, and the compare starts at the title.
    EXPECT_EQ(written.substr(written.find("\n\n") + 2), c.written);
  }
}

// Gaussian reads the molecule specification and every section after it up to a blank line:
// every job ends with one.
TEST(GJFWriter, EndsEveryJobWithOneBlankLine) {
  struct Case {
    const char* name;
    std::vector<std::string> route;
    std::vector<std::string> sections;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {"molecule last", {"#p"}, {}, "0.000000       \n\n"},
      {"geom=check", {"#p", "geom=check"}, {}, "0 1\n\n"},
      {"geom=allcheck without sections", {"#p", "geom=allcheck"}, {}, "#p geom=allcheck \n\n"},
      {"a section last", {"#p"}, {"B 1 2 F"}, "\n\nB 1 2 F\n\n"},
      {"a section that keeps its own line end", {"#p"}, {"B 1 2 F\n"}, "\n\nB 1 2 F\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFData data = makeJob();
    data.geometry.atoms = {makeAtom("He", 0, 0, 0)};
    data.control.route_section = c.route;
    data.extra_inputs = c.sections;
    const std::string text = write(data);
    ASSERT_GE(text.size(), c.tail.size());
    EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail);
    // Never three newlines at the end: a second blank line is never added.
    EXPECT_NE(text.substr(text.size() - 3), "\n\n\n");
  }
}

TEST(GJFWriter, WritesChargeSpinAndFurtherOniomPairs) {
  gjf::GJFData data = makeJob();
  data.geometry.charge = -2;
  data.geometry.spin = 3;
  data.geometry.oniom_charge_spin = {0, 1, -1, 2};
  // The charge line holds charge and spin, then every ONIOM pair in stored order, each separated
  // by one blank. With no atoms, the closing blank line follows it at once.
  EXPECT_EQ(write(data), "#p HF/STO-3G \n\nt\n\n-2 3 0 1 -1 2\n\n");
}

TEST(GJFWriter, OmitsAtomsUnderGeomCheck) {
  const std::vector<std::vector<std::string>> routes = {
      {"#p", "HF/STO-3G", "geom=check"},
      {"#p", "HF/STO-3G", "Geom=Check", "guess=read"},
  };
  for (const auto& route : routes) {
    // route[2] is the geom word in both routes. The second route spells it in mixed case and puts
    // another word after it, and the atoms are still left out.
    SCOPED_TRACE(route[2]);
    gjf::GJFData data = makeJob({makeAtom("O", 0, 0, 0), makeAtom("H", 0, 0, 1)});
    data.control.route_section = route;
    data.geometry.oniom_charge_spin = {0, 1};  // further ONIOM pairs stay on the line
    data.extra_inputs = {"A", "B"};
    std::string expected;
    for (const std::string& word : route) expected += word + " ";
    // Only the atom lines go away. The charge line keeps its ONIOM pairs, and each section follows
    // a blank line and ends with one.
    expected += "\n\nt\n\n0 1 0 1\n\nA\n\nB\n\n";
    EXPECT_EQ(write(data), expected);
  }
}

TEST(GJFWriter, WritesOnlySectionsUnderGeomAllcheck) {
  gjf::GJFData data = makeJob({makeAtom("O", 0, 0, 0)});
  data.control.checkpoint_file = "a.chk";
  data.control.route_section = {"#p", "HF/STO-3G", "geom=allcheck"};
  data.title = "not written";
  data.extra_inputs = {"A", "B\nC"};
  // Under geom=allcheck the title, charge line and atoms are all left out, and a section of two
  // lines is written whole.
  EXPECT_EQ(write(data), "%chk=a.chk\n#p HF/STO-3G geom=allcheck \n\nA\n\nB\nC\n\n");

  data.extra_inputs.clear();
  // With no sections the text ends with the blank line after the route.
  EXPECT_EQ(write(data), "%chk=a.chk\n#p HF/STO-3G geom=allcheck \n\n");
}

TEST(GJFWriter, WritesExtraSectionsAfterBlankLines) {
  gjf::GJFData data = makeJob({makeAtom("He", 0, 0, 0)});
  data.extra_inputs = {"A", "B"};
  const std::string text = write(data);
  // The tail starts with the atom line's trailing blanks, then each section between blank lines.
  const std::string tail = "   \n\nA\n\nB\n\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// A section that brings its own line end must not add a second blank line: two blank lines
// end the input, and every section after them would be lost.
TEST(GJFWriter, SectionsWithTheirOwnLineEndsKeepTheSectionsAfterThem) {
  const std::vector<std::vector<std::string>> routes = {{"#p"}, {"#p", "geom=allcheck"}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.back());
    gjf::GJFData data = makeJob({makeAtom("He", 0, 0, 0)});
    data.control.route_section = route;
    // "B\r\n" brings a CRLF end; its carriage return is dropped and its line end is handled like
    // "\n".
    data.extra_inputs = {"A\n", "B\r\n", "C\n"};
    const std::string text = write(data);
    // Each section's own line end is not followed by another newline, so sections stay one blank
    // line apart under both routes.
    EXPECT_NE(text.find("\nA\n\nB\n\nC\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << text;
    const gjf::GJFData back = gjf::GJFParser::parse_string(text);
    // Read back, the sections come without their line ends.
    EXPECT_EQ(back.extra_inputs, (std::vector<std::string>{"A", "B", "C"}));
  }
}

TEST(GJFWriter, WritesFreezeAndLayerColumns) {
  struct Case {
    const char* name;
    std::optional<int> freeze;
    std::optional<std::string> layer;
    std::optional<std::string> link;
    std::string freeze_field;  // columns 42-43
    std::string tail;          // from column 81 to the line end
  };
  const std::vector<Case> cases = {
      {"absent freeze and layer", std::nullopt, std::nullopt, std::nullopt, "  ", "   \n"},
      {"freeze 0", 0, std::nullopt, std::nullopt, "0 ", "   \n"},
      {"freeze -1", -1, std::nullopt, std::nullopt, "-1", "   \n"},
      {"freeze -10 pushes", -10, std::nullopt, std::nullopt, "-10", "   \n"},
      {"empty layer", std::nullopt, "", std::nullopt, "  ", "   \n"},
      {"layer H", std::nullopt, "H", std::nullopt, "  ", " H \n"},
      {"layer with link atom", -1, "L", "H-HC 4", "-1", " L  H-HC 4\n"},
      {"empty link atom", std::nullopt, "M", "", "  ", " M \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::AtomCoord atom = makeAtom("C", 1.5, -2.25, 10.0);
    atom.freeze = c.freeze;
    atom.oniom_layer = c.layer;
    const std::string coordinates =
        pad("1.500000", 12) + pad("-2.250000", 12) + pad("10.000000", 12);
    // Label padded to 40, blank, two freeze columns, blank, three 12-column coordinates, then the
    // tail.
    EXPECT_EQ(atomLine(atom, c.link),
              pad("C", 40) + " " + c.freeze_field + " " + coordinates + c.tail);
  }
}

TEST(GJFWriter, WritesAtomLabels) {
  struct Case {
    const char* name;
    std::optional<std::string> type;
    std::optional<double> charge;
    std::map<std::string, std::string> params;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"element alone", std::nullopt, std::nullopt, {}, "O"},
      {"type charge fragment", "OW", -0.834, {{"Fragment", "2"}}, "O-OW--0.834000(Fragment=2)"},
      {"charge without type", std::nullopt, 0.5, {}, "O-0.500000"},
      {"empty type", "", std::nullopt, {}, "O--"},
      {"empty type and a charge", "", 0.5, {}, "O--0.500000"},
      {"params in key order, empty value kept",
       std::nullopt,
       std::nullopt,
       {{"fragment", "1"}, {"Iso", "18"}, {"Spin", ""}},
       "O(Iso=18,Spin=,fragment=1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::AtomCoord atom = makeAtom("O", 0, 0, 0);
    atom.atom_info.atom_type = c.type;
    atom.atom_info.partial_charge = c.charge;
    atom.atom_info.params = c.params;
    // The first 41 columns: the label padded to 40 and the blank before the freeze field.
    EXPECT_EQ(atomLine(atom).substr(0, 41), pad(c.label, 40) + " ");
  }
}

TEST(GJFWriter, WritesLongLabelWhole) {
  gjf::AtomCoord atom = makeAtom("C", 0, 0, 0);
  atom.atom_info.atom_type = "CT";
  atom.atom_info.partial_charge = -0.123456;
  atom.atom_info.params = {{"Fragment", "12"}, {"ResName", "LONGRESIDUE"}};
  atom.freeze = -1;
  // 47 characters: written whole and unpadded, and followed at once by the freeze field " -1 ".
  const std::string label = "C-CT--0.123456(Fragment=12,ResName=LONGRESIDUE)";
  ASSERT_GT(label.size(), 40u);
  EXPECT_EQ(atomLine(atom), label + " -1 " + pad("0.000000", 12) + pad("0.000000", 12) +
                                pad("0.000000", 12) + "   \n");
}

// A coordinate that fills its 12 columns would otherwise run into the next one and the line
// could not be read back.
TEST(GJFWriter, KeepsBlankBetweenWideCoordinates) {
  struct Case {
    const char* name;
    double x, y, z;
    std::string coordinates;  // columns 45 to the separator before the layer
  };
  const std::vector<Case> cases = {
      {"all wide", -1234.5, -1234.5, -1234.5, "-1234.500000 -1234.500000 -1234.500000"},
      {"eleven characters fit", 1234.5, -123.5, 0.0,
       "1234.500000 -123.500000 " + pad("0.000000", 12)},
      {"wider still", 123456789.0, -1.0, -99999.25, "123456789.000000 -1.000000   -99999.250000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::AtomCoord atom = makeAtom("N", c.x, c.y, c.z);
    atom.oniom_layer = "H";
    EXPECT_EQ(atomLine(atom), pad("N", 40) + "    " + c.coordinates + " H \n");
  }
}

TEST(GJFWriter, RoundsCoordinatesToSixDecimals) {
  const std::string line = atomLine(makeAtom("H", 0.1234567, -0.0000004, 1e-7));
  // Column 44 is the first coordinate after the 40-column label and the 4-column freeze field.
  // -0.0000004 keeps its sign as "-0.000000", as "%.6f" does.
  EXPECT_EQ(line.substr(44, 36), pad("0.123457", 12) + pad("-0.000000", 12) + pad("0.000000", 12));
}

// Numbers must read exactly as "%.6f" writes them, including values that lie close to a
// rounding boundary, negative values that round to zero and values too large for 12 columns.
TEST(GJFWriter, WritesNumbersAsPrintfDoes) {
  std::vector<double> values = {0.0,       -0.0,        0.0000005, -0.0000005,         0.0000004999,
                                0.1234565, 2.5e-7,      1.0000005, -1.0000015,         0.9999995,
                                999999.5,  8796093.0,   8796093.5, 1e7 + 0.25,         -1e20,
                                1e300,     -123.456789, 5e-324,    0.30000000000000004};
  // A fixed seed gives the same values on every run.
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 9);
  // Magnitudes spread from about 1e-8 to 1e9, so the values cover many digit counts.
  for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  for (int i = 0; i < 2000; ++i) {
    // Exactly on or next to a half of the last digit.
    const double tie = (std::floor(unit(random) * 1e8) + 0.5) / 1e6;
    values.push_back(tie);
    // The nearest doubles below and above the halfway value. Every tie is at most 100 in size, so
    // heading toward 1e9 always moves up.
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e9));
  }

  std::vector<gjf::AtomCoord> atoms;
  for (double value : values) {
    gjf::AtomCoord atom = makeAtom("X", value, 0, 0);
    // The same value as the partial charge, so the label's number is checked against "%.6f" too.
    atom.atom_info.partial_charge = value;
    atoms.push_back(atom);
  }
  const std::string text = write(makeJob(atoms));
  // Starts at the first atom line, right after the charge line.
  std::size_t position = text.find("0 1\n") + 4;
  for (double value : values) {
    // 400 bytes hold the widest value: 1e300 prints 301 integer digits plus ".000000".
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.6f", value);
    const std::size_t end = text.find('\n', position);
    const std::string line = text.substr(position, end - position);
    position = end + 1;
    // Labels of huge values run past 40 columns, so the label is cut at its first blank, not at
    // column 40.
    const std::string label = line.substr(0, line.find(' '));
    // Past the label and three freeze-field columns, then over any padding, lands on the first
    // character of x.
    const std::size_t x_start = line.find_first_not_of(' ', label.size() + 3);
    const std::string x = line.substr(x_start, line.find(' ', x_start) - x_start);
    // No type is set, so the charge follows a single "-". A negative charge then shows as
    // "X--...".
    ASSERT_EQ(label, std::string("X-") + expected) << value;
    ASSERT_EQ(x, expected) << value;
  }
}

TEST(GJFWriter, WritesManyAtomsInOrder) {
  std::vector<gjf::AtomCoord> atoms;
  for (int i = 0; i < 1000; ++i) atoms.push_back(makeAtom(i % 2 ? "H" : "C", i, -i, 0.5 * i));
  const std::string text = write(makeJob(atoms));
  // Six lines besides the atoms: route, blank, title, blank, charge line and the closing blank
  // line.
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(lines, 6u + atoms.size());
  // The last atom (i = 999, odd) is H at 999, -999 and 0.5 × 999 = 499.5.
  EXPECT_NE(text.find(pad("H", 40) + "    " + pad("999.000000", 12) + pad("-999.000000", 12) +
                      pad("499.500000", 12) + "   \n"),
            std::string::npos);
}

/// The text write_gjf hands over, and the size of its largest piece.
std::pair<std::string, std::size_t> writtenInBlocks(const gjf::GJFMultiEditor& editor) {
  std::string text;
  std::size_t largest = 0;
  // Joins every piece in the order received and records the largest, which the caller compares
  // with a block size.
  editor.write_gjf([&](std::string_view piece) {
    text += piece;
    largest = std::max(largest, piece.size());
  });
  return {text, largest};
}

TEST(GJFWriter, WritesTheSameTextInBlocks) {
  // A job is written into the file in blocks; whatever a block boundary cuts (a line, a run
  // of carriage returns before a line end, a job), the text must be to_gjf_string()'s.
  std::vector<gjf::AtomCoord> atoms;
  for (int i = 0; i < 3000; ++i) {
    // The moduli 3, 5, 7, 11 and 2 vary label, type, charge, fragment and freeze from line to
    // line, so the lines differ in length. z reaches 12345.678901 × 6, a wide coordinate.
    gjf::AtomCoord atom = makeAtom(i % 3 ? "H" : "C", 0.001 * i, -i, 12345.678901 * (i % 7));
    if (i % 5 == 0) atom.atom_info.atom_type = "CT";
    if (i % 7 == 0) atom.atom_info.partial_charge = -0.1234567;
    if (i % 11 == 0) atom.atom_info.params["Fragment"] = std::to_string(i % 4);
    if (i % 2 == 0) atom.freeze = -1;
    atom.oniom_layer = i < 100 ? "H" : "L";
    atoms.push_back(atom);
  }
  gjf::GJFData big = makeJob(atoms);
  // Keys are atom indices; 2999 is the last of the 3000 atoms.
  big.geometry.oniom_links = {{5, "H-HC 4"}, {2999, "H-HC 2998"}};
  std::string section;
  // Each of the 20000 lines ends in "\r\r\n", so a block boundary can fall inside a run of
  // carriage returns.
  for (int i = 0; i < 20000; ++i) section += std::to_string(i) + " 2 1.0\r\r\n";
  big.extra_inputs = {section, "B 1 2 S 10 0.1\r"};
  big.text_after_end = "kept after the end\r\n";
  gjf::GJFData crlf = makeJob({makeAtom("O", 0, 0, 0)});
  crlf.title = "water\r\nsecond line\r";
  crlf.extra_inputs = {"1 2 1.0\r"};
  gjf::GJFData allchk = makeJob();
  allchk.control.route_section = {"#p", "opt", "geom=allcheck"};
  allchk.extra_inputs = {"B 1 2 F"};

  gjf::GJFMultiData multi;
  // The big job appears twice, so blocks also cross the boundary between jobs.
  multi.jobs = {big, crlf, allchk, big};
  const gjf::GJFMultiEditor editor(multi);
  const auto [text, largest] = writtenInBlocks(editor);
  EXPECT_EQ(text, editor.to_gjf_string());
  // More than 1 << 19 = 524288 bytes, so the text is many blocks of 1 << 16 long.
  EXPECT_GT(text.size(), std::size_t{1} << 19);      // many blocks
  EXPECT_LE(largest, (std::size_t{1} << 16) + 200);  // a block and the line that crossed it
  // This covers the text after the end too: its CRLF is also written as LF.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  for (const gjf::GJFData& job : multi.jobs) {
    const gjf::GJFEditor one(job);
    std::string pieces;
    // A single-job editor's write_gjf must also join up to its to_gjf_string.
    one.write_gjf([&pieces](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, one.to_gjf_string());
  }
}

TEST(GJFWriter, SavesTextToFile) {
  vorm_test::TempDir dir;
  gjf::GJFEditor editor(makeJob({makeAtom("O", 0, 0, 0)}));
  const std::string path = dir.file("out.gjf");
  // The old content is longer than the new text, so an exact match shows no leftover bytes of it
  // remain.
  vorm_test::writeFile(path, "old content that is longer than the new text of the job\n");
  editor.save_to_file(path);
  EXPECT_EQ(vorm_test::readFile(path), editor.to_gjf_string());
}

TEST(GJFWriter, ReportsFilesThatCannotBeWritten) {
  vorm_test::TempDir dir;
  gjf::GJFEditor editor(makeJob({makeAtom("O", 0, 0, 0)}));

  const std::string missing = dir.file("no-such-dir/out.gjf");
  try {
    editor.save_to_file(missing);
    FAIL() << "no exception";
  } catch (const gjf::GJFParseException& e) {
    // Failing to open reports the path through GJFParseException, even though this is a write.
    EXPECT_EQ(std::string(e.what()), "GJF Parse Error: Cannot create file: " + missing);
  }
  // The failed save leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A device that accepts the open but fails every write, as a full disk does.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    editor.save_to_file("/dev/full");
    FAIL() << "no exception";
  } catch (const gjf::GJFParseException& e) {
    // The open succeeds, so the failing write gives a message of its own.
    EXPECT_EQ(std::string(e.what()), "GJF Parse Error: Cannot write file: /dev/full");
  }
}

// A hand-written QM/MM job: link 0 lines in an unusual order (kept), %nprocshared, a route
// comment and a continuation line, a two-line title, comma-separated charge and multiplicity
// pairs, negative MM charges, fragment parameters, a Fortran exponent, a link atom and two
// extra sections. Its written form is fixed, and writing that form again gives the same bytes.
TEST(GJFWriter, WritesParsedFixtureExactly) {
  const std::string input = vorm_test::sourcePath("tests/fixtures/editor/oniom_job.gjf");
  const std::string expected =
      vorm_test::readFile(vorm_test::sourcePath("tests/fixtures/editor/oniom_job.written.gjf"));
  EXPECT_EQ(write(gjf::GJFParser::parse_file(input)), expected);
  // The written fixture read and written again gives the same bytes: it is a fixed point of the
  // writer.
  EXPECT_EQ(write(gjf::GJFParser::parse_string(expected)), expected);
}

// --- round trip through the parser ---

namespace {

/// `b` is `a` written and read again.
void expectSameJob(const gjf::GJFData& a, const gjf::GJFData& b) {
  EXPECT_EQ(a.control.checkpoint_file, b.control.checkpoint_file);
  EXPECT_EQ(a.control.oldchk_file, b.control.oldchk_file);
  EXPECT_EQ(a.control.rwf_file, b.control.rwf_file);
  EXPECT_EQ(a.control.mem, b.control.mem);
  EXPECT_EQ(a.control.nproc, b.control.nproc);
  EXPECT_EQ(a.control.cpu, b.control.cpu);
  EXPECT_EQ(a.control.other_link0_lines, b.control.other_link0_lines);
  // A job built in code has no recorded order, while its parse always records one, so the orders
  // are compared only when a has one.
  if (!a.control.link0_order.empty()) {
    EXPECT_EQ(a.control.link0_order, b.control.link0_order);
  }
  EXPECT_EQ(a.control.route_section, b.control.route_section);
  // a's title and sections pass through withLfLineEnds, since the written text keeps LF line ends
  // only.
  EXPECT_EQ(vorm_test::withLfLineEnds(a.title), b.title);
  EXPECT_EQ(a.geometry.charge, b.geometry.charge);
  EXPECT_EQ(a.geometry.spin, b.geometry.spin);
  EXPECT_EQ(a.geometry.oniom_charge_spin, b.geometry.oniom_charge_spin);
  ASSERT_EQ(a.geometry.atoms.size(), b.geometry.atoms.size());
  for (std::size_t i = 0; i < a.geometry.atoms.size(); ++i) {
    SCOPED_TRACE("atom " + std::to_string(i));
    const gjf::AtomCoord& p = a.geometry.atoms[i];
    const gjf::AtomCoord& q = b.geometry.atoms[i];
    EXPECT_EQ(p.atom_info.element, q.atom_info.element);
    EXPECT_EQ(p.atom_info.atom_type, q.atom_info.atom_type);
    ASSERT_EQ(p.atom_info.partial_charge.has_value(), q.atom_info.partial_charge.has_value());
    if (p.atom_info.partial_charge) {
      // Numbers are written with six decimals, so rounding moves them by at most 5e-7, inside this
      // 1e-6 bound.
      EXPECT_NEAR(*p.atom_info.partial_charge, *q.atom_info.partial_charge, 1e-6);
    }
    EXPECT_EQ(p.atom_info.params, q.atom_info.params);
    EXPECT_EQ(p.freeze, q.freeze);
    EXPECT_NEAR(p.x, q.x, 1e-6);
    EXPECT_NEAR(p.y, q.y, 1e-6);
    EXPECT_NEAR(p.z, q.z, 1e-6);
    EXPECT_EQ(p.oniom_layer, q.oniom_layer);
  }
  EXPECT_EQ(a.geometry.oniom_links, b.geometry.oniom_links);
  ASSERT_EQ(a.extra_inputs.size(), b.extra_inputs.size());
  for (std::size_t i = 0; i < a.extra_inputs.size(); ++i) {
    EXPECT_EQ(vorm_test::withLfLineEnds(a.extra_inputs[i]), b.extra_inputs[i]);
  }
}

}  // namespace

TEST(GJFWriter, RoundTripsWrittenJobThroughParser) {
  gjf::GJFData data;
  data.control.checkpoint_file = "ts.chk";
  data.control.mem = "4GB";
  data.control.nproc = 4;
  data.control.route_section = {"#p", "oniom(b3lyp/6-31g(d):amber)", "opt"};
  data.title = "round trip";
  data.geometry.charge = 0;
  data.geometry.spin = 1;
  data.geometry.oniom_charge_spin = {0, 1, 0, 1};
  // -1234.5 writes as the 12-character "-1234.500000", a coordinate that fills its columns.
  gjf::AtomCoord c = makeAtom("C", -1234.5, 0.25, 3.0);
  c.atom_info.atom_type = "CT";
  c.atom_info.partial_charge = -0.1;
  c.freeze = -1;
  c.oniom_layer = "H";
  gjf::AtomCoord h = makeAtom("H", 1.0, 2.0, -3.5);
  h.atom_info.atom_type = "HC";
  h.atom_info.partial_charge = 0.06;
  h.atom_info.params = {{"Fragment", "2"}};
  h.freeze = 0;
  h.oniom_layer = "L";
  data.geometry.atoms = {c, h};
  data.geometry.oniom_links = {{1, "H-HC 1"}};
  // The first section spans two lines, and its inner line end must survive the round trip.
  data.extra_inputs = {"1 2 1.0\n2", "B 1 2 S 10 0.1"};

  const std::string text = write(data);
  gjf::GJFData parsed;
  try {
    parsed = gjf::GJFParser::parse_string(text);
  } catch (const gjf::GJFParseException& e) {
    // A parse failure reports the message with the whole text, so the broken line can be seen.
    FAIL() << e.what() << "\n" << text;
  }
  expectSameJob(data, parsed);
  // Writing the parsed job gives the same bytes again.
  EXPECT_EQ(write(parsed), text);
}

TEST(GJFWriter, RoundTripsCorpusFiles) {
  const std::string dir = vorm_test::corpusDir("gjf");
  // corpusDir gives an empty path when the corpus is absent, and the test is then skipped.
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no set order, so sorting keeps the traces and the summary order the
  // same from run to run.
  std::sort(files.begin(), files.end());

  std::size_t parsed_count = 0;
  std::size_t rejected = 0;
  std::size_t with_layers = 0, with_links = 0, with_mm_charges = 0, with_freeze = 0;
  std::size_t with_pairs = 0, with_sections = 0, without_atoms = 0, with_link0 = 0;
  for (const auto& file : files) {
    gjf::GJFData first;
    try {
      first = gjf::GJFParser::parse_file(file.string());
    } catch (const gjf::GJFParseException&) {
      // Files the parser rejects are only counted, because the round trip can check just what the
      // parser reads.
      ++rejected;
      continue;
    }
    ++parsed_count;
    SCOPED_TRACE(file.filename().string());
    const std::string text = write(first);
    gjf::GJFData second;
    try {
      second = gjf::GJFParser::parse_string(text);
    } catch (const gjf::GJFParseException& e) {
      ADD_FAILURE() << "written text does not parse: " << e.what();
      continue;
    }
    expectSameJob(first, second);
    // The first write must already be the form that writing the reparsed job gives back.
    EXPECT_EQ(write(second), text);
    // Unedited, every link 0 line is written as read and where it was read.
    EXPECT_EQ(gjf::GJFEditor(first).get_link0_lines(), first.control.link0_order);
    // These counts feed the summary line and show which features the corpus exercised.
    with_link0 += !first.control.link0_order.empty();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Every written job ends with its closing blank line.
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    const auto& atoms = first.geometry.atoms;
    auto any = [&atoms](auto predicate) {
      return std::any_of(atoms.begin(), atoms.end(), predicate);
    };
    with_layers += any([](const gjf::AtomCoord& a) { return a.oniom_layer.has_value(); });
    with_links += !first.geometry.oniom_links.empty();
    with_mm_charges +=
        any([](const gjf::AtomCoord& a) { return a.atom_info.partial_charge.has_value(); });
    with_freeze += any([](const gjf::AtomCoord& a) { return a.freeze.has_value(); });
    with_pairs += !first.geometry.oniom_charge_spin.empty();
    with_sections += !first.extra_inputs.empty();
    without_atoms += atoms.empty();
  }
  std::cout << "[ corpus   ] " << files.size() << " files, " << parsed_count
            << " parsed and round-tripped, " << rejected << " rejected by the parser; of those "
            << "parsed: " << with_layers << " with ONIOM layers, " << with_links
            << " with link atoms, " << with_mm_charges << " with MM charges, " << with_freeze
            << " with freeze codes, " << with_pairs << " with further charge/spin pairs, "
            << with_sections << " with extra sections, " << without_atoms << " without atoms, "
            << with_link0 << " with link 0 lines\n";
  // Fails when the corpus is present but the parser read none of its files.
  EXPECT_GT(parsed_count, 0u);
}
