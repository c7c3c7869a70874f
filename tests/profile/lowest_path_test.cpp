// The lowest path across hand-made grids whose answer can be seen: a wall with one gap, a
// ridge crossed at its lowest point, a dihedral that wraps round across 180 degrees, ties.
#include "profile/lowest_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vorm::profile::Cell;
using vorm::profile::EnergyGrid;
using vorm::profile::highest_cell;
using vorm::profile::lowest_path;

/// A grid drawn as text: one line per i, its energies along j; "." for a cell without one.
EnergyGrid drawn(const std::vector<std::string>& rows, bool wrap_rows = false,
                 bool wrap_columns = false) {
  EnergyGrid grid;
  grid.rows = rows.size();
  grid.wrap_rows = wrap_rows;
  grid.wrap_columns = wrap_columns;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::size_t columns = 0;
    for (std::string word; in >> word; ++columns) {
      grid.energies.push_back(word == "." ? std::numeric_limits<double>::quiet_NaN()
                                          : std::stod(word));
    }
    grid.columns = columns;
  }
  return grid;
}

std::string text(const std::vector<Cell>& path) {
  std::string out;
  for (const Cell& cell : path) {
    out += (out.empty() ? "" : " ") + std::to_string(cell.i) + "," + std::to_string(cell.j);
  }
  return out;
}

struct PathCase {
  const char* name;
  EnergyGrid grid;
  Cell from;
  Cell to;
  const char* path;  ///< the cells "i,j" in order; empty for no path
  double saddle;     ///< the highest energy on it
};

}  // namespace

TEST(LowestPath, CrossesWhereTheHighestEnergyIsLowest) {
  const PathCase cases[] = {
      // Only the gap at the bottom of the wall lets a path through; it is the saddle.
      {"a wall with one gap",
       drawn({"1 1 9 1 1",  //
              "1 1 9 1 1",  //
              "1 1 9 1 1",  //
              "1 1 3 1 1"}),
       {0, 0},
       {0, 4},
       "0,0 1,0 2,1 3,2 2,3 1,3 0,4",
       3.0},
      // Straight across the ridge is 6; round by its lowest point, 4.
      {"a ridge crossed at its lowest point",
       drawn({"1 1 6 1 1",  //
              "1 1 6 1 1",  //
              "1 1 5 1 1",  //
              "1 1 4 1 1",  //
              "2 2 7 2 2"}),
       {0, 0},
       {0, 4},
       "0,0 1,0 2,1 3,2 2,3 1,3 0,4",
       4.0},
      // Diagonal moves count as one: the corner is two moves away, not four.
      {"diagonal moves", drawn({"1 1 1", "1 1 1", "1 1 1"}), {0, 0}, {2, 2}, "0,0 1,1 2,2", 1.0},
      {"a path of one cell", drawn({"1 2", "3 4"}), {1, 0}, {1, 0}, "1,0", 3.0},
      // Cells without an energy cannot be entered, however low the rest.
      {"around cells without an energy",
       drawn({"1 . 1",  //
              "1 . 1",  //
              "5 8 1"}),
       {0, 0},
       {0, 2},
       "0,0 1,0 2,1 1,2 0,2",
       8.0},
      {"cut apart by cells without an energy", drawn({"1 . 1", "1 . 1"}), {0, 0}, {1, 2}, "", 0},
      {"from a cell without an energy", drawn({". 1", "1 1"}), {0, 0}, {1, 1}, "", 0},
      {"to a cell outside the grid", drawn({"1 1", "1 1"}), {0, 0}, {0, 2}, "", 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cell> path = lowest_path(c.grid, c.from, c.to);
    EXPECT_EQ(text(path), c.path);
    if (!path.empty()) {
      EXPECT_EQ(path.front(), c.from);
      EXPECT_EQ(path.back(), c.to);
      EXPECT_EQ(c.grid.at(path[highest_cell(c.grid, path)]), c.saddle);
    }
  }
}

// A dihedral scanned once round in steps of 30 degrees, -150 to 180 along i: the barrier
// sits at 0, so from -120 to 150 the low way runs across +-180, three moves; without the
// wrap it must climb over the barrier.
TEST(LowestPath, WrapsRoundADihedralThatGoesOnceRound) {
  std::vector<std::string> rows;
  for (int k = 0; k < 12; ++k) {
    const double degrees = -150.0 + 30.0 * k;
    rows.push_back(std::to_string(5.0 + 5.0 * std::cos(degrees * std::acos(-1.0) / 180.0)) + " 20");
  }
  const Cell from{1, 0};
  const Cell to{10, 0};
  const EnergyGrid round = drawn(rows, true, false);
  EXPECT_EQ(text(lowest_path(round, from, to)), "1,0 0,0 11,0 10,0");
  const EnergyGrid open = drawn(rows, false, false);
  const std::vector<Cell> over = lowest_path(open, from, to);
  ASSERT_EQ(over.size(), 10u);
  EXPECT_EQ(over[highest_cell(open, over)], (Cell{5, 0}));  // the barrier at 0 degrees

  // Along j as well, and diagonally across both ends at once.
  const EnergyGrid torus = drawn({"1 9 9 1",  //
                                  "9 9 9 9",  //
                                  "9 9 9 9",  //
                                  "2 9 9 1"},
                                 true, true);
  EXPECT_EQ(text(lowest_path(torus, {0, 0}, {0, 3})), "0,0 0,3");
  EXPECT_EQ(text(lowest_path(torus, {0, 3}, {3, 0})), "0,3 3,0");
  EXPECT_EQ(text(lowest_path(torus, {3, 0}, {0, 3})), "3,0 0,3");
}

TEST(LowestPath, BreaksTiesByMovesThenByEnergyThenByAFixedOrder) {
  const PathCase cases[] = {
      // Both ways top out at 5; the one above takes two moves, the one below four, though
      // its energies add up to less.
      {"fewer moves",
       drawn({"1 5 1",    //
              "-3 9 -3",  //
              "9 5 9"}),
       {0, 0},
       {0, 2},
       "0,0 0,1 0,2",
       5.0},
      // Both ways top out at 5, at their ends, in two moves; the one through 2 adds up to
      // less than the one through 4.
      {"less energy in all",
       drawn({"5 4 5",  //
              "9 2 9",  //
              "9 9 9"}),
       {0, 0},
       {0, 2},
       "0,0 1,1 0,2",
       5.0},
      // Flat: every way of two moves is as good; the order of moves picks.
      {"a fixed order of moves",
       drawn({"1 1 1", "1 1 1", "1 1 1"}),
       {0, 0},
       {0, 2},
       "0,0 0,1 0,2",
       1.0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cell> path = lowest_path(c.grid, c.from, c.to);
    EXPECT_EQ(text(path), c.path);
    EXPECT_EQ(c.grid.at(path[highest_cell(c.grid, path)]), c.saddle);
    EXPECT_EQ(text(lowest_path(c.grid, c.from, c.to)), c.path);  // the same every time
  }
}

TEST(LowestPath, SaddleIsTheFirstOfEqualHighestCells) {
  const EnergyGrid grid = drawn({"1 4 2 4 1"});
  const std::vector<Cell> path = lowest_path(grid, {0, 0}, {0, 4});
  ASSERT_EQ(path.size(), 5u);
  EXPECT_EQ(highest_cell(grid, path), 1u);
  EXPECT_EQ(highest_cell(grid, {}), 0u);
}

TEST(LowestPath, RefusesEnergiesThatDoNotFillTheGrid) {
  EnergyGrid grid = drawn({"1 1", "1 1"});
  grid.energies.pop_back();
  EXPECT_TRUE(lowest_path(grid, {0, 0}, {0, 1}).empty());
  EXPECT_TRUE(lowest_path(EnergyGrid{}, {0, 0}, {0, 0}).empty());
}

// Against the plainest reckoning on random grids: for each energy in turn from the lowest,
// are the ends joined by cells no higher (breadth first)? The first that joins them is the
// path's highest energy, and the breadth-first count of moves under it is the path's.
TEST(LowestPath, AgreesWithAThresholdSearchOnRandomGrids) {
  unsigned seed = 12345u;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fffu;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    EnergyGrid grid;
    grid.rows = 1 + next() % 6;
    grid.columns = 1 + next() % 6;
    grid.wrap_rows = next() % 2 == 0;
    grid.wrap_columns = next() % 2 == 0;
    for (std::size_t c = 0; c < grid.rows * grid.columns; ++c) {
      grid.energies.push_back(next() % 7 == 0 ? std::numeric_limits<double>::quiet_NaN()
                                              : static_cast<double>(next() % 10));
    }
    const Cell from{next() % grid.rows, next() % grid.columns};
    const Cell to{next() % grid.rows, next() % grid.columns};
    // Moves from `from` to every cell over cells no higher than `limit`; -1 where none.
    const auto moves = [&grid, from, to](double limit) {
      std::vector<int> count(grid.energies.size(), -1);
      std::vector<Cell> frontier;
      if (grid.at(from) <= limit) {
        count[from.i * grid.columns + from.j] = 0;
        frontier.push_back(from);
      }
      for (int step = 1; !frontier.empty(); ++step) {
        std::vector<Cell> reached;
        for (const Cell& at : frontier) {
          for (int di = -1; di <= 1; ++di) {
            for (int dj = -1; dj <= 1; ++dj) {
              const long i = static_cast<long>(at.i) + di;
              const long j = static_cast<long>(at.j) + dj;
              const long rows = static_cast<long>(grid.rows);
              const long columns = static_cast<long>(grid.columns);
              if ((!grid.wrap_rows && (i < 0 || i >= rows)) ||
                  (!grid.wrap_columns && (j < 0 || j >= columns))) {
                continue;
              }
              const Cell cell{static_cast<std::size_t>((i + rows) % rows),
                              static_cast<std::size_t>((j + columns) % columns)};
              int& seen = count[cell.i * grid.columns + cell.j];
              if (seen >= 0 || !(grid.at(cell) <= limit)) continue;
              seen = step;
              reached.push_back(cell);
            }
          }
        }
        frontier = reached;
      }
      return count[to.i * grid.columns + to.j];
    };
    std::vector<double> levels;
    for (const double e : grid.energies) {
      if (std::isfinite(e)) levels.push_back(e);
    }
    std::sort(levels.begin(), levels.end());
    double pass = std::numeric_limits<double>::quiet_NaN();
    for (const double level : levels) {
      if (moves(level) >= 0) {
        pass = level;
        break;
      }
    }
    const std::vector<Cell> path = lowest_path(grid, from, to);
    if (std::isnan(pass)) {
      EXPECT_TRUE(path.empty());
      continue;
    }
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(grid.at(path[highest_cell(grid, path)]), pass);
    EXPECT_EQ(static_cast<int>(path.size()) - 1, moves(pass));
    EXPECT_EQ(path.front(), from);
    EXPECT_EQ(path.back(), to);
  }
}
