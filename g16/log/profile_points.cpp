#include "g16/log/profile_points.hpp"

#include <algorithm>  // for std::any_of
#include <cmath>      // for std::isfinite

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
      case ScanKind::kRelaxed:
        // The optimisation of a scan point prints several geometries; its last one stands
        // for the point, converged or not.
        if (frame.scan_point < 1) continue;
        point.number = frame.scan_point;
        point.converged = frame.optimization_completed;
        if (!points.empty() && points.back().number == point.number) {
          points.back() = point;
          continue;
        }
        break;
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
  return points;
}

}  // namespace vorm::g16::log
