/*
 * Turns a finished xtb scan into a profile with one column per coordinate and one row per scan
 * point, carrying its energy, convergence and measured values, with energies relative to the first
 * point. For a grid whose points are all present, it also builds the two axes and a cell table
 * that maps each place to a point's index. xtb_frames keeps each point's geometry in point order,
 * so a row's frame index is its position in that list.
 */
#include "runner/xtb_profile.hpp"

#include <cstddef>
#include <utility>

#include "scan/gic_scan.hpp"

namespace vorm::runner {

profile::Profile xtb_profile(const XtbScan& scan, const std::string& name) {
  const XtbJob& job = scan.job;
  profile::Profile shown;
  shown.name = name;
  for (const scan::ResolvedCoordinate& c : job.coordinates) {
    shown.columns.push_back({c.var_name, c.spec});
  }
  for (std::size_t p = 0; p < scan.points.size(); ++p) {
    const XtbScanPoint& point = scan.points[p];
    profile::Point row;
    row.number = point.number;
    // A failed point keeps its row but gets no frame index, though its empty frame still sits at
    // index p in xtb_frames.
    if (!point.failed) row.frame = p;
    row.energy = point.frame.energy;
    row.converged = point.converged;
    row.values = point.values;
    if (job.grid) {
      row.cell = profile::Cell{static_cast<std::size_t>(point.step),
                               static_cast<std::size_t>(point.grid_step)};
    }
    shown.points.push_back(std::move(row));
  }
  shown.relative = profile::relative_energies(shown.points, profile::Reference::kFirst);
  // Without every grid point the cell table could not be filled, so the profile goes back without
  // a grid.
  if (!job.grid || scan.points.size() != static_cast<std::size_t>(job.points())) return shown;

  // The axes step through the scanned coordinates' targets, each counted along its way.
  profile::Grid grid;
  const std::size_t scanned[] = {static_cast<std::size_t>(job.primary), job.grid->first};
  for (std::size_t a = 0; a < 2; ++a) {
    const scan::ResolvedCoordinate& c = job.coordinates[scanned[a]];
    grid.axes[a].column = {c.var_name, c.spec};
    // Axis 0 walks along the first row (places {k, 0}) and axis 1 down the column (places {0, k}).
    const int count = a == 0 ? job.row_points() : job.rows();
    for (int k = 0; k < count; ++k) {
      const scan::GridPlace place = a == 0 ? scan::GridPlace{k, 0} : scan::GridPlace{0, k};
      grid.axes[a].values.push_back(
          job.targets[static_cast<std::size_t>(scan::grid_index(place, job.steps))][scanned[a]]);
    }
  }
  // Places no point fills keep kNoPoint, and each point's index goes at i * columns + j.
  grid.cells.assign(grid.rows() * grid.columns(), profile::kNoPoint);
  for (std::size_t p = 0; p < shown.points.size(); ++p) {
    const profile::Cell cell = *shown.points[p].cell;
    grid.cells[cell.i * grid.columns() + cell.j] = p;
  }
  shown.grid = std::move(grid);
  return shown;
}

std::vector<Frame> xtb_frames(const XtbScan& scan) {
  std::vector<Frame> frames;
  frames.reserve(scan.points.size());
  for (const XtbScanPoint& point : scan.points) frames.push_back(point.frame);
  return frames;
}

profile::TrajectoryProfile preview_profile(const XtbScan& scan, const std::string& name) {
  profile::TrajectoryProfile out;
  out.profile = xtb_profile(scan, name);
  out.frames = xtb_frames(scan);
  return out;
}

}  // namespace vorm::runner
