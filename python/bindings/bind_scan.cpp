// vorm.gic_scan, vorm.ScanBlock and GaussianInput.add_gic_scan over the library's scan engine.
#include <pybind11/stl.h>

#include <cmath>  // for std::isnan
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "python/bindings/bindings.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_job.hpp"
#include "scan/gic_scan.hpp"
#include "scan/scan_preview.hpp"
#include "scan/structure.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::python {

namespace {

namespace gjf = g16::gjf;

/// The block's form from gic_form= or its older synonym step_units= ("bohr", "angstrom");
/// converted when neither is given.
scan::GicForm gic_form(const std::optional<std::string>& form,
                       const std::optional<std::string>& units) {
  // Passing both raises ValueError before the specs are looked at, so which of the two wins never
  // arises.
  if (form && units) throw py::value_error("give gic_form or step_units, not both");
  // step_units accepts only its two unit names, and parse_step_units maps each to a GicForm.
  if (units) return scan::parse_step_units(*units);
  if (form) return scan::parse_gic_form(*form);
  // With neither argument given, the block uses the converted form.
  return scan::GicForm::kConverted;
}

// Converts every argument under the GIL, then plans through on_file for a path or without_gil
// otherwise. The returned GicScan carries the file's warnings first, then the route's problems,
// then the planner's.
scan::GicScan gic_scan(const py::object& structure, const py::object& specs,
                       const Given<kind::Int>& given_steps, const Given<kind::Int>& given_primary,
                       const Given<kind::OptionalInt>& given_frame,
                       const Given<kind::OptionalStr>& given_form,
                       const Given<kind::OptionalStr>& given_units, const py::object& grid,
                       const Given<kind::OptionalInt>& given_grid_steps) {
  // A single string or several strings both become a list here; spec_texts and grid_texts do the
  // conversion.
  const std::vector<std::string> texts = spec_texts(specs);
  const std::vector<std::string> gridTexts = grid_texts(grid);
  const std::optional<int> gridSteps = to_optional_int(given_grid_steps.object, "grid_steps");
  const int steps = to_int(given_steps.object, "steps");
  const int primary = to_int(given_primary.object, "primary");
  const std::optional<int> frame = to_optional_int(given_frame.object, "frame");
  const std::optional<std::string> form = to_optional_str(given_form.object, "gic_form");
  const std::optional<std::string> units = to_optional_str(given_units.object, "step_units");
  GivenStructure start = given_structure(structure);
  // Parsing and checking come before structure_of, so a request kintrel would refuse fails without
  // reading the file.
  const auto plan = [&] {
    const std::vector<scan::ScanSpec> parsed = scan::parse_scan_specs(texts);
    const scan::GicForm block_form = gic_form(form, units);
    // The 1-based primary becomes the stored index (1 → 0), and check_scan_request then judges it
    // against the number of specs.
    const int index = primary_index(primary);
    // The request is checked before any file is read, as kintrel checks it.
    scan::check_scan_request(parsed.size(), steps, index);
    const std::vector<scan::ScanSpec> gridSpecs = scan::parse_scan_specs(gridTexts);
    scan::check_grid_request(parsed, index, gridSpecs, gridSteps);
    // Unlike preview_scan, no job argument is passed, so only frame picks the geometry.
    scan::Structure loaded = structure_of(start, frame);
    // What is wrong with the file itself comes first, as kintrel says it. The route of a job
    // matters when the job is to run the scan; an output's has run.
    std::vector<std::string> warnings = std::move(loaded.warnings);
    // Only a structure that came with a Gaussian job and is not an output has its route checked.
    // An output's scan has already run, so its route no longer matters.
    if (loaded.job && loaded.source != scan::StructureSource::kGaussianOutput) {
      for (std::string& problem : scan::relaxed_scan_problems(loaded.job->control.route_section)) {
        warnings.push_back(std::move(problem));
      }
    }
    // The atoms are moved into the plan; loaded keeps only its route and source after this.
    scan::GicScan planned = scan::make_gic_scan(std::move(loaded.atoms), parsed, steps, index,
                                                block_form, gridSpecs, gridSteps);
    // Appending the planner's warnings after the file's, then moving the combined list back, keeps
    // the file's problems first.
    for (std::string& warning : planned.warnings) warnings.push_back(std::move(warning));
    planned.warnings = std::move(warnings);
    return planned;
  };
  // The plan's errors escape from either branch as they were thrown.
  if (start.path) return on_file(*start.path, plan);
  return without_gil(plan);
}

// Builds one dict per row that scan::table_rows gives, with the keys ScanBlock.rows documents.
py::list table_rows(const scan::GicScan& planned) {
  py::list rows;
  for (const scan::TableRow& row : scan::table_rows(planned.coordinates, planned.steps,
                                                    planned.primary, planned.form, planned.grid)) {
    py::dict entry;
    entry["name"] = row.name;
    entry["variable"] = row.variable;
    entry["current"] = row.current;
    // A NaN equilibrium, which angles and dihedrals have, becomes None; a bond's covalent sum
    // becomes a float.
    entry["equilibrium"] = std::isnan(row.equilibrium) ? py::object(py::none())
                                                       : py::object(py::float_(row.equilibrium));
    entry["target"] = row.target;
    entry["source"] = row.source;
    entry["step"] = row.step;
    entry["kind"] = scan::kind_name(row.kind);
    entry["units"] = row.units;
    entry["axis"] = row.axis;
    rows.append(std::move(entry));
  }
  return rows;
}

}  // namespace

void bind_scan(py::module_& m) {
  // Every property reads the stored plan; no method here changes it.
  py::class_<scan::GicScan>(
      m, "ScanBlock",
      R"doc(A relaxed scan planned on a structure, as kintrel plans it: the GIC block, the table of its coordinates, its warnings and the preview trajectory.)doc")
      .def_property_readonly(
          "text", [](const scan::GicScan& s) { return s.block; },
          "The GIC block exactly as kintrel prints it, every line ended by a line feed.")
      .def_property_readonly(
          "rows", &table_rows,
          "One dict per coordinate, in order, with the columns of kintrel's --show-table: "
          "name ('C4-H58'), variable ('RC4H58'), current, equilibrium (the covalent radii sum of "
          "a bond; None for angles and dihedrals), target (Angstrom or degrees), source "
          "('explicit' or 'auto'), step (the change per scan step, Angstrom or degrees), kind "
          "('bond', 'angle', 'dihedral'), units (of the block's numbers for it: 'Angstrom', "
          "'degrees', 'bohr', 'radians', or both units of a scanned dihedral in the converted "
          "form) and axis (1, or 2 for a coordinate of a grid's second axis).")
      .def_property_readonly(
          "table",
          [](const scan::GicScan& s) {
            // format_table gives the text of --show-table from the same plan data that rows uses.
            return scan::format_table(s.coordinates, s.primary, s.steps, s.form, s.grid);
          },
          "The table as kintrel --show-table prints it.")
      .def_property_readonly(
          "gic_form", [](const scan::GicScan& s) { return scan::gic_form_name(s.form); },
          "How the block writes its numbers: 'converted', 'bohr' or 'angstrom'.")
      .def_property_readonly(
          "warnings", [](const scan::GicScan& s) { return s.warnings; },
          "What looks wrong but need not be, one sentence each, as kintrel warns (without its "
          "'kintrel: warning: ' prefix).")
      .def_property_readonly(
          "steps", [](const scan::GicScan& s) { return s.steps; }, "The number of scan steps.")
      .def_property_readonly(
          "primary", [](const scan::GicScan& s) { return s.primary + 1; },
          "The primary coordinate, counted from 1 as kintrel's --primary.")
      .def_property_readonly(
          "grid_steps",
          [](const scan::GicScan& s) -> std::optional<int> {
            // Present only when the plan has a second axis; its steps are what grid_steps= gave or
            // what defaulted.
            if (!s.grid) return std::nullopt;
            return s.grid->steps;
          },
          "The number of steps of a grid's second axis; None for a scan of one axis.")
      .def_property_readonly(
          "optimisations",
          [](const scan::GicScan& s) { return scan::optimisation_count(s.steps, s.grid); },
          "How many optimisations the scan asks Gaussian for: steps + 1, times grid_steps + 1 "
          "for a grid.")
      .def(
          "preview",
          [](const scan::GicScan& s, const Given<kind::Path>& given) {
            // The path is converted under the GIL before on_file runs the save.
            const FilePath path = to_path(given.object, "path");
            // No method changes a ScanBlock, so it is read as it stands without the GIL.
            on_file(path, [&s, &path] { scan::save_preview(s, path.native); });
          },
          py::arg("path"),
          "Writes the preview trajectory (kintrel's --debug-xyz): one XYZ frame per scan point "
          "with the scanned coordinates set, nothing relaxed; a grid's in the order Gaussian runs "
          "its points.")
      .def("__repr__", [](const scan::GicScan& s) {
        // For example, two coordinates in 10 steps with a second axis of 5 steps show "ScanBlock(2
        // coordinates, 10 steps by 5)"; a scan of one axis drops " by 5".
        return "ScanBlock(" + std::to_string(s.coordinates.size()) + " coordinates, " +
               std::to_string(s.steps) + " steps" +
               (s.grid ? " by " + std::to_string(s.grid->steps) : std::string()) + ")";
      });

  // The same argument order as preview_scan up to primary; the rest are keyword-only.
  m.def("gic_scan", &gic_scan, py::arg("structure"), py::arg("specs"), py::arg("steps") = 10,
        py::arg("primary") = 1, py::kw_only(), py::arg("frame") = py::none(),
        py::arg("gic_form") = py::none(), py::arg("step_units") = py::none(),
        py::arg("grid") = py::none(), py::arg("grid_steps") = py::none(),
        R"doc(Plans a relaxed scan as kintrel does and returns its ScanBlock.

structure is a path kintrel reads (.gjf, .com, .xyz, .log, .out), a GaussianInput or an
XyzFrame; specs are kintrel's specifications ("4-58=1.2", "59-20", "1-2-3-4=-60"), one string
or several; primary counts from 1. frame picks the geometry of an output (default: the last)
or the frame of an XYZ file (default: the first), 1-based, negative from the end;
gic_form is kintrel's --gic-form: "converted" (the default), "bohr" or "angstrom";
step_units ("bohr" or "angstrom") is its older synonym. grid makes a two-dimensional scan as
kintrel's --grid does: its specifications (one string or several) are the second axis, the
first scanned in grid_steps steps (default: steps) at every point of the first axis, the
others following it. Raises vorm.Error with kintrel's message.)doc");

  // GaussianInput must already be registered on the module. The borrowed class handle lets
  // add_gic_scan be attached to it here.
  auto input = py::reinterpret_borrow<py::class_<gjf::GJFEditor>>(m.attr("GaussianInput"));
  input.def(
      "add_gic_scan",
      [](gjf::GJFEditor& job, const py::object& specs, const Given<kind::Int>& given_steps,
         const Given<kind::Int>& given_primary, const Given<kind::OptionalStr>& given_form,
         const Given<kind::OptionalStr>& given_units, const Given<kind::Bool>& given_replace,
         const py::object& grid, const Given<kind::OptionalInt>& given_grid_steps) {
        // All arguments are converted while the GIL is held, before the copy is made.
        const std::vector<std::string> texts = spec_texts(specs);
        const std::vector<std::string> gridTexts = grid_texts(grid);
        const std::optional<int> gridSteps = to_optional_int(given_grid_steps.object, "grid_steps");
        const int steps = to_int(given_steps.object, "steps");
        const int primary = to_int(given_primary.object, "primary");
        const std::optional<std::string> form = to_optional_str(given_form.object, "gic_form");
        const std::optional<std::string> units = to_optional_str(given_units.object, "step_units");
        const bool replace_scan = to_bool(given_replace.object, "replace_scan");
        // The scan is added to a copy without the GIL; the job takes it once it is built, and
        // stays as it was when it cannot be.
        gjf::GJFEditor edited = job;
        // The specs are parsed and gic_form is resolved inside the released section. Their errors,
        // like add_gic_scan's, leave before the job is touched.
        scan::GicScan planned = without_gil([&] {
          const std::vector<scan::ScanSpec> parsed = scan::parse_scan_specs(texts);
          const scan::GicForm block_form = gic_form(form, units);
          return scan::add_gic_scan(edited, parsed, steps, primary_index(primary), block_form,
                                    replace_scan, scan::parse_scan_specs(gridTexts), gridSteps);
        });
        // This is reached only when add_gic_scan returned. The edited copy, with its route and GIC
        // block, then replaces the job's content.
        job = std::move(edited);
        return planned;
      },
      py::arg("specs"), py::arg("steps") = 10, py::arg("primary") = 1, py::kw_only(),
      py::arg("gic_form") = py::none(), py::arg("step_units") = py::none(),
      py::arg("replace_scan") = false, py::arg("grid") = py::none(),
      py::arg("grid_steps") = py::none(),
      "Adds a relaxed scan of specs to the job as kintrel --gjf-out writes it (opt(addgic) in "
      "the route, the GIC block where Gaussian reads coordinate modifications) and returns its "
      "ScanBlock; gic_form, step_units, grid and grid_steps as for gic_scan, replace_scan as "
      "kintrel's --replace-scan (a job that scans already is refused without it; with it the "
      "whole earlier scan goes, one axis or two). The job is unchanged when the scan cannot be "
      "built.");
}

}  // namespace vorm::python
