// vorm.preview_scan and vorm.PreviewScan over the library's xtb runner: the scan kintrel plans,
// run in seconds with xtb.
#include <pybind11/stl.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "profile/grid.hpp"
#include "profile/profile.hpp"
#include "profile/ts_guess.hpp"
#include "python/bindings/bindings.hpp"
#include "runner/run_error.hpp"
#include "runner/xtb_profile.hpp"
#include "runner/xtb_scan.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::python {

namespace {

// Converts every Python argument to C++ first, while the GIL is held, and then does the rest
// without it. It prepares the job through on_file for a path, or through without_gil otherwise. It
// then runs xtb with the GIL released and keeps any exception until the GIL is back. An interrupt
// takes precedence over that kept error, so Ctrl-C is raised as KeyboardInterrupt even when ending
// xtb also made the run throw.
runner::XtbScan preview_scan(
    const py::object& structure, const py::object& specs, const Given<kind::Int>& given_steps,
    const Given<kind::Int>& given_primary, const Given<kind::Str>& given_method,
    const Given<kind::OptionalInt>& given_charge,
    const Given<kind::OptionalInt>& given_multiplicity,
    const Given<kind::OptionalStr>& given_solvent, const Given<kind::Float>& given_force_constant,
    const Given<kind::Int>& given_threads, const std::optional<py::object>& keep,
    const std::optional<py::object>& xtb, const Given<kind::OptionalInt>& given_frame,
    const Given<kind::OptionalInt>& given_job, const Given<kind::OptionalFloat>& given_timeout,
    const py::object& grid, const Given<kind::OptionalInt>& given_grid_steps,
    const Given<kind::OptionalInt>& given_jobs) {
  // Every argument becomes C++ here, with the GIL; the rest runs without it.
  const std::vector<std::string> texts = spec_texts(specs);
  // The grid texts and grid_steps are read here but checked only inside prepare. gridSteps is kept
  // apart from options because check_grid_request needs it before prepare_xtb_scan does.
  const std::vector<std::string> gridTexts = grid_texts(grid);
  const std::optional<int> gridSteps = to_optional_int(given_grid_steps.object, "grid_steps");
  runner::XtbScanOptions options;
  options.steps = to_int(given_steps.object, "steps");
  // primary_index turns the 1-based primary= into the stored index. ScanBlock.primary adds 1 back,
  // so primary=1 is stored as 0.
  options.primary = primary_index(to_int(given_primary.object, "primary"));
  // Kept as text here and parsed inside prepare, so an unknown method is reported among the
  // request's other errors and not while arguments are converted.
  const std::string method = to_str(given_method.object, "method");
  options.charge = to_optional_int(given_charge.object, "charge");
  options.multiplicity = to_optional_int(given_multiplicity.object, "multiplicity");
  // solvent=None is stored as an empty string.
  options.solvent = to_optional_str(given_solvent.object, "solvent").value_or("");
  options.force_constant = to_double(given_force_constant.object, "force_constant");
  options.threads = to_int(given_threads.object, "threads");
  // keep and xtb are set only when given; otherwise options keeps its own defaults.
  if (keep) options.keep_directory = to_path(*keep, "keep").native;
  if (xtb) options.xtb = to_path(*xtb, "xtb").native;
  // timeout=None is stored as 0.0.
  options.timeout_seconds = to_optional_double(given_timeout.object, "timeout").value_or(0.0);
  options.grid_steps = gridSteps;
  options.jobs = to_optional_int(given_jobs.object, "jobs");
  // frame and job are not xtb options: they only choose which geometry structure_of takes.
  const std::optional<int> frame = to_optional_int(given_frame.object, "frame");
  const std::optional<int> job = to_optional_int(given_job.object, "job");
  // start.path is set only for a file path. It decides below whether preparation runs through
  // on_file, and whether the file is checked for xtb.
  GivenStructure start = given_structure(structure);

  // Captures by reference, so options.method set here is seen by the run below. The order matters:
  // specs, method and the request are checked, then the grid, then the options. The structure is
  // read only after all of these pass, so a bad request fails without touching the file.
  const auto prepare = [&] {
    const std::vector<scan::ScanSpec> parsed = scan::parse_scan_specs(texts);
    options.method = runner::parse_xtb_method(method);
    // The request is checked before any file is read, as kintrel-preview checks it.
    scan::check_scan_request(parsed.size(), options.steps, options.primary);
    // The grid specs are parsed even when there is no grid; check_grid_request then judges them
    // against the first axis and its primary index.
    const std::vector<scan::ScanSpec> gridSpecs = scan::parse_scan_specs(gridTexts);
    scan::check_grid_request(parsed, options.primary, gridSpecs, gridSteps);
    runner::check_xtb_options(options);
    // Only a structure given as a path is checked for xtb. A GaussianInput or XyzFrame goes
    // straight to structure_of.
    if (start.path) runner::check_xtb_structure_file(start.path->native);
    // structure_of applies frame and job to the start structure. prepare_xtb_scan then builds the
    // job that run_xtb_scan takes, with both axes' specs.
    return runner::prepare_xtb_scan(structure_of(start, frame, job), parsed, options, gridSpecs);
  };
  // A path goes through on_file, and anything else runs under without_gil. Either way prepare's
  // exceptions leave preview_scan before xtb is started.
  const runner::XtbJob prepared = start.path ? on_file(*start.path, prepare) : without_gil(prepare);

  // xtb runs without the GIL, so other threads go on; Ctrl-C is looked for on the way and
  // raised as KeyboardInterrupt once xtb has been ended.
  bool signalled = false;
  // Called by the runner while the GIL is released, so it takes the GIL just long enough for
  // PyErr_CheckSignals. Once signalled is true it keeps returning true, even if a later check
  // finds nothing.
  options.interrupted = [&signalled] {
    py::gil_scoped_acquire acquire;
    if (PyErr_CheckSignals() != 0) signalled = true;
    return signalled;
  };
  // The run's exception is caught inside the released block and rethrown only after the block has
  // reacquired the GIL.
  std::exception_ptr failure;
  runner::XtbScan result;
  {
    py::gil_scoped_release release;
    try {
      // options.interrupted is set by now, so the runner can poll it for the whole run.
      result = runner::run_xtb_scan(prepared, options);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // PyErr_CheckSignals left the Python error, usually KeyboardInterrupt, set. error_already_set
  // takes it up, and any failure the ended run threw is dropped in its favour.
  if (signalled) throw py::error_already_set();
  // A failure with no interrupt is rethrown as it was caught, so it reaches Python through the
  // module's usual exception translation.
  if (failure) std::rethrow_exception(failure);
  return result;
}

/// The points as kintrel-preview shows them: an energy that cannot be used (not finite, or
/// 0) is neither a reference nor the highest point.
std::vector<profile::Point> points_of(const runner::XtbScan& s) {
  // The empty title is harmless because only the points are used, not the page.
  return runner::preview_profile(s, std::string()).profile.points;
}

/// The page of a preview, titled by the method it ran.
std::string page_of(const runner::XtbScan& s) {
  // preview_profile gives the frames and the profile, with the title naming the method through
  // xtb_method_name.
  const profile::TrajectoryProfile shown = runner::preview_profile(
      s, std::string("xtb preview (") + runner::xtb_method_name(s.job.method) + ")");
  // A scan of one axis marks its TS guess, the index ts_guess picks from the points, which may be
  // none.
  if (!shown.profile.grid) {
    return profile::build_html(shown.frames, shown.profile,
                               profile::ts_guess(shown.profile.points));
  }
  // A grid's page: the map with the lowest path from its first point to its last.
  const std::optional<profile::GridPath> path =
      profile::grid_path(shown.profile, std::nullopt, std::nullopt);
  // When grid_path finds no path, the page is built with neither a saddle nor a path; otherwise
  // the path's saddle index is marked and the path drawn.
  return profile::build_html(shown.frames, shown.profile,
                             path ? std::optional<std::size_t>(path->saddle) : std::nullopt,
                             path ? &*path : nullptr);
}

}  // namespace

// Registers PreviewScan, which preview_scan returns, and the function itself. Every property
// builds a fresh Python value from the stored runner::XtbScan on each access.
void bind_preview(py::module_& m) {
  py::class_<runner::XtbScan>(
      m, "PreviewScan",
      R"doc(A scan run with xtb as kintrel-preview runs it: one point per point of the Gaussian scan (but for one whose frame of xtb's trajectory does not read, which warnings name), with the coordinates xtb reached, its energies and geometries.)doc")
      .def("__len__", [](const runner::XtbScan& s) { return s.points.size(); })
      .def(
          "to_html",
          [](const runner::XtbScan& s, const Given<kind::Path>& given) {
            // The path is converted while the GIL is held; on_file then builds the page and writes
            // it.
            const FilePath path = to_path(given.object, "path");
            // page_of runs inside on_file, so the page is built and the file written in the same
            // call.
            on_file(path, [&] { write_file(path.native, page_of(s)); });
          },
          py::arg("path"),
          "Writes the page of the preview as kintrel-preview --html writes it: the plot, the "
          "molecule at every point and the table, linked, in one HTML file that needs no "
          "network.")
      .def(
          "_repr_html_",
          [](const runner::XtbScan& s) { return notebook_page([&s] { return page_of(s); }); },
          "The page of to_html inside an iframe, so that a notebook shows the preview.")
      .def_property_readonly(
          "numbers",
          [](const runner::XtbScan& s) {
            // point.number is the scan's 1-based count. When a frame was dropped the numbers skip
            // it, so they need not equal index + 1.
            std::vector<int> numbers;
            for (const runner::XtbScanPoint& point : s.points) numbers.push_back(point.number);
            return numbers;
          },
          "The number of each point, from 1 as the Gaussian scan numbers them: 1, 2, ... "
          "steps + 1, without a point whose frame of xtb's trajectory does not read.")
      .def_property_readonly(
          "names",
          [](const runner::XtbScan& s) {
            std::vector<std::string> names;
            // Taken from the job's coordinates, so they come in the order the specs were given.
            for (const auto& c : s.job.coordinates) names.push_back(c.var_name);
            return names;
          },
          "The coordinates' names as kintrel names its variables ('RC2Cl1', 'DH1O2O3H4'), in the "
          "order given.")
      .def_property_readonly(
          "kinds",
          [](const runner::XtbScan& s) {
            std::vector<std::string> kinds;
            // kind_name turns each coordinate's kind into the text shown in Python.
            for (const auto& c : s.job.coordinates)
              kinds.emplace_back(scan::kind_name(c.spec.kind));
            return kinds;
          },
          "Each coordinate's kind: 'bond', 'angle' or 'dihedral'.")
      .def_property_readonly(
          "values",
          [](const runner::XtbScan& s) {
            // Row p, column c reads points[p].values[c], so each point holds one value per
            // coordinate, in the job's coordinate order.
            return table_array<double>(
                s.points.size(), s.job.coordinates.size(),
                [&s](std::size_t p, std::size_t c) { return s.points[p].values[c]; });
          },
          "Where xtb left each coordinate at each point, shape (points, coordinates): Angstrom "
          "for bonds, degrees for angles and dihedrals (in (-180, 180]).")
      .def_property_readonly(
          "targets",
          [](const runner::XtbScan& s) {
            // Built like values, from each point's targets, so the two arrays line up element by
            // element.
            return table_array<double>(
                s.points.size(), s.job.coordinates.size(),
                [&s](std::size_t p, std::size_t c) { return s.points[p].targets[c]; });
          },
          "Where the scan puts each coordinate at each point, shape (points, coordinates).")
      .def_property_readonly(
          "energies",
          [](const runner::XtbScan& s) {
            // Built as a (points, 1) table and reshaped to one dimension. For 11 points the result
            // has shape (11,), not (11, 1).
            return table_array<double>(
                       s.points.size(), 1,
                       [&s](std::size_t p, std::size_t) { return s.points[p].frame.energy; })
                .attr("reshape")(s.points.size());
          },
          "xtb's energy of each point in Hartree, without the constraints' bias.")
      .def_property_readonly(
          "relative",
          [](const runner::XtbScan& s) {
            // Uses points_of, so an unusable energy is neither the reference nor a number here.
            // relative_energies measures from the first point, as Reference::kFirst asks, and the
            // length equals the number of points.
            const std::vector<double> relative =
                profile::relative_energies(points_of(s), profile::Reference::kFirst);
            return table_array<double>(
                       relative.size(), 1,
                       [&relative](std::size_t p, std::size_t) { return relative[p]; })
                .attr("reshape")(relative.size());
          },
          "The energies relative to the first point, in kcal/mol, as kintrel-preview shows "
          "them: nan for a point whose energy cannot be used (no finite number, or 0), which "
          "is no reference either.")
      .def_property_readonly(
          "converged",
          [](const runner::XtbScan& s) {
            // pybind11/stl.h turns the vector<bool> into a list of Python bools.
            std::vector<bool> converged;
            for (const auto& point : s.points) converged.push_back(point.converged);
            return converged;
          },
          "Whether xtb's optimisation of each point converged.")
      .def_property_readonly(
          "failed",
          [](const runner::XtbScan& s) {
            // One entry per point, in the same order as numbers, so failed[i] belongs to
            // numbers[i].
            std::vector<bool> failed;
            for (const auto& point : s.points) failed.push_back(point.failed);
            return failed;
          },
          "Whether xtb failed on each point's row of a grid (its geometry, energy and values "
          "are then not numbers); all False for a scan of one axis.")
      .def_property_readonly(
          "grid_steps",
          [](const runner::XtbScan& s) -> std::optional<int> {
            // Present only when the job was built with grid specs.
            if (!s.job.grid) return std::nullopt;
            return s.job.grid->steps;
          },
          "The number of steps of a grid's second axis; None for a scan of one axis.")
      .def_property_readonly(
          "symbols",
          [](const runner::XtbScan& s) {
            std::vector<std::string> symbols;
            for (const auto& atom : s.job.atoms) symbols.push_back(atom.symbol);
            return symbols;
          },
          "The element of each atom.")
      .def_property_readonly(
          "positions",
          [](const runner::XtbScan& s) {
            const std::size_t atoms = s.job.atoms.size();
            // One frame per point and one row per atom of the job. Each point's geometry is read
            // with the job's atom count.
            py::array_t<double> array({static_cast<py::ssize_t>(s.points.size()),
                                       static_cast<py::ssize_t>(atoms), py::ssize_t{3}});
            // mutable_unchecked skips bounds checks; the loops stay inside the shape the array was
            // allocated with.
            auto out = array.mutable_unchecked<3>();
            for (std::size_t p = 0; p < s.points.size(); ++p) {
              const auto& geometry = s.points[p].frame.geometry.atoms;
              for (std::size_t a = 0; a < atoms; ++a) {
                const auto i = static_cast<py::ssize_t>(p);
                const auto j = static_cast<py::ssize_t>(a);
                out(i, j, 0) = geometry[a].x;
                out(i, j, 1) = geometry[a].y;
                out(i, j, 2) = geometry[a].z;
              }
            }
            // The array is a fresh copy on each access; marking it read-only makes NumPy refuse
            // writes to it.
            array.attr("flags").attr("writeable") = false;
            return array;
          },
          "The relaxed geometry of each point in Angstrom, shape (points, atoms, 3).")
      .def_property_readonly(
          "highest",
          [](const runner::XtbScan& s) -> std::optional<std::size_t> {
            // A grid has no single ordered line of points; its saddle comes from lowest_path or
            // grid instead.
            if (s.job.grid) return std::nullopt;
            // ts_guess runs on the same points that relative uses, so an unusable energy is passed
            // over here too.
            return profile::ts_guess(points_of(s));
          },
          "The index (from 0) of the highest interior point, chosen as kintrel-profile chooses "
          "its TS guess: the converged point of highest energy above the converged points on "
          "either side, a point whose energy cannot be used (no finite number, or 0) passed "
          "over; None when no point is, and for a grid (whose saddle lowest_path gives).")
      .def_property_readonly(
          "grid",
          [](const runner::XtbScan& s) -> std::optional<ScanGrid> {
            if (!s.job.grid) return std::nullopt;
            // xtb_profile builds the preview's profile, and ScanGrid wraps it as
            // GaussianOutput.grid wraps the Gaussian scan's.
            return ScanGrid{runner::xtb_profile(s)};
          },
          "The grid of a preview of two axes (ScanGrid), as GaussianOutput.grid gives the "
          "Gaussian scan's: its shape, the scanned coordinates' names (kintrel's variables) "
          "and definitions, the values the preview steps them through, the energies and point "
          "numbers at each place (a failed row's nan and their numbers); None for one axis.")
      .def(
          "lowest_path",
          [](const runner::XtbScan& s, const Given<kind::OptionalInt>& from,
             const Given<kind::OptionalInt>& to) {
            const std::optional<int> fromPoint = to_optional_int(from.object, "from_point");
            const std::optional<int> toPoint = to_optional_int(to.object, "to_point");
            // from_point and to_point are converted under the GIL. The search goes through
            // profile_lowest_path, the same call used for the Gaussian scan's grid.
            return profile_lowest_path(runner::xtb_profile(s), fromPoint, toPoint);
          },
          py::arg("from_point") = py::none(), py::arg("to_point") = py::none(),
          "The lowest path across a grid from point from_point to point to_point, as "
          "GaussianOutput.lowest_path finds it on the Gaussian scan: (points, saddle), point "
          "numbers. Raises vorm.Error as that does (\"No grid: the scan does not step two "
          "coordinates at once\" for one axis).")
      .def_property_readonly(
          "warnings", [](const runner::XtbScan& s) { return s.warnings; },
          "What looks wrong, one sentence each, as kintrel-preview warns (without its prefix): "
          "the scan's warnings, then a coordinate off its target, a bond that forms or breaks "
          "outside the scanned coordinates, atoms too close, an energy jump.")
      .def_property_readonly(
          "charge", [](const runner::XtbScan& s) { return s.job.state.charge; },
          "The charge xtb ran.")
      .def_property_readonly(
          "multiplicity", [](const runner::XtbScan& s) { return s.job.state.multiplicity; },
          "The multiplicity xtb ran.")
      .def_property_readonly(
          "input", [](const runner::XtbScan& s) { return s.job.input; },
          "The input file xtb read ($chrg, $spin, $constrain, $scan); of a grid, its column's.")
      .def_property_readonly(
          "seconds", [](const runner::XtbScan& s) { return s.seconds; },
          "xtb's wall time in seconds.")
      .def("__repr__", [](const runner::XtbScan& s) {
        // For example, a scan of 10 steps with nothing dropped and two coordinates shows
        // "PreviewScan(11 points, 2 coordinates, …)" followed by the method's name.
        return "PreviewScan(" + std::to_string(s.points.size()) + " points, " +
               std::to_string(s.job.coordinates.size()) + " coordinates, " +
               runner::xtb_method_name(s.job.method) + ")";
      });

  // steps and primary may be passed by position, and everything after them only by keyword. Each
  // None default goes through the to_optional conversions above.
  m.def(
      "preview_scan", &preview_scan, py::arg("structure"), py::arg("specs"), py::arg("steps") = 10,
      py::arg("primary") = 1, py::kw_only(), py::arg("method") = "gfn2",
      py::arg("charge") = py::none(), py::arg("multiplicity") = py::none(),
      py::arg("solvent") = py::none(), py::arg("force_constant") = runner::kDefaultForceConstant,
      py::arg("threads") = 1, py::arg("keep") = py::none(), py::arg("xtb") = py::none(),
      py::arg("frame") = py::none(), py::arg("job") = py::none(), py::arg("timeout") = py::none(),
      py::arg("grid") = py::none(), py::arg("grid_steps") = py::none(),
      py::arg("jobs") = py::none(),
      R"doc(Runs the scan kintrel plans with xtb, as kintrel-preview does, and returns its PreviewScan.

structure, specs, steps, primary and frame as for gic_scan; job picks the job of a Gaussian
input of several jobs or of an output. method is "gfn2", "gfn1" or "gfnff"; charge and
multiplicity default to the structure's (else 0 and 1); solvent names one of xtb's ALPB
solvents; force_constant is in Eh/bohr^2; threads sets OMP_NUM_THREADS; keep is a directory
that receives xtb's input and output files; xtb is the program (default: xtb on PATH); timeout
ends each xtb after that many seconds. grid and grid_steps make a grid as for gic_scan: xtb
runs the column (the second axis with the first at its start), then a row of the first axis
from each of its points, jobs of them at once (default: the processors / threads); a row that
fails keeps the others, its points marked in failed. xtb runs without the GIL; Ctrl-C ends it
and raises KeyboardInterrupt. Raises vorm.Error with kintrel-preview's messages (without its
option names): a request that makes no sense, a structure xtb cannot take, xtb not found or
failing (the message names its kept log).)doc");
}

}  // namespace vorm::python
