// The map of a grid: a cell per place coloured on viridis, hatched where there is no energy,
// contours, the path and its saddle, axes named with their definitions, dihedral ticks at
// multiples of 60 degrees, and its size for a grid of 46 x 46.
#include "profile/grid_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/grid.hpp"
#include "support/test_support.hpp"

namespace {

namespace profile = vorm::profile;
namespace g16log = vorm::g16::log;

profile::Profile gridProfileOf(const char* fixture) {
  const g16log::LogJob job = g16log::parse_log_file(vorm_test::sourcePath(fixture)).jobs.at(0);
  profile::Profile p;
  p.name = "grid.log";
  p.points = profile::select_points(job);
  std::vector<std::string> warnings;
  p.grid = profile::output_grid(job, p.points, warnings);
  p.columns = profile::scan_columns(job);
  profile::measure(job, p.columns, p.points);
  p.relative = profile::relative_energies(p.points, profile::Reference::kFirst);
  return p;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The texts of the group of class `name`.
std::vector<std::string> labels(const std::string& svg, const std::string& name) {
  const std::size_t start = svg.find("<g class=\"" + name + "\"");
  const std::string group = svg.substr(start, svg.find("</g>", start) - start);
  std::vector<std::string> found;
  const std::regex text(R"(<text[^>]*>([^<]*)</text>)");
  for (std::sregex_iterator it(group.begin(), group.end(), text), end; it != end; ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

}  // namespace

// By hand: the lowest cell (point 1, 0 kcal/mol) is viridis's first colour, the highest
// (point 3, 4 kcal/mol) its last, point 5 (0.5) an eighth of the way along.
TEST(GridSvg, ColoursEachCellByItsEnergy) {
  const profile::Profile p = gridProfileOf("tests/fixtures/profile/bifluoride_grid.log");
  const std::optional<profile::GridPath> path = profile::grid_path(p);
  const std::string svg = profile::build_grid_svg(p, &*path);
  EXPECT_EQ(count(svg, "<title>point "), 6u);
  EXPECT_NE(svg.find("fill=\"#440154\"><title>point 1 (1, 1): 0.00 kcal/mol</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("fill=\"#fde725\"><title>point 3 (3, 1): 4.00 kcal/mol</title>"),
            std::string::npos);
  // 0.5 / 4 of the way: between the first stop and the second.
  EXPECT_NE(svg.find("fill=\"#472c7a\"><title>point 5 (2, 2): 0.50 kcal/mol</title>"),
            std::string::npos);
  EXPECT_EQ(count(svg, "url(#no-energy)\"><title>"), 0u);
  EXPECT_NE(svg.find("<text class=\"x-label\""), std::string::npos);
  EXPECT_NE(svg.find(">R1 = R(1,2) (\u00c5)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">R2 = R(2,3) (\u00c5)</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "<path class=\"contour\""), 7u);  // 0.5 to 3.5 every 0.5
  EXPECT_EQ(labels(svg, "legend"),
            (std::vector<std::string>{"lowest path", "saddle (point 6)", "lowest (point 1)",
                                      "contours every 0.5 kcal/mol"}));
  EXPECT_NE(svg.find("<title>saddle: point 6</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>lowest: point 1</title>"), std::string::npos);
  EXPECT_EQ(labels(svg, "colour-bar"),
            (std::vector<std::string>{"kcal/mol", "0", "1", "2", "3", "4"}));
  // Without a path, no path and no saddle.
  const std::string bare = profile::build_grid_svg(p, nullptr);
  EXPECT_EQ(bare.find("class=\"path\""), std::string::npos);
  EXPECT_EQ(bare.find("class=\"saddle\""), std::string::npos);
  profile::Profile line = p;
  line.grid.reset();
  EXPECT_EQ(profile::build_grid_svg(line, nullptr), "");
}

TEST(GridSvg, HatchesPlacesWithoutAnEnergy) {
  const profile::Profile p = gridProfileOf("tests/fixtures/profile/bifluoride_grid_stopped.log");
  const std::string svg = profile::build_grid_svg(p, nullptr);
  EXPECT_EQ(count(svg, "fill=\"url(#no-energy)\"><title>no point ("), 2u);
  EXPECT_NE(svg.find("<title>no point (2, 2)</title>"), std::string::npos);
  const std::vector<std::string> legend = labels(svg, "legend");
  EXPECT_EQ(legend.back(), "no energy");
}

TEST(GridSvg, TicksDihedralsAtMultiplesOfSixty) {
  const profile::Profile p = gridProfileOf("tests/fixtures/profile/trioxidane_grid_trimmed.log.gz");
  const std::string svg = profile::build_grid_svg(p, nullptr);
  EXPECT_EQ(labels(svg, "x-axis"),
            (std::vector<std::string>{"60", "120", "180", "240", "300", "360"}));
  EXPECT_EQ(labels(svg, "y-axis"),
            (std::vector<std::string>{"0", "60", "120", "180", "240", "300"}));
  EXPECT_NE(svg.find(">D1 = D(1,2,3,4) (degrees)</text>"), std::string::npos);
}

// Two dihedrals of 46 values each, as a scan of 8-degree steps once round makes them, every
// point with an energy and a path across: under 1 MB.
TEST(GridSvg, MapsA46By46GridInUnderAMegabyte) {
  profile::Profile p;
  p.name = "scan_2D.out";
  p.grid.emplace();
  profile::Grid& grid = *p.grid;
  for (std::size_t a = 0; a < 2; ++a) {
    grid.axes[a].column = {a == 0 ? "D1" : "D5", vorm::scan::parse_coordinate_spec("1-2-3-4"),
                           true};
    for (int k = 0; k < 46; ++k) grid.axes[a].values.push_back(38.3 + 8.0 * k);
    grid.axes[a].wraps = true;
  }
  for (std::size_t i = 0; i < 46; ++i) {
    for (std::size_t j = 0; j < 46; ++j) {
      profile::Point point;
      point.number = static_cast<int>(p.points.size()) + 1;
      point.cell = profile::Cell{i, j};
      const double a = grid.axes[0].values[i] * std::acos(-1.0) / 180.0;
      const double b = grid.axes[1].values[j] * std::acos(-1.0) / 180.0;
      point.energy = -167.2 + 0.004 * (std::cos(a) + std::cos(2.0 * b) + 0.5 * std::cos(a - b));
      point.converged = true;
      grid.cells.push_back(p.points.size());
      p.points.push_back(point);
    }
  }
  p.relative = profile::relative_energies(p.points, profile::Reference::kLowest);
  const std::optional<profile::GridPath> path = profile::grid_path(p, 1, 1058);
  ASSERT_TRUE(path.has_value());
  const std::string svg = profile::build_grid_svg(p, &*path);
  EXPECT_EQ(count(svg, "<title>point "), 2116u);
  EXPECT_LT(svg.size(), 1000000u) << svg.size();
}
