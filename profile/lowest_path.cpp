#include "profile/lowest_path.hpp"

#include <algorithm>  // for std::sort
#include <cmath>      // for std::isfinite
#include <deque>
#include <limits>
#include <numeric>  // for std::iota

namespace vorm::profile {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

/// The cells around `at` (as indices), in the order of moves the tie rule names; across the
/// ends of an axis that wraps, never `at` itself.
template <class Visit>
void for_each_neighbour(const EnergyGrid& grid, std::size_t at, Visit visit) {
  const std::size_t i = at / grid.columns;
  const std::size_t j = at % grid.columns;
  const auto step = [](std::size_t k, int by, std::size_t size, bool wraps) {
    if (by < 0) return k > 0 ? k - 1 : wraps ? size - 1 : kNone;
    if (by > 0) return k + 1 < size ? k + 1 : wraps ? 0 : kNone;
    return k;
  };
  for (int di = -1; di <= 1; ++di) {
    const std::size_t ni = step(i, di, grid.rows, grid.wrap_rows);
    if (ni == kNone) continue;
    for (int dj = -1; dj <= 1; ++dj) {
      const std::size_t nj = step(j, dj, grid.columns, grid.wrap_columns);
      if (nj == kNone || (di == 0 && dj == 0)) continue;
      const std::size_t next = ni * grid.columns + nj;
      if (next != at) visit(next);
    }
  }
}

/// Sets of cells joined so far, for the lowest energy that joins the two ends.
class Joined {
 public:
  explicit Joined(std::size_t size) : parent_(size) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  }

  std::size_t root(std::size_t at) {
    while (parent_[at] != at) {
      parent_[at] = parent_[parent_[at]];
      at = parent_[at];
    }
    return at;
  }

  void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

 private:
  std::vector<std::size_t> parent_;
};

/// The lowest energy such that the cells at or below it join `from` and `to`; NaN when no
/// energy does.
double lowest_pass(const EnergyGrid& grid, std::size_t from, std::size_t to) {
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < grid.energies.size(); ++c) {
    if (std::isfinite(grid.energies[c])) order.push_back(c);
  }
  std::sort(order.begin(), order.end(), [&grid](std::size_t a, std::size_t b) {
    return grid.energies[a] < grid.energies[b] || (grid.energies[a] == grid.energies[b] && a < b);
  });
  Joined joined(grid.energies.size());
  std::vector<bool> entered(grid.energies.size(), false);
  for (const std::size_t c : order) {
    entered[c] = true;
    for_each_neighbour(grid, c, [&](std::size_t next) {
      if (entered[next]) joined.join(c, next);
    });
    if (entered[from] && entered[to] && joined.root(from) == joined.root(to)) {
      return grid.energies[c];
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

std::vector<Cell> lowest_path(const EnergyGrid& grid, Cell from, Cell to) {
  const std::size_t size = grid.rows * grid.columns;
  if (grid.rows == 0 || grid.columns == 0 || grid.energies.size() != size ||
      size / grid.rows != grid.columns || from.i >= grid.rows || from.j >= grid.columns ||
      to.i >= grid.rows || to.j >= grid.columns) {
    return {};
  }
  const std::size_t start = from.i * grid.columns + from.j;
  const std::size_t end = to.i * grid.columns + to.j;
  if (!std::isfinite(grid.energies[start]) || !std::isfinite(grid.energies[end])) return {};
  const double pass = lowest_pass(grid, start, end);
  if (!std::isfinite(pass)) return {};

  // Breadth first over the cells no higher than the pass: the fewest moves to each, and of
  // the ways with that many, the one of the least energy in all.
  std::vector<std::size_t> moves(size, kNone);
  std::vector<double> total(size, 0.0);
  std::vector<std::size_t> before(size, kNone);
  std::deque<std::size_t> queue{start};
  moves[start] = 0;
  total[start] = grid.energies[start];
  while (!queue.empty()) {
    const std::size_t at = queue.front();
    queue.pop_front();
    if (at == end) break;
    for_each_neighbour(grid, at, [&](std::size_t next) {
      const double energy = grid.energies[next];
      if (!(energy <= pass)) return;  // higher, or no energy
      const double sum = total[at] + energy;
      if (moves[next] == kNone) {
        moves[next] = moves[at] + 1;
        total[next] = sum;
        before[next] = at;
        queue.push_back(next);
      } else if (moves[next] == moves[at] + 1 && sum < total[next]) {
        total[next] = sum;
        before[next] = at;
      }
    });
  }
  std::vector<Cell> path;
  for (std::size_t at = end; at != kNone; at = before[at]) {
    path.push_back({at / grid.columns, at % grid.columns});
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::size_t highest_cell(const EnergyGrid& grid, const std::vector<Cell>& path) {
  std::size_t highest = 0;
  for (std::size_t k = 1; k < path.size(); ++k) {
    if (grid.at(path[k]) > grid.at(path[highest])) highest = k;
  }
  return highest;
}

}  // namespace vorm::profile
