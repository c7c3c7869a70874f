// The lowest path across a grid of energies: the way from one cell to another whose highest
// energy is lowest, as a reaction crosses a surface over its lowest pass. A pure function of
// the energies, apart from where they come from (an output, an xtb run) and how they are
// drawn.
#ifndef VORM_PROFILE_LOWEST_PATH_HPP
#define VORM_PROFILE_LOWEST_PATH_HPP

#include <cstddef>
#include <vector>

#include "vorm_export.h"

namespace vorm::profile {

/// A cell of a grid: its place along the first axis (i) and along the second (j), from 0.
struct Cell {
  std::size_t i = 0;
  std::size_t j = 0;

  friend bool operator==(Cell a, Cell b) { return a.i == b.i && a.j == b.j; }
  friend bool operator!=(Cell a, Cell b) { return !(a == b); }
};

/// The energies of a grid of `rows` x `columns` cells, cell (i, j) at i * columns + j. A cell
/// whose energy is no finite number cannot be entered. An axis that wraps closes on itself:
/// its last cell and its first are neighbours (a dihedral scanned once round).
struct EnergyGrid {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> energies;
  bool wrap_rows = false;     ///< along i
  bool wrap_columns = false;  ///< along j

  double at(Cell cell) const { return energies[cell.i * columns + cell.j]; }
};

/// The path from `from` to `to` whose highest energy is the lowest of all paths, each move
/// going to one of the eight cells around (across the ends of an axis that wraps): among
/// those, the one with the fewest moves; among those, the one whose energies add up to the
/// least; beyond that, the first in the order of moves i - 1, i, i + 1, each with j - 1, j,
/// j + 1. The cells from `from` to `to`, both included (`from` alone when they are the same);
/// empty when no path joins them (cells without an energy cut them apart, or either end is
/// such a cell or outside the grid, or the energies do not fill the grid).
VORM_EXPORT std::vector<Cell> lowest_path(const EnergyGrid& grid, Cell from, Cell to);

/// The position in `path` of its highest cell, the first of equal ones: the saddle a path
/// from lowest_path crosses. 0 for an empty path.
VORM_EXPORT std::size_t highest_cell(const EnergyGrid& grid, const std::vector<Cell>& path);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_LOWEST_PATH_HPP
