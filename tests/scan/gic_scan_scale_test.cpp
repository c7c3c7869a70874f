// The scan engine on 100,000 coordinates, generated here: a chain of carbon atoms 1.6 A apart
// scanned along every bond. Each step takes its coordinates in time that grows with their
// number: the duplicate check, the block, joining a section that holds an earlier scan of them,
// and what in that section stands against the block. A step that compared every pair would
// take an hour here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/text.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/gic_section.hpp"
#include "scan/request_error.hpp"
#include "scan/scan_preview.hpp"

namespace {

namespace scan = vorm::scan;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr std::size_t kBonds = 100000;

std::vector<vorm::g16::log::Atom> chain(std::size_t bonds) {
  std::vector<vorm::g16::log::Atom> atoms;
  for (std::size_t i = 0; i <= bonds; ++i) {
    atoms.push_back({"C", 1.6 * static_cast<double>(i), 0.0, 0.0});
  }
  return atoms;
}

/// "1-2", "2-3", ...: every bond of the chain, from its start.
std::vector<std::string> bond_specs(std::size_t bonds) {
  std::vector<std::string> texts;
  for (std::size_t i = 1; i <= bonds; ++i) {
    texts.push_back(std::to_string(i) + "-" + std::to_string(i + 1));
  }
  return texts;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  vorm::detail::LineCursor cursor(text);
  for (std::string_view line; cursor.next(line);) lines.emplace_back(line);
  return lines;
}

TEST(GicScanScale, AHundredThousandCoordinatesAreOneScan) {
  std::vector<std::string> texts = bond_specs(kBonds);
  const std::vector<scan::ScanSpec> specs = scan::parse_scan_specs(texts);
  ASSERT_EQ(specs.size(), kBonds);
  // The last bond again, backwards, is found among all the others.
  texts.push_back("100001-100000=1.5");
  EXPECT_THAT([&] { (void)scan::parse_scan_specs(texts); },
              ThrowsMessage<std::runtime_error>(StrEq("Coordinate 100000-100001 is given twice")));

  const scan::GicScan planned = scan::make_gic_scan(chain(kBonds), specs, 10, 0);
  const std::vector<std::string> block = lines_of(planned.block);
  ASSERT_EQ(block.size(), 2 * kBonds - 1);
  EXPECT_EQ(block.front(), "RC1C2(NSteps=10,StepSize=-0.008)=R(1,2)*0.529177210903");
  EXPECT_EQ(block[block.size() - 2], "RC100000C100001=R(100000,100001)*0.529177210903");
  EXPECT_EQ(block.back(), "F99999(Frozen)=(RC1C2-1.52)/0.08-(RC100000C100001-1.52)/0.08");
  EXPECT_EQ(planned.warnings, std::vector<std::string>{});
  EXPECT_EQ(lines_of(scan::format_table(planned.coordinates, 0, 10)).size(), kBonds + 3);
}

TEST(GicScanScale, ASectionOfAHundredThousandLinesMeetsABlockOfAsMany) {
  const std::vector<vorm::g16::log::Atom> atoms = chain(kBonds);
  const std::vector<scan::ScanSpec> specs = scan::parse_scan_specs(bond_specs(kBonds));
  const std::string first = scan::make_gic_scan(atoms, specs, 10, 0).block;
  const std::string last =
      scan::make_gic_scan(atoms, specs, 10, static_cast<int>(kBonds) - 1).block;
  // Replacing the scan takes every line of the earlier one, its definitions included.
  EXPECT_EQ(scan::add_block_to_section(lines_of(first), last, true) + "\n", last);

  // A section freezing every bond across an atom (1-3, 2-4, ...), which the scan leaves alone,
  // a bond it scans, written backwards, and an atom two of its bonds share.
  std::string section;
  for (std::size_t i = 1; i + 2 <= kBonds + 1; ++i) {
    section += "R(" + std::to_string(i) + "," + std::to_string(i + 2) + ") Freeze\n";
  }
  section += "R(7,6) Freeze\nAtom 9 Freeze\n";
  const std::vector<scan::Contradiction> found = scan::section_contradictions(
      scan::read_section(section), std::vector<std::optional<int>>(atoms.size()), first);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[0].refused);
  EXPECT_EQ(found[0].message,
            "the job freezes bond 6-7, which the scan moves (line: R(7,6) Freeze)");
  EXPECT_FALSE(found[1].refused);
  EXPECT_EQ(found[1].message,
            "bond 8-9 has atoms held fixed (atom 9: line: Atom 9 Freeze); only atom 8 can move");
  EXPECT_EQ(found[2].message,
            "bond 9-10 has atoms held fixed (atom 9: line: Atom 9 Freeze); only atom 10 can move");
}

// Along a chain each move takes every atom behind it, the square of the chain's length in
// all: the preview is refused before it is built.
TEST(GicScanScale, APreviewCarryingTooManyAtomsIsRefused) {
  const scan::GicScan planned =
      scan::make_gic_scan(chain(kBonds), scan::parse_scan_specs(bond_specs(kBonds)), 2, 0);
  const std::string message =
      "The preview trajectory would move or look at atoms more than 10000000 times a frame, the "
      "limit: each "
      "coordinate moves every atom hanging on its first atom; use fewer coordinates or no preview";
  EXPECT_THAT([&] { scan::check_preview_size(planned.atoms, planned.coordinates, 2); },
              ThrowsMessage<scan::RequestError>(StrEq(message)));
  EXPECT_THAT([&] { (void)scan::preview_trajectory(planned.atoms, planned.coordinates, 2, 0); },
              ThrowsMessage<scan::RequestError>(StrEq(message)));
  // A chain of 1000 bonds carries half a million atoms a frame and is previewed.
  const scan::GicScan short_chain =
      scan::make_gic_scan(chain(1000), scan::parse_scan_specs(bond_specs(1000)), 2, 0);
  EXPECT_NO_THROW(scan::check_preview_size(short_chain.atoms, short_chain.coordinates, 2));
  const auto frame = scan::preview_frame(short_chain.atoms, short_chain.coordinates,
                                         scan::preview_values(short_chain.coordinates, 0, 2, 2));
  for (const std::size_t bond : {std::size_t{0}, std::size_t{499}, std::size_t{999}}) {
    EXPECT_NEAR(scan::distance(frame[bond], frame[bond + 1]), 1.52, 1e-9) << bond;
  }
}

}  // namespace
