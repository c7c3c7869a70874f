// The grid of a scan of two coordinates at once, and the lowest path across it. An output's
// grid is read from its points' values: which coordinate changes between one point and the
// next, by how many steps; nothing is assumed of the order Gaussian takes them in. The path
// is lowest_path on the grid's energies, whatever filled the grid.
#ifndef VORM_PROFILE_GRID_HPP
#define VORM_PROFILE_GRID_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/lowest_path.hpp"
#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// The grid of a relaxed scan that steps two coordinates (two "S" lines of a ModRedundant
/// section, two GICs with NSteps), each point placed at its cell (Point::cell). `points` are
/// the job's (select_points). A point's values are those of the scan's summary where it has
/// them, else measured on its geometry. The first point is the start of both axes; each next
/// point lies a whole number of steps (the input's step, else the first change seen) from the
/// one before along each coordinate, a dihedral taken the short way round; the coordinate that
/// changes first runs fastest and is the first axis. An axis has the values the input gives
/// it (steps + 1), else as many as the points reach; its values are those of its first point
/// at each place. Nothing for a scan of one coordinate (or of more than two), and nothing with
/// one warning line (without a prefix) in `warnings` when the points do not lie on a grid:
/// "D1 and D5 are scanned together, but their points do not lie on a grid: REASON; the points
/// are shown as a list", REASON one of "point 8 is not a whole number of steps of D1 (8) from
/// point 7", "point 8 lies outside D1 (3 values) x D5 (2 values)", "points 4 and 7 fall on the
/// same place", "point 1 has no values", "D5 (X(1,2)) is no bond, angle or dihedral of the
/// job's atoms", "the output gives no step of D5", "D1 (3 values) x D5 (3 values) is not the
/// scan's 6 points" (the count "on scan point K out of N" gives; a grid never takes more room
/// than that), "D1 (1100 values) x D5 (1100 values) has more than 1048576 places".
VORM_EXPORT std::optional<Grid> output_grid(const g16::log::LogJob& job, std::vector<Point>& points,
                                            std::vector<std::string>& warnings);

/// The grid's energies in Hartree for lowest_path: NaN for an empty cell and for a point
/// without a usable_energy; an axis that wraps wraps. Empty (no rows) without a grid.
VORM_EXPORT EnergyGrid energy_grid(const Profile& profile);

/// A path across a profile's grid.
struct GridPath {
  std::vector<std::size_t> points;  ///< indices into Profile::points, from its first end
  std::size_t saddle = 0;           ///< index into Profile::points of its highest point
};

/// The lowest path (lowest_path) from point number `from_point` to point number `to_point`,
/// by default the first and the last point of the grid; nothing when no path joins them.
/// Throws scan::RequestError "No grid: the scan does not step two coordinates at once",
/// "from_point 9 is no point of the grid (its points are numbered 1 to 6)" (argument
/// "from_point"; "to_point" the same), "from_point 3 has no energy; no path starts there",
/// "to_point 3 has no energy; no path ends there".
VORM_EXPORT std::optional<GridPath> grid_path(const Profile& profile,
                                              std::optional<int> from_point = std::nullopt,
                                              std::optional<int> to_point = std::nullopt);

/// The point of `path` nearest its saddle (fewest moves along the path; of two as near, the
/// one towards its start) that has a geometry; nothing when none has.
VORM_EXPORT std::optional<std::size_t> nearest_with_geometry(const Profile& profile,
                                                             const GridPath& path);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_GRID_HPP
