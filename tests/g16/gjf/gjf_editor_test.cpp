// Editing operations of GJFEditor on jobs built in code: atom property selections, ONIOM
// completeness, fragment tags, transforms, the atom list, link 0 settings, route words,
// title and extra sections, and the queries.
#include "g16/gjf/gjf_editor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "support/gjf_message.hpp"

namespace gjf = vorm::g16::gjf;

namespace {

constexpr double kPi = 3.14159265358979323846;

gjf::AtomCoord makeAtom(const std::string& element, double x = 0, double y = 0, double z = 0) {
  gjf::AtomCoord atom;
  atom.atom_info.element = element;
  atom.x = x;
  atom.y = y;
  atom.z = z;
  return atom;
}

/// Atoms with the given elements at (i, 0, 0).
gjf::GJFEditor makeEditor(const std::vector<std::string>& elements) {
  gjf::GJFData data;
  data.control.route_section = {"#p", "HF/STO-3G"};
  data.title = "t";
  data.geometry.spin = 1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    data.geometry.atoms.push_back(makeAtom(elements[i], static_cast<double>(i)));
  }
  return gjf::GJFEditor(std::move(data));
}

std::vector<std::optional<int>> freezeCodes(const gjf::GJFEditor& editor) {
  std::vector<std::optional<int>> codes;
  for (const auto& atom : editor.get_data().geometry.atoms) codes.push_back(atom.freeze);
  return codes;
}

std::vector<std::optional<std::string>> layers(const gjf::GJFEditor& editor) {
  std::vector<std::optional<std::string>> result;
  for (const auto& atom : editor.get_data().geometry.atoms) result.push_back(atom.oniom_layer);
  return result;
}

std::vector<std::optional<std::string>> fragments(const gjf::GJFEditor& editor) {
  std::vector<std::optional<std::string>> result;
  for (std::size_t i = 0; i < editor.get_atom_count(); ++i) {
    result.push_back(editor.get_fragment(i));
  }
  return result;
}

std::vector<std::string> elements(const gjf::GJFEditor& editor) {
  std::vector<std::string> result;
  for (const auto& atom : editor.get_data().geometry.atoms) {
    result.push_back(atom.atom_info.element);
  }
  return result;
}

using vorm_test::gjfMessage;

const std::vector<std::string> kElements = {"C", "H", "O", "H", "C"};
const std::optional<int> kNone;
const std::optional<std::string> kNoLayer;

}  // namespace

// --- selections ---

TEST(GJFEditor, SetsFreezeCodesBySelection) {
  using Edit = std::function<void(gjf::GJFEditor&)>;
  struct Case {
    const char* name;
    Edit edit;
    std::vector<std::optional<int>> expected;
  };
  const std::vector<Case> cases = {
      {"all", [](auto& e) { e.set_freeze_all(-1); }, {-1, -1, -1, -1, -1}},
      {"all with 0 is stored", [](auto& e) { e.set_freeze_all(0); }, {0, 0, 0, 0, 0}},
      {"by element",
       [](auto& e) { e.set_freeze_by_element("H", -1); },
       {kNone, -1, kNone, -1, kNone}},
      {"by element is case-sensitive",
       [](auto& e) { e.set_freeze_by_element("h", -1); },
       {kNone, kNone, kNone, kNone, kNone}},
      {"by index skips invalid",
       [](auto& e) {
         e.set_freeze_by_index({1, 99, 4}, -1);
       },
       {kNone, -1, kNone, kNone, -1}},
      {"by index repeated",
       [](auto& e) {
         e.set_freeze_by_index({2, 2}, 3);
       },
       {kNone, kNone, 3, kNone, kNone}},
      {"by empty index list",
       [](auto& e) { e.set_freeze_by_index({}, -1); },
       {kNone, kNone, kNone, kNone, kNone}},
      {"by selector",
       [](auto& e) {
         e.set_freeze_by_selector(
             [](const gjf::AtomCoord& atom, std::size_t i) {
               return atom.atom_info.element == "C" || i == 2;
             },
             -1);
       },
       {-1, kNone, -1, kNone, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor(kElements);
    c.edit(editor);
    EXPECT_EQ(freezeCodes(editor), c.expected);
  }
}

TEST(GJFEditor, CallsSelectorOncePerAtomInOrder) {
  gjf::GJFEditor editor = makeEditor(kElements);
  std::vector<std::size_t> seen;
  editor.set_fragment_by_selector(
      [&](const gjf::AtomCoord& atom, std::size_t i) {
        EXPECT_EQ(atom.x, static_cast<double>(i));
        seen.push_back(i);
        return false;
      },
      "1");
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(GJFEditor, SetsOniomLayersAndCompletesThem) {
  using Edit = std::function<void(gjf::GJFEditor&)>;
  struct Case {
    const char* name;
    Edit edit;
    std::vector<std::optional<std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"all", [](auto& e) { e.set_oniom_layer_all("M"); }, {"M", "M", "M", "M", "M"}},
      {"all empty stays present", [](auto& e) { e.set_oniom_layer_all(""); }, {"", "", "", "", ""}},
      {"by element completes the others with L",
       [](auto& e) { e.set_oniom_layer_by_element("C", "H"); },
       {"H", "L", "L", "L", "H"}},
      {"empty layer by element keeps ONIOM disabled",
       [](auto& e) { e.set_oniom_layer_by_element("C", ""); },
       {"", kNoLayer, kNoLayer, kNoLayer, ""}},
      {"empty index list changes nothing",
       [](auto& e) { e.set_oniom_layer_by_index({}, "H"); },
       {kNoLayer, kNoLayer, kNoLayer, kNoLayer, kNoLayer}},
      {"by index skips invalid",
       [](auto& e) {
         e.set_oniom_layer_by_index({7, 2}, "H");
       },
       {"L", "L", "H", "L", "L"}},
      {"by selector",
       [](auto& e) {
         e.set_oniom_layer_by_selector([](const gjf::AtomCoord&, std::size_t i) { return i < 2; },
                                       "M");
       },
       {"M", "M", "L", "L", "L"}},
      {"selector matching nothing",
       [](auto& e) {
         e.set_oniom_layer_by_selector([](const gjf::AtomCoord&, std::size_t) { return false; },
                                       "H");
       },
       {kNoLayer, kNoLayer, kNoLayer, kNoLayer, kNoLayer}},
      {"second selection keeps earlier layers",
       [](auto& e) {
         e.set_oniom_layer_by_index({0}, "H");
         e.set_oniom_layer_by_index({1}, "M");
       },
       {"H", "M", "L", "L", "L"}},
      {"empty layer on an ONIOM job is completed to L",
       [](auto& e) {
         e.set_oniom_layer_by_index({0}, "H");
         e.set_oniom_layer_by_index({1}, "");
       },
       {"H", "L", "L", "L", "L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor(kElements);
    c.edit(editor);
    EXPECT_EQ(layers(editor), c.expected);
  }
}

TEST(GJFEditor, CompletesOniomOnlyWhenEnabled) {
  gjf::GJFEditor editor = makeEditor({"C", "H", "H"});
  auto& atoms = editor.get_data().geometry.atoms;
  atoms[0].oniom_layer = "";
  editor.ensure_oniom_completeness();
  EXPECT_EQ(layers(editor), (std::vector<std::optional<std::string>>{"", kNoLayer, kNoLayer}));
  EXPECT_FALSE(editor.is_oniom_enabled());

  atoms[1].oniom_layer = "H";
  editor.ensure_oniom_completeness();
  EXPECT_EQ(layers(editor), (std::vector<std::optional<std::string>>{"L", "H", "L"}));
}

TEST(GJFEditor, ReadsAndWritesFragmentTags) {
  gjf::GJFEditor editor = makeEditor({"C", "H", "O"});
  auto& params = editor.get_data().geometry.atoms[0].atom_info.params;
  params = {{"FRAGMENT", ""}, {"Fragments", "9"}, {"fragment", "2"}, {"Iso", "13"}};
  // The empty upper-case entry sorts first and is passed over.
  EXPECT_EQ(editor.get_fragment(0), "2");

  editor.set_fragment_all("3");
  EXPECT_EQ(params, (std::map<std::string, std::string>{
                        {"Fragment", "3"}, {"Fragments", "9"}, {"Iso", "13"}}));
  EXPECT_EQ(fragments(editor), (std::vector<std::optional<std::string>>{"3", "3", "3"}));

  editor.set_fragment_all("");
  EXPECT_EQ(params, (std::map<std::string, std::string>{{"Fragments", "9"}, {"Iso", "13"}}));
  EXPECT_EQ(fragments(editor), (std::vector<std::optional<std::string>>(3)));
}

TEST(GJFEditor, SetsFragmentTagsBySelection) {
  using Edit = std::function<void(gjf::GJFEditor&)>;
  const std::optional<std::string> none;
  struct Case {
    const char* name;
    Edit edit;
    std::vector<std::optional<std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"by element",
       [](auto& e) { e.set_fragment_by_element("H", "2"); },
       {none, "2", none, "2", none}},
      {"by index",
       [](auto& e) {
         e.set_fragment_by_index({0, 5, 4}, "1");
       },
       {"1", none, none, none, "1"}},
      {"by selector",
       [](auto& e) {
         e.set_fragment_by_selector([](const gjf::AtomCoord&, std::size_t i) { return i % 2; },
                                    "7");
       },
       {none, "7", none, "7", none}},
      {"empty tag by index removes",
       [](auto& e) {
         e.set_fragment_all("1");
         e.set_fragment_by_index({1}, "");
       },
       {"1", none, "1", "1", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor(kElements);
    c.edit(editor);
    EXPECT_EQ(fragments(editor), c.expected);
  }
}

// --- transforms ---

TEST(GJFEditor, TransformsListedAtoms) {
  struct Case {
    const char* name;
    std::function<void(gjf::GJFEditor&)> edit;
    double x, y, z;  // atom 0 afterwards, from (1, 0, 0)
    double x1;       // atom 1's x afterwards, from (0, 1, 0)
  };
  const std::vector<Case> cases = {
      {"translate",
       [](auto& e) {
         e.translate_atoms({0, 9}, 1, 2, 3);
       },
       2, 2, 3, 0},
      {"translate twice for a repeated index",
       [](auto& e) {
         e.translate_atoms({0, 0}, 1, 0, 0);
       },
       3, 0, 0, 0},
      {"scale", [](auto& e) { e.scale_coordinates({0}, 2); }, 2, 0, 0, 0},
      {"rotate about z",
       [](auto& e) {
         e.rotate_atoms({0, 1}, 0, 0, kPi / 2);
       },
       0, 1, 0, -1},
      {"rotate about y", [](auto& e) { e.rotate_atoms({0}, 0, kPi / 2, 0); }, 0, 0, -1, 0},
      {"rotate x then y", [](auto& e) { e.rotate_atoms({1}, kPi / 2, kPi / 2, 0); }, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFData data;
    data.geometry.atoms = {makeAtom("C", 1, 0, 0), makeAtom("H", 0, 1, 0), makeAtom("H", 5, 5, 5)};
    gjf::GJFEditor editor(data);
    c.edit(editor);
    const auto& atoms = editor.get_data().geometry.atoms;
    EXPECT_NEAR(atoms[0].x, c.x, 1e-12);
    EXPECT_NEAR(atoms[0].y, c.y, 1e-12);
    EXPECT_NEAR(atoms[0].z, c.z, 1e-12);
    EXPECT_NEAR(atoms[1].x, c.x1, 1e-12);
    EXPECT_EQ(atoms[2].x, 5.0);  // never listed
  }
}

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 rotated(const Mat3& m, const Vec3& v) {
  Vec3 out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
  return out;
}

/// Right-handed rotation matrices about the coordinate axes.
Mat3 aboutX(double a) {
  return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
}
Mat3 aboutY(double a) {
  return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
}
Mat3 aboutZ(double a) {
  return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
}

}  // namespace

// Every coordinate of a general point, with angles that make the three rotations
// non-commuting: the result is Rz * Ry * Rx applied about the origin, and a repeated index
// is rotated again.
TEST(GJFEditor, RotatesAboutXThenYThenZ) {
  struct Case {
    double ax, ay, az;
    Vec3 point;
  };
  const std::vector<Case> cases = {
      {0.3, -1.1, 2.5, {1.2, -0.7, 2.9}},
      {0, kPi / 2, kPi / 2, {0, 0, 1}},  // y before z: (0, 0, 1) -> (1, 0, 0) -> (0, 1, 0)
      {kPi / 2, 0, kPi / 2, {0, 1, 0}},  // x before z: (0, 1, 0) -> (0, 0, 1) stays
      {-2.0, 0.4, -0.9, {-3.5, 0.25, 10.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ax) + " " + std::to_string(c.ay) + " " + std::to_string(c.az));
    gjf::GJFData data;
    data.geometry.atoms = {makeAtom("C", c.point[0], c.point[1], c.point[2]),
                           makeAtom("H", c.point[0], c.point[1], c.point[2])};
    gjf::GJFEditor editor(data);
    editor.rotate_atoms({0, 1, 1, 7}, c.ax, c.ay, c.az);
    const Vec3 once = rotated(aboutZ(c.az), rotated(aboutY(c.ay), rotated(aboutX(c.ax), c.point)));
    const Vec3 twice = rotated(aboutZ(c.az), rotated(aboutY(c.ay), rotated(aboutX(c.ax), once)));
    const auto& atoms = editor.get_data().geometry.atoms;
    EXPECT_NEAR(atoms[0].x, once[0], 1e-12);
    EXPECT_NEAR(atoms[0].y, once[1], 1e-12);
    EXPECT_NEAR(atoms[0].z, once[2], 1e-12);
    EXPECT_NEAR(atoms[1].x, twice[0], 1e-12);
    EXPECT_NEAR(atoms[1].y, twice[1], 1e-12);
    EXPECT_NEAR(atoms[1].z, twice[2], 1e-12);
  }
}

TEST(GJFEditor, ScalesAndTranslatesAllThreeCoordinates) {
  struct Case {
    const char* name;
    std::function<void(gjf::GJFEditor&)> edit;
    Vec3 first;  // atom 0 afterwards, from (1, -2, 3)
  };
  const std::vector<Case> cases = {
      {"scale by 2",
       [](auto& e) {
         e.scale_coordinates({0, 5}, 2);
       },
       {2, -4, 6}},
      {"scale by -0.5", [](auto& e) { e.scale_coordinates({0}, -0.5); }, {-0.5, 1, -1.5}},
      {"scale twice for a repeated index",
       [](auto& e) {
         e.scale_coordinates({0, 0}, 3);
       },
       {9, -18, 27}},
      {"translate", [](auto& e) { e.translate_atoms({0}, -1, 0.5, 7); }, {0, -1.5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFData data;
    data.geometry.atoms = {makeAtom("C", 1, -2, 3), makeAtom("H", 1, -2, 3)};
    gjf::GJFEditor editor(data);
    c.edit(editor);
    const auto& atoms = editor.get_data().geometry.atoms;
    EXPECT_DOUBLE_EQ(atoms[0].x, c.first[0]);
    EXPECT_DOUBLE_EQ(atoms[0].y, c.first[1]);
    EXPECT_DOUBLE_EQ(atoms[0].z, c.first[2]);
    // Never listed: untouched.
    EXPECT_EQ(atoms[1].x, 1.0);
    EXPECT_EQ(atoms[1].y, -2.0);
    EXPECT_EQ(atoms[1].z, 3.0);
  }
}

TEST(GJFEditor, RotatesAboutXAxis) {
  gjf::GJFData data;
  data.geometry.atoms = {makeAtom("H", 0, 1, 0)};
  gjf::GJFEditor editor(data);
  editor.rotate_atoms({0}, kPi / 2, 0, 0);
  const auto& atom = editor.get_data().geometry.atoms[0];
  EXPECT_NEAR(atom.x, 0, 1e-12);
  EXPECT_NEAR(atom.y, 0, 1e-12);
  EXPECT_NEAR(atom.z, 1, 1e-12);
}

// --- atom list, charge, link 0, route, title and sections ---

TEST(GJFEditor, AddsRemovesAndReplacesAtoms) {
  gjf::GJFEditor editor = makeEditor({"C", "H", "O"});
  editor.add_atom(makeAtom("N"));
  EXPECT_EQ(elements(editor), (std::vector<std::string>{"C", "H", "O", "N"}));
  editor.remove_atom(1);
  EXPECT_EQ(elements(editor), (std::vector<std::string>{"C", "O", "N"}));
  editor.replace_atom(2, makeAtom("S", 9, 9, 9));
  EXPECT_EQ(elements(editor), (std::vector<std::string>{"C", "O", "S"}));
  EXPECT_EQ(editor.get_data().geometry.atoms[2].x, 9.0);
  EXPECT_EQ(editor.get_atom_count(), 3u);
  EXPECT_TRUE(editor.is_valid_atom_index(2));
  EXPECT_FALSE(editor.is_valid_atom_index(3));
}

TEST(GJFEditor, ReportsInvalidAtomIndexWithoutChange) {
  gjf::GJFEditor editor = makeEditor({"C", "H", "O", "H", "C"});
  const std::string message = "GJF Parse Error: Invalid atom index: 5";
  EXPECT_EQ(gjfMessage([&] { editor.remove_atom(5); }), message);
  EXPECT_EQ(gjfMessage([&] { editor.replace_atom(5, makeAtom("N")); }), message);
  EXPECT_EQ(gjfMessage([&] { (void)editor.get_fragment(5); }), message);
  EXPECT_EQ(gjfMessage([&] { editor.validate_atom_index(5); }), message);
  EXPECT_EQ(gjfMessage([&] { editor.remove_atom(static_cast<std::size_t>(-1)); }),
            "GJF Parse Error: Invalid atom index: " + std::to_string(static_cast<std::size_t>(-1)));
  EXPECT_EQ(elements(editor), (std::vector<std::string>{"C", "H", "O", "H", "C"}));
  EXPECT_EQ(gjfMessage([&] { editor.validate_atom_index(4); }), "<no exception>");
}

TEST(GJFEditor, SetsChargeAndLinkZeroSettings) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_charge_and_spin(-1, 2);
  EXPECT_EQ(editor.get_data().geometry.charge, -1);
  EXPECT_EQ(editor.get_data().geometry.spin, 2);

  editor.set_checkpoint_file("a.chk");
  editor.set_oldchk_file("old.chk");
  editor.set_rwf_file("a.rwf");
  editor.set_mem("16GB");
  editor.set_nproc(0);
  editor.set_cpu("0-3");
  EXPECT_EQ(editor.get_data().control.checkpoint_file, "a.chk");
  EXPECT_EQ(editor.get_oldchk_file(), "old.chk");
  EXPECT_EQ(editor.get_rwf_file(), "a.rwf");
  EXPECT_EQ(editor.get_mem(), "16GB");
  EXPECT_EQ(editor.get_nproc(), 0);
  EXPECT_EQ(editor.get_cpu(), "0-3");

  editor.remove_oldchk_file();
  editor.remove_rwf_file();
  editor.remove_mem();
  editor.remove_nproc();
  editor.remove_cpu();
  EXPECT_EQ(editor.get_oldchk_file(), std::nullopt);
  EXPECT_EQ(editor.get_rwf_file(), std::nullopt);
  EXPECT_EQ(editor.get_mem(), std::nullopt);
  EXPECT_EQ(editor.get_nproc(), std::nullopt);
  EXPECT_EQ(editor.get_cpu(), std::nullopt);
  EXPECT_EQ(editor.get_data().control.checkpoint_file, "a.chk");

  // Stored as passed: nothing is trimmed or checked.
  editor.set_mem(" 2 GB ");
  EXPECT_EQ(editor.get_mem(), " 2 GB ");
}

TEST(GJFEditor, EditsRouteWords) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.add_route_keyword("opt(addgic)");
  editor.add_route_keyword("freq");
  editor.add_route_keyword("opt(addgic)");
  EXPECT_EQ(editor.get_data().control.route_section,
            (std::vector<std::string>{"#p", "HF/STO-3G", "opt(addgic)", "freq", "opt(addgic)"}));
  editor.remove_route_keyword("opt(addgic)");
  EXPECT_EQ(editor.get_data().control.route_section,
            (std::vector<std::string>{"#p", "HF/STO-3G", "freq"}));
  editor.remove_route_keyword("FREQ");  // exact comparison
  EXPECT_EQ(editor.get_data().control.route_section.size(), 3u);
  editor.set_route_section({"#", "a b"});
  EXPECT_EQ(editor.get_data().control.route_section, (std::vector<std::string>{"#", "a b"}));

  // The classified route is not refreshed by word edits.
  gjf::ParsedKeywords pk;
  pk.method = "HF";
  editor.get_data().control.parsed_keywords = pk;
  editor.add_route_keyword("freq");
  EXPECT_EQ(editor.get_data().control.parsed_keywords->method, "HF");
  EXPECT_TRUE(editor.get_data().control.parsed_keywords->keywords.empty());
}

TEST(GJFEditor, EditsTitleAndExtraSections) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_title("new\ntitle");
  EXPECT_EQ(editor.get_data().title, "new\ntitle");

  editor.add_extra_input("A");
  editor.add_extra_input("B");
  EXPECT_EQ(editor.get_data().extra_inputs, (std::vector<std::string>{"A", "B"}));
  editor.set_extra_inputs({"X"});
  EXPECT_EQ(editor.get_data().extra_inputs, (std::vector<std::string>{"X"}));
  editor.clear_extra_inputs();
  EXPECT_TRUE(editor.get_data().extra_inputs.empty());
}

TEST(GJFEditor, RefusesTitlesAndRouteWordsThatEndTheirSectionEarly) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_title("kept");
  const std::vector<std::string> route = editor.get_data().control.route_section;
  for (const char* title : {"", " ", "a\n\nb", "a\n \t\nb", "a\n", "\na", "a\r\n\r\nb"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(gjfMessage([&] { editor.set_title(title); }),
              "GJF Parse Error: Invalid title: empty, or with a blank line that would end it");
  }
  for (const char* word : {"", "   ", "\t", "opt\nfreq", "freq\r", "\n"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(gjfMessage([&] { editor.add_route_keyword(word); }),
              "GJF Parse Error: Invalid route word: empty, blank or with a line end");
  }
  EXPECT_EQ(editor.get_data().title, "kept");
  EXPECT_EQ(editor.get_data().control.route_section, route);
  // Lines with text, and words with inner blanks, are fine.
  editor.set_title("two\r\nlines");
  editor.add_route_keyword("scf=(tight, xqc)");
  EXPECT_EQ(editor.get_data().title, "two\r\nlines");
  EXPECT_EQ(editor.get_data().control.route_section.back(), "scf=(tight, xqc)");
}

TEST(GJFEditor, RefusesNulBytesTheParserWouldRefuse) {
  // What the editor writes must read back, and no Gaussian input holds a NUL byte.
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_title("kept");
  editor.add_extra_input("A");
  const gjf::GJFData before = editor.get_data();
  const std::string nul("opt\0freq", 8);
  const struct {
    const char* expected;
    std::function<void()> edit;
  } cases[] = {
      {"Invalid title: a NUL byte", [&] { editor.set_title(nul); }},
      {"Invalid route word: a NUL byte", [&] { editor.add_route_keyword(nul); }},
      {"Invalid route word: a NUL byte",
       [&] {
         editor.set_route_section({"#p", nul});
       }},
      {"Invalid extra input: a NUL byte", [&] { editor.add_extra_input(nul); }},
      {"Invalid extra input: a NUL byte", [&] { editor.insert_extra_input(0, nul); }},
      {"Invalid extra input: a NUL byte",
       [&] {
         editor.set_extra_inputs({"B", nul});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(gjfMessage(c.edit), std::string("GJF Parse Error: ") + c.expected);
  }
  EXPECT_EQ(editor.get_data().title, before.title);
  EXPECT_EQ(editor.get_data().control.route_section, before.control.route_section);
  EXPECT_EQ(editor.get_data().extra_inputs, before.extra_inputs);
}

TEST(GJFEditor, InsertsExtraSections) {
  struct Case {
    const char* name;
    std::size_t index;
    int remembered;  // connectivity_section_index before
    std::vector<std::string> expected;
    int remembered_after;
  };
  const std::vector<Case> cases = {
      {"front", 0, -1, {"N", "A", "B"}, -1},
      {"middle", 1, -1, {"A", "N", "B"}, -1},
      {"append", 2, -1, {"A", "B", "N"}, -1},
      {"before the bond section", 0, 1, {"N", "A", "B"}, 2},
      {"at the bond section", 1, 1, {"A", "N", "B"}, 2},
      {"after the bond section", 1, 0, {"A", "N", "B"}, 0},
      {"append after the bond section", 2, 1, {"A", "B", "N"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor({"O"});
    editor.set_extra_inputs({"A", "B"});
    editor.get_data().connectivity_section_index = c.remembered;
    editor.insert_extra_input(c.index, "N");
    EXPECT_EQ(editor.get_data().extra_inputs, c.expected);
    EXPECT_EQ(editor.get_data().connectivity_section_index, c.remembered_after);
  }
}

TEST(GJFEditor, RemovesExtraSections) {
  struct Case {
    const char* name;
    std::size_t index;
    int remembered;  // connectivity_section_index before
    std::vector<std::string> expected;
    int remembered_after;
  };
  const std::vector<Case> cases = {
      {"first", 0, -1, {"B", "C"}, -1},
      {"last", 2, -1, {"A", "B"}, -1},
      {"before the bond section", 0, 2, {"B", "C"}, 1},
      {"the bond section", 1, 1, {"A", "C"}, -1},
      {"after the bond section", 2, 1, {"A", "B"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor({"O"});
    editor.set_extra_inputs({"A", "B", "C"});
    editor.get_data().connectivity_section_index = c.remembered;
    editor.remove_extra_input(c.index);
    EXPECT_EQ(editor.get_data().extra_inputs, c.expected);
    EXPECT_EQ(editor.get_data().connectivity_section_index, c.remembered_after);
  }
  // Bonds of a removed section come back as a new last section on the next bond change.
  gjf::GJFEditor bonded = makeEditor({"O", "H"});
  bonded.set_extra_inputs({"A", "1 2 1.0\n2"});
  bonded.get_data().connectivity = gjf::ConnectivitySection{};
  bonded.get_data().connectivity_section_index = 1;
  bonded.remove_extra_input(1);
  bonded.set_bond_order(0, 1, 2.0);
  EXPECT_EQ(bonded.get_data().extra_inputs, (std::vector<std::string>{"A", "1 2 2.0\n2"}));
  EXPECT_EQ(bonded.get_data().connectivity_section_index, 1);
}

TEST(GJFEditor, RejectsExtraSectionIndexBeyondEnd) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_extra_inputs({"A", "B"});
  editor.get_data().connectivity_section_index = 1;
  EXPECT_EQ(gjfMessage([&] { editor.insert_extra_input(3, "N"); }),
            "GJF Parse Error: Invalid extra input index: 3");
  EXPECT_EQ(gjfMessage([&] { editor.remove_extra_input(2); }),
            "GJF Parse Error: Invalid extra input index: 2");
  EXPECT_EQ(editor.get_data().extra_inputs, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 1);
}

// A remembered index that outlived its section would make the next bond change overwrite a
// section the caller added later.
TEST(GJFEditor, ForgetsBondSectionWhenSectionsAreCleared) {
  gjf::GJFEditor editor = makeEditor({"O"});
  editor.set_extra_inputs({"1", "B"});
  editor.get_data().connectivity_section_index = 0;
  editor.clear_extra_inputs();
  EXPECT_EQ(editor.get_data().connectivity_section_index, -1);
}

// Replacing the sections by a list that no longer reaches the remembered index is a clear
// by another name; a list that still reaches it may keep the bond section in place.
TEST(GJFEditor, ForgetsBondSectionOnlyWhenReplacedSectionsNoLongerReachIt) {
  struct Case {
    const char* name;
    int remembered;
    std::vector<std::string> sections;
    int remembered_after;
  };
  const std::vector<Case> cases = {
      {"empty list", 1, {}, -1},
      {"shorter list", 1, {"A"}, -1},
      {"list still reaching it", 1, {"A", "1 2 1.0\n2"}, 1},
      {"nothing remembered", -1, {"A"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = makeEditor({"O"});
    editor.set_extra_inputs({"B", "1"});
    editor.get_data().connectivity_section_index = c.remembered;
    editor.set_extra_inputs(c.sections);
    EXPECT_EQ(editor.get_data().extra_inputs, c.sections);
    EXPECT_EQ(editor.get_data().connectivity_section_index, c.remembered_after);
  }

  // The section the caller adds afterwards is never overwritten by the bond text.
  gjf::GJFEditor editor = makeEditor({"O", "H"});
  editor.set_bond_order(0, 1, 1.0);
  ASSERT_EQ(editor.get_data().connectivity_section_index, 0);
  editor.set_extra_inputs({});
  editor.add_extra_input("basis section");
  editor.set_bond_order(0, 1, 2.0);
  EXPECT_EQ(editor.get_data().extra_inputs,
            (std::vector<std::string>{"basis section", "1 2 2.0\n2"}));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 1);
}

// --- queries ---

namespace {

/// C(H, frozen -1, fragment 1), H(L, freeze 0), O(H, frozen 2, fragment 2),
/// H(empty layer, fragment 1), C(no layer, frozen -1).
gjf::GJFEditor makeQueryEditor() {
  gjf::GJFEditor editor = makeEditor(kElements);
  auto& atoms = editor.get_data().geometry.atoms;
  atoms[0].oniom_layer = "H";
  atoms[0].freeze = -1;
  atoms[0].atom_info.params = {{"fragment", "1"}};
  atoms[1].oniom_layer = "L";
  atoms[1].freeze = 0;
  atoms[2].oniom_layer = "H";
  atoms[2].freeze = 2;
  atoms[2].atom_info.params = {{"Fragment", "2"}};
  atoms[3].oniom_layer = "";
  atoms[3].atom_info.params = {{"FRAGMENT", "1"}};
  atoms[4].freeze = -1;
  return editor;
}

}  // namespace

TEST(GJFEditor, AnswersQueriesOverAtomProperties) {
  const gjf::GJFEditor editor = makeQueryEditor();
  EXPECT_EQ(editor.get_unique_elements(), (std::vector<std::string>{"C", "H", "O"}));
  EXPECT_EQ(editor.get_unique_oniom_layers(), (std::vector<std::string>{"", "H", "L"}));
  EXPECT_EQ(editor.get_unique_freeze_values(), (std::vector<int>{-1, 0, 2}));
  EXPECT_EQ(editor.get_unique_fragments(), (std::vector<std::string>{"1", "2"}));

  EXPECT_EQ(editor.count_atoms_by_element("H"), 2u);
  EXPECT_EQ(editor.count_atoms_by_element("X"), 0u);
  EXPECT_EQ(editor.count_atoms_by_oniom_layer("H"), 2u);
  EXPECT_EQ(editor.count_atoms_by_oniom_layer(""), 1u);
  EXPECT_EQ(editor.count_atoms_by_fragment("1"), 2u);
  EXPECT_EQ(editor.count_frozen_atoms(), 3u);  // freeze 0 is not frozen

  EXPECT_TRUE(editor.is_oniom_enabled());
  EXPECT_EQ(editor.get_oniom_layer_counts(),
            (std::map<std::string, std::size_t>{{"H", 2}, {"L", 1}}));

  EXPECT_EQ(editor.get_atoms_by_oniom_layer("H"), "1,3");
  EXPECT_EQ(editor.get_atoms_by_oniom_layer("M"), "");
  EXPECT_EQ(editor.get_atoms_by_fragment("1"), "1,4");
  EXPECT_EQ(editor.get_frozen_atoms(), "1,3,5");
  EXPECT_EQ(editor.get_atoms_by_freeze_value(-1), "1,5");
  EXPECT_EQ(editor.get_atoms_by_freeze_value(0), "2");
  EXPECT_EQ(editor.get_fragment(3), "1");
  EXPECT_EQ(editor.get_fragment(1), std::nullopt);
}

TEST(GJFEditor, AnswersQueriesOnJobWithoutProperties) {
  const gjf::GJFEditor editor = makeEditor({"C", "H"});
  EXPECT_FALSE(editor.is_oniom_enabled());
  EXPECT_TRUE(editor.get_oniom_layer_counts().empty());
  EXPECT_TRUE(editor.get_unique_oniom_layers().empty());
  EXPECT_TRUE(editor.get_unique_freeze_values().empty());
  EXPECT_TRUE(editor.get_unique_fragments().empty());
  EXPECT_EQ(editor.count_frozen_atoms(), 0u);
  EXPECT_EQ(editor.get_frozen_atoms(), "");

  gjf::GJFEditor empty_layers = makeEditor({"C", "H"});
  empty_layers.set_oniom_layer_all("");
  EXPECT_FALSE(empty_layers.is_oniom_enabled());
  EXPECT_TRUE(empty_layers.get_oniom_layer_counts().empty());
}

TEST(GJFEditor, FormatsIndexRanges) {
  struct Case {
    std::vector<std::size_t> indices;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{0}, "1"},
      {{0, 1}, "1,2"},
      {{0, 1, 2}, "1-3"},
      {{2, 2}, "3,3"},
      {{4, 0, 1, 2, 6, 7}, "1-3,5,7,8"},
      {{9, 3, 4, 5, 0}, "1,4-6,10"},
      {{0, 1, 1, 2}, "1,2,2,3"},
      {{5, 4, 3, 2, 1, 0}, "1-6"},
      {{99, 100, 101, 102}, "100-103"},
  };
  const gjf::GJFEditor editor = makeEditor({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(editor.format_index_ranges(c.indices), c.text);
  }
}

TEST(GJFEditor, MovesTheJobAndSharesNothing) {
  gjf::GJFData data;
  data.geometry.atoms = {makeAtom("C")};
  gjf::GJFEditor first(data);
  first.set_freeze_all(-1);
  EXPECT_FALSE(data.geometry.atoms[0].freeze.has_value());

  gjf::GJFEditor second(std::move(first));
  EXPECT_EQ(second.get_data().geometry.atoms[0].freeze, -1);
  gjf::GJFEditor third = makeEditor({"H", "H"});
  third = std::move(second);
  EXPECT_EQ(third.get_atom_count(), 1u);
}
