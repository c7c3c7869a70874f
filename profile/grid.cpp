#include "profile/grid.hpp"

#include <algorithm>  // for std::max
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "profile/detail/svg_parts.hpp"
#include "scan/coordinates.hpp"
#include "scan/gaussian_definition.hpp"
#include "scan/request_error.hpp"

namespace vorm::profile {

namespace {

namespace g16log = g16::log;

using scan::CoordinateKind;
using scan::RequestError;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// How far from a whole number of steps a point may lie: the summary prints five decimals
/// and a frozen coordinate holds its value to far less than a quarter step.
constexpr double kStepTolerance = 0.25;

/// The most places a grid may have (1024 x 1024): the lowest path keeps some 40 bytes a place,
/// and a damaged output must not make it take gigabytes.
constexpr std::size_t kMostPlaces = std::size_t{1} << 20;

/// Why the points of a scan of two coordinates lie on no grid.
struct NoGrid {
  std::string reason;
};

/// One point with the values of both coordinates.
struct Placed {
  std::size_t point = 0;  ///< index into the points
  std::array<double, 2> values{};
};

/// A change of a coordinate from one value to the next, a dihedral the short way round.
double change(const Column& column, double from, double to) {
  const double by = to - from;
  return column.spec.kind == CoordinateKind::kDihedral ? std::remainder(by, 360.0) : by;
}

/// The grid of two coordinates from the points' values, or why there is none.
class GridReader {
 public:
  GridReader(const g16log::LogJob& job, std::array<Column, 2> columns)
      : job_(job), columns_(std::move(columns)) {
    for (std::size_t a = 0; a < 2; ++a) {
      const g16log::ScanCoordinate& coordinate = job.scan_coordinates[a];
      if (coordinate.steps > 0) count_[a] = static_cast<std::size_t>(coordinate.steps) + 1;
      if (std::isfinite(coordinate.step_size) && coordinate.step_size != 0.0) {
        step_[a] = coordinate.step_size;
      }
    }
  }

  Grid read(std::vector<Point>& points) {
    const std::vector<Placed> placed = values_of(points);
    if (placed.empty() || points[placed.front().point].number != points.front().number) {
      fail("point " + std::to_string(points.front().number) + " has no values");
    }
    std::size_t fast = 0;
    for (std::size_t k = 1; k < placed.size(); ++k) {
      const bool first = changes(0, placed[k - 1], placed[k]);
      const bool second = changes(1, placed[k - 1], placed[k]);
      if (first != second) {
        fast = first ? 0 : 1;
        break;
      }
      if (first) break;
    }
    for (std::size_t a = 0; a < 2; ++a) learn_step(a, placed);

    // Each point a whole number of steps along each coordinate from the one before.
    std::vector<std::array<long, 2>> at(placed.size(), std::array<long, 2>{0, 0});
    std::vector<std::array<double, 2>> run(placed.size());
    run[0] = placed[0].values;
    std::array<long, 2> most{0, 0};
    for (std::size_t k = 1; k < placed.size(); ++k) {
      for (std::size_t a = 0; a < 2; ++a) {
        const double by = change(columns_[a], placed[k - 1].values[a], placed[k].values[a]);
        run[k][a] = run[k - 1][a] + by;
        const double steps = std::isnan(step_[a]) ? 0.0 : by / step_[a];
        const double whole = std::round(steps);
        if (std::isnan(step_[a]) ? std::fabs(by) > kChangeTolerance
                                 : std::fabs(steps - whole) > kStepTolerance) {
          fail("point " + std::to_string(points[placed[k].point].number) +
               " is not a whole number of steps of " + columns_[a].name + " (" +
               svg::short_decimal(step_[a]) + ") from point " +
               std::to_string(points[placed[k - 1].point].number));
        }
        at[k][a] = at[k - 1][a] + static_cast<long>(whole);
        most[a] = std::max(most[a], at[k][a]);
      }
    }
    settle_counts(most);
    for (std::size_t a = 0; a < 2; ++a) {
      if (count_[a] > 1 && std::isnan(step_[a])) {
        fail("the output gives no step of " + columns_[a].name);
      }
    }
    const std::size_t order[2] = {fast, 1 - fast};
    Grid grid;
    for (std::size_t axis = 0; axis < 2; ++axis) {
      const std::size_t a = order[axis];
      grid.axes[axis].column = columns_[a];
      grid.axes[axis].values.assign(count_[a], kNaN);
    }
    grid.cells.assign(count_[0] * count_[1], kNoPoint);
    for (std::size_t k = 0; k < placed.size(); ++k) {
      const long i = at[k][order[0]];
      const long j = at[k][order[1]];
      Point& point = points[placed[k].point];
      if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= grid.rows() ||
          static_cast<std::size_t>(j) >= grid.columns()) {
        fail("point " + std::to_string(point.number) + " lies outside " + shape(grid));
      }
      const Cell cell{static_cast<std::size_t>(i), static_cast<std::size_t>(j)};
      std::size_t& there = grid.cells[cell.i * grid.columns() + cell.j];
      if (there != kNoPoint) {
        fail("points " + std::to_string(points[there].number) + " and " +
             std::to_string(point.number) + " fall on the same place");
      }
      there = placed[k].point;
      point.cell = cell;
      double& first_i = grid.axes[0].values[cell.i];
      if (std::isnan(first_i)) first_i = run[k][order[0]];
      double& first_j = grid.axes[1].values[cell.j];
      if (std::isnan(first_j)) first_j = run[k][order[1]];
    }
    for (std::size_t axis = 0; axis < 2; ++axis) {
      Axis& line = grid.axes[axis];
      const double step = step_[order[axis]];
      for (std::size_t k = 0; k < line.values.size(); ++k) {
        if (std::isnan(line.values[k]))
          line.values[k] = run[0][order[axis]] + step * static_cast<double>(k);
      }
      // Once round: the step after the last value comes back to the first.
      const double span = std::fabs(step) * static_cast<double>(line.values.size());
      line.wraps = line.column.spec.kind == CoordinateKind::kDihedral && line.values.size() > 2 &&
                   span >= 360.0 - 0.5 * std::fabs(step) && span <= 360.0 + 1.5 * std::fabs(step);
    }
    return grid;
  }

 private:
  /// Values of a coordinate closer than this are the same value.
  static constexpr double kChangeTolerance = 1e-3;

  [[noreturn]] static void fail(const std::string& reason) { throw NoGrid{reason}; }

  std::string shape(const Grid& grid) const {
    return grid.axes[0].column.name + " (" + std::to_string(grid.rows()) + " values) x " +
           grid.axes[1].column.name + " (" + std::to_string(grid.columns()) + " values)";
  }

  /// The values of each axis: as the input gives them, else what makes the scan's count of
  /// points ("on scan point K out of N") with the other, else as many as the points reach.
  /// Their product is the scan's count, so that a grid takes no more room than its points.
  void settle_counts(const std::array<long, 2>& most) {
    std::size_t total = 0;
    for (const g16log::LogFrame& frame : job_.frames) {
      total = std::max(total, static_cast<std::size_t>(std::max(frame.scan_point_count, 0)));
    }
    for (std::size_t a = 0; a < 2; ++a) {
      const std::size_t other = count_[1 - a];
      if (count_[a] == 0 && other > 0 && total % other == 0) count_[a] = total / other;
    }
    for (std::size_t a = 0; a < 2; ++a) {
      if (count_[a] == 0) count_[a] = static_cast<std::size_t>(most[a]) + 1;
    }
    const std::string made = columns_[0].name + " (" + std::to_string(count_[0]) + " values) x " +
                             columns_[1].name + " (" + std::to_string(count_[1]) + " values)";
    if (total == 0 || count_[0] > total || count_[1] > total / count_[0] ||
        (count_[0] * count_[1] != total)) {
      fail(made + " is not the scan's " + std::to_string(total) + " points");
    }
    if (total > kMostPlaces) {
      fail(made + " has more than " + std::to_string(kMostPlaces) + " places");
    }
  }

  bool changes(std::size_t a, const Placed& from, const Placed& to) const {
    return std::fabs(change(columns_[a], from.values[a], to.values[a])) > kChangeTolerance;
  }

  /// The step of a coordinate the input does not give: its first change.
  void learn_step(std::size_t a, const std::vector<Placed>& placed) {
    if (!std::isnan(step_[a])) return;
    for (std::size_t k = 1; k < placed.size(); ++k) {
      if (changes(a, placed[k - 1], placed[k])) {
        step_[a] = change(columns_[a], placed[k - 1].values[a], placed[k].values[a]);
        return;
      }
    }
  }

  /// The points with both values: the summary's, else measured on the point's geometry.
  std::vector<Placed> values_of(const std::vector<Point>& points) const {
    const g16log::ScanSummary& summary = job_.scan_summary;
    std::vector<std::pair<int, const g16log::ScanSummaryPoint*>> summarised;
    for (const g16log::ScanSummaryPoint& point : summary.points) {
      summarised.emplace_back(point.number, &point);
    }
    std::stable_sort(summarised.begin(), summarised.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Placed> placed;
    for (std::size_t p = 0; p < points.size(); ++p) {
      Placed one;
      one.point = p;
      const auto found =
          std::lower_bound(summarised.begin(), summarised.end(), points[p].number,
                           [](const auto& entry, int wanted) { return entry.first < wanted; });
      for (std::size_t a = 0; a < 2; ++a) {
        one.values[a] = found != summarised.end() && found->first == points[p].number
                            ? summary.value(*found->second, columns_[a].name)
                            : kNaN;
      }
      if ((std::isnan(one.values[0]) || std::isnan(one.values[1])) && points[p].frame) {
        const Geometry geometry = g16log::to_geometry(job_, *points[p].frame);
        for (std::size_t a = 0; a < 2; ++a) {
          one.values[a] = scan::coordinate_value(geometry.atoms, columns_[a].spec);
        }
      }
      if (std::isfinite(one.values[0]) && std::isfinite(one.values[1])) placed.push_back(one);
    }
    return placed;
  }

  const g16log::LogJob& job_;
  std::array<Column, 2> columns_;
  std::array<std::size_t, 2> count_{0, 0};
  std::array<double, 2> step_{kNaN, kNaN};
};

}  // namespace

std::optional<Grid> output_grid(const g16log::LogJob& job, std::vector<Point>& points,
                                std::vector<std::string>& warnings) {
  if (job.scan != g16log::ScanKind::kRelaxed || job.scan_coordinates.size() != 2 ||
      points.empty()) {
    return std::nullopt;
  }
  const auto& coordinates = job.scan_coordinates;
  const std::string together = coordinates[0].name + " and " + coordinates[1].name +
                               " are scanned together, but their points do not lie on a grid: ";
  const std::string list = "; the points are shown as a list";
  std::array<Column, 2> columns;
  for (std::size_t a = 0; a < 2; ++a) {
    const std::optional<scan::ScanSpec> spec =
        scan::parse_gaussian_definition(coordinates[a].definition);
    bool known = spec.has_value();
    for (const int atom : known ? scan::spec_atoms(*spec) : std::vector<int>()) {
      known = known && static_cast<std::size_t>(atom) <= job.elements.size();
    }
    if (!known) {
      warnings.push_back(together + coordinates[a].name + " (" + coordinates[a].definition +
                         ") is no bond, angle or dihedral of the job's atoms" + list);
      return std::nullopt;
    }
    columns[a] = Column{coordinates[a].name, *spec, true};
  }
  std::vector<Point> placed = points;
  try {
    Grid grid = GridReader(job, columns).read(placed);
    points = std::move(placed);
    return grid;
  } catch (const NoGrid& no) {
    warnings.push_back(together + no.reason + list);
    return std::nullopt;
  }
}

EnergyGrid energy_grid(const Profile& profile) {
  EnergyGrid energies;
  if (!profile.grid) return energies;
  const Grid& grid = *profile.grid;
  energies.rows = grid.rows();
  energies.columns = grid.columns();
  energies.wrap_rows = grid.axes[0].wraps;
  energies.wrap_columns = grid.axes[1].wraps;
  energies.energies.assign(grid.cells.size(), kNaN);
  for (std::size_t c = 0; c < grid.cells.size(); ++c) {
    if (grid.cells[c] == kNoPoint) continue;
    const double energy = profile.points[grid.cells[c]].energy;
    if (usable_energy(energy)) energies.energies[c] = energy;
  }
  return energies;
}

std::optional<GridPath> grid_path(const Profile& profile, std::optional<int> from_point,
                                  std::optional<int> to_point) {
  if (!profile.grid) throw RequestError("No grid: the scan does not step two coordinates at once");
  const Grid& grid = *profile.grid;
  std::vector<std::size_t> placed;
  for (std::size_t p = 0; p < profile.points.size(); ++p) {
    if (profile.points[p].cell) placed.push_back(p);
  }
  if (placed.empty()) throw RequestError("No grid: the scan does not step two coordinates at once");
  const int first = profile.points[placed.front()].number;
  const int last = profile.points[placed.back()].number;
  const auto end = [&](std::optional<int> number, const char* argument, const char* verb,
                       std::size_t fallback) {
    if (!number) return fallback;
    for (const std::size_t p : placed) {
      if (profile.points[p].number != *number) continue;
      if (!usable_energy(profile.points[p].energy)) {
        throw RequestError(std::string(argument) + " " + std::to_string(*number) +
                               " has no energy; no path " + verb + " there",
                           argument);
      }
      return p;
    }
    throw RequestError(std::string(argument) + " " + std::to_string(*number) +
                           " is no point of the grid (its points are numbered " +
                           std::to_string(first) + " to " + std::to_string(last) + ")",
                       argument);
  };
  const std::size_t from = end(from_point, "from_point", "starts", placed.front());
  const std::size_t to = end(to_point, "to_point", "ends", placed.back());
  const EnergyGrid energies = energy_grid(profile);
  const std::vector<Cell> cells =
      lowest_path(energies, *profile.points[from].cell, *profile.points[to].cell);
  if (cells.empty()) return std::nullopt;
  GridPath path;
  for (const Cell& cell : cells) path.points.push_back(*grid.point_at(cell));
  path.saddle = path.points[highest_cell(energies, cells)];
  return path;
}

std::optional<std::size_t> nearest_with_geometry(const Profile& profile, const GridPath& path) {
  std::size_t saddle = 0;
  while (saddle < path.points.size() && path.points[saddle] != path.saddle) ++saddle;
  for (std::size_t away = 0; away < path.points.size(); ++away) {
    if (away <= saddle && profile.points[path.points[saddle - away]].frame) {
      return path.points[saddle - away];
    }
    if (saddle + away < path.points.size() && profile.points[path.points[saddle + away]].frame) {
      return path.points[saddle + away];
    }
  }
  return std::nullopt;
}

}  // namespace vorm::profile
