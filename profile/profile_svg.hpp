// The plot of a profile that kintrel-profile writes with --svg.
#ifndef VORM_PROFILE_PROFILE_SVG_HPP
#define VORM_PROFILE_PROFILE_SVG_HPP

#include <cstddef>
#include <optional>
#include <string>

#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// An SVG 1.1 plot of the relative energy against the first column, or against the point
/// number without columns: axes with ticks, units and labels (the x axis names the coordinate
/// by its atoms, axis_name), the points joined in order, points that did not converge as open
/// red circles, the transition-state guess ringed, `profile.name` as title and
/// `profile.warning` on a line under it. A dihedral is drawn without jumps where it passes
/// 180 degrees, on an axis that spans its run with ticks every 30, 60 or 90 degrees. No label
/// crosses an axis or another label (as far as the widths the plot reckons with its fonts
/// go), and no number reads "-0".
VORM_EXPORT std::string build_svg(const Profile& profile, std::optional<std::size_t> tsGuess);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_SVG_HPP
