// A finished preview as a profile: what kintrel-profile shows of a finished Gaussian scan,
// filled from the points xtb ran, so that the preview is printed, plotted and walked by the
// same code (a grid's table, map and lowest path included).
#ifndef VORM_RUNNER_XTB_PROFILE_HPP
#define VORM_RUNNER_XTB_PROFILE_HPP

#include <string>
#include <vector>

#include "core/model.hpp"
#include "profile/profile.hpp"
#include "profile/profile_sources.hpp"
#include "runner/xtb_scan.hpp"
#include "vorm_export.h"

namespace vorm::runner {

/// The profile of `scan`, named `name`: a column per coordinate named as kintrel names its
/// variable, a point per point of the scan (its number; its frame the point's index in
/// scan.points, none for a point whose row failed; the energy xtb gave it; where xtb left
/// each coordinate), energies relative to the first point with one, and for a grid its grid:
/// the two scanned coordinates as axes with the values the scan steps them through (a
/// dihedral's counted along its way), each point at its place (step, grid step).
VORM_EXPORT profile::Profile xtb_profile(const XtbScan& scan, const std::string& name = {});

/// The points' relaxed geometries, for profile::build_xyz; a failed point's has no atoms.
VORM_EXPORT std::vector<Frame> xtb_frames(const XtbScan& scan);

/// xtb_profile and xtb_frames together, as the page of the preview draws them.
VORM_EXPORT profile::TrajectoryProfile preview_profile(const XtbScan& scan,
                                                       const std::string& name);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_XTB_PROFILE_HPP
