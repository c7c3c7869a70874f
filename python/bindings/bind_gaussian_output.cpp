// vorm.GaussianOutput and vorm.read_gaussian_output over the Gaussian output reader.
#include <pybind11/stl.h>

#include <cmath>  // for std::isfinite
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "profile/grid.hpp"
#include "profile/profile.hpp"
#include "profile/profile_html.hpp"
#include "profile/profile_sources.hpp"
#include "profile/ts_guess.hpp"
#include "python/bindings/bindings.hpp"
#include "scan/gaussian_definition.hpp"
#include "xyz/xyz_frame_model.hpp"
#include "xyz/xyz_reader.hpp"
#include "xyz/xyz_writer.hpp"

namespace vorm::python {

namespace {

namespace log = g16::log;

/// An output file: every job as read, and its geometries counted over all jobs in printed
/// order, as kintrel's --frame counts them.
struct GaussianOutput {
  std::string path;  ///< as read, for the page's title and messages
  log::LogData data;
  // One (job, frame) position per counted geometry, in printed order; its indices are the ones
  // Python sees in geometries, energies, converged and frame().
  std::vector<log::FramePosition> geometries;

  // Maps a flat geometry number to its frame through `geometries`, with no bounds check: callers
  // pass only g below geometries.size(), as the loops in per_geometry and the Python properties
  // do, or an index already checked by geometry().
  const log::LogFrame& frame(std::size_t g) const {
    return data.jobs[geometries[g].job].frames[geometries[g].frame];
  }

  /// The geometry `index` counts, from the end when negative. Raises TypeError for an index
  /// that is no int, IndexError outside the geometries.
  std::size_t geometry(const py::handle& index) const {
    // to_integer raises TypeError before any range check; position_in then maps the number onto
    // 0..size-1, so with 18 geometries -1 gives 17 and 18 gives nothing, which falls through to
    // the IndexError.
    const py::int_ number = to_integer(index, "index");
    if (const std::optional<std::size_t> at = position_in(number, geometries.size())) return *at;
    // The count picks its noun from the size: 1 reads "1 geometry)", any other size, 0 included,
    // reads "N geometries)".
    throw py::index_error("geometry index " + str_of(number) + " out of range (the output has " +
                          std::to_string(geometries.size()) +
                          (geometries.size() == 1 ? " geometry)" : " geometries)"));
  }

  // Value is any callable taking a LogFrame and returning something convertible to double; the
  // result is one float64 per geometry, in the same order as geometries.
  template <class Value>
  py::array_t<double> per_geometry(Value value) const {
    // The array is allocated without initial values; the loop below writes every slot, so none is
    // left unset.
    py::array_t<double> array(static_cast<py::ssize_t>(geometries.size()));
    // The unchecked view skips bounds checks, which holds because g never reaches the length the
    // array was made with.
    auto out = array.mutable_unchecked<1>();
    for (std::size_t g = 0; g < geometries.size(); ++g) {
      out(static_cast<py::ssize_t>(g)) = value(frame(g));
    }
    return array;
  }
};

/// The points of the job kintrel-profile profiles, with their grid when they lie on one (a
/// scan of two coordinates at once).
ScanGrid grid_of(const GaussianOutput& output) {
  // A default ScanGrid has no points and an empty grid, which is what callers see for an output
  // with no job to profile.
  ScanGrid grid;
  // The job is chosen by the log library, not by the Python caller.
  const std::optional<std::size_t> job = log::profile_job(output.data);
  if (!job) return grid;
  const log::LogJob& scanned = output.data.jobs[*job];
  // The points are selected before the grid is built, because output_grid places exactly these
  // points.
  grid.profile.points = profile::select_points(scanned);
  // Warnings from building the grid are collected only to satisfy the call and are dropped here;
  // GaussianOutput.warnings reports the reader's warnings, not these.
  std::vector<std::string> warnings;
  grid.profile.grid = profile::output_grid(scanned, grid.profile.points, warnings);
  return grid;
}

/// The lowest path across the grid between two point numbers, and its saddle.
std::pair<std::vector<int>, int> lowest_path(const GaussianOutput& output,
                                             const Given<kind::OptionalInt>& from,
                                             const Given<kind::OptionalInt>& to) {
  // Both ends are converted, and a bad type rejected, before any grid is built; None stays nullopt
  // and lets profile_lowest_path choose the first and last point.
  const std::optional<int> from_point = to_optional_int(from.object, "from_point");
  const std::optional<int> to_point = to_optional_int(to.object, "to_point");
  // The grid is rebuilt from the parsed data on every call; nothing is cached on the output.
  return profile_lowest_path(grid_of(output).profile, from_point, to_point);
}

GaussianOutput read_gaussian_output(const Given<kind::Path>& given) {
  // The path is converted before any file access, so a wrong argument type fails without touching
  // the file system.
  const FilePath path = to_path(given.object, "path");
  // The whole read runs inside on_file with the path, so a failure in parsing surfaces with that
  // path attached.
  return on_file(path, [&path] {
    GaussianOutput output;
    output.path = path.native;
    output.data = log::parse_log_file(path.native);
    // geometries is derived from data and must be computed after data is filled; reversing these
    // two lines would index an empty LogData.
    output.geometries = log::frame_positions(output.data);
    return output;
  });
}

/// A geometry as an XYZ frame: its job's element symbols, and a comment line with its energy
/// and convergence values in the form the XYZ reader reads back ("E=-76.0107 MaxF=0.00012");
/// an empty comment without an energy.
xyz::XyzFrame frame_of(const GaussianOutput& output, const Given<kind::Int>& index) {
  // geometry() raises for a bad index before anything is looked up, so `at` always refers to an
  // existing entry.
  const log::FramePosition& at = output.geometries[output.geometry(index.object)];
  // The frame is built from its own job, so its element symbols are that job's, even when several
  // jobs list different atoms.
  return xyz::to_xyz_frame(log::to_frame(output.data.jobs[at.job], at.frame));
}

/// The page of the job kintrel-profile would profile, with the columns of `coordinates`; of a
/// grid, with the lowest path from point `from_point` to point `to_point` (the library refuses
/// either without a grid) and its saddle, none where no path joins them.
std::string page_of(const GaussianOutput& o, const std::vector<std::string>& coordinates,
                    std::optional<int> from_point = std::nullopt,
                    std::optional<int> to_point = std::nullopt) {
  // With no job requested, select_job picks the job as kintrel-profile does; the path is passed
  // only for its messages, such as "No geometry with an energy in job 1 of PATH".
  const std::size_t job = profile::select_job(o.data, std::nullopt, o.path);
  std::vector<std::string> gridWarnings;
  // Grid warnings are gathered only because job_profile requires the argument; the page does not
  // show them.
  const profile::Profile p = profile::job_profile(o.data, job, o.path, coordinates,
                                                  profile::Reference::kFirst, gridWarnings);
  // Only a one-coordinate profile with neither end given takes this branch. Any end given without
  // a grid goes to grid_path, which refuses it, so from_point=1 on a one-coordinate scan raises
  // rather than being ignored.
  if (!p.grid && !from_point && !to_point) {
    return profile::build_html(o.data.jobs[job], p, profile::ts_guess(p.points));
  }
  // An empty result means no path joins the ends; the page is then built with neither a saddle nor
  // a path.
  const std::optional<profile::GridPath> path = profile::grid_path(p, from_point, to_point);
  // The pointer to the path stays valid because the local optional outlives the build_html call
  // that reads it.
  return profile::build_html(o.data.jobs[job], p,
                             path ? std::optional<std::size_t>(path->saddle) : std::nullopt,
                             path ? &*path : nullptr);
}

}  // namespace

// Registers OutputJob, ScanGrid and GaussianOutput, then the module function that creates
// GaussianOutput objects from a file.
void bind_gaussian_output(py::module_& m) {
  py::class_<log::LogJob>(
      m, "OutputJob",
      R"doc(One job of a Gaussian output (a run, or a step joined to it by --Link1--): what it echoed of its input and how it ended.)doc")
      .def_property_readonly(
          "link0", [](const log::LogJob& j) { return j.link0; },
          "The echoed link 0 lines (\"%chk=scan.chk\"), in order.")
      .def_property_readonly(
          "route", [](const log::LogJob& j) { return j.route; },
          "The route as echoed, its wrapped lines joined (\"#p b3lyp/6-31g(d) opt=modredundant\").")
      .def_property_readonly(
          "title", [](const log::LogJob& j) { return j.title; }, "The title as echoed.")
      .def_property_readonly(
          "charge",
          [](const log::LogJob& j) -> std::optional<int> {
            // The first printed pair is taken as the whole system's; a job that printed none gives
            // None rather than a zero charge.
            if (j.charge_multiplicity.empty()) return std::nullopt;
            return j.charge_multiplicity.front().charge;
          },
          "The charge of the whole system; None when none was printed.")
      .def_property_readonly(
          "multiplicity",
          [](const log::LogJob& j) -> std::optional<int> {
            // Same rule as charge: the first pair, or None when the job printed no pair.
            if (j.charge_multiplicity.empty()) return std::nullopt;
            return j.charge_multiplicity.front().multiplicity;
          },
          "The spin multiplicity of the whole system; None when none was printed.")
      .def_property_readonly(
          "charges_and_multiplicities",
          [](const log::LogJob& j) {
            // Copying into std::pair makes each entry a Python tuple (charge, multiplicity)
            // through the pybind11 STL casters.
            std::vector<std::pair<int, int>> pairs;
            for (const auto& pair : j.charge_multiplicity) {
              pairs.emplace_back(pair.charge, pair.multiplicity);
            }
            return pairs;
          },
          "Every charge and multiplicity pair in printed order (several for ONIOM layers and "
          "fragments).")
      .def_property_readonly(
          "atomic_numbers", [](const log::LogJob& j) { return j.atomic_numbers; },
          "The atomic numbers of the job's atoms: 0 for a ghost atom, -1 for a dummy atom.")
      .def_property_readonly(
          "normal_termination",
          [](const log::LogJob& j) { return j.termination == log::Termination::kNormal; },
          "True when the job ended with \"Normal termination\".")
      .def_property_readonly(
          "error",
          [](const log::LogJob& j) -> std::optional<std::string> {
            // Checks for normal termination first, so termination_error is only called for jobs
            // that ended some other way.
            if (j.termination == log::Termination::kNormal) return std::nullopt;
            return log::termination_error(j);
          },
          "Why the job did not end normally: for an error termination the last line Gaussian "
          "printed before it (\"Convergence failure -- run terminated.\"; the \"Error "
          "termination\" line itself when none came before it), when link 9999 ended a job "
          "whose optimisation stopped the reason Gaussian gave (\"Optimization stopped. -- "
          "Number of steps exceeded,  NStep=  34\"), for an output that stops before the job "
          "ended \"the output stops before the job ended\"; None after a normal termination.")
      .def_property_readonly(
          "dynamics",
          [](const log::LogJob& j) -> std::optional<std::string> {
            // Each enumerator has its own case and there is no default, so adding a kind of
            // dynamics shows up at this switch; kNone breaks out to None.
            switch (j.dynamics) {
              case log::Dynamics::kBomd:
                return std::string("BOMD");
              case log::Dynamics::kAdmp:
                return std::string("ADMP");
              case log::Dynamics::kNone:
                break;
            }
            return std::nullopt;
          },
          "\"BOMD\" or \"ADMP\" for a molecular dynamics job, whose geometries are the steps of "
          "its trajectory with their potential energies (EPot), not optimised ones; None for any "
          "other job.")
      .def("__repr__", [](const log::LogJob& j) {
        // The route is passed through Python's repr so that quotes and backslashes in it are
        // escaped, e.g. OutputJob(12 geometries, route='#p opt').
        return "OutputJob(" + std::to_string(j.frames.size()) +
               " geometries, route=" + py::repr(py::str(j.route)).cast<std::string>() + ")";
      });

  // No constructor is bound, so Python gets a ScanGrid only from GaussianOutput.grid, which
  // returns None when the grid is empty. That is why every property below dereferences the grid
  // without a check.
  py::class_<ScanGrid>(
      m, "ScanGrid",
      R"doc(The grid of a relaxed scan of two coordinates at once, as kintrel-profile reads it: every value of the one with every value of the other, each point at its place (i, j). Rows run along the first coordinate, the one the scan steps through fastest; columns along the second.)doc")
      .def_property_readonly(
          "shape",
          [](const ScanGrid& g) {
            // Rows come from the first axis and columns from the second, matching the order of
            // names, definitions, values and wraps.
            return std::make_pair(g.profile.grid->rows(), g.profile.grid->columns());
          },
          "(rows, columns): how many values each coordinate takes.")
      .def_property_readonly(
          "names",
          [](const ScanGrid& g) {
            // The names are the column names the output gives the scanned coordinates, first axis
            // first.
            return std::vector<std::string>{g.profile.grid->axes[0].column.name,
                                            g.profile.grid->axes[1].column.name};
          },
          "The two coordinates as the output names them (\"D1\", \"D5\").")
      .def_property_readonly(
          "definitions",
          [](const ScanGrid& g) {
            // gaussian_definition turns each axis's coordinate spec back into Gaussian's own
            // notation.
            return std::vector<std::string>{
                scan::gaussian_definition(g.profile.grid->axes[0].column.spec),
                scan::gaussian_definition(g.profile.grid->axes[1].column.spec)};
          },
          "The two coordinates as Gaussian defines them (\"D(4,1,2,3)\").")
      .def_property_readonly(
          "values",
          [](const ScanGrid& g) {
            // The list holds one array per axis, first axis first, so values[0] has rows() entries
            // and values[1] has columns() entries.
            py::list values;
            for (const profile::Axis& axis : g.profile.grid->axes) {
              // table_array builds a 1-by-n table; reshape(n) flattens it to shape (n,), e.g. 19
              // dihedral values become an array of 19 floats rather than one row of 19.
              values.append(
                  table_array<double>(1, axis.values.size(), [&axis](std::size_t, std::size_t k) {
                    return axis.values[k];
                  }).attr("reshape")(axis.values.size()));
            }
            return values;
          },
          "The values of the two coordinates, two read-only float64 arrays in the order the scan "
          "takes them (Angstrom or degrees; a dihedral's go on past 180 without a jump: 38.3, "
          "46.3, ..., 398.3).")
      .def_property_readonly(
          "energies",
          [](const ScanGrid& g) {
            // The energy table is recomputed from the profile on every access; a place with no
            // point or no usable energy holds nan, per the docstring.
            const profile::EnergyGrid energies = profile::energy_grid(g.profile);
            return table_array<double>(energies.rows, energies.columns,
                                       [&energies](std::size_t i, std::size_t j) {
                                         return energies.at({i, j});
                                       });
          },
          "The energy of the point at each place in Hartree, a read-only float64 array of shape "
          "`shape`; nan where the scan has no point or the point no usable energy.")
      .def_property_readonly(
          "points",
          [](const ScanGrid& g) {
            const profile::Grid& grid = *g.profile.grid;
            // point_at gives the index into profile.points of the point at (i, j), or nothing for
            // a place the scan did not reach.
            return table_array<int>(grid.rows(), grid.columns(), [&](std::size_t i, std::size_t j) {
              const std::optional<std::size_t> at = grid.point_at({i, j});
              // Point numbers are stored in the array, not indices; 0 marks an empty place, so
              // real point numbers are taken to start at 1.
              return at ? g.profile.points[*at].number : 0;
            });
          },
          "The number of the point at each place, a read-only int array of shape `shape`; 0 "
          "where the scan has no point (a run that stopped early).")
      .def_property_readonly(
          "wraps",
          [](const ScanGrid& g) {
            // One flag per axis, in the same order as shape.
            return std::make_pair(g.profile.grid->axes[0].wraps, g.profile.grid->axes[1].wraps);
          },
          "For each coordinate, whether it is a dihedral whose values go once round, so that "
          "its last place and its first are neighbours.")
      .def("__repr__", [](const ScanGrid& g) {
        // Gives, for instance, "ScanGrid(D1 (19 values) x D5 (19 values))": first axis name with
        // its row count, then the second with its column count.
        return "ScanGrid(" + g.profile.grid->axes[0].column.name + " (" +
               std::to_string(g.profile.grid->rows()) + " values) x " +
               g.profile.grid->axes[1].column.name + " (" +
               std::to_string(g.profile.grid->columns()) + " values))";
      });

  py::class_<GaussianOutput>(
      m, "GaussianOutput",
      R"doc(What a Gaussian 09/16 output file holds: the geometry of every step (of all its jobs, in printed order), with energies and convergence.

Energies are in Hartree, positions in Angstrom.)doc")
      .def_property_readonly(
          "jobs",
          [](py::object self) {
            // self is kept as a Python object, rather than taken as a C++ reference, so it can be
            // given as the parent that each returned job keeps alive.
            const auto& o = self.cast<const GaussianOutput&>();
            py::list jobs;
            // Each job keeps the output alive while it is used.
            for (const log::LogJob& job : o.data.jobs) {
              // Each job is a reference into o.data.jobs, not a copy, and reference_internal ties
              // its lifetime to self. Reading a job after the GaussianOutput is dropped therefore
              // stays valid.
              jobs.append(py::cast(&job, py::return_value_policy::reference_internal, self));
            }
            return jobs;
          },
          "Every job of the file, in order (OutputJob): route, title, charge, multiplicity, "
          "atomic numbers and how it ended.")
      .def_property_readonly(
          "symbols",
          [](const GaussianOutput& o) {
            // The symbols come from the job of the first geometry, so a first job without any
            // geometry does not supply them.
            if (!o.geometries.empty()) return o.data.jobs[o.geometries.front().job].elements;
            // With no geometry at all, the first job's elements are used; an output with no job
            // gives an empty list.
            return o.data.jobs.empty() ? std::vector<std::string>() : o.data.jobs.front().elements;
          },
          "The element symbols of the atoms (of the first job with a geometry): \"Bq\" for a "
          "ghost atom, \"X\" for a dummy atom.")
      .def_property_readonly(
          "geometries",
          [](const GaussianOutput& o) {
            py::list list;
            for (std::size_t g = 0; g < o.geometries.size(); ++g) {
              // A reference to the frame's positions; the lambda below reads them while the array
              // is being filled.
              const auto& positions = o.frame(g).positions;
              list.append(positions_array(positions.size(), [&positions](std::size_t i) {
                // Each row is built from the x, y and z components of one atom, in the frame's
                // atom order.
                return Position{positions[i][0], positions[i][1], positions[i][2]};
              }));
            }
            return list;
          },
          "The geometry of every step, in the input's frame where the step prints it (of a "
          "molecular dynamics job, the steps of its trajectory), a list of read-only float64 "
          "arrays of shape (n, 3).")
      .def_property_readonly(
          "scf_energies",
          [](const GaussianOutput& o) {
            // A frame without an SCF energy is expected to carry nan here, which the docstring
            // promises; per_geometry copies the value unchanged.
            return o.per_geometry([](const log::LogFrame& f) { return f.scf_energy; });
          },
          "The last SCF energy of each geometry, float64 array aligned with geometries; nan where "
          "none was printed.")
      .def_property_readonly(
          "energies",
          [](const GaussianOutput& o) {
            // Same layout as scf_energies, but with the frame's energy at the job's level.
            return o.per_geometry([](const log::LogFrame& f) { return f.energy; });
          },
          "The energy of each geometry at the level the job works at (ONIOM extrapolated, the "
          "followed excited state, CCSD(T), CCSD, MP4, MP2, ..., else SCF; the potential "
          "energy of a step of a dynamics trajectory); float64 array aligned with geometries, nan "
          "where none.")
      .def_property_readonly(
          "converged",
          [](const GaussianOutput& o) {
            // Returned as a list of Python bools through the STL casters, one per geometry.
            std::vector<bool> converged(o.geometries.size());
            for (std::size_t g = 0; g < o.geometries.size(); ++g) {
              converged[g] = o.frame(g).optimization_completed;
            }
            return converged;
          },
          "For each geometry, whether an optimisation completed there (\"Optimization "
          "completed\" or \"Stationary point found\").")
      .def_property_readonly(
          "scan_points",
          [](const GaussianOutput& o) {
            // Geometries are counted over all jobs, without the steps whose geometry could
            // not be read; each scanning job gives its points.
            std::vector<std::size_t> points;
            // `first` is the running count of geometries in all earlier jobs, so indices continue
            // across --Link1-- jobs.
            std::size_t first = 0;
            for (const log::LogJob& job : o.data.jobs) {
              // index[f] is the geometry number frame f would have. Frames without positions are
              // not counted, so they do not shift later numbers.
              std::vector<std::size_t> index(job.frames.size());
              std::size_t counted = first;
              for (std::size_t f = 0; f < job.frames.size(); ++f) {
                index[f] = counted;
                // Example: with frames 0, 1 and 2, where frame 1 has no positions, index becomes
                // [0, 1, 1] and counted ends at 2; the next job then starts at 2.
                if (!job.frames[f].positions.empty()) ++counted;
              }
              // Only jobs that scan contribute, yet every job's frames advance the count, so a
              // scan in the second job still points past the first job's geometries.
              if (job.scan != log::ScanKind::kNone) {
                for (const log::ProfilePoint& point : log::profile_points(job)) {
                  // A profile point whose frame has no positions has no geometry index and is left
                  // out, not mapped to a neighbour.
                  if (!job.frames[point.frame].positions.empty()) {
                    points.push_back(index[point.frame]);
                  }
                }
              }
              // Carries the count forward after the whole job, including jobs that do not scan.
              first = counted;
            }
            return points;
          },
          "Indices into geometries of the scan points, in order: of a relaxed scan the last "
          "geometry with an energy of each point's optimisation, of an unrelaxed scan every "
          "computed geometry, as kintrel-profile takes them; a point whose geometry could not be "
          "read (see warnings) has none; empty for a file without a scan.")
      .def_property_readonly(
          "warnings",
          [](const GaussianOutput& o) {
            std::vector<std::string> lines;
            // Reserves one slot per warning, since each warning gives exactly one line.
            lines.reserve(o.data.warnings.size());
            for (const log::LogWarning& warning : o.data.warnings) {
              lines.push_back(warning.message);
            }
            return lines;
          },
          "What the reader could not use of the file, one line each in the order of the lines "
          "they name, as kintrel-profile shows them: a damaged block skipped and what it cost "
          "(\"line 26653 of TS_scan.out: orientation table cut; point 36 step 3 has no "
          "geometry\"), the text of two runs interleaved, a file that ends inside a line or a "
          "block, a gzip file cut short; empty for a whole, undamaged file.")
      .def_property_readonly(
          "normal_termination",
          [](const GaussianOutput& o) {
            // A file with no job gives False, whereas all() over an empty jobs list would give
            // True.
            if (o.data.jobs.empty()) return false;
            for (const log::LogJob& job : o.data.jobs) {
              // Stops at the first job that did not end normally; a later normal job does not make
              // the file count as normal.
              if (job.termination != log::Termination::kNormal) return false;
            }
            return true;
          },
          "True when every job of the file ended with \"Normal termination\": what "
          "all(job.normal_termination for job in jobs) says.")
      .def_property_readonly(
          "error",
          [](const GaussianOutput& o) -> std::optional<std::string> {
            // Reports only the first failed job in file order; later failures show only through
            // each OutputJob.error. A file with no job gives None even though normal_termination
            // is False.
            for (const log::LogJob& job : o.data.jobs) {
              if (job.termination != log::Termination::kNormal) return log::termination_error(job);
            }
            return std::nullopt;
          },
          "Why the file did not end normally: the error of its first job that did not "
          "(OutputJob.error); None when normal_termination is True.")
      .def_property_readonly(
          "compressed_stream_cut",
          [](const GaussianOutput& o) { return o.data.compressed_stream_cut; },
          "True when the file is gzip data whose compressed stream stops before its end (a copy "
          "or a download broken off): the jobs are what the text before the cut holds, whatever "
          "Gaussian wrote after it, and warnings says so. A plain file cut at a line end cannot "
          "be told from one that ends there; one cut inside a line or a block has a warning.")
      .def_property_readonly(
          "grid",
          [](const GaussianOutput& o) -> std::optional<ScanGrid> {
            // The grid is built on every access; only a grid that exists is returned, so a
            // ScanGrid in Python always has one.
            ScanGrid grid = grid_of(o);
            if (!grid.profile.grid) return std::nullopt;
            return grid;
          },
          "The grid of a relaxed scan of two coordinates at once (ScanGrid), of the job "
          "kintrel-profile profiles, with every point of the scan's summary where the output "
          "holds only some of their optimisations; None for a scan of one coordinate, a file "
          "without a scan, or points that lie on no grid.")
      .def("lowest_path", &lowest_path, py::arg("from_point") = py::none(),
           py::arg("to_point") = py::none(),
           "The lowest path across the grid from point from_point to point to_point (point "
           "numbers; by default the first and the last point), as kintrel-profile finds it: of "
           "all paths moving to any of the eight places around (across the ends of a dihedral "
           "that goes once round), the one whose highest energy is lowest, then the one with "
           "the fewest moves, then the least energy in all. Returns (points, saddle): the "
           "point numbers along it and the number of its highest point. Raises vorm.Error "
           "\"No grid: the scan does not step two coordinates at once\", \"from_point 9 is no "
           "point of the grid (its points are numbered 1 to 6)\", \"from_point 3 has no "
           "energy; no path starts there\", \"No path from point 1 to point 3: points without "
           "an energy part them\".")
      .def("frame", &frame_of, py::arg("index") = -1,
           "Geometry index (default: the last; negative counts from the end) as an XyzFrame "
           "whose comment line gives its energy and convergence values (\"E=-76.0107 "
           "MaxF=0.00012\"). Raises IndexError \"geometry index 18 out of range (the output has "
           "18 geometries)\" outside the geometries.")
      .def(
          "to_html",
          [](const GaussianOutput& o, const Given<kind::Path>& given,
             const Given<kind::StrList>& given_coordinates, const Given<kind::OptionalInt>& from,
             const Given<kind::OptionalInt>& to) {
            // All four arguments are converted before on_file, so an argument of the wrong type
            // fails before the file is opened.
            const FilePath path = to_path(given.object, "path");
            const std::vector<std::string> coordinates =
                to_str_list(given_coordinates.object, "coordinates");
            const std::optional<int> from_point = to_optional_int(from.object, "from_point");
            const std::optional<int> to_point = to_optional_int(to.object, "to_point");
            on_file(path, [&] {
              // page_of runs in full before write_file is entered, so when it throws (no geometry
              // with an energy, or ends lowest_path refuses) no file is written.
              write_file(path.native, page_of(o, coordinates, from_point, to_point));
            });
          },
          py::arg("path"), py::arg("coordinates") = py::list(), py::arg("from_point") = py::none(),
          py::arg("to_point") = py::none(),
          "Writes the page of the scan as kintrel-profile --html writes it: the plot, the "
          "molecule at every point and the table, linked, in one HTML file that needs no "
          "network. coordinates are kintrel's specifications ('2-1', '1-2-3-4') measured at "
          "every point; without any, those the output marks Scan. The job is the one "
          "kintrel-profile takes (the first scan, else the first optimisation). Of a grid, the "
          "page is its map with the lowest path from point from_point to point to_point (as "
          "lowest_path takes them) and its saddle. Raises vorm.Error \"No geometry with an "
          "energy in job 1 of PATH\" for an output with nothing to show, and lowest_path's "
          "errors for ends it refuses (no page is written).")
      .def(
          "_repr_html_",
          [](const GaussianOutput& o) { return notebook_page([&o] { return page_of(o, {}); }); },
          "The page of to_html inside an iframe, so that a notebook shows the scan; None for an "
          "output without a geometry with an energy.")
      .def("__len__", [](const GaussianOutput& o) { return o.geometries.size(); })
      .def("__repr__", [](const GaussianOutput& o) {
        // Gives, for instance, "GaussianOutput(2 jobs, 18 geometries)", the same counts as
        // len(jobs) and len(self).
        return "GaussianOutput(" + std::to_string(o.data.jobs.size()) + " jobs, " +
               std::to_string(o.geometries.size()) + " geometries)";
      });

  // The only Python entry point that creates a GaussianOutput; no constructor is bound on the
  // class.
  m.def("read_gaussian_output", &read_gaussian_output, py::arg("path"),
        R"doc(Reads a Gaussian 09/16 output file (.log, .out, also gzip-compressed).

A file cut off while Gaussian still writes it gives what was complete before the cut. A
damaged block (an orientation table, an SCF line, a convergence table, the parameters table,
a block of the scan summary) is skipped and named in GaussianOutput.warnings. Raises OSError
(FileNotFoundError, ...) with the path for a file that cannot be opened or read, and
vorm.Error with the reader's message for a file that is no Gaussian output ("Not Gaussian
output: PATH", "Not a text file: PATH (...)", "Invalid gzip data in file: PATH").)doc");
}

}  // namespace vorm::python
