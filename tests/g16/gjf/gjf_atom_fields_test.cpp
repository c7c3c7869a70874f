// The field types of the atom records: each must read, compare, copy and convert as the
// standard type it stands for, in the bytes the record has for it.
#include "g16/gjf/gjf_atom_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"

namespace {

namespace gjf = vorm::g16::gjf;
using gjf::AtomCharge;
using gjf::AtomParams;
using gjf::AtomText;
using gjf::OptionalAtomText;

// The records are the memory of a molecule: a hundred thousand atoms cost a hundred thousand
// times these.
static_assert(sizeof(AtomText) == 8 && sizeof(OptionalAtomText) == 8);
static_assert(sizeof(AtomCharge) == 8 && sizeof(AtomParams) == 8);
static_assert(sizeof(gjf::AtomInfo) == 32);
static_assert(sizeof(gjf::AtomCoord) == 72);

// Texts on both sides of what the object keeps inside itself, and one with a NUL byte.
const std::vector<std::string> kTexts = {"",
                                         "C",
                                         "Cl",
                                         "He-Bq",
                                         "CT1234",
                                         "CT12345",
                                         "opls_135",
                                         std::string(300, 'x'),
                                         std::string("a\0b", 3)};

TEST(AtomText, HoldsEveryTextAsAStringWould) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    const AtomText held(text);
    EXPECT_EQ(held.size(), text.size());
    EXPECT_EQ(held.empty(), text.empty());
    EXPECT_EQ(held.view(), text);
    EXPECT_EQ(held.str(), text);
    EXPECT_EQ(std::string(held.begin(), held.end()), text);
    EXPECT_EQ(held.c_str()[text.size()], '\0');
    EXPECT_EQ(std::string(held.c_str()), std::string(text.c_str()));
    const std::string converted = held;
    EXPECT_EQ(converted, text);

    // Copies and moves, both ways round and onto texts of either kind.
    for (const std::string& other : kTexts) {
      AtomText copy(other);
      copy = held;
      EXPECT_EQ(copy, held);
      AtomText moved_into(other);
      AtomText source(held);
      moved_into = std::move(source);
      EXPECT_EQ(moved_into, text);
      AtomText assigned(other);
      assigned = text;
      EXPECT_EQ(assigned, text);
    }
    AtomText temporary(text);
    AtomText moved(std::move(temporary));
    EXPECT_EQ(moved, text);
  }
}

TEST(AtomText, TakesAPartOfItself) {
  // A text assigned from its own bytes must not read them after it has changed them.
  for (const std::string& text : {std::string("Fe-Bq"), std::string(40, 'y') + "z"}) {
    SCOPED_TRACE(text);
    AtomText held(text);
    held = held.view().substr(1);
    EXPECT_EQ(held, text.substr(1));
    const AtomText& itself = held;
    held = itself;
    EXPECT_EQ(held, text.substr(1));
  }
}

TEST(AtomText, ComparesWithEveryKindOfText) {
  const AtomText carbon("C");
  const std::string c = "C";
  EXPECT_TRUE(carbon == "C" && "C" == carbon && carbon == c && c == carbon);
  EXPECT_TRUE(carbon == std::string_view("C") && std::string_view("C") == carbon);
  EXPECT_TRUE(carbon != "Cl" && "Cl" != carbon && carbon != std::string("N"));
  EXPECT_TRUE(carbon == AtomText("C") && carbon != AtomText("Ca"));
  EXPECT_TRUE(AtomText("C") < AtomText("Cl"));
  EXPECT_EQ(carbon + "-Bq", "C-Bq");
  EXPECT_EQ(std::string("13") + carbon, "13C");
  std::ostringstream out;
  out << carbon << AtomText(std::string(10, 'h'));
  EXPECT_EQ(out.str(), "C" + std::string(10, 'h'));
}

TEST(OptionalAtomText, IsAbsentUntilGivenAText) {
  OptionalAtomText layer;
  EXPECT_FALSE(layer.has_value());
  EXPECT_FALSE(static_cast<bool>(layer));
  EXPECT_TRUE(layer == std::nullopt && std::nullopt == layer);
  EXPECT_FALSE(layer == "");
  EXPECT_EQ(layer.value_or("L"), "L");
  EXPECT_THROW((void)layer.value(), std::bad_optional_access);
  EXPECT_EQ(static_cast<std::optional<std::string>>(layer), std::nullopt);
  std::ostringstream out;
  out << layer;
  EXPECT_EQ(out.str(), "(nullopt)");

  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    layer = text;
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(*layer, text);
    EXPECT_EQ(layer->size(), text.size());
    EXPECT_EQ(layer.value(), text);
    EXPECT_TRUE(layer == text && text == layer && layer != std::nullopt);
    EXPECT_EQ(layer, std::optional<std::string>(text));
    EXPECT_EQ(static_cast<std::optional<std::string>>(layer), std::optional<std::string>(text));
    const OptionalAtomText copy = layer;
    EXPECT_EQ(copy, layer);
    layer.reset();
    EXPECT_EQ(layer, std::nullopt);
    EXPECT_NE(copy, layer);
  }
  layer = std::optional<std::string>("H");
  EXPECT_EQ(layer, "H");
  layer = std::optional<std::string>();
  EXPECT_FALSE(layer.has_value());
  layer.emplace("M") = "L";
  EXPECT_EQ(layer, "L");
}

TEST(OptionalAtomText, AMovedFromOneKeepsWhetherItHadAValue) {
  // As std::optional: moving takes the text, not the fact that there was one.
  OptionalAtomText absent;
  OptionalAtomText taker(std::move(absent));
  EXPECT_FALSE(absent.has_value());  // NOLINT(bugprone-use-after-move): what is tested
  EXPECT_FALSE(taker.has_value());
  OptionalAtomText present(std::string(20, 'L'));
  taker = std::move(present);
  EXPECT_TRUE(present.has_value());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taker, std::string(20, 'L'));
}

TEST(AtomCharge, IsAnOptionalDouble) {
  AtomCharge charge;
  EXPECT_FALSE(charge.has_value());
  EXPECT_TRUE(charge == std::nullopt && std::nullopt == charge);
  EXPECT_THROW((void)charge.value(), std::bad_optional_access);
  EXPECT_EQ(charge.value_or(1.5), 1.5);
  EXPECT_EQ(static_cast<std::optional<double>>(charge), std::nullopt);

  const double values[] = {0.0, -0.0, -0.834, 1e300, std::numeric_limits<double>::infinity()};
  for (const double v : values) {
    SCOPED_TRACE(v);
    charge = v;
    ASSERT_TRUE(charge.has_value());
    EXPECT_EQ(*charge, v);
    EXPECT_EQ(std::signbit(*charge), std::signbit(v));
    EXPECT_TRUE(charge == v && v == charge && charge == std::optional<double>(v));
    EXPECT_NE(charge, std::nullopt);
  }
  *charge = 2.0;
  EXPECT_EQ(charge.value(), 2.0);
  charge.reset();
  EXPECT_EQ(charge, std::optional<double>());
  std::ostringstream out;
  out << charge << ' ' << AtomCharge(-0.5);
  EXPECT_EQ(out.str(), "(nullopt) -0.5");
}

TEST(AtomCharge, KeepsANotANumberAsAValue) {
  // A charge text "nan" reads as a value; whatever its payload, it must never read as absent.
  std::uint64_t bits = 0x7FF8000000000BADULL;  // the payload the type marks absence with
  double marked = 0.0;
  std::memcpy(&marked, &bits, sizeof marked);
  for (const double nan : {std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(), marked}) {
    const AtomCharge charge(nan);
    EXPECT_TRUE(charge.has_value());
    EXPECT_TRUE(std::isnan(*charge));
    EXPECT_EQ(std::signbit(*charge), std::signbit(nan));
    EXPECT_FALSE(charge == nan);  // a NaN equals nothing, as in std::optional<double>
  }
}

TEST(AtomParams, IsAMapThatCostsNothingUntilItHoldsOne) {
  AtomParams params;
  EXPECT_TRUE(params.empty());
  EXPECT_EQ(params.size(), 0u);
  EXPECT_EQ(params.begin(), params.end());
  EXPECT_EQ(params.find("Iso"), params.end());
  EXPECT_EQ(params.count("Iso"), 0u);
  EXPECT_EQ(params.erase("Iso"), 0u);
  EXPECT_THROW((void)params.at("Iso"), std::out_of_range);
  EXPECT_EQ(params, AtomParams::map_type());
  EXPECT_EQ(params.written(), "");

  params["Iso"] = "13";
  params.insert_or_assign("Fragment", "2");
  params.emplace("Spin", "1");
  EXPECT_EQ(params,
            (std::map<std::string, std::string>{{"Fragment", "2"}, {"Iso", "13"}, {"Spin", "1"}}));
  EXPECT_EQ(params.at("Iso"), "13");
  for (auto it = params.begin(); it != params.end();) {
    it = it->first == "Spin" ? params.erase(it) : std::next(it);
  }
  std::vector<std::string> keys;
  for (const auto& [key, value] : params) keys.push_back(key + "=" + value);
  EXPECT_EQ(keys, (std::vector<std::string>{"Fragment=2", "Iso=13"}));

  params.set_written("(Iso=13, Fragment=2)");
  AtomParams copy(params);
  copy["Iso"] = "14";
  EXPECT_EQ(params.at("Iso"), "13");  // a copy is its own
  EXPECT_EQ(copy.written(), "(Iso=13, Fragment=2)");
  EXPECT_NE(copy, params);
  // How the list was written does not make two lists differ.
  AtomParams same = params.map();
  EXPECT_EQ(same, params);
  EXPECT_EQ(same.written(), "");

  params = {{"Iso", "2"}};
  EXPECT_EQ(params, (AtomParams::map_type{{"Iso", "2"}}));
  EXPECT_EQ(params.written(), "");
  params.clear();
  EXPECT_TRUE(params.empty());
}

}  // namespace
