#include "runner/xtb_scan.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/detail/elements.hpp"
#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "core/error.hpp"
#include "g16/gjf/gjf_model.hpp"
#include "runner/detail/work_directory.hpp"
#include "runner/detail/xtb_output.hpp"
#include "runner/process.hpp"
#include "runner/run_error.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "scan/request_error.hpp"
#include "scan/scan_preview.hpp"
#include "xyz/xyz_reader.hpp"
#include "xyz/xyz_writer.hpp"

namespace vorm::runner {

namespace {

using scan::CoordinateKind;

[[noreturn]] void refuse(const std::string& message, const std::string& argument = {}) {
  throw scan::RequestError(message, argument);
}

/// The heaviest element GFN2, GFN1 and GFN-FF have parameters for: radon.
constexpr int kHeaviestElement = 86;

/// The atomic number of a normalised element symbol; 0 for none.
int atomic_number(const std::string& symbol) {
  for (int z = 1; z <= detail::kElementCount; ++z) {
    if (symbol == detail::kElementSymbols[z - 1]) return z;
  }
  return 0;
}

std::string fixed(double value, int decimals) {
  std::string text;
  detail::append_fixed(text, value, decimals);
  return text;
}

std::string shortest(double value) {
  std::string text;
  detail::append_shortest(text, value);
  return text;
}

/// What xtb's $constrain calls a coordinate of this kind.
const char* constraint_word(CoordinateKind kind) {
  switch (kind) {
    case CoordinateKind::kBondLength:
      return "distance";
    case CoordinateKind::kAngle:
      return "angle";
    case CoordinateKind::kDihedral:
      return "dihedral";
  }
  return "distance";
}

/// Whether the Gaussian job's route holds the keyword (lower case).
bool has_route_keyword(const g16::gjf::GJFData& job, const std::string& name) {
  for (const scan::RouteKeyword& keyword : scan::route_keywords(job.control.route_section)) {
    if (keyword.name == name) return true;
  }
  return false;
}

bool has_oniom_layers(const g16::gjf::GJFData& job) {
  if (!job.geometry.oniom_charge_spin.empty() || has_route_keyword(job, "oniom")) return true;
  for (const auto& atom : job.geometry.atoms) {
    if (atom.oniom_layer) return true;
  }
  return false;
}

/// The environment xtb gets: its thread counts and PATH; nothing from a user's xtb setup
/// (XTBPATH, HOME and its .xtbrc would change what it computes), OMP_STACKSIZE when set,
/// since large molecules need more than OpenMP's default stack.
std::vector<std::string> xtb_environment(int threads) {
  const std::string count = std::to_string(threads);
  std::vector<std::string> environment = {
      "OMP_NUM_THREADS=" + count, "OPENBLAS_NUM_THREADS=" + count, "MKL_NUM_THREADS=" + count};
  for (const char* name : {"PATH", "OMP_STACKSIZE"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

off_t file_size(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

std::string read_file(const std::string& path) {
  detail::FileText text;
  if (!detail::read_text_file(path, text)) return {};
  return std::string(text.view());
}

}  // namespace

XtbMethod parse_xtb_method(const std::string& text) {
  const std::string word = detail::to_lower(text);
  if (word == "gfn2") return XtbMethod::kGfn2;
  if (word == "gfn1") return XtbMethod::kGfn1;
  if (word == "gfnff") return XtbMethod::kGfnFf;
  refuse("Invalid value for method: '" + text + "' (expected gfn2, gfn1 or gfnff)", "method");
}

const char* xtb_method_name(XtbMethod method) {
  switch (method) {
    case XtbMethod::kGfn2:
      return "gfn2";
    case XtbMethod::kGfn1:
      return "gfn1";
    case XtbMethod::kGfnFf:
      return "gfnff";
  }
  return "gfn2";
}

void check_xtb_options(const XtbScanOptions& options) {
  if (options.threads < 1) refuse("threads must be > 0", "threads");
  if (!(options.force_constant > 0.0) || !std::isfinite(options.force_constant)) {
    refuse("force_constant must be > 0", "force_constant");
  }
  if (options.multiplicity && *options.multiplicity < 1) {
    refuse("multiplicity must be > 0", "multiplicity");
  }
  if (!options.solvent.empty()) {
    bool readable = options.solvent.front() != '-';
    for (const char c : options.solvent) {
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) readable = false;
    }
    if (!readable) {
      refuse("Invalid value for solvent: '" + options.solvent +
                 "' (expected a solvent name such as water)",
             "solvent");
    }
  }
  if (!(options.timeout_seconds >= 0.0)) refuse("timeout_seconds must be >= 0", "timeout");
}

std::string find_xtb(const std::string& given) {
  const std::string name = given.empty() ? "xtb" : given;
  if (const auto found = find_program(name, search_path())) return *found;
  if (given.empty()) {
    throw ProgramNotFound(
        "xtb not found: install it (Debian: apt-get install xtb) or give its path", "xtb");
  }
  refuse("xtb '" + given + "' is not an executable program", "xtb");
}

ChargeMultiplicity xtb_charge_multiplicity(const scan::Structure& structure,
                                           const XtbScanOptions& options) {
  ChargeMultiplicity state;
  state.charge = options.charge ? *options.charge : structure.charge.value_or(0);
  state.multiplicity =
      options.multiplicity ? *options.multiplicity : structure.multiplicity.value_or(1);
  state.charge_assumed = !options.charge && !structure.charge;
  state.multiplicity_assumed = !options.multiplicity && !structure.multiplicity;
  long long nuclear = 0;
  for (const auto& atom : structure.atoms) nuclear += atomic_number(atom.symbol);
  const long long electrons = nuclear - state.charge;
  const std::string charge = std::to_string(state.charge);
  if (electrons < 1) {
    refuse("charge " + charge + " leaves " + std::to_string(electrons) + " electrons",
           options.charge ? "charge" : "");
  }
  state.electrons = static_cast<int>(electrons);
  const std::string multiplicity = std::to_string(state.multiplicity);
  const std::string argument = options.multiplicity ? "multiplicity" : "";
  const std::string fit = "multiplicity " + multiplicity + " does not fit " +
                          std::to_string(electrons) + " electrons (charge " + charge + ")";
  if (state.multiplicity - 1 > electrons) {
    refuse(fit + ": more unpaired electrons than electrons", argument);
  }
  if (electrons % 2 == 0 && state.multiplicity % 2 == 0) {
    refuse(fit + ": an even count needs an odd multiplicity", argument);
  }
  if (electrons % 2 != 0 && state.multiplicity % 2 != 0) {
    refuse(fit + ": an odd count needs an even multiplicity", argument);
  }
  return state;
}

std::string xtb_input(const std::vector<scan::ResolvedCoordinate>& coordinates,
                      const std::vector<std::vector<double>>& targets,
                      const ChargeMultiplicity& state, double force_constant) {
  std::string input = "$chrg " + std::to_string(state.charge) + "\n";
  input += "$spin " + std::to_string(state.multiplicity - 1) + "\n";
  input += "$constrain\n";
  input += "   force constant=" + scan::compact_double(force_constant) + "\n";
  for (const scan::ResolvedCoordinate& c : coordinates) {
    input += std::string("   ") + constraint_word(c.spec.kind) + ": ";
    for (const int atom : scan::spec_atoms(c.spec)) input += std::to_string(atom) + ", ";
    input += "auto\n";
  }
  input += "$scan\n";
  input += "   mode=concerted\n";
  // xtb steps each value linearly through the numbers given, so a dihedral that crosses
  // 180 degrees is given its end unwrapped (100 to 260), never wrapped (100 to -100, the
  // long way round).
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    input += "   " + std::to_string(i + 1) + ": " + fixed(targets.front()[i], 6) + ", " +
             fixed(targets.back()[i], 6) + ", " + std::to_string(targets.size()) + "\n";
  }
  input += "$end\n";
  return input;
}

void check_xtb_structure_file(const std::string& path) {
  const std::string extension = detail::to_lower(std::filesystem::path(path).extension().string());
  bool charges = extension == ".chg";
  if (!charges && extension != ".gjf" && extension != ".com" && extension != ".log" &&
      extension != ".out" && extension != ".gz") {
    detail::FileText file;
    if (file.open(path)) {
      file.read_more(std::size_t{1} << 16);
      charges = xyz::isChgFormat(file.view());
    }
  }
  if (charges) {
    refuse(path +
           " is a list of point charges (element, x, y, z, charge), which xtb cannot "
           "take: give the atoms as XYZ");
  }
}

XtbJob prepare_xtb_scan(const scan::Structure& structure, const std::vector<scan::ScanSpec>& specs,
                        const XtbScanOptions& options) {
  check_xtb_options(options);
  const auto& atoms = structure.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const std::string& symbol = atoms[i].symbol;
    const std::string number = std::to_string(i + 1);
    if (scan::is_ghost_or_dummy(symbol)) {
      refuse("atom " + number + " is a ghost or dummy atom (" + symbol +
             "); xtb takes real atoms only");
    }
    const int z = atomic_number(symbol);
    if (z < 1 || z > kHeaviestElement) {
      refuse("atom " + number + " has no element xtb knows ('" + symbol + "')");
    }
  }
  if (structure.job && has_route_keyword(*structure.job, "charge")) {
    refuse("the job adds point charges (Charge), which the preview cannot take");
  }
  if (atoms.size() > kMaxTightBindingAtoms && options.method != XtbMethod::kGfnFf) {
    refuse("the structure has " + std::to_string(atoms.size()) +
               " atoms; GFN2 and GFN1 take at most " + std::to_string(kMaxTightBindingAtoms) +
               ": use method gfnff",
           "method");
  }

  XtbJob job;
  scan::GicScan plan = scan::make_gic_scan(atoms, specs, options.steps, options.primary);
  job.state = xtb_charge_multiplicity(structure, options);
  job.atoms = std::move(plan.atoms);
  job.coordinates = std::move(plan.coordinates);
  job.steps = options.steps;
  job.primary = options.primary;
  job.method = options.method;
  job.warnings = std::move(plan.warnings);
  if (structure.job && has_oniom_layers(*structure.job)) {
    job.warnings.push_back(
        "the job has ONIOM layers, which the preview ignores: xtb computes the "
        "whole system with " +
        std::string(xtb_method_name(options.method)));
  }
  const std::string charge = "charge " + std::to_string(job.state.charge);
  const std::string multiplicity = "multiplicity " + std::to_string(job.state.multiplicity);
  if (job.state.charge_assumed && job.state.multiplicity_assumed) {
    job.warnings.push_back("the structure gives no charge and multiplicity; the preview assumes " +
                           charge + " and " + multiplicity);
  } else if (job.state.charge_assumed) {
    job.warnings.push_back("the structure gives no charge; the preview assumes " + charge);
  } else if (job.state.multiplicity_assumed) {
    job.warnings.push_back("the structure gives no multiplicity; the preview assumes " +
                           multiplicity);
  }
  for (int k = 0; k <= job.steps; ++k) {
    job.targets.push_back(scan::preview_values(job.coordinates, job.primary, job.steps, k));
  }
  job.structure_text = xyz::toXyzString(g16::log::Geometry(job.atoms), "structure for xtb");
  job.input = xtb_input(job.coordinates, job.targets, job.state, options.force_constant);
  job.arguments = {kStructureFile, "--opt", "--input", kInputFile, "--verbose"};
  switch (options.method) {
    case XtbMethod::kGfn2:
      job.arguments.insert(job.arguments.end(), {"--gfn", "2"});
      break;
    case XtbMethod::kGfn1:
      job.arguments.insert(job.arguments.end(), {"--gfn", "1"});
      break;
    case XtbMethod::kGfnFf:
      job.arguments.emplace_back("--gfnff");
      break;
  }
  if (!options.solvent.empty())
    job.arguments.insert(job.arguments.end(), {"--alpb", options.solvent});
  return job;
}

XtbScan run_xtb_scan(XtbJob job, const XtbScanOptions& options) {
  check_xtb_options(options);
  const std::string program = find_xtb(options.xtb);
  if (options.interrupted && options.interrupted()) throw Interrupted("interrupted");
  // A directory the files cannot go to fails before xtb runs.
  if (!options.keep_directory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.keep_directory, error);
    if (error || !std::filesystem::is_directory(options.keep_directory)) {
      throw FileError("Cannot create directory: " + options.keep_directory, options.keep_directory,
                      error ? error : std::make_error_code(std::errc::not_a_directory));
    }
  }

  WorkDirectory work("vorm-xtb-");
  write_scratch_file(work.file(kStructureFile), job.structure_text);
  write_scratch_file(work.file(kInputFile), job.input);

  Process process;
  process.program = program;
  process.arguments = job.arguments;
  process.environment = xtb_environment(options.threads);
  process.directory = work.path();
  process.log = work.file(kLogFile);
  process.timeout_seconds = options.timeout_seconds;
  process.poll_seconds = 0.1;
  const std::string trajectoryPath = work.file(kTrajectoryFile);
  const std::size_t atomCount = job.atoms.size();
  const int points = job.points();
  off_t seenSize = -1;
  int done = 0;
  process.poll = [&](double seconds) {
    if (options.interrupted && options.interrupted()) return false;
    if (options.progress) {
      // The trajectory grows by a frame per finished point.
      const off_t size = file_size(trajectoryPath);
      if (size != seenSize) {
        seenSize = size;
        done = static_cast<int>(whole_frames(read_file(trajectoryPath), atomCount));
      }
      options.progress({done, points, seconds});
    }
    return true;
  };
  const ProcessResult result = run_process(process);
  if (result.ending == Ending::kStopped) throw Interrupted("interrupted");

  // Kept before anything is judged, so a failed run leaves its files too.
  if (!options.keep_directory.empty()) copy_files(work.path(), options.keep_directory);
  const std::string output = read_file(process.log);
  const auto fail = [&](const std::string& message) {
    const std::string log = options.keep_directory.empty()
                                ? keep_copy(process.log, "vorm-xtb-", ".log")
                                : (std::string(options.keep_directory) + "/" + kLogFile);
    throw RunError(message + "; see " + log, log);
  };

  const std::vector<XtbBlock> blocks = xtb_blocks(output);
  std::string failure;
  std::vector<std::string> notes;
  for (const XtbBlock& block : blocks) {
    if (is_failed_optimisation(block)) {
      notes.push_back("xtb recovered from a failed optimisation (" + xtb_cause(block) +
                      "); the point is marked not converged");
    } else if (is_recovered(block)) {
      if (!is_new_topology_note(block)) notes.push_back("xtb reported: " + xtb_cause(block));
    } else if (failure.empty()) {
      failure = xtb_cause(block);
    }
  }
  const std::string lastLine = last_line(output);
  switch (result.ending) {
    case Ending::kTimedOut:
      fail("xtb did not finish in " + shortest(options.timeout_seconds) + " s");
      break;
    case Ending::kSignaled:
      fail("xtb was killed by " + signal_name(result.status) +
           (failure.empty() ? std::string() : ": " + failure));
      break;
    case Ending::kExited:
      if (result.status != 0) {
        if (!failure.empty()) fail("xtb failed: " + failure);
        fail("xtb failed with exit status " + std::to_string(result.status) +
             (lastLine.empty() ? std::string() : ": " + lastLine));
      }
      break;
    case Ending::kStopped:
      break;
  }
  // xtb leaves out what it cannot read of an input, says so in a block and exits 0.
  if (!failure.empty()) fail("xtb failed: " + failure);

  detail::FileText trajectoryText;
  if (!detail::read_text_file(trajectoryPath, trajectoryText)) {
    fail("xtb wrote no scan trajectory (" + std::string(kTrajectoryFile) + ")");
  }
  const xyz::ParseResult trajectory = xyz::parseString(trajectoryText.view());
  const std::string unreadable = "xtb's scan trajectory cannot be read: ";
  if (!trajectory.is_valid()) fail(unreadable + trajectory.errorMessage);
  if (trajectory.frames.size() != static_cast<std::size_t>(points)) {
    fail("xtb wrote " + std::to_string(trajectory.frames.size()) + " of " + std::to_string(points) +
         " scan points");
  }

  const std::vector<bool> optimisations = xtb_optimisations(output);
  const bool knowsConvergence = optimisations.size() == static_cast<std::size_t>(points) + 1;
  XtbScan scan;
  scan.seconds = result.seconds;
  for (int i = 0; i < points; ++i) {
    const xyz::XyzFrame& frame = trajectory.frames[static_cast<std::size_t>(i)];
    const std::string where = "frame " + std::to_string(i + 1) + " ";
    const auto& found = frame.geometry.getAtoms();
    if (found.size() != atomCount) {
      fail(unreadable + where + "has " + std::to_string(found.size()) + " atoms, the structure " +
           std::to_string(atomCount));
    }
    if (!frame.optInfo.hasData) fail(unreadable + where + "has no energy");
    XtbScanPoint point;
    point.number = i + 1;
    point.frame.geometry.atoms.reserve(atomCount);
    for (std::size_t a = 0; a < atomCount; ++a) {
      if (scan::normalize_element(found[a].symbol) != job.atoms[a].symbol) {
        fail(unreadable + where + "has " + found[a].symbol + " for atom " + std::to_string(a + 1) +
             " (" + job.atoms[a].symbol + ")");
      }
      point.frame.geometry.atoms.push_back(
          {job.atoms[a].symbol, found[a].x, found[a].y, found[a].z});
    }
    point.frame.geometry.charge = job.state.charge;
    point.frame.geometry.multiplicity = job.state.multiplicity;
    point.frame.energy = frame.optInfo.energy;
    if (!std::isfinite(point.frame.energy)) fail(unreadable + where + "has no energy");
    point.targets = job.targets[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < job.coordinates.size(); ++c) {
      point.targets[c] = scan::printed_value(job.coordinates[c].spec.kind, point.targets[c]);
    }
    for (const scan::ResolvedCoordinate& c : job.coordinates) {
      point.values.push_back(scan::coordinate_value(point.frame.geometry.atoms, c.spec));
    }
    point.converged = !knowsConvergence || optimisations[static_cast<std::size_t>(i) + 1];
    scan.points.push_back(std::move(point));
  }

  scan.warnings = job.warnings;
  for (std::string& note : notes) scan.warnings.push_back(std::move(note));
  if (!knowsConvergence) {
    scan.warnings.push_back("xtb's output does not tell which points converged");
  }
  for (std::string& warning : check_xtb_points(job, scan.points)) {
    scan.warnings.push_back(std::move(warning));
  }
  scan.job = std::move(job);
  return scan;
}

XtbScan xtb_scan(const scan::Structure& structure, const std::vector<scan::ScanSpec>& specs,
                 const XtbScanOptions& options) {
  return run_xtb_scan(prepare_xtb_scan(structure, specs, options), options);
}

profile::TrajectoryProfile preview_profile(const XtbScan& scan, const std::string& name) {
  profile::TrajectoryProfile out;
  profile::Profile& shown = out.profile;
  shown.name = name;
  for (const scan::ResolvedCoordinate& c : scan.job.coordinates) {
    shown.columns.push_back({c.var_name, c.spec});
  }
  for (std::size_t i = 0; i < scan.points.size(); ++i) {
    const XtbScanPoint& point = scan.points[i];
    profile::Point row{};
    row.number = point.number;
    row.frame = i;
    row.energy = point.frame.energy;
    row.converged = point.converged;
    row.values = point.values;
    shown.points.push_back(std::move(row));
    out.frames.push_back(point.frame);
  }
  shown.relative = profile::relative_energies(shown.points, profile::Reference::kFirst);
  return out;
}

}  // namespace vorm::runner
