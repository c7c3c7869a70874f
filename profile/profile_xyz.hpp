// The points of a profile as the multi-frame XYZ file kintrel-profile writes with --xyz.
#ifndef VORM_PROFILE_PROFILE_XYZ_HPP
#define VORM_PROFILE_PROFILE_XYZ_HPP

#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/log_reader.hpp"
#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// The points that have a geometry (Point::frame, an index into job.frames) as a multi-frame
/// XYZ text. Each comment line holds the energy and the
/// convergence values in the form the XYZ reader reads back ("E=-382.308116734 MaxF=..."),
/// then "point=K converged=yes|no|-" (converged_text) and "NAME=value" for every
/// column. A point whose energy is no finite number has it as printf writes it ("E=nan",
/// "E=inf"), which the XYZ reader takes for no energy and trajectory_points reads back.
VORM_EXPORT std::string build_xyz(const g16::log::LogJob& job, const Profile& profile);

/// The same for points whose `frame` is an index into `frames` (an XYZ trajectory, xtb's path).
VORM_EXPORT std::string build_xyz(const std::vector<Frame>& frames, const Profile& profile);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_XYZ_HPP
