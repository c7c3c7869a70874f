// Which geometries of a Gaussian output are the points of its energy profile: the scan points
// of a scan, the steps of an optimisation, and which job of a file to profile.
#ifndef VORM_G16_LOG_PROFILE_POINTS_HPP
#define VORM_G16_LOG_PROFILE_POINTS_HPP

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "vorm_export.h"

namespace vorm::g16::log {

/// One point of a profile: a geometry of the job with its energy.
struct ProfilePoint {
  /// The scan point for a scan, else the 1-based position of the geometry among those
  /// with an energy (the optimisation step for an optimisation).
  int number = 0;
  /// Index into LogJob::frames; a frame whose geometry could not be read has no positions.
  std::size_t frame = 0;
  /// Hartree, as printed: no finite number where a damaged or edited file says so.
  double energy = std::numeric_limits<double>::quiet_NaN();
  /// Whether the geometry is a finished one: the optimisation of a relaxed scan point or of
  /// an optimisation completed there. Geometries of unrelaxed scans and of jobs that do not
  /// optimise are always finished; steps of a trajectory never are.
  bool converged = false;
  /// The point is a step of a molecular dynamics trajectory (BOMD, ADMP): a geometry the
  /// dynamics passes through, not an optimised one, of which converged says nothing.
  bool trajectory_step = false;
};

/// The points of a job, in printed order. A relaxed scan gives one point per scan point,
/// its last geometry with an energy (converged when its optimisation completed there), or
/// where the text of two runs is interleaved (LogJob::interleaved_line) that of its last
/// complete optimisation, the points in the order of their numbers; an
/// unrelaxed scan one per computed geometry; a dynamics job one per step of its trajectory
/// (numbered as Gaussian numbers the steps, each a trajectory_step); any other job one per
/// geometry with an energy (an optimisation: one per step, converged at the step that
/// completed it). Geometries of which no energy was printed (a run cut off before its SCF
/// ended) give no point; one whose printed energy is no finite number does (an SCF line that
/// could not be read gives NaN), so that the points keep the numbers Gaussian gives them; so
/// does one whose geometry could not be read (LogFrame::positions empty).
VORM_EXPORT std::vector<ProfilePoint> profile_points(const LogJob& job);

/// Whether the job optimises: a geometry of it has a step number or a convergence table.
VORM_EXPORT bool optimizes(const LogJob& job);

/// The job whose profile a file stands for: the first job that scans, else the first that
/// optimises, else the first with a geometry; nothing when no job has a geometry.
VORM_EXPORT std::optional<std::size_t> profile_job(const LogData& data);

}  // namespace vorm::g16::log

#endif  // VORM_G16_LOG_PROFILE_POINTS_HPP
