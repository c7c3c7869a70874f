#include "tool/grid_lines.hpp"

#include <algorithm>  // for std::min
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kintrel {

using namespace vorm::profile;

namespace {

/// "from point 1 to point 6": the ends of a grid's path as --from and --to (or their
/// defaults, the first and the last point) give them.
std::string path_ends(const Profile& profile, std::optional<int> from, std::optional<int> to) {
  const Point* first = nullptr;
  const Point* last = nullptr;
  for (const Point& point : profile.points) {
    if (!point.cell) continue;
    if (first == nullptr) first = &point;
    last = &point;
  }
  return "from point " + std::to_string(from ? *from : first->number) + " to point " +
         std::to_string(to ? *to : last->number);
}

}  // namespace

std::string grid_line(const Grid& grid) {
  return "grid: " + grid.axes[0].column.name + " (" + std::to_string(grid.rows()) + " values) x " +
         grid.axes[1].column.name + " (" + std::to_string(grid.columns()) + " values)\n";
}

std::string grid_point(const Point& point) {
  std::string text = "point " + std::to_string(point.number);
  if (point.cell) {
    text +=
        " (" + std::to_string(point.cell->i + 1) + ", " + std::to_string(point.cell->j + 1) + ")";
  }
  return text;
}

std::string no_path(const Profile& profile, std::optional<int> from, std::optional<int> to) {
  return "No path " + path_ends(profile, from, to) + ": points without an energy part them";
}

std::string path_lines(const Profile& profile, const std::optional<GridPath>& path,
                       std::optional<int> from, std::optional<int> to) {
  if (!path) {
    return "path: none " + path_ends(profile, from, to) + " (points without an energy part them)\n";
  }
  std::string text = "path:";
  for (std::size_t k = 0; k < path->points.size(); ++k) {
    text += (k ? " -> " : " ") + std::to_string(profile.points[path->points[k]].number);
  }
  const std::size_t moves = path->points.size() - 1;
  text += " (" + std::to_string(moves) + (moves == 1 ? " move)\n" : " moves)\n");
  const Point& saddle = profile.points[path->saddle];
  const Point& from_point = profile.points[path->points.front()];
  text += "saddle: " + grid_point(saddle) + ", " + fixed(saddle.energy, 8) + " Eh, " +
          fixed((saddle.energy - from_point.energy) * kHartreeInKcalPerMol, 2) +
          " kcal/mol above point " + std::to_string(from_point.number) + "\n";
  return text;
}

std::string left_out(const Profile& written, const std::string& file, bool grid) {
  std::vector<int> numbers;
  for (const Point& point : written.points) {
    if (!point.frame) numbers.push_back(point.number);
  }
  if (numbers.empty()) return std::string();
  constexpr std::size_t kNamed = 10;
  std::string named;
  const std::size_t shown = std::min(numbers.size(), kNamed);
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) named += k + 1 == shown && numbers.size() <= kNamed ? " and " : ", ";
    named += std::to_string(numbers[k]);
  }
  if (numbers.size() > kNamed) {
    named += " and " + std::to_string(numbers.size() - kNamed) + " more";
  }
  const std::string whose = grid ? "the path's " : "";
  return (numbers.size() == 1 ? whose + "point " + named + " has"
                              : whose + "points " + named + " have") +
         " no geometry in " + file + "; the XYZ " + (grid ? "path" : "file") + " leaves " +
         (numbers.size() == 1 ? "it" : "them") + " out";
}

}  // namespace kintrel
