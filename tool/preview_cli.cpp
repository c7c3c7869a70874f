/*
 * Runs kintrel-preview. It parses the command line into settings and checks the request, the
 * output paths and the path ends. It then finds xtb, reads the structure, runs the xtb scan with
 * an optional progress line on the error stream, and shows the result as kintrel-profile shows a
 * finished scan. For a grid, show_grid writes the table, the lowest path and the files; for a
 * scan, the table is followed by a line about the highest interior point. Output files are
 * prepared before standard output is written and committed only once it has been flushed without
 * error. A library RequestError leaves run_preview as a runtime_error that names the page's flag.
 */
#include "tool/preview_cli.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "profile/grid.hpp"
#include "profile/grid_svg.hpp"
#include "profile/profile.hpp"
#include "profile/profile_html.hpp"
#include "profile/profile_svg.hpp"
#include "profile/profile_table.hpp"
#include "profile/profile_xyz.hpp"
#include "profile/ts_guess.hpp"
#include "runner/run_error.hpp"
#include "runner/xtb_profile.hpp"
#include "runner/xtb_scan.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"
#include "tool/grid_lines.hpp"
#include "tool/outputs.hpp"
#include "tool/warning_lines.hpp"

namespace kintrel::preview {

namespace {

namespace fs = std::filesystem;
namespace profile = vorm::profile;
namespace runner = vorm::runner;
namespace scan = vorm::scan;

// Each refusal in this file is a std::runtime_error holding only the message; [[noreturn]] lets
// callers use it as the last step of a branch.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

/// What kintrel-preview's options ask for.
struct Settings {
  ScanOptions request;
  ProfileFileOptions outputs;
  runner::XtbScanOptions xtb;
  PathOptions path;

  // The shared option groups are tried first, and each returns true when it took the option, so a
  // flag is handled by one group at most. The rest set xtb's options, and the integer and number
  // readers throw on bad text, which stops the parse at that option.
  void take(const GivenOption& given) {
    if (request.take(given)) return;
    if (outputs.take(given)) return;
    if (path.take(given)) return;
    switch (given.option.id) {
      case OptionId::kMethod:
        xtb.method = runner::parse_xtb_method(given.value);
        break;
      case OptionId::kCharge:
        xtb.charge = integer_option(given.flag, given.value);
        break;
      case OptionId::kMultiplicity:
        xtb.multiplicity = integer_option(given.flag, given.value);
        break;
      case OptionId::kSolvent:
        xtb.solvent = given.value;
        break;
      case OptionId::kForceConstant:
        xtb.force_constant = number_option(given.flag, given.value);
        break;
      case OptionId::kThreads:
        xtb.threads = integer_option(given.flag, given.value);
        break;
      case OptionId::kKeep:
        xtb.keep_directory = given.value;
        break;
      case OptionId::kXtb:
        xtb.xtb = given.value;
        break;
      case OptionId::kTimeout:
        xtb.timeout_seconds = number_option(given.flag, given.value);
        break;
      case OptionId::kJobs:
        xtb.jobs = integer_option(given.flag, given.value);
        break;
      default:
        break;  // not on kintrel-preview's page
    }
  }
};

/// How xtb's method is called in titles.
std::string method_title(runner::XtbMethod method) {
  // Any value outside the three cases falls through to the plain "xtb".
  switch (method) {
    case runner::XtbMethod::kGfn2:
      return "GFN2-xTB";
    case runner::XtbMethod::kGfn1:
      return "GFN1-xTB";
    case runner::XtbMethod::kGfnFf:
      return "GFN-FF";
  }
  return "xtb";
}

/// The number of the point the relative energies are measured from: the first whose energy
/// can be used.
int reference_point(const profile::Profile& shown) {
  // If no point has a usable energy, this returns the first point's number; `shown.points` must
  // not be empty.
  for (const profile::Point& point : shown.points) {
    if (profile::usable_energy(point.energy)) return point.number;
  }
  return shown.points.front().number;
}

/// The progress line, rewritten in place on a terminal and wiped before anything else is
/// written there.
class ProgressLine {
 public:
  // shown_ is the width of the last line written, 0 when nothing is on screen. The destructor
  // wipes the line, so it is gone however the scan ends.
  explicit ProgressLine(std::ostream& err) : err_(err) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void show(const runner::XtbProgress& progress) {
    std::string line = "kintrel-preview: xtb: ";
    // While a grid's column is still running, only the column count is shown. After that the line
    // reads, for example, "1 of 4 rows, 13 of 25 points, " followed by the seconds.
    if (progress.rows > 0 && progress.column_done < progress.column_points) {
      line += "column " + std::to_string(progress.column_done) + " of " +
              std::to_string(progress.column_points) + " points, ";
    } else {
      if (progress.rows > 0) {
        line +=
            std::to_string(progress.rows_done) + " of " + std::to_string(progress.rows) + " rows, ";
      }
      line +=
          std::to_string(progress.done) + " of " + std::to_string(progress.points) + " points, ";
    }
    line += profile::fixed(progress.seconds, 1) + " s";
    // The width is taken before padding, so the next line pads only to the text that was visible.
    const std::size_t width = line.size();
    // A shorter line is padded with spaces to the previous width so that it covers the old tail:
    // after 40 characters, a line of 38 gets 2 spaces.
    if (line.size() < shown_) line.append(shown_ - line.size(), ' ');
    err_ << '\r' << line << std::flush;
    shown_ = width;
  }

  void clear() {
    if (shown_ == 0) return;
    // Blanks the line with spaces and returns the cursor to the start, so the next output begins
    // on a clean line.
    err_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
  }

 private:
  std::ostream& err_;
  std::size_t shown_ = 0;
};

// Declared here because run_checked is defined after run_preview, in the second anonymous
// namespace.
int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const Controls& controls);

/// Refuses, before xtb runs, --from and --to without a grid, and ends that are no points of
/// it: the library's words, from a stand-in of the grid whose every point has an energy.
void check_path_ends(const Settings& settings, const runner::XtbJob& job) {
  // Only --from or --to calls for this check; with neither, nothing is built.
  if (!settings.path.from && !settings.path.to) return;
  if (!job.grid) {
    fail(settings.path.flag +
         " is for a scan of two coordinates at once (a grid): give its second axis with --grid");
  }
  runner::XtbScan standIn;
  standIn.job = job;
  for (int index = 0; index < job.points(); ++index) {
    runner::XtbScanPoint point;
    // Point numbers count from 1, while grid_place takes the index from 0.
    point.number = index + 1;
    const scan::GridPlace place = scan::grid_place(index, job.steps);
    point.step = place.step;
    point.grid_step = place.grid_step;
    point.frame.energy = -1.0;
    point.values.assign(job.coordinates.size(), 0.0);
    standIn.points.push_back(std::move(point));
  }
  (void)profile::grid_path(runner::xtb_profile(standIn), settings.path.from, settings.path.to);
}

/// A grid as kintrel-profile shows one: the shape line, the table, the lowest path and its
/// saddle; --csv the table, --svg the map with the path, --xyz the path's points.
int show_grid(const Settings& settings, const profile::Profile& shown,
              const std::vector<vorm::Frame>& frames, std::ostream& out) {
  const std::optional<int> from = settings.path.from;
  const std::optional<int> to = settings.path.to;
  // path is empty when no lowest path joins the ends, and path_lines then explains why.
  const std::optional<profile::GridPath> path = profile::grid_path(shown, from, to);
  // A grid's XYZ file is its path.
  profile::Profile written = shown;
  if (!settings.outputs.xyz_path.empty()) {
    // An --xyz request without a path is refused before any file is prepared, so nothing is left
    // behind.
    if (!path) fail(no_path(shown, from, to) + "; no XYZ path written");
    written.points.clear();
    // written keeps the rest of shown but holds only the path's points, in path order.
    for (const std::size_t p : path->points) written.points.push_back(shown.points[p]);
  }
  OutputFiles files;
  if (!settings.outputs.csv_path.empty())
    files.prepare(settings.outputs.csv_path, profile::format_csv(shown));
  if (!settings.outputs.svg_path.empty()) {
    files.prepare(settings.outputs.svg_path,
                  profile::build_grid_svg(shown, path ? &*path : nullptr));
  }
  if (!settings.outputs.xyz_path.empty()) {
    files.prepare(settings.outputs.xyz_path, profile::build_xyz(frames, written));
  }
  if (!settings.outputs.html_path.empty()) {
    const std::optional<std::size_t> saddle =
        path ? std::optional<std::size_t>(path->saddle) : std::nullopt;
    files.prepare(settings.outputs.html_path,
                  profile::build_html(frames, shown, saddle, path ? &*path : nullptr));
  }
  // The table goes out before any commit. A failed write throws first, so no output file is put in
  // place.
  out << grid_line(*shown.grid) << profile::format_table(shown)
      << path_lines(shown, path, from, to);
  out.flush();
  if (!out) fail("Cannot write to standard output");
  files.commit();
  return 0;
}

}  // namespace

// The page is built once, on first use. Its option list is also the order the help lists the
// options in.
const Page& preview_page() {
  static const Page page = {
      "kintrel-preview",
      "kintrel-preview - the coupled scan kintrel plans, run in seconds with xtb\n"
      "\n"
      "Usage:\n"
      "  kintrel-preview <structure.{gjf,com,xyz,log,out}> <a-b[=target]> [c-d[=target] ...] "
      "[options]\n"
      "\n"
      "Bond specification formats (kintrel's):\n"
      "  4-58         Auto-calculate equilibrium bond length from covalent radii\n"
      "  4-58=1.2     Set explicit target bond length to 1.2 Angstrom\n"
      "  1-2-3=109.5  Scan the angle at atom 2 to 109.5 degrees\n"
      "  1-2-3-4=-60  Scan the dihedral about atoms 2-3 to -60 degrees\n"
      "\n"
      "xtb relaxes the structure at each of the steps + 1 points of the Gaussian scan, every\n"
      "coordinate held where the scan puts it; the table gives where each got to and the\n"
      "energies. They are semiempirical: trust the shape of the profile, not its numbers.\n"
      "\n"
      "With --grid, a grid of two axes as kintrel plans it: xtb runs the column (the second\n"
      "axis, the first at its start), then a row of the first axis from each of its points,\n"
      "--jobs of them at once; the table, the lowest path from --from to --to and its saddle,\n"
      "and the --svg map are kintrel-profile's for a grid.\n"
      "\n",
      "Options:",
      {OptionId::kSteps,     OptionId::kPrimary,       OptionId::kGrid,
       OptionId::kGridSteps, OptionId::kFrame,         OptionId::kStructureJob,
       OptionId::kMethod,    OptionId::kCharge,        OptionId::kMultiplicity,
       OptionId::kSolvent,   OptionId::kForceConstant, OptionId::kThreads,
       OptionId::kJobs,      OptionId::kCsv,           OptionId::kSvg,
       OptionId::kXyz,       OptionId::kHtml,          OptionId::kFrom,
       OptionId::kTo,        OptionId::kKeep,          OptionId::kXtb,
       OptionId::kTimeout,   OptionId::kHelp,          OptionId::kVersion},
      "\n"
      "Example:\n"
      "  kintrel-preview sn2.xyz 1-6=1.5 1-2=3.3 --steps 15 --charge -1 --svg sn2.svg\n",
  };
  return page;
}

int run_preview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const Controls& controls) {
  try {
    // Library refusals name the argument; with_flag swaps in the page's flag, as "steps must be >
    // 0" becomes "--steps must be > 0".
    return run_checked(args, out, err, controls);
  } catch (const scan::RequestError& e) {
    throw std::runtime_error(with_flag(e, preview_page()));
  }
}

namespace {

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const Controls& controls) {
  Settings settings;
  const CommandLine line = parse_command_line(
      preview_page(), args, [&settings](const GivenOption& given) { settings.take(given); });
  // Help, version and usage are answered without reading anything, and their exit status is
  // returned.
  if (line.request != Request::kRun) return answer(preview_page(), line.request, out);
  const std::vector<std::string>& positional = line.positional;
  // The first positional argument is the structure file; every later one is a scan specification.
  if (positional.empty()) fail("Missing structure file");
  const std::string& structurePath = positional.front();
  check_output_paths({{"--csv", settings.outputs.csv_path},
                      {"--svg", settings.outputs.svg_path},
                      {"--xyz", settings.outputs.xyz_path},
                      {"--html", settings.outputs.html_path}},
                     {structurePath});
  const std::vector<scan::ScanSpec> specs =
      scan::parse_scan_specs(std::vector<std::string>(positional.begin() + 1, positional.end()));
  // --primary counts from 1; the library from 0.
  const int primaryIndex = settings.request.primary_index();
  scan::check_scan_request(specs.size(), settings.request.steps, primaryIndex);
  // --grid-steps without --grid is refused before the grid specifications are parsed.
  settings.request.check_grid();
  const std::vector<scan::ScanSpec> gridSpecs = scan::parse_scan_specs(settings.request.grid);
  scan::check_grid_request(specs, primaryIndex, gridSpecs, settings.request.grid_steps);
  // options refers to settings.xtb, so the scan's steps, primary index, grid steps, progress and
  // interruption are all set on the options that also carry the xtb flags.
  runner::XtbScanOptions& options = settings.xtb;
  options.steps = settings.request.steps;
  options.primary = primaryIndex;
  options.grid_steps = settings.request.grid_steps;
  runner::check_xtb_options(options);
  try {
    // find_xtb resolves the program from --xtb. Its ProgramNotFound becomes a message that says
    // how to get xtb.
    options.xtb = runner::find_xtb(options.xtb);
  } catch (const runner::ProgramNotFound&) {
    fail("xtb not found: install it (Debian: apt-get install xtb) or give --xtb PATH");
  }

  runner::check_xtb_structure_file(structurePath);
  const scan::Structure structure =
      scan::read_structure(structurePath, settings.request.frame, settings.request.job);
  runner::XtbJob job = runner::prepare_xtb_scan(structure, specs, options, gridSpecs);
  // The ends are checked once the job exists, because the check needs its grid and steps.
  check_path_ends(settings, job);
  // The run's warnings extend the job's list, so only those after this count are new once the scan
  // returns.
  const std::size_t early = job.warnings.size();
  // Warnings come once every check has passed, so that a refused run says only why; those
  // about the file itself first. Those about the request are shown before xtb runs; the count
  // of any left out comes once, after the run's own, or before the message of a run that fails.
  WarningLines warnings("kintrel-preview", err);
  warnings.print(structure.warnings);
  warnings.print(job.warnings);
  err.flush();

  runner::XtbScan result;
  // The progress line lives inside the try, so it is wiped before warnings.finish() prints its
  // count, whether the scan returns or throws.
  try {
    ProgressLine progress(err);
    if (controls.progress) {
      options.progress = [&progress](const runner::XtbProgress& p) { progress.show(p); };
    }
    options.interrupted = controls.interrupted;
    result = runner::run_xtb_scan(std::move(job), options);
  } catch (...) {
    warnings.finish();
    throw;
  }
  // Only the warnings added by the run are printed here; the earlier ones were shown before xtb
  // ran.
  warnings.print(std::vector<std::string>(
      result.warnings.begin() + static_cast<std::ptrdiff_t>(early), result.warnings.end()));
  warnings.finish();

  // The profile as kintrel-profile shows a finished scan.
  const profile::TrajectoryProfile preview = runner::preview_profile(
      result, fs::path(structurePath).filename().string() + ", " + method_title(options.method) +
                  (options.solvent.empty() ? std::string() : " in " + options.solvent) +
                  " preview");
  const profile::Profile& shown = preview.profile;
  const std::vector<vorm::Frame>& frames = preview.frames;
  if (shown.grid) return show_grid(settings, shown, frames, out);
  // The highest point as kintrel-profile chooses its TS guess (an energy that cannot be used
  // passed over), and Python's PreviewScan.highest.
  const std::optional<std::size_t> highest = profile::ts_guess(shown.points);

  // Every file is written beside its target before the table, and put in place after it.
  OutputFiles files;
  if (!settings.outputs.csv_path.empty())
    files.prepare(settings.outputs.csv_path, profile::format_csv(shown));
  if (!settings.outputs.svg_path.empty()) {
    files.prepare(settings.outputs.svg_path, profile::build_svg(shown, highest));
  }
  if (!settings.outputs.xyz_path.empty()) {
    files.prepare(settings.outputs.xyz_path, profile::build_xyz(frames, shown));
  }
  if (!settings.outputs.html_path.empty()) {
    files.prepare(settings.outputs.html_path, profile::build_html(frames, shown, highest));
  }
  out << profile::format_table(shown);
  out.flush();
  if (!out) fail("Cannot write to standard output");
  files.commit();
  // The point is described by each column as NAME=VALUE with 3 decimals, joined by spaces. Its
  // energy relative to the reference point is given with 2 decimals.
  if (highest) {
    const profile::Point& top = shown.points[*highest];
    std::string where;
    for (std::size_t c = 0; c < shown.columns.size(); ++c) {
      where += (c ? " " : "") + shown.columns[c].name + "=" +
               profile::fixed(profile::shown_value(shown.columns[c], top.values[c], 3), 3);
    }
    err << "kintrel-preview: highest interior point: " << top.number << " (" << where << "), "
        << profile::fixed(shown.relative[*highest], 2) << " kcal/mol relative to point "
        << reference_point(shown) << "\n";
  } else {
    err << "kintrel-preview: no interior energy maximum along the scan\n";
  }
  return 0;
}

}  // namespace

}  // namespace kintrel::preview
