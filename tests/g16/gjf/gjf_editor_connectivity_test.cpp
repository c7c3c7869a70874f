// Connectivity-aware atom editing of GJFEditor: bonds follow their atoms, and the bond
// text in the remembered extra input section follows the bonds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

namespace {

gjf::AtomCoord atom_named(const std::string& element, double x = 0.0) {
  gjf::AtomCoord atom;
  atom.atom_info.element = element;
  atom.x = x;
  return atom;
}

/// A job whose atoms are named by `elements` (A, B, C, ...) with the given extra sections.
gjf::GJFEditor job(const std::vector<std::string>& elements,
                   const std::vector<std::string>& extra = {}) {
  gjf::GJFData data;
  data.control.route_section = {"#p", "opt", "geom=connectivity"};
  data.title = "connectivity test";
  data.geometry.spin = 1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    data.geometry.atoms.push_back(atom_named(elements[i], static_cast<double>(i)));
  }
  data.extra_inputs = extra;
  return gjf::GJFEditor(std::move(data));
}

std::vector<std::string> elements_of(const gjf::GJFEditor& editor) {
  std::vector<std::string> out;
  for (const auto& atom : editor.get_data().geometry.atoms) out.push_back(atom.atom_info.element);
  return out;
}

using Pair = std::pair<std::size_t, std::size_t>;

std::vector<Pair> pairs_of(const gjf::GJFEditor& editor) {
  std::vector<Pair> out;
  for (const auto& bond : editor.get_all_bonds()) out.emplace_back(bond.atom1, bond.atom2);
  return out;
}

const std::vector<std::string>& sections(const gjf::GJFEditor& editor) {
  return editor.get_data().extra_inputs;
}

template <class F>
void expect_failure(F&& call, const std::string& message) {
  EXPECT_THAT(call, ThrowsMessage<gjf::GJFParseException>(StrEq("GJF Parse Error: " + message)));
}

/// The whole record, compared field by field where it matters for "nothing changed".
void expect_same_job(const gjf::GJFEditor& editor, const gjf::GJFEditor& before) {
  EXPECT_EQ(elements_of(editor), elements_of(before));
  EXPECT_EQ(pairs_of(editor), pairs_of(before));
  EXPECT_EQ(editor.get_data().has_connectivity(), before.get_data().has_connectivity());
  EXPECT_EQ(sections(editor), sections(before));
  EXPECT_EQ(editor.get_data().connectivity_section_index,
            before.get_data().connectivity_section_index);
}

const char kThreeAtomSection[] = "1 2 1.0\n2 3 1.5\n3";

}  // namespace

TEST(GJFEditorConnectivity, ParsesASectionIntoBondsWithoutRewritingIt) {
  auto editor = job({"A", "B", "C"}, {"1  2 1.0\n2 3 1.5\n3\n"});
  editor.parse_connectivity_from_section(0);
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 1}, Pair{1, 2}));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 0);
  EXPECT_DOUBLE_EQ(editor.get_bond_order(2, 1), 1.5);
  EXPECT_DOUBLE_EQ(editor.get_bond_order(0, 2), 0.0);
  EXPECT_THAT(editor.get_connected_atoms(1), ElementsAre(0u, 2u));
  EXPECT_EQ(editor.get_bond_count(), 2u);
  // Reading alone leaves the section's text as it was.
  EXPECT_EQ(sections(editor)[0], "1  2 1.0\n2 3 1.5\n3\n");
}

TEST(GJFEditorConnectivity, RejectsASectionIndexOutsideTheSections) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  const auto before = editor;
  expect_failure([&] { editor.parse_connectivity_from_section(1); },
                 "Invalid connectivity section index: 1");
  expect_failure([&] { editor.parse_connectivity_from_section(-1); },
                 "Invalid connectivity section index: -1");
  expect_same_job(editor, before);
}

TEST(GJFEditorConnectivity, SectionWithoutBondsIsNotTaken) {
  auto editor = job({"A", "B", "C"}, {"1\n2\n3"});
  editor.parse_connectivity_from_section(0);
  EXPECT_FALSE(editor.get_data().has_connectivity());
  EXPECT_EQ(editor.get_data().connectivity_section_index, -1);

  // The first bond then gets a section of its own; the bare section stays untouched.
  editor.set_bond_order(0, 1, 1.0);
  EXPECT_THAT(sections(editor), ElementsAre("1\n2\n3", "1 2 1.0\n2\n3"));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 1);
}

TEST(GJFEditorConnectivity, SectionWithoutBondsKeepsTheRememberedOne) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection, "1\n2\n3"});
  editor.parse_connectivity_from_section(0);
  editor.parse_connectivity_from_section(1);
  EXPECT_EQ(editor.get_data().connectivity_section_index, 0);
  EXPECT_EQ(editor.get_bond_count(), 2u);
}

TEST(GJFEditorConnectivity, AtomNumbersBelowOneAreSkipped) {
  auto editor = job({"A", "B", "C"}, {"0 1 1.0\n1 0 1.0 2 1.0\n-1 3 1.0\n3"});
  editor.parse_connectivity_from_section(0);
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 1}));
}

TEST(GJFEditorConnectivity, WithoutConnectivityQueriesAreEmptyAndChangesDoNothing) {
  auto editor = job({"A", "B", "C"}, {"%comment"});
  const auto before = editor;
  EXPECT_DOUBLE_EQ(editor.get_bond_order(0, 1), 0.0);
  EXPECT_THAT(editor.get_connected_atoms(0), IsEmpty());
  EXPECT_EQ(editor.get_bond_count(), 0u);
  EXPECT_THAT(editor.get_all_bonds(), IsEmpty());
  editor.remove_bond(0, 1);
  editor.clear_connectivity();
  editor.update_connectivity_section();
  expect_same_job(editor, before);
}

TEST(GJFEditorConnectivity, SetBondOrderSetsAddsAndRemovesInTheSection) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  editor.set_bond_order(2, 0, 2.0);
  EXPECT_EQ(sections(editor)[0], "1 2 1.0 3 2.0\n2 3 1.5\n3");
  editor.set_bond_order(1, 0, 1.5);
  EXPECT_EQ(sections(editor)[0], "1 2 1.5 3 2.0\n2 3 1.5\n3");
  editor.set_bond_order(1, 2, 0.0);
  EXPECT_EQ(sections(editor)[0], "1 2 1.5 3 2.0\n2\n3");
  editor.remove_bond(0, 2);
  EXPECT_EQ(sections(editor)[0], "1 2 1.5\n2\n3");
  EXPECT_EQ(sections(editor).size(), 1u);
}

TEST(GJFEditorConnectivity, FirstBondWithNoOrderStillCreatesTheSection) {
  auto editor = job({"A", "B", "C"});
  editor.set_bond_order(0, 1, 0.0);
  ASSERT_TRUE(editor.get_data().has_connectivity());
  EXPECT_EQ(editor.get_bond_count(), 0u);
  EXPECT_THAT(sections(editor), ElementsAre("1\n2\n3"));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 0);
}

TEST(GJFEditorConnectivity, ClearConnectivityKeepsItPresentAndWritesBareLines) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  editor.clear_connectivity();
  EXPECT_TRUE(editor.get_data().has_connectivity());
  EXPECT_EQ(editor.get_bond_count(), 0u);
  EXPECT_THAT(sections(editor), ElementsAre("1\n2\n3"));
}

TEST(GJFEditorConnectivity, AfterClearExtraInputsTheNextBondChangeAppends) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  editor.clear_extra_inputs();
  editor.add_extra_input("C 0\nS 3 1.0");
  editor.set_bond_order(0, 2, 1.0);
  EXPECT_THAT(sections(editor), ElementsAre("C 0\nS 3 1.0", "1 2 1.0 3 1.0\n2 3 1.5\n3"));
  EXPECT_EQ(editor.get_data().connectivity_section_index, 1);
}

TEST(GJFEditorConnectivity, RemoveAtomDropsItsBondsAndRenumbers) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  editor.remove_atom_with_connectivity(1);
  EXPECT_THAT(elements_of(editor), ElementsAre("A", "C"));
  EXPECT_EQ(editor.get_bond_count(), 0u);
  EXPECT_THAT(sections(editor), ElementsAre("1\n2"));

  auto chain = job({"A", "B", "C", "D"}, {"1 2 1.0\n2 3 1.0\n3 4 2.0\n4"});
  chain.parse_connectivity_from_section(0);
  chain.remove_atom_with_connectivity(0);
  EXPECT_THAT(pairs_of(chain), ElementsAre(Pair{0, 1}, Pair{1, 2}));
  EXPECT_THAT(sections(chain), ElementsAre("1 2 1.0\n2 3 2.0\n3"));
}

TEST(GJFEditorConnectivity, RemoveAtomWithoutConnectivityOnlyRemovesTheAtom) {
  auto editor = job({"A", "B", "C"}, {"1\n2\n3"});
  editor.remove_atom_with_connectivity(2);
  EXPECT_THAT(elements_of(editor), ElementsAre("A", "B"));
  EXPECT_FALSE(editor.get_data().has_connectivity());
  EXPECT_THAT(sections(editor), ElementsAre("1\n2\n3"));
}

TEST(GJFEditorConnectivity, MoveAtomKeepsEveryBondOnItsAtoms) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  editor.move_atom_with_connectivity(0, 2);
  EXPECT_THAT(elements_of(editor), ElementsAre("B", "C", "A"));
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 2}, Pair{0, 1}));
  EXPECT_EQ(sections(editor)[0], "1 3 1.0 2 1.5\n2\n3");

  editor.move_atom_with_connectivity(2, 0);
  EXPECT_THAT(elements_of(editor), ElementsAre("A", "B", "C"));
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 1}, Pair{1, 2}));
}

TEST(GJFEditorConnectivity, MoveAtomOntoItselfChangesNothing) {
  auto editor = job({"A", "B", "C"}, {"1 2 1.0\n2 3 1.5\n3\n"});
  editor.parse_connectivity_from_section(0);
  const auto before = editor;
  editor.move_atom_with_connectivity(1, 1);
  expect_same_job(editor, before);
}

TEST(GJFEditorConnectivity, AtomIndexFailuresChangeNothing) {
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  const auto before = editor;
  expect_failure([&] { editor.move_atom_with_connectivity(5, 0); }, "Invalid atom index: 5");
  expect_failure([&] { editor.move_atom_with_connectivity(0, 3); }, "Invalid atom index: 3");
  expect_failure([&] { editor.remove_atom_with_connectivity(3); }, "Invalid atom index: 3");
  expect_failure([&] { editor.move_atoms_to_end({1, 7}); }, "Invalid atom index: 7");
  expect_failure([&] { editor.move_atoms_to_beginning({9, 1, 4}); }, "Invalid atom index: 4");
  expect_same_job(editor, before);
}

TEST(GJFEditorConnectivity, ReorderMapsBondsThroughTheNewPositions) {
  auto editor = job({"A", "B", "C"}, {"1 2 1.0\n2\n3"});
  editor.parse_connectivity_from_section(0);
  editor.reorder_atoms_with_connectivity({2, 0, 1});
  EXPECT_THAT(elements_of(editor), ElementsAre("C", "A", "B"));
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{1, 2}));
  EXPECT_EQ(sections(editor)[0], "1\n2 3 1.0\n3");
}

TEST(GJFEditorConnectivity, ReorderRejectsAnythingButAPermutation) {
  struct Case {
    std::vector<std::size_t> order;
    const char* message;
  };
  const Case cases[] = {
      {{0, 0, 1}, "Invalid reorder sequence"},
      {{0, 1, 3}, "Invalid reorder sequence"},
      {{0, 1}, "New order size must match atom count"},
      {{0, 1, 2, 3}, "New order size must match atom count"},
  };
  auto editor = job({"A", "B", "C"}, {kThreeAtomSection});
  editor.parse_connectivity_from_section(0);
  const auto before = editor;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    expect_failure([&] { editor.reorder_atoms_with_connectivity(c.order); }, c.message);
    expect_same_job(editor, before);
  }
}

TEST(GJFEditorConnectivity, MoveAtomsToEndOrBeginningKeepsRelativeOrder) {
  struct Case {
    const char* label;
    bool to_end;
    std::vector<std::size_t> indices;
    std::vector<std::string> result;
  };
  const Case cases[] = {
      {"to end, repeated", true, {0, 2, 0}, {"B", "D", "A", "C"}},
      {"to beginning, unsorted", false, {3, 1}, {"B", "D", "A", "C"}},
      {"to end, nothing", true, {}, {"A", "B", "C", "D"}},
      {"to beginning, nothing", false, {}, {"A", "B", "C", "D"}},
      {"to end, all", true, {3, 2, 1, 0}, {"A", "B", "C", "D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto editor = job({"A", "B", "C", "D"}, {"1 2 1.0\n2 3 1.0\n3 4 1.0\n4"});
    editor.parse_connectivity_from_section(0);
    if (c.to_end) {
      editor.move_atoms_to_end(c.indices);
    } else {
      editor.move_atoms_to_beginning(c.indices);
    }
    EXPECT_EQ(elements_of(editor), c.result);
    // Each bond still joins the same two letters: A-B, B-C, C-D.
    std::vector<std::string> joined;
    const auto names = elements_of(editor);
    for (const auto& [a, b] : pairs_of(editor)) {
      std::string pair = names[a] + names[b];
      std::sort(pair.begin(), pair.end());
      joined.push_back(pair);
    }
    EXPECT_THAT(joined, ElementsAre("AB", "BC", "CD"));
  }
}

TEST(GJFEditorConnectivity, AddAtomTakesOnlyBondsToExistingAtoms) {
  auto editor = job({"A", "B"}, {"1 2 1.0\n2"});
  editor.parse_connectivity_from_section(0);
  editor.add_atom_with_connectivity(atom_named("C"),
                                    {{0, 1.0}, {9, 1.0}, {1, 0.0}, {2, 1.0}, {1, -1.0}});
  EXPECT_THAT(elements_of(editor), ElementsAre("A", "B", "C"));
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 1}, Pair{0, 2}));
  EXPECT_THAT(sections(editor), ElementsAre("1 2 1.0 3 1.0\n2\n3"));

  auto plain = job({"A", "B"});
  plain.add_atom_with_connectivity(atom_named("C"), {{0, 1.0}});
  EXPECT_THAT(elements_of(plain), ElementsAre("A", "B", "C"));
  EXPECT_FALSE(plain.get_data().has_connectivity());
  EXPECT_THAT(sections(plain), IsEmpty());
}

TEST(GJFEditorConnectivity, BondsBeyondTheAtomListStayPutDuringAReorder) {
  // A text may name atoms the job does not have; such an index is left as it is.
  auto editor = job({"A", "B", "C"}, {"1 2 1.0 2147483647 1.0\n3 5 2.0"});
  editor.parse_connectivity_from_section(0);
  editor.reorder_atoms_with_connectivity({2, 0, 1});
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{1, 2}, Pair{1, 2147483646}, Pair{0, 4}));
  EXPECT_EQ(sections(editor)[0], "1 5 2.0\n2 3 1.0 2147483647 1.0\n3");
  editor.move_atoms_to_end({0});
  EXPECT_THAT(elements_of(editor), ElementsAre("A", "B", "C"));
  EXPECT_THAT(pairs_of(editor), ElementsAre(Pair{0, 1}, Pair{0, 2147483646}, Pair{2, 4}));
}

TEST(GJFEditorConnectivity, HugeAtomNumberInAJobWithoutAtomsIsRefused) {
  // Without atoms the section would run to the highest bonded atom: billions of lines.
  gjf::GJFData data;
  data.extra_inputs = {"1 2147483647 1.0"};
  gjf::GJFEditor editor(std::move(data));
  editor.parse_connectivity_from_section(0);
  ASSERT_EQ(editor.get_bond_count(), 1u);
  const auto before = editor;
  const std::string message = "Connectivity atom number too large: 2147483647";
  expect_failure([&] { editor.set_bond_order(0, 1, 1.0); }, message);
  expect_failure([&] { editor.remove_bond(0, 1); }, message);
  expect_failure([&] { editor.update_connectivity_section(); }, message);
  expect_same_job(editor, before);
  EXPECT_DOUBLE_EQ(editor.get_bond_order(0, 1), 0.0);

  // The same guard holds for a bond set through the interface on an empty job.
  gjf::GJFEditor empty{gjf::GJFData()};
  expect_failure([&] { empty.set_bond_order(0, 5000000, 1.0); },
                 "Connectivity atom number too large: 5000001");
  EXPECT_FALSE(empty.get_data().has_connectivity());
  EXPECT_THAT(sections(empty), IsEmpty());

  // Small numbers without atoms are written up to the highest bonded atom.
  empty.set_bond_order(0, 2, 1.0);
  EXPECT_THAT(sections(empty), ElementsAre("1 3 1.0\n2\n3"));
}

namespace {

/// Bonds named by the atoms' own identities (their x coordinate), independent of position.
using IdBond = std::tuple<int, int, double>;

std::vector<IdBond> id_bonds(const gjf::GJFEditor& editor) {
  const auto& atoms = editor.get_data().geometry.atoms;
  std::vector<IdBond> out;
  for (const auto& bond : editor.get_all_bonds()) {
    EXPECT_LE(bond.atom1, bond.atom2);
    int a = static_cast<int>(atoms.at(bond.atom1).x);
    int b = static_cast<int>(atoms.at(bond.atom2).x);
    if (b < a) std::swap(a, b);
    out.emplace_back(a, b, bond.order);
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// The written section, read back, holds exactly the stored bonds and one line per atom.
void expect_section_matches_bonds(const gjf::GJFEditor& editor) {
  const auto& data = editor.get_data();
  ASSERT_GE(data.connectivity_section_index, 0);
  const std::string& text =
      data.extra_inputs.at(static_cast<std::size_t>(data.connectivity_section_index));
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
            editor.get_atom_count());
  gjf::GJFData copy = data;
  gjf::GJFEditor reread(std::move(copy));
  reread.get_data().connectivity.reset();
  reread.parse_connectivity_from_section(data.connectivity_section_index);
  EXPECT_EQ(id_bonds(reread), id_bonds(editor));
}

}  // namespace

TEST(GJFEditorConnectivity, RandomEditsKeepEveryBondOnTheSameAtoms) {
  std::mt19937 rng(20261213u);
  const std::size_t kAtoms = 30;
  const double kOrders[] = {1.0, 1.5, 2.0, 3.0};

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> names(kAtoms, "C");
    auto editor = job(names);
    // Distinct pairs, no self bonds: the written text holds each bond exactly once.
    std::uniform_int_distribution<std::size_t> pick(0, kAtoms - 1);
    for (int i = 0; i < 45; ++i) {
      const std::size_t a = pick(rng);
      const std::size_t b = pick(rng);
      if (a != b) editor.set_bond_order(a, b, kOrders[rng() % 4]);
    }
    const std::vector<IdBond> start = id_bonds(editor);
    ASSERT_FALSE(start.empty());

    for (int step = 0; step < 12; ++step) {
      const std::size_t n = editor.get_atom_count();
      std::uniform_int_distribution<std::size_t> any(0, n - 1);
      switch (rng() % 4) {
        case 0: {
          std::vector<std::size_t> order(n);
          std::iota(order.begin(), order.end(), std::size_t{0});
          std::shuffle(order.begin(), order.end(), rng);
          editor.reorder_atoms_with_connectivity(order);
          break;
        }
        case 1:
          editor.move_atom_with_connectivity(any(rng), any(rng));
          break;
        case 2: {
          std::vector<std::size_t> subset;
          for (int k = 0; k < 5; ++k) subset.push_back(any(rng));
          if (rng() % 2 == 0) {
            editor.move_atoms_to_end(subset);
          } else {
            editor.move_atoms_to_beginning(subset);
          }
          break;
        }
        default:
          break;
      }
      EXPECT_EQ(id_bonds(editor), start);
      expect_section_matches_bonds(editor);
    }

    // Removing an atom takes exactly its bonds with it.
    const std::size_t victim = std::uniform_int_distribution<std::size_t>(0, kAtoms - 1)(rng);
    const int victim_id = static_cast<int>(editor.get_data().geometry.atoms[victim].x);
    std::vector<IdBond> expected;
    for (const auto& b : start) {
      if (std::get<0>(b) != victim_id && std::get<1>(b) != victim_id) expected.push_back(b);
    }
    editor.remove_atom_with_connectivity(victim);
    EXPECT_EQ(id_bonds(editor), expected);
    expect_section_matches_bonds(editor);
  }
}

TEST(GJFEditorConnectivity, ParsedJobRoundTripsAfterMovingTheSolventFirst) {
  const std::string path = vorm_test::sourcePath("tests/fixtures/connectivity/methanol_water.gjf");
  gjf::GJFEditor editor(gjf::GJFParser::parse_file(path));
  ASSERT_EQ(editor.get_atom_count(), 9u);
  ASSERT_EQ(sections(editor).size(), 1u);
  editor.parse_connectivity_from_section(0);
  ASSERT_EQ(editor.get_bond_count(), 7u);

  editor.move_atoms_to_beginning({6, 7, 8});
  EXPECT_THAT(elements_of(editor), ElementsAre("O", "H", "H", "C", "H", "H", "H", "O", "H"));
  EXPECT_EQ(sections(editor)[0],
            "1 2 1.0 3 1.0\n2\n3\n4 5 1.0 6 1.0 7 1.0 8 1.0\n5\n6\n7\n8 9 1.0\n9");

  // Written and read again, the job carries the same bonds on the same atoms.
  const auto reread_data = gjf::GJFParser::parse_string(editor.to_gjf_string());
  gjf::GJFEditor reread(reread_data);
  ASSERT_EQ(sections(reread).size(), 1u);
  reread.parse_connectivity_from_section(0);
  EXPECT_EQ(pairs_of(reread),
            std::vector<Pair>({{0, 1}, {0, 2}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {7, 8}}));
  EXPECT_THAT(elements_of(reread), ElementsAre("O", "H", "H", "C", "H", "H", "H", "O", "H"));
}

TEST(GJFEditorConnectivity, LinkAtomsGoWithTheirAtoms) {
  // Link atoms are kept beside the atoms by index: every editing of the atom list must move
  // them as it moves the atoms, or a link atom would be written on the wrong line.
  struct Case {
    const char* name;
    std::function<void(gjf::GJFEditor&)> edit;
    std::vector<std::string> elements;
    std::map<std::size_t, std::string> links;
  };
  const std::vector<Case> cases = {
      {"remove before a link atom",
       [](gjf::GJFEditor& e) { e.remove_atom(0); },
       {"B", "C", "D", "E"},
       {{0, "H-HC 2"}, {2, "H-HC 4"}, {7, "past the end"}}},
      {"remove the linked atom",
       [](gjf::GJFEditor& e) { e.remove_atom_with_connectivity(1); },
       {"A", "C", "D", "E"},
       {{2, "H-HC 4"}, {7, "past the end"}}},
      {"replace the linked atom",
       [](gjf::GJFEditor& e) { e.replace_atom(3, atom_named("X")); },
       {"A", "B", "C", "X", "E"},
       {{1, "H-HC 2"}, {8, "past the end"}}},
      {"move a linked atom to the end",
       [](gjf::GJFEditor& e) { e.move_atom_with_connectivity(1, 4); },
       {"A", "C", "D", "E", "B"},
       {{2, "H-HC 4"}, {4, "H-HC 2"}, {8, "past the end"}}},
      {"move an atom in front of the linked ones",
       [](gjf::GJFEditor& e) { e.move_atom_with_connectivity(4, 0); },
       {"E", "A", "B", "C", "D"},
       {{2, "H-HC 2"}, {4, "H-HC 4"}, {8, "past the end"}}},
      {"reorder",
       [](gjf::GJFEditor& e) {
         e.reorder_atoms_with_connectivity({3, 2, 1, 0, 4});
       },
       {"D", "C", "B", "A", "E"},
       {{0, "H-HC 4"}, {2, "H-HC 2"}, {8, "past the end"}}},
      {"linked atoms first",
       [](gjf::GJFEditor& e) {
         e.move_atoms_to_beginning({3, 1});
       },
       {"B", "D", "A", "C", "E"},
       {{0, "H-HC 2"}, {1, "H-HC 4"}, {8, "past the end"}}},
      {"an added atom has none",
       [](gjf::GJFEditor& e) { e.add_atom(atom_named("F")); },
       {"A", "B", "C", "D", "E", "F"},
       {{1, "H-HC 2"}, {3, "H-HC 4"}, {8, "past the end"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gjf::GJFEditor editor = job({"A", "B", "C", "D", "E"}, {"1 2 1.0\n2 3 1.0\n3\n4\n5"});
    editor.parse_connectivity_from_section(0);
    editor.get_data().geometry.oniom_links = {{1, "H-HC 2"}, {3, "H-HC 4"}, {8, "past the end"}};
    c.edit(editor);
    EXPECT_EQ(elements_of(editor), c.elements);
    EXPECT_EQ(editor.get_data().geometry.oniom_links, c.links);
  }
}
