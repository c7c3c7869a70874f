#include "g16/log/profile_points.hpp"

#include <algorithm>  // for std::any_of, std::stable_sort
#include <cmath>      // for std::isfinite
#include <map>

namespace vorm::g16::log {

bool optimizes(const LogJob& job) {
  return std::any_of(job.frames.begin(), job.frames.end(), [](const LogFrame& frame) {
    return frame.optimization_step > 0 || frame.convergence.has_value();
  });
}

std::optional<std::size_t> profile_job(const LogData& data) {
  const auto& jobs = data.jobs;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].scan != ScanKind::kNone && !jobs[i].frames.empty()) return i;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (optimizes(jobs[i])) return i;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].frames.empty()) return i;
  }
  return std::nullopt;
}

std::vector<ProfilePoint> profile_points(const LogJob& job) {
  std::vector<ProfilePoint> points;
  const bool optimising = optimizes(job);
  int position = 0;
  std::map<int, std::size_t> relaxed;  // a relaxed scan's points by number
  for (std::size_t i = 0; i < job.frames.size(); ++i) {
    const LogFrame& frame = job.frames[i];
    if (!frame.energy_printed) continue;
    ProfilePoint point;
    point.frame = i;
    point.energy = frame.energy;
    if (job.dynamics != Dynamics::kNone) {
      point.number = frame.dynamics_step;
      point.trajectory_step = true;
      points.push_back(point);
      continue;
    }
    switch (job.scan) {
      case ScanKind::kRelaxed: {
        // The optimisation of a scan point prints several geometries; its last one stands
        // for the point, converged or not, unless it is one of a point optimised again after
        // it completed, in text of two runs interleaved.
        if (frame.scan_point < 1) continue;
        point.number = frame.scan_point;
        point.converged = frame.optimization_completed;
        const auto [at, added] = relaxed.emplace(point.number, points.size());
        if (!added) {
          ProfilePoint& kept = points[at->second];
          if (point.converged || !kept.converged) kept = point;
          continue;
        }
        break;
      }
      case ScanKind::kUnrelaxed:
        if (frame.scan_point < 1) continue;
        point.number = frame.scan_point;
        point.converged = true;
        break;
      case ScanKind::kNone:
        point.number = ++position;
        point.converged = !optimising || frame.optimization_completed;
        break;
    }
    points.push_back(point);
  }
  // Scan points come in order, but for text of two runs interleaved.
  if (job.scan == ScanKind::kRelaxed && job.interleaved_line != 0) {
    std::stable_sort(
        points.begin(), points.end(),
        [](const ProfilePoint& a, const ProfilePoint& b) { return a.number < b.number; });
  }
  return points;
}

}  // namespace vorm::g16::log
