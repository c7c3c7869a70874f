#include "tool/kintrel.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "profile/profile_html.hpp"
#include "profile/profile_sources.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_job.hpp"
#include "scan/gic_scan.hpp"
#include "scan/request_error.hpp"
#include "scan/scan_preview.hpp"
#include "scan/structure.hpp"
#include "tool/outputs.hpp"
#include "tool/warning_lines.hpp"

namespace kintrel {

namespace {

namespace fs = std::filesystem;
namespace gjf = vorm::g16::gjf;
namespace scan = vorm::scan;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

/// What kintrel's options ask for.
struct Settings {
  ScanOptions request;
  std::string snippet_path;
  std::string gjf_out_path;
  std::string debug_path;
  std::string debug_html_path;
  bool debug = false;
  bool show_table = false;
  scan::GicForm form = scan::GicForm::kConverted;
  bool replace_scan = false;
  std::string template_path;

  void take(const GivenOption& given) {
    if (request.take(given)) return;
    switch (given.option.id) {
      case OptionId::kGicForm:
        form = scan::parse_gic_form(given.value);
        break;
      case OptionId::kStepUnits:
        form = scan::parse_step_units(given.value);
        break;
      case OptionId::kSnippetOut:
        snippet_path = given.value;
        break;
      case OptionId::kGjfOut:
        gjf_out_path = given.value;
        break;
      case OptionId::kDebugXyz:
        debug_path = given.value;
        break;
      case OptionId::kDebugHtml:
        debug_html_path = given.value;
        break;
      case OptionId::kDebug:
        debug = true;
        break;
      case OptionId::kShowTable:
        show_table = true;
        break;
      case OptionId::kReplaceScan:
        replace_scan = true;
        break;
      case OptionId::kJobTemplate:
        template_path = given.value;
        break;
      default:
        break;  // not on kintrel's page
    }
  }
};

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace

const Page& kintrel_page() {
  static const Page page = {
      "kintrel",
      "kintrel - auto-generate Gaussian GIC scan constraints\n"
      "\n"
      "Usage:\n"
      "  kintrel <structure.{gjf,com,xyz,log,out}> <a-b[=target]> [c-d[=target] ...] [options]\n"
      "\n"
      "Bond specification formats:\n"
      "  4-58         Auto-calculate equilibrium bond length from covalent radii\n"
      "  4-58=1.2     Set explicit target bond length to 1.2 Angstrom\n"
      "  1-2-3=109.5  Scan the angle at atom 2 to 109.5 degrees\n"
      "  1-2-3-4=-60  Scan the dihedral about atoms 2-3 to -60 degrees\n"
      "\n",
      "Core options:",
      {OptionId::kSteps, OptionId::kPrimary, OptionId::kGrid, OptionId::kGridSteps,
       OptionId::kSnippetOut, OptionId::kGjfOut, OptionId::kDebugXyz, OptionId::kDebugHtml,
       OptionId::kDebug, OptionId::kShowTable, OptionId::kGicForm, OptionId::kStepUnits,
       OptionId::kReplaceScan, OptionId::kFrame, OptionId::kStructureJob, OptionId::kJobTemplate,
       OptionId::kHelp, OptionId::kVersion},
      "\n"
      "Examples:\n"
      "  # Use explicit target length for bond 4-58\n"
      "  kintrel ts.gjf 4-58=1.2 59-20 --steps 19 --gjf-out ts_gic.gjf --debug\n"
      "  \n"
      "  # Mix explicit and auto-calculated targets\n"
      "  kintrel cluster.xyz 2-4=1.5 6-7 9-1=2.1 --steps 10 --debug-xyz path.xyz\n"
      "  \n"
      "  # Auto-calculate all targets from covalent radii\n"
      "  kintrel ts.gjf 4-58 59-20 --steps 10 --show-table\n"
      "  \n"
      "  # A grid: bond 4-58 in 10 steps at each of 5 points of bond 59-20\n"
      "  kintrel ts.gjf 4-58=1.2 --grid 59-20=2.0 --grid-steps 4\n",
  };
  return page;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return run_checked(args, out, err);
  } catch (const scan::RequestError& e) {
    throw std::runtime_error(with_flag(e, kintrel_page()));
  }
}

namespace {

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Settings settings;
  const CommandLine line = parse_command_line(
      kintrel_page(), args, [&settings](const GivenOption& given) { settings.take(given); });
  if (line.request != Request::kRun) return answer(kintrel_page(), line.request, out);
  const std::vector<std::string>& positional = line.positional;
  if (positional.empty()) fail("Missing structure file");
  const std::string& structurePath = positional.front();
  const std::vector<scan::ScanSpec> specs =
      scan::parse_scan_specs(std::vector<std::string>(positional.begin() + 1, positional.end()));
  // --primary counts from 1; the library from 0.
  const int primaryIndex = settings.request.primary_index();
  scan::check_scan_request(specs.size(), settings.request.steps, primaryIndex);
  settings.request.check_grid();
  const std::vector<scan::ScanSpec> gridSpecs = scan::parse_scan_specs(settings.request.grid);
  scan::check_grid_request(specs, primaryIndex, gridSpecs, settings.request.grid_steps);

  // The default trajectory lands in the working directory, named after the structure.
  const bool defaultDebugPath = settings.debug && settings.debug_path.empty();
  if (defaultDebugPath) {
    settings.debug_path = fs::path(structurePath).stem().string() + ".kintrel.debug.xyz";
  }
  check_output_paths({{"--snippet-out", settings.snippet_path},
                      {defaultDebugPath ? "--debug" : "--debug-xyz", settings.debug_path},
                      {"--debug-html", settings.debug_html_path},
                      {"--gjf-out", settings.gjf_out_path}},
                     {structurePath, settings.template_path});

  scan::Structure structure =
      scan::read_structure(structurePath, settings.request.frame, settings.request.job);
  const bool fromOutput = structure.source == scan::StructureSource::kGaussianOutput;
  // Everything that can be checked is checked before the first byte is written.
  if (!settings.gjf_out_path.empty() && !structure.job) {
    fail("--gjf-out requires GJF/COM input or a Gaussian output");
  }
  if (!settings.template_path.empty() && (settings.gjf_out_path.empty() || !fromOutput)) {
    fail("--template is used only with --gjf-out from a Gaussian output");
  }
  std::optional<gjf::GJFData> templateJob;
  if (!settings.template_path.empty()) {
    templateJob = gjf::GJFParser::parse_file(settings.template_path);
  }
  scan::GicScan gic =
      scan::make_gic_scan(std::move(structure.atoms), specs, settings.request.steps, primaryIndex,
                          settings.form, gridSpecs, settings.request.grid_steps);
  if (!settings.debug_path.empty() || !settings.debug_html_path.empty()) {
    scan::check_preview_size(gic.atoms, gic.coordinates, settings.request.steps, gic.grid);
  }
  std::vector<std::string> warnings = std::move(gic.warnings);
  // Where the scan's own warnings start once the file's and the route's are put before them.
  std::size_t scanWarnings = 0;
  // Gaussian stops reading a job at two blank lines in a row; what follows is kept in the
  // copy, but Gaussian reads it no more than it did.
  if (structure.source == scan::StructureSource::kGaussianInput) {
    const auto warn_after_end = [&](const gjf::GJFData& job) {
      if (job.text_after_end_line == 0) return;
      warnings.push_back("line " + std::to_string(job.text_after_end_line) + " of " +
                         structurePath +
                         " comes after two blank lines, which end the job: Gaussian does not "
                         "read it");
    };
    if (structure.jobs.empty() && structure.job) warn_after_end(*structure.job);
    for (const auto& job : structure.jobs) warn_after_end(job);
  }
  // A block to paste by hand: what in the job's route stands against a relaxed scan. With
  // --gjf-out the job is mended instead, and add_gic_block says how. A job read from an output
  // is only written with --gjf-out.
  if (structure.job && settings.gjf_out_path.empty() && !fromOutput) {
    std::vector<std::string> problems =
        scan::relaxed_scan_problems(structure.job->control.route_section);
    warnings.insert(warnings.begin(), problems.begin(), problems.end());
    scanWarnings += problems.size();
  }
  // What is wrong with the file itself comes first: a cut-off output explains the rest.
  warnings.insert(warnings.begin(), structure.warnings.begin(), structure.warnings.end());
  scanWarnings += structure.warnings.size();
  // Without a preview the atoms are done with: the job keeps its own.
  if (settings.debug_path.empty() && settings.debug_html_path.empty()) {
    std::vector<vorm::g16::log::Atom>().swap(gic.atoms);
  }
  std::optional<gjf::GJFMultiEditor> gjfOut;
  if (!settings.gjf_out_path.empty()) {
    if (fromOutput) {
      scan::ready_output_job(*structure.job,
                             fs::path(settings.gjf_out_path).stem().string() + ".chk",
                             templateJob ? &*templateJob : nullptr, &warnings);
    }
    try {
      // Every job of the file is written; the block goes into the one that gave the structure.
      if (structure.jobs.empty()) {
        structure.jobs.push_back(std::move(*structure.job));
        structure.job_index = 0;
      }
      gjfOut.emplace(scan::add_gic_block_to_jobs(std::move(structure.jobs), structure.job_index,
                                                 gic.block, settings.replace_scan, &warnings));
    } catch (const scan::RequestError& e) {
      throw scan::RequestError("--gjf-out: " + std::string(e.what()), e.argument());
    }
    structure.job.reset();
  }

  // Every file is written beside its target before anything is printed, and put in place
  // after standard output: a run that fails says only why and leaves nothing behind.
  OutputFiles files;
  if (!settings.snippet_path.empty()) files.prepare(settings.snippet_path, gic.block);
  if (!settings.debug_path.empty()) {
    files.prepare(settings.debug_path,
                  scan::preview_trajectory(gic.atoms, gic.coordinates, settings.request.steps,
                                           primaryIndex, gic.grid));
  }
  if (!settings.debug_html_path.empty()) {
    // The structures the scan will start each point from, to look at before it runs.
    const vorm::profile::TrajectoryProfile planned = vorm::profile::planned_profile(
        gic, fs::path(structurePath).filename().string() + ", planned scan (interpolated)");
    files.prepare(settings.debug_html_path,
                  vorm::profile::build_html(planned.frames, planned.profile, std::nullopt));
  }
  if (gjfOut) {
    // The atoms are no longer needed beside the job, whose text goes to the file in blocks.
    std::vector<vorm::g16::log::Atom>().swap(gic.atoms);
    files.prepare(settings.gjf_out_path,
                  [&gjfOut](const gjf::TextSink& write) { gjfOut->write_gjf(write); });
    gjfOut.reset();
  }

  // Warnings come once every check has passed, so that a refused run says only why.
  // A grid's size stands first among the scan's own warnings, or, when it is small enough for
  // none, in their place as a line of its own.
  const auto split = warnings.begin() + static_cast<std::ptrdiff_t>(scanWarnings);
  WarningLines lines("kintrel", err);
  lines.print(std::vector<std::string>(warnings.begin(), split));
  if (gic.grid) {
    const long long count = scan::optimisation_count(settings.request.steps, gic.grid);
    if (count <= scan::kLargeGrid) {
      err << "kintrel: the grid asks for " << count << " optimisations ("
          << settings.request.steps + 1LL << " x " << gic.grid->steps + 1LL << " points)\n";
    }
  }
  lines.print(std::vector<std::string>(split, warnings.end()));
  lines.finish();
  if (settings.show_table) {
    out << scan::format_table(gic.coordinates, primaryIndex, settings.request.steps, settings.form,
                              gic.grid);
  }
  out << gic.block;
  out.flush();
  // A full disk or a closed pipe must not pass for a successful run.
  if (!out) fail("Cannot write to standard output");
  files.commit();
  return 0;
}

}  // namespace

}  // namespace kintrel
