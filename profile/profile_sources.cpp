/*
 * Assembles a Profile from one of three sources: a job of a parsed log, an XYZ trajectory, or the
 * preview structures of a planned scan. Each source sets the name, the points and the columns
 * first, then calls measure with the geometries, columns and points, and computes relative
 * energies last from those points. The trajectory and planned results also carry their frames,
 * which the points' frame indices refer to.
 */
#include "profile/profile_sources.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "profile/grid.hpp"
#include "scan/scan_preview.hpp"
#include "scan/structure.hpp"
#include "xyz/xyz_frame_model.hpp"

namespace vorm::profile {

namespace {

std::string file_name(const std::string& path) {
  // Keeps only the last component of the path, so the profile is named without its directories.
  return std::filesystem::path(path).filename().string();
}

}  // namespace

Profile job_profile(const g16::log::LogData& data, std::size_t job, const std::string& path,
                    const std::vector<std::string>& specs, Reference reference,
                    std::vector<std::string>& gridWarnings) {
  // at() throws std::out_of_range for a job index past the last job.
  const g16::log::LogJob& logJob = data.jobs.at(job);
  Profile profile;
  profile.name = file_name(path);
  profile.warning = termination_warning(logJob);
  profile.points = select_points(logJob);
  // A job with no point is refused here. The message numbers jobs from 1 and appends the
  // compressed-stream warning when there is one.
  if (profile.points.empty()) {
    // A cut gzip file explains the missing energies: the refusal says so, as no warning comes.
    const std::string cut = g16::log::compressed_stream_warning(data, path);
    throw FormatError("No geometry with an energy in job " + std::to_string(job + 1) + " of " +
                          path + (cut.empty() ? "" : "; " + cut),
                      path);
  }
  // Explicit specs replace the coordinates that the output marks for scanning.
  profile.columns = specs.empty() ? scan_columns(logJob) : spec_columns(specs, logJob);
  profile.grid = output_grid(logJob, profile.points, gridWarnings);
  measure(logJob, profile.columns, profile.points);
  profile.relative = relative_energies(profile.points, reference);
  return profile;
}

TrajectoryProfile trajectory_profile(const std::vector<xyz::XyzFrame>& frames,
                                     const std::string& path, const std::vector<std::string>& specs,
                                     Reference reference) {
  TrajectoryProfile out;
  // The first frame's atom count is the one every frame must match; an empty list gives 0 and no
  // frame is checked.
  const std::size_t atoms = frames.empty() ? 0 : frames.front().geometry.getAtomCount();
  out.frames.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The error names the frame counting from 1.
    if (frames[i].geometry.getAtomCount() != atoms) {
      throw FormatError("Frame " + std::to_string(i + 1) + " of " + path + " has " +
                            std::to_string(frames[i].geometry.getAtomCount()) +
                            " atoms, the first " + std::to_string(atoms),
                        path);
    }
    Frame model = xyz::to_frame(frames[i]);
    // Symbols are normalised before they are stored, so the element list given to spec_columns and
    // the frames share one spelling.
    for (Atom& atom : model.geometry.atoms) atom.symbol = scan::normalize_element(atom.symbol);
    out.frames.push_back(std::move(model));
  }
  std::vector<std::string> elements;
  // The first frame's symbols serve for all frames, since each frame has been checked to have the
  // same atom count.
  if (!out.frames.empty()) {
    for (const Atom& atom : out.frames.front().geometry.atoms) elements.push_back(atom.symbol);
  }
  Profile& profile = out.profile;
  profile.name = file_name(path);
  // Points are read from the raw frames, whose comment lines carry the energies.
  profile.points = trajectory_points(frames, path);
  profile.columns = spec_columns(specs, elements, "trajectory");
  measure(out.frames, profile.columns, profile.points);
  profile.relative = relative_energies(profile.points, reference);
  return out;
}

TrajectoryProfile planned_profile(const scan::GicScan& scan, const std::string& name) {
  TrajectoryProfile out;
  Profile& profile = out.profile;
  profile.name = name;
  for (const scan::ResolvedCoordinate& c : scan.coordinates) {
    // Each column is named with the scan's variable name and keeps its coordinate spec.
    profile.columns.push_back({c.var_name, c.spec});
  }
  // Bounded as the preview trajectory is: a mistyped step count fails before any frame is made.
  scan::check_preview_size(scan.atoms, scan.coordinates, scan.steps, scan.grid);
  // A grid's structures come in the order Gaussian runs them, as a list: without energies
  // there is no map to draw.
  std::vector<std::vector<Atom>> frames =
      scan::preview_frames(scan.atoms, scan.coordinates, scan.steps, scan.primary, scan.grid);
  out.frames.reserve(frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    Point point;
    // Points are numbered from 1, while the frame index k counts from 0, so point K uses frame K -
    // 1.
    point.number = static_cast<int>(k) + 1;
    point.frame = k;
    // Marked as trajectory steps, so they are treated as finished structures rather than
    // unconverged optimisations.
    point.trajectory_step = true;
    profile.points.push_back(std::move(point));
    Frame frame;
    frame.geometry.atoms = std::move(frames[k]);
    out.frames.push_back(std::move(frame));
  }
  measure(out.frames, profile.columns, profile.points);
  // The reference is fixed to the first point, since a planned scan offers no choice of reference.
  profile.relative = relative_energies(profile.points, Reference::kFirst);
  return out;
}

}  // namespace vorm::profile
