#include "tool/profile_cli.hpp"

#include <algorithm>  // for std::min
#include <cstddef>
#include <cstdlib>  // for std::abs
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "core/error.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "g16/log/log_reader.hpp"
#include "profile/grid.hpp"
#include "profile/grid_svg.hpp"
#include "profile/profile.hpp"
#include "profile/profile_html.hpp"
#include "profile/profile_sources.hpp"
#include "profile/profile_svg.hpp"
#include "profile/profile_table.hpp"
#include "profile/profile_xyz.hpp"
#include "profile/ts_guess.hpp"
#include "scan/coordinates.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"
#include "tool/grid_lines.hpp"
#include "tool/outputs.hpp"
#include "tool/warning_lines.hpp"
#include "xyz/xyz_frame_model.hpp"
#include "xyz/xyz_reader.hpp"

namespace kintrel::profile {

// The program shows the library's profile, in the library's names.
using namespace vorm::profile;

namespace {

namespace fs = std::filesystem;
namespace gjf = vorm::g16::gjf;
namespace scan = vorm::scan;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Reference reference_option(const std::string& value) {
  if (value == "first") return Reference::kFirst;
  if (value == "min") return Reference::kLowest;
  fail("Invalid value for --relative: '" + value + "' (expected first or min)");
}

/// What kintrel-profile's options ask for.
struct Settings {
  ProfileFileOptions outputs;
  std::string ts_path;
  std::string template_path;
  Reference reference = Reference::kFirst;
  std::optional<int> job;
  PathOptions path;

  void take(const GivenOption& given) {
    if (outputs.take(given)) return;
    if (path.take(given)) return;
    switch (given.option.id) {
      case OptionId::kTsGuess:
        ts_path = given.value;
        break;
      case OptionId::kTemplate:
        template_path = given.value;
        break;
      case OptionId::kRelative:
        reference = reference_option(given.value);
        break;
      case OptionId::kJob:
        job = integer_option(given.flag, given.value);
        break;
      default:
        break;  // not on kintrel-profile's page
    }
  }
};

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const Page& profile_page() {
  static const Page page = {
      "kintrel-profile",
      "kintrel-profile - energy profile of a finished Gaussian scan or optimisation\n"
      "\n"
      "Usage:\n"
      "  kintrel-profile <output.{log,out}[.gz]> [coordinate ...] [options]\n"
      "  kintrel-profile <trajectory.xyz> [coordinate ...] [options]\n"
      "\n"
      "A trajectory is an XYZ file whose comment lines give each frame's energy (E=...,\n"
      "energy=..., xtb's energy: ...): kintrel-profile --xyz, kintrel-preview --xyz, xtb's\n"
      "xtbscan.log, ASE's extended XYZ.\n"
      "\n"
      "Coordinates (kintrel's syntax; default: those the output marks \"Scan\"):\n"
      "  4-58         Bond length between atoms 4 and 58 (Angstrom)\n"
      "  1-2-3        Angle at atom 2 (degrees)\n"
      "  1-2-3-4      Dihedral about atoms 2-3 (degrees)\n"
      "\n"
      "A scan of two coordinates at once is a grid: each point has its place (i, j), the\n"
      "lowest path from --from to --to and its saddle are printed, --svg draws the map,\n"
      "--xyz writes the path and --ts-guess starts from the saddle.\n"
      "\n",
      "Options:",
      {OptionId::kCsv, OptionId::kSvg, OptionId::kXyz, OptionId::kHtml, OptionId::kTsGuess,
       OptionId::kTemplate, OptionId::kRelative, OptionId::kJob, OptionId::kFrom, OptionId::kTo,
       OptionId::kHelp, OptionId::kVersion},
      "\n"
      "Example:\n"
      "  kintrel-profile scan.log 2-1 2-3 --svg scan.svg --ts-guess ts.gjf --template scan.gjf\n",
  };
  return page;
}

int run_profile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return run_checked(args, out, err);
  } catch (const scan::RequestError& e) {
    throw std::runtime_error(with_flag(e, profile_page()));
  }
}

namespace {

/// The frames of the file when it is an XYZ trajectory whose frames carry energies: a name
/// ending in ".xyz" always (its faults are then told), any other whose text reads as XYZ
/// with an energy in its first comment line and is no Gaussian output (xtb names its
/// trajectory xtbscan.log). Nothing for everything the output reader is to read.
std::optional<vorm::xyz::ParseResult> read_trajectory(const std::string& path) {
  const bool named = vorm::detail::to_lower(fs::path(path).extension().string()) == ".xyz";
  if (!named) {
    vorm::detail::FileText file;
    if (!file.open(path)) return std::nullopt;
    file.read_more(vorm::g16::log::kGaussianOutputHeadBytes);
    const std::string_view head = file.view();
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
        static_cast<unsigned char>(head[1]) == 0x8b) {
      return std::nullopt;  // gzip: an output kept compressed
    }
    if (head.empty() || vorm::g16::log::is_gaussian_output(head)) return std::nullopt;
  }
  if (vorm::detail::FileText file; named && !file.open(path)) {
    throw vorm::FileError(file.open_failure_message(path), path, file.error());
  }
  vorm::xyz::ParseResult result = vorm::xyz::parseFile(path);
  if (!named &&
      (!result.is_valid() || result.frames.empty() || !result.frames.front().optInfo.hasData)) {
    return std::nullopt;
  }
  if (!result.is_valid() || result.frames.empty()) {
    // The reader's own words when they say where (no text in the file, a line between
    // frames); its other failures say nothing of where, so the file is named here.
    if (const std::string failure = vorm::xyz::fileFailureMessage(result, path); !failure.empty()) {
      throw vorm::FormatError(failure, path);
    }
    throw vorm::FormatError("Cannot parse file: " + path, path);
  }
  return result;
}

/// The refusal of a TS guess whose point has no geometry (an output trimmed to some of its
/// optimisations), naming the nearest point that has one: along a grid's path from its
/// saddle, else along the scan.
std::string without_geometry(const Profile& profile, const std::optional<GridPath>& path,
                             std::size_t guess, const std::string& file) {
  const Point& point = profile.points[guess];
  std::optional<std::size_t> nearest;
  std::string text;
  if (path) {
    nearest = nearest_with_geometry(profile, *path);
    text = "The saddle, " + grid_point(point) + ", has no geometry in " + file;
    text += nearest ? "; the nearest point on the path with one is " +
                          grid_point(profile.points[*nearest])
                    : std::string("; no point on the path has one");
  } else {
    for (std::size_t p = 0; p < profile.points.size(); ++p) {
      if (!profile.points[p].frame) continue;
      const auto away = [&](std::size_t q) {
        return std::abs(profile.points[q].number - point.number);
      };
      if (!nearest || away(p) < away(*nearest)) nearest = p;
    }
    text = "The TS guess, point " + std::to_string(point.number) + ", has no geometry in " + file;
    text += nearest ? "; the nearest point with one is point " +
                          std::to_string(profile.points[*nearest].number)
                    : std::string("; no point has one");
  }
  return text + "; no TS guess written";
}

/// The profile of an XYZ trajectory: every frame a point.
int run_trajectory(const Settings& settings, const std::string& path,
                   const std::vector<std::string>& specs, const vorm::xyz::ParseResult& trajectory,
                   std::ostream& out, std::ostream& err) {
  const std::vector<vorm::xyz::XyzFrame>& frames = trajectory.frames;
  if (settings.job) fail("--job is for Gaussian outputs; " + path + " is an XYZ trajectory");
  if (!settings.path.flag.empty()) {
    fail(settings.path.flag + " is for a scan of two coordinates at once (a grid); " + path +
         " is an XYZ trajectory");
  }
  if (!settings.ts_path.empty()) {
    fail("--ts-guess needs a Gaussian output; " + path + " is an XYZ trajectory");
  }
  const TrajectoryProfile source = trajectory_profile(frames, path, specs, settings.reference);
  const Profile& profile = source.profile;
  const std::vector<vorm::Frame>& models = source.frames;
  const std::optional<std::size_t> tsPoint = ts_guess(profile.points);

  OutputFiles files;
  if (!settings.outputs.csv_path.empty())
    files.prepare(settings.outputs.csv_path, format_csv(profile));
  if (!settings.outputs.svg_path.empty())
    files.prepare(settings.outputs.svg_path, build_svg(profile, tsPoint));
  if (!settings.outputs.xyz_path.empty())
    files.prepare(settings.outputs.xyz_path, build_xyz(models, profile));
  if (!settings.outputs.html_path.empty())
    files.prepare(settings.outputs.html_path, build_html(models, profile, tsPoint));
  std::vector<std::string> warnings;
  for (const std::string& warning : trajectory.warnings) warnings.push_back(path + ", " + warning);
  for (std::string& warning : energy_warnings(profile.points)) warnings.push_back(warning);
  kintrel::print_warnings("kintrel-profile", warnings, err);
  out << format_table(profile);
  out.flush();
  if (!out) fail("Cannot write to standard output");
  files.commit();
  return 0;
}

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Settings settings;
  const CommandLine line = parse_command_line(
      profile_page(), args, [&settings](const GivenOption& given) { settings.take(given); });
  if (line.request != Request::kRun) return answer(profile_page(), line.request, out);
  const std::vector<std::string>& positional = line.positional;
  if (positional.empty()) fail("Missing Gaussian output file");
  if (!settings.template_path.empty() && settings.ts_path.empty()) {
    fail("--template is used only with --ts-guess");
  }
  const std::string& path = positional.front();
  check_output_paths({{"--csv", settings.outputs.csv_path},
                      {"--svg", settings.outputs.svg_path},
                      {"--xyz", settings.outputs.xyz_path},
                      {"--html", settings.outputs.html_path},
                      {"--ts-guess", settings.ts_path}},
                     {path, settings.template_path});
  const std::vector<std::string> specs(positional.begin() + 1, positional.end());
  // A mistyped coordinate fails before the output is read.
  for (const auto& spec : specs) (void)scan::parse_coordinate_spec(spec);

  if (const auto trajectory = read_trajectory(path)) {
    return run_trajectory(settings, path, specs, *trajectory, out, err);
  }
  const vorm::g16::log::LogData data = vorm::g16::log::parse_log_file(path);
  const std::size_t jobIndex = select_job(data, settings.job, path);
  const vorm::g16::log::LogJob& logJob = data.jobs[jobIndex];

  std::vector<std::string> gridWarnings;
  const Profile profile =
      job_profile(data, jobIndex, path, specs, settings.reference, gridWarnings);
  if (!profile.grid && !settings.path.flag.empty()) {
    fail(settings.path.flag + " is for a scan of two coordinates at once (a grid); job " +
         std::to_string(jobIndex + 1) + " of " + path + " is none");
  }
  std::optional<GridPath> gridPath;
  if (profile.grid) gridPath = grid_path(profile, settings.path.from, settings.path.to);
  const std::optional<std::size_t> tsPoint =
      profile.grid ? (gridPath ? std::optional<std::size_t>(gridPath->saddle) : std::nullopt)
                   : ts_guess(profile.points);

  // Everything that can fail before writing does so here, so a failing run writes nothing.
  std::string tsText;
  std::vector<std::string> tsWarnings;
  if (!settings.ts_path.empty()) {
    if (logJob.dynamics != vorm::g16::log::Dynamics::kNone) {
      fail(std::string("The points are steps of a ") +
           (logJob.dynamics == vorm::g16::log::Dynamics::kBomd ? "BOMD" : "ADMP") +
           " trajectory, not optimised geometries; no TS guess written");
    }
    if (profile.grid && !gridPath) {
      fail(no_path(profile, settings.path.from, settings.path.to) + "; no TS guess written");
    }
    if (!tsPoint) fail("No interior energy maximum along the scan; no TS guess written");
    const Point& point = profile.points[*tsPoint];
    if (!point.frame) fail(without_geometry(profile, gridPath, *tsPoint, path));
    std::optional<gjf::GJFData> templateJob;
    if (!settings.template_path.empty()) {
      templateJob = gjf::GJFParser::parse_file(settings.template_path);
    }
    const gjf::GJFData guess =
        ts_guess_job(logJob, *point.frame, fs::path(settings.ts_path).stem().string() + ".chk",
                     "TS guess from point " + std::to_string(point.number) + " of " + profile.name,
                     templateJob ? &*templateJob : nullptr, &tsWarnings);
    tsText = gaussian_input_text(guess);
  }
  // A grid's XYZ file is its path; a profile's, its points.
  Profile written = profile;
  if (!settings.outputs.xyz_path.empty() && profile.grid) {
    if (!gridPath)
      fail(no_path(profile, settings.path.from, settings.path.to) + "; no XYZ path written");
    written.points.clear();
    for (const std::size_t p : gridPath->points) written.points.push_back(profile.points[p]);
  }

  // Every file is written beside its target before anything is printed, and put in place
  // after the table: a run that fails says only why and leaves nothing behind.
  OutputFiles files;
  if (!settings.outputs.csv_path.empty())
    files.prepare(settings.outputs.csv_path, format_csv(profile));
  if (!settings.outputs.svg_path.empty()) {
    files.prepare(settings.outputs.svg_path,
                  profile.grid ? build_grid_svg(profile, gridPath ? &*gridPath : nullptr)
                               : build_svg(profile, tsPoint));
  }
  if (!settings.outputs.xyz_path.empty())
    files.prepare(settings.outputs.xyz_path, build_xyz(logJob, written));
  if (!settings.outputs.html_path.empty()) {
    files.prepare(settings.outputs.html_path,
                  build_html(logJob, profile, tsPoint, gridPath ? &*gridPath : nullptr));
  }
  if (!settings.ts_path.empty()) files.prepare(settings.ts_path, tsText);

  // Warnings about the file, about what the table shows, then about the files and the TS
  // guess, come before the table.
  std::vector<std::string> warnings;
  // What the reader could not use of the file (a gzip file cut short among it) comes first.
  for (const vorm::g16::log::LogWarning& warning : data.warnings) {
    warnings.push_back(warning.message);
  }
  if (!profile.warning.empty()) warnings.push_back(profile.warning);
  for (std::string& warning : energy_warnings(profile.points)) warnings.push_back(warning);
  for (std::string& warning : summary_warnings(logJob)) warnings.push_back(warning);
  for (std::string& warning : gridWarnings) warnings.push_back(std::move(warning));
  if (!settings.outputs.xyz_path.empty()) {
    const std::string left = left_out(written, path, profile.grid.has_value());
    if (!left.empty()) warnings.push_back(left);
  }
  for (std::string& warning : tsWarnings) warnings.push_back(std::move(warning));
  kintrel::print_warnings("kintrel-profile", warnings, err);
  if (profile.grid) out << grid_line(*profile.grid);
  out << format_table(profile);
  if (profile.grid) out << path_lines(profile, gridPath, settings.path.from, settings.path.to);
  out.flush();
  if (!out) fail("Cannot write to standard output");
  files.commit();
  return 0;
}

}  // namespace

}  // namespace kintrel::profile
