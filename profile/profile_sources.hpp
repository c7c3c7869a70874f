// A profile as kintrel-profile and Python make it from a whole source: one job of a Gaussian
// output, or an XYZ trajectory whose comment lines give energies; and the profile of a scan
// planned by kintrel, its interpolated structures without energies. The steps are profile's
// (select_points, scan_columns, spec_columns, measure, relative_energies); here they are put
// together once, with the checks that come with them.
#ifndef VORM_PROFILE_PROFILE_SOURCES_HPP
#define VORM_PROFILE_PROFILE_SOURCES_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/log_reader.hpp"
#include "profile/profile.hpp"
#include "scan/gic_scan.hpp"
#include "vorm_export.h"
#include "xyz/xyz_reader.hpp"

namespace vorm::profile {

/// The profile of job `job` (0-based) of an output read from `path`: named after the file's
/// name, with the job's termination_warning, its points, the columns of `specs` (spec_columns)
/// or, without any, the coordinates the output marks "Scan" (scan_columns), the grid of a scan
/// of two coordinates at once (output_grid, whose warnings are added to `gridWarnings`),
/// measured, and the energies relative to `reference`. Throws FormatError "No geometry with an
/// energy in job K of PATH", followed by "; " and compressed_stream_warning for a gzip file cut
/// short, and spec_columns' errors.
VORM_EXPORT Profile job_profile(const g16::log::LogData& data, std::size_t job,
                                const std::string& path, const std::vector<std::string>& specs,
                                Reference reference, std::vector<std::string>& gridWarnings);

/// A trajectory's profile and its frames in the model, which the profile's points index.
struct TrajectoryProfile {
  Profile profile;
  std::vector<Frame> frames;  ///< element symbols normalised ("CL" is "Cl")
};

/// The profile of an XYZ trajectory read from `path` (not empty): one point per frame
/// (trajectory_points), named after the file's name, with the columns of `specs` measured and
/// the energies relative to `reference`. Throws FormatError "Frame K of PATH has N atoms, the
/// first M", trajectory_points' and spec_columns' errors.
VORM_EXPORT TrajectoryProfile trajectory_profile(const std::vector<xyz::XyzFrame>& frames,
                                                 const std::string& path,
                                                 const std::vector<std::string>& specs,
                                                 Reference reference);

/// The profile of a scan as planned, before it runs, named `name`: one point per frame of its
/// preview (scan::preview_frames, which the frames are), numbered from 1 as Gaussian will
/// number the scan's points (point K is the preview's step K - 1), without energies and
/// counted as steps of a trajectory (converged "-"), the scan's coordinates as columns with
/// kintrel's names, measured on the frames. Throws scan::check_preview_size's errors (a
/// preview of more than 1 GB as text), then preview_frames'.
VORM_EXPORT TrajectoryProfile planned_profile(const scan::GicScan& scan, const std::string& name);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_SOURCES_HPP
