// A Gaussian input job's molecule in the library's model.
#include "g16/gjf/gjf_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/model.hpp"
#include "g16/gjf/gjf_parser.hpp"

namespace {

namespace gjf = vorm::g16::gjf;

TEST(GjfModel, AtomLabelsGiveElementsAndTheJobItsChargeAndMultiplicity) {
  const gjf::GJFData job = gjf::GJFParser::parse_string(
      "# hf/3-21g\n\nlabels\n\n-1 2\nC12 0 0 0\n8 1.2 0 0\ncl(Fragment=2) 0 1.8 0\n"
      "C-CA--0.1 0 0.5 0.5 0.5 H\n\n");
  const vorm::Geometry geometry = gjf::to_geometry(job);
  ASSERT_EQ(geometry.getAtomCount(), 4u);
  const char* const elements[] = {"C", "O", "Cl", "C"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(geometry.atoms[i].symbol, elements[i]);
    EXPECT_EQ(geometry.atoms[i].x, job.geometry.atoms[i].x);
    EXPECT_EQ(geometry.atoms[i].z, job.geometry.atoms[i].z);
  }
  EXPECT_EQ(geometry.charge, -1);
  EXPECT_EQ(geometry.multiplicity, 2);
}

TEST(GjfModel, EveryAtomGetsTheElementOfItsOwnLabel) {
  // Labels are read once and then recognised; with more distinct labels than are kept, and in
  // any order, every atom must still get the element of its own label, and a label that
  // names no element must fail at its own atom.
  const std::vector<std::string> labels = {"C",  "C12", "c",  "6", "Cl", "cl", "CL1", "17",
                                           "O",  "8",   "o2", "H", "h",  "1",  "Fe",  "fe3",
                                           "26", "N",   "n",  "7", "Bq", "X"};
  std::string text = "# hf/3-21g\n\nmany labels\n\n0 1\n";
  std::vector<std::string> used;
  for (std::size_t i = 0; i < 500; ++i) {
    const std::string& label = labels[(i * i + 3 * i) % labels.size()];
    used.push_back(label);
    text += label + " " + std::to_string(i) + ".0 0 0\n";
  }
  const vorm::Geometry geometry = gjf::to_geometry(gjf::GJFParser::parse_string(text + "\n"));
  ASSERT_EQ(geometry.getAtomCount(), used.size());
  for (std::size_t i = 0; i < used.size(); ++i) {
    ASSERT_EQ(geometry.atoms[i].symbol, vorm::element_of_label(used[i])) << i << " " << used[i];
  }
  const std::string bad = text + "C 0 0 1\nQz 0 0 2\n\n";
  try {
    (void)gjf::to_geometry(gjf::GJFParser::parse_string(bad));
    FAIL() << "no exception";
  } catch (const vorm::FormatError& e) {
    EXPECT_EQ(std::string(e.what()), "Atom 502 has the label 'Qz', which names no element");
  }
}

}  // namespace
