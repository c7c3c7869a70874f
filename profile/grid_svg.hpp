// The map of a grid's energies that kintrel-profile writes with --svg for a scan of two
// coordinates at once.
#ifndef VORM_PROFILE_GRID_SVG_HPP
#define VORM_PROFILE_GRID_SVG_HPP

#include <string>

#include "profile/grid.hpp"
#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// An SVG 1.1 heat map of `profile.grid`: one cell per place, coloured by the point's relative
/// energy on viridis (perceptually uniform, dark for low, yellow for high) with its colour bar
/// in kcal/mol; contour lines at a round interval (1, 2 or 5 times a power of ten, about eight
/// of them); hatched cells where the scan has no point or the point no usable energy; the
/// first axis across, the second up, each labelled with the coordinate's name, definition and
/// unit ("D1 = D(4,1,2,3) (degrees)"), ticks of a dihedral at multiples of 60 degrees; the
/// lowest point ringed; `path` (when given) drawn through its cells and its saddle marked;
/// `profile.name` as title and `profile.warning` under it. Each cell says its point, place
/// and energy when pointed at (its title). Empty without a grid.
VORM_EXPORT std::string build_grid_svg(const Profile& profile, const GridPath* path);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_GRID_SVG_HPP
