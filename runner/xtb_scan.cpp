#include "runner/xtb_scan.hpp"

#include <sys/stat.h>

#include <algorithm>  // for std::all_of, std::max, std::min
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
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

/// A coordinate xtb scans: its position among the coordinates, from where to where.
struct ScanLine {
  std::size_t coordinate = 0;
  double start = 0.0;
  double end = 0.0;
};

/// xtb's input: every coordinate constrained, those of `lines` scanned together in `points`
/// points, each other one held at its value in `held` (indexed by coordinate), or where it
/// stands when `held` has none.
std::string input_text(const std::vector<scan::ResolvedCoordinate>& coordinates,
                       const std::vector<double>& held, const std::vector<ScanLine>& lines,
                       std::size_t points, const ChargeMultiplicity& state, double force_constant) {
  std::vector<bool> scanned(coordinates.size(), false);
  for (const ScanLine& line : lines) scanned[line.coordinate] = true;
  std::string input = "$chrg " + std::to_string(state.charge) + "\n";
  input += "$spin " + std::to_string(state.multiplicity - 1) + "\n";
  input += "$constrain\n";
  input += "   force constant=" + scan::compact_double(force_constant) + "\n";
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    const scan::ResolvedCoordinate& c = coordinates[i];
    input += std::string("   ") + constraint_word(c.spec.kind) + ": ";
    for (const int atom : scan::spec_atoms(c.spec)) input += std::to_string(atom) + ", ";
    // A held dihedral is given as xtb measures it, in (-180, 180].
    input += scanned[i] || i >= held.size() ? std::string("auto")
                                            : fixed(scan::printed_value(c.spec.kind, held[i]), 6);
    input += "\n";
  }
  input += "$scan\n";
  input += "   mode=concerted\n";
  // xtb steps each value linearly through the numbers given, so a dihedral that crosses
  // 180 degrees is given its end unwrapped (100 to 260), never wrapped (100 to -100, the
  // long way round).
  for (const ScanLine& line : lines) {
    input += "   " + std::to_string(line.coordinate + 1) + ": " + fixed(line.start, 6) + ", " +
             fixed(line.end, 6) + ", " + std::to_string(points) + "\n";
  }
  input += "$end\n";
  return input;
}

/// One xtb run of a preview: the structure and input it reads, the frames it writes, where
/// its files are kept (none when empty), how often its progress is looked at, and whether its
/// trajectory is read while it grows (for progress, or for the frames themselves); a large
/// trajectory read again and again costs time that no one may want.
struct XtbRun {
  std::string structure_text;
  std::string input;
  int points = 0;
  std::string keep_directory;
  double poll_seconds = 0.1;
  bool watch = true;
};

/// What one run gave: a point per frame with its geometry, energy and convergence, and what
/// xtb recovered from.
struct XtbRunResult {
  std::vector<XtbScanPoint> points;  ///< one per frame; a frame that does not read, failed
  std::vector<std::string> notes;
  /// The frames that do not read: their index among the run's points and what is wrong
  /// ("line 5 of xtbscan.log: frame 2 has no energy").
  std::vector<std::pair<int, std::string>> lost;
  bool knows_convergence = true;
  double seconds = 0.0;
};

/// Called while xtb runs with the whole frames of its trajectory so far, their text, and the
/// seconds since it started; false ends xtb.
using XtbPoll = std::function<bool(int done, std::string_view trajectory, double seconds)>;

/// Marks `frame` as not read where one of its atoms is another element than the job's.
void check_elements(const XtbJob& job, XtbFrame& frame) {
  for (std::size_t a = 0; a < frame.atoms.size() && frame.damage.empty(); ++a) {
    if (scan::normalize_element(frame.atoms[a].symbol) != job.atoms[a].symbol) {
      frame.damage = "has " + frame.atoms[a].symbol + " for atom " + std::to_string(a + 1) + " (" +
                     job.atoms[a].symbol + ")";
    }
  }
}

/// Runs xtb once in a working directory of its own, removed on every path. `poll` is called
/// every run.poll_seconds; false ends xtb and throws Interrupted. Throws RunError for xtb
/// failing (its log kept and named), FileError for a file of the run.
XtbRunResult run_xtb(const std::string& program, const XtbJob& job, const XtbRun& run,
                     const XtbScanOptions& options, const XtbPoll& poll) {
  WorkDirectory work("vorm-xtb-");
  write_scratch_file(work.file(kStructureFile), run.structure_text);
  write_scratch_file(work.file(kInputFile), run.input);

  Process process;
  process.program = program;
  process.arguments = job.arguments;
  process.environment = xtb_environment(options.threads);
  process.directory = work.path();
  process.log = work.file(kLogFile);
  process.timeout_seconds = options.timeout_seconds;
  process.poll_seconds = run.poll_seconds;
  const std::string trajectoryPath = work.file(kTrajectoryFile);
  const std::size_t atomCount = job.atoms.size();
  const int points = run.points;
  off_t seenSize = -1;
  int done = 0;
  std::string seen;
  process.poll = [&](double seconds) {
    // The trajectory grows by a frame per finished point.
    const off_t size = run.watch ? file_size(trajectoryPath) : seenSize;
    if (size != seenSize) {
      seenSize = size;
      seen = read_file(trajectoryPath);
      done = static_cast<int>(whole_frames(seen, atomCount));
    }
    return poll(done, seen, seconds);
  };
  const ProcessResult result = run_process(process);
  if (result.ending == Ending::kStopped) throw Interrupted("interrupted");

  // Kept before anything is judged, so a failed run leaves its files too.
  if (!run.keep_directory.empty()) copy_files(work.path(), run.keep_directory);
  const std::string output = read_file(process.log);
  const auto fail = [&](const std::string& message) {
    const std::string log = run.keep_directory.empty()
                                ? keep_copy(process.log, "vorm-xtb-", ".log")
                                : (std::string(run.keep_directory) + "/" + kLogFile);
    throw RunError(message + "; see " + log, log);
  };

  const std::vector<XtbBlock> blocks = xtb_blocks(output);
  std::string failure;
  XtbRunResult outcome;
  outcome.seconds = result.seconds;
  for (const XtbBlock& block : blocks) {
    if (is_failed_optimisation(block)) {
      outcome.notes.push_back("xtb recovered from a failed optimisation (" + xtb_cause(block) +
                              "); the point is marked not converged");
    } else if (is_recovered(block)) {
      if (!is_new_topology_note(block))
        outcome.notes.push_back("xtb reported: " + xtb_cause(block));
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
  std::vector<XtbFrame> trajectory = xtb_trajectory(trajectoryText.view(), atomCount);
  const std::string unreadable = "xtb's scan trajectory cannot be read: ";
  if (trajectory.empty()) fail(unreadable + "it holds no frame");
  if (trajectory.size() != static_cast<std::size_t>(points)) {
    fail("xtb wrote " + std::to_string(trajectory.size()) + " of " + std::to_string(points) +
         " scan points");
  }
  for (XtbFrame& frame : trajectory) check_elements(job, frame);
  // A frame that does not read costs its point; a trajectory of nothing else, the run.
  if (std::all_of(trajectory.begin(), trajectory.end(),
                  [](const XtbFrame& frame) { return !frame.damage.empty(); })) {
    fail(unreadable + "frame 1 " + trajectory.front().damage);
  }

  const std::vector<bool> optimisations = xtb_optimisations(output);
  outcome.knows_convergence = optimisations.size() == static_cast<std::size_t>(points) + 1;
  for (int i = 0; i < points; ++i) {
    const XtbFrame& frame = trajectory[static_cast<std::size_t>(i)];
    XtbScanPoint point;
    point.frame.geometry.charge = job.state.charge;
    point.frame.geometry.multiplicity = job.state.multiplicity;
    if (!frame.damage.empty()) {
      // Kept in its place, so that the points after it keep theirs.
      point.failed = true;
      point.converged = false;
      point.frame.energy = std::numeric_limits<double>::quiet_NaN();
      outcome.lost.push_back({i, "line " + std::to_string(frame.line) + " of " + kTrajectoryFile +
                                     ": frame " + std::to_string(i + 1) + " " + frame.damage});
      outcome.points.push_back(std::move(point));
      continue;
    }
    point.frame.geometry.atoms.reserve(atomCount);
    for (std::size_t a = 0; a < atomCount; ++a) {
      const Atom& found = frame.atoms[a];
      point.frame.geometry.atoms.push_back({job.atoms[a].symbol, found.x, found.y, found.z});
    }
    point.frame.energy = frame.energy;
    point.converged = !outcome.knows_convergence || optimisations[static_cast<std::size_t>(i) + 1];
    outcome.points.push_back(std::move(point));
  }
  return outcome;
}

/// "RH3N4=2.5 DC1C2C3C4=60.0": the second axis's coordinates at row `l` of a grid.
std::string row_values(const XtbJob& job, int l) {
  std::string text;
  const auto& values = job.targets[static_cast<std::size_t>(scan::grid_index({0, l}, job.steps))];
  for (std::size_t c = job.grid->first; c < job.coordinates.size(); ++c) {
    const scan::ResolvedCoordinate& coordinate = job.coordinates[c];
    if (!text.empty()) text += " ";
    text += coordinate.var_name + "=" +
            scan::compact_double(scan::printed_value(coordinate.spec.kind, values[c]));
  }
  return text;
}

/// Where a run of a grid keeps its files: a folder of its own in the keep directory.
std::string kept_in(const XtbScanOptions& options, const std::string& name) {
  return options.keep_directory.empty() ? std::string() : options.keep_directory + "/" + name;
}

/// The structure a row starts from: `frame` of the column's trajectory, with the job's
/// elements; empty when the frame does not read.
std::string row_start(const XtbJob& job, XtbFrame frame) {
  check_elements(job, frame);
  if (!frame.damage.empty()) return {};
  std::vector<g16::log::Atom> atoms;
  atoms.reserve(frame.atoms.size());
  for (std::size_t a = 0; a < frame.atoms.size(); ++a) {
    atoms.push_back({job.atoms[a].symbol, frame.atoms[a].x, frame.atoms[a].y, frame.atoms[a].z});
  }
  return xyz::toXyzString(g16::log::Geometry(atoms), "structure for xtb");
}

/// Runs a grid: the column, and the rows as soon as their points of the column are written,
/// xtb_jobs of them at once (the column one of them) on threads of their own, while the
/// calling thread alone asks `interrupted` and reports `progress`. Fills the points in
/// Gaussian's order (a failed row's marked failed) and the warnings of what xtb recovered
/// from and of the rows that failed.
void run_grid(const std::string& program, const XtbJob& job, const XtbScanOptions& options,
              XtbScan& scan) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  const auto seconds = [&started] {
    return std::chrono::duration<double>(Clock::now() - started).count();
  };
  const int rows = job.rows();
  const int rowPoints = job.row_points();
  const int points = job.points();
  const auto rowCount = static_cast<std::size_t>(rows);

  // Under `mutex`: the rows' start structures as the column writes them, whether the column
  // has ended, and the workers still at work.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> starts;
  std::vector<std::string> columnLost(rowCount);  // why a row has no start (empty start)
  bool columnOver = false;
  std::exception_ptr columnFailure;
  XtbRunResult column;
  const int jobs = std::min(xtb_jobs(options), rows);
  int running = jobs;
  int next = 0;

  std::atomic<bool> stop{false};
  std::atomic<int> columnDone{0};
  std::atomic<int> finished{0};
  std::vector<std::optional<XtbRunResult>> results(rowCount);
  std::vector<std::exception_ptr> failures(rowCount);
  std::unique_ptr<std::atomic<int>[]> rowDone(new std::atomic<int>[rowCount]);
  for (std::size_t l = 0; l < rowCount; ++l) rowDone[l] = 0;

  const auto runColumn = [&] {
    try {
      // Looked at often: each point of the column lets a row start.
      XtbRunResult result = run_xtb(
          program, job, {job.structure_text, job.input, rows, kept_in(options, "column"), 0.02},
          options, [&](int done, std::string_view text, double) {
            columnDone = done;
            bool more = false;
            {
              const std::lock_guard<std::mutex> lock(mutex);
              if (starts.size() < static_cast<std::size_t>(done)) {
                std::vector<XtbFrame> frames = xtb_trajectory(text, job.atoms.size());
                const std::size_t written = std::min(frames.size(), static_cast<std::size_t>(done));
                for (std::size_t k = starts.size(); k < written; ++k) {
                  std::string start = row_start(job, std::move(frames[k]));
                  if (start.empty()) break;
                  starts.push_back(std::move(start));
                  more = true;
                }
              }
            }
            if (more) changed.notify_all();
            return !stop;
          });
      const std::lock_guard<std::mutex> lock(mutex);
      // The finished trajectory has the last word on every row's start.
      starts.clear();
      for (const XtbScanPoint& point : result.points) {
        starts.push_back(point.failed
                             ? std::string()
                             : xyz::toXyzString(point.frame.geometry, "structure for xtb"));
      }
      for (const auto& [index, what] : result.lost) {
        columnLost[static_cast<std::size_t>(index)] = what;
      }
      column = std::move(result);
      columnDone = rows;
      columnOver = true;
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      columnFailure = std::current_exception();
      columnOver = true;
      stop = true;
    }
    changed.notify_all();
  };

  const auto work = [&](bool first) {
    if (first) runColumn();
    while (true) {
      std::size_t at = 0;
      std::string start;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] {
          return stop || next >= rows || static_cast<std::size_t>(next) < starts.size() ||
                 columnOver;
        });
        if (stop || next >= rows || static_cast<std::size_t>(next) >= starts.size()) break;
        at = static_cast<std::size_t>(next++);
        start = starts[at];
        if (start.empty()) {
          failures[at] = std::make_exception_ptr(
              RunError("the grid's column: " + columnLost[at] + ", where the row starts"));
          rowDone[at] = rowPoints;
          ++finished;
          continue;
        }
      }
      try {
        results[at] = run_xtb(
            program, job,
            {start, job.row_inputs[at], rowPoints, kept_in(options, "row" + std::to_string(at + 1)),
             0.1, static_cast<bool>(options.progress)},
            options, [&](int done, std::string_view, double) {
              rowDone[at] = done;
              return !stop;
            });
        rowDone[at] = rowPoints;
      } catch (...) {
        failures[at] = std::current_exception();
        rowDone[at] = rowPoints;  // finished, if not as hoped
      }
      ++finished;
      changed.notify_all();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      --running;
    }
    changed.notify_all();
  };

  // Set under the mutex, so that no worker about to wait misses it.
  const auto stopAll = [&] {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
  };
  std::vector<std::thread> workers;
  bool interrupted = false;
  try {
    for (int w = 0; w < jobs; ++w) workers.emplace_back(work, w == 0);
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      changed.wait_for(lock, std::chrono::milliseconds(100));
      lock.unlock();
      if (!interrupted && options.interrupted && options.interrupted()) {
        interrupted = true;
        stopAll();
      }
      if (options.progress) {
        int done = 0;
        for (std::size_t l = 0; l < rowCount; ++l) done += rowDone[l];
        options.progress({done, points, seconds(), finished, rows, columnDone, rows});
      }
      lock.lock();
    }
  } catch (...) {
    stopAll();
    for (std::thread& worker : workers) worker.join();
    throw;
  }
  for (std::thread& worker : workers) worker.join();
  if (interrupted) throw Interrupted("interrupted");
  if (columnFailure) {
    try {
      std::rethrow_exception(columnFailure);
    } catch (const Interrupted&) {
      throw;
    } catch (const RunError& e) {
      throw RunError("the grid's column failed: " + std::string(e.what()), e.log());
    }
  }
  for (std::string& note : column.notes) scan.warnings.push_back(std::move(note));
  bool knowsConvergence = column.knows_convergence;

  // A row that failed keeps the others; its points are marked failed.
  std::string firstFailure;
  std::string firstLog;
  int failedRows = 0;
  for (std::size_t l = 0; l < rowCount; ++l) {
    if (results[l]) {
      XtbRunResult& row = *results[l];
      for (const auto& [index, what] : row.lost) {
        scan.warnings.push_back(
            "row " + std::to_string(l + 1) + " of " + std::to_string(rows) + " (" +
            row_values(job, static_cast<int>(l)) + "): " + what + "; point " +
            std::to_string(scan::grid_index({index, static_cast<int>(l)}, job.steps) + 1) +
            " is marked failed");
      }
      for (std::string& note : row.notes) scan.warnings.push_back(std::move(note));
      knowsConvergence = knowsConvergence && row.knows_convergence;
      continue;
    }
    std::string message;
    std::string log;
    try {
      std::rethrow_exception(failures[l]);
    } catch (const Interrupted&) {
      throw;
    } catch (const RunError& e) {
      message = e.what();
      log = e.log();
    } catch (const std::exception& e) {
      message = e.what();
    }
    if (failedRows++ == 0) {
      firstFailure = message;
      firstLog = log;
    }
    scan.warnings.push_back("row " + std::to_string(l + 1) + " of " + std::to_string(rows) + " (" +
                            row_values(job, static_cast<int>(l)) + ") failed; its " +
                            std::to_string(rowPoints) + " points are marked failed: " + message);
  }
  if (failedRows == rows) {
    throw RunError("every row of the grid failed; row 1: " + firstFailure, firstLog);
  }
  if (!knowsConvergence) {
    scan.warnings.push_back("xtb's output does not tell which points converged");
  }
  // The points in the order Gaussian runs them, each row's forwards or back.
  for (int index = 0; index < points; ++index) {
    const scan::GridPlace place = scan::grid_place(index, job.steps);
    auto& row = results[static_cast<std::size_t>(place.grid_step)];
    XtbScanPoint point;
    if (row) {
      point = std::move(row->points[static_cast<std::size_t>(place.step)]);
    } else {
      point.failed = true;
      point.converged = false;
      point.frame.energy = std::numeric_limits<double>::quiet_NaN();
      point.frame.geometry.charge = job.state.charge;
      point.frame.geometry.multiplicity = job.state.multiplicity;
    }
    scan.points.push_back(std::move(point));
  }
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
  if (options.jobs && *options.jobs < 1) refuse("jobs must be > 0", "jobs");
}

int xtb_jobs(const XtbScanOptions& options) {
  if (options.jobs) return *options.jobs;
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, processors / std::max(1, options.threads));
}

std::string find_xtb(const std::string& given) {
  const std::string name = given.empty() ? "xtb" : given;
  // xtb runs in a directory of its own, where a path relative to this one leads nowhere.
  if (const auto found = find_program(name, search_path())) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(*found, error);
    return error ? *found : whole.lexically_normal().string();
  }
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
  std::vector<ScanLine> lines;
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    lines.push_back({i, targets.front()[i], targets.back()[i]});
  }
  return input_text(coordinates, {}, lines, targets.size(), state, force_constant);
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
                        const XtbScanOptions& options, const std::vector<scan::ScanSpec>& grid) {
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
  scan::GicScan plan = scan::make_gic_scan(atoms, specs, options.steps, options.primary,
                                           scan::GicForm::kConverted, grid, options.grid_steps);
  job.state = xtb_charge_multiplicity(structure, options);
  job.atoms = std::move(plan.atoms);
  job.coordinates = std::move(plan.coordinates);
  job.steps = options.steps;
  job.primary = options.primary;
  job.grid = plan.grid;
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
  job.structure_text = xyz::toXyzString(g16::log::Geometry(job.atoms), "structure for xtb");
  if (!job.grid) {
    for (int k = 0; k <= job.steps; ++k) {
      job.targets.push_back(scan::preview_values(job.coordinates, job.primary, job.steps, k));
    }
    job.input = xtb_input(job.coordinates, job.targets, job.state, options.force_constant);
  } else {
    const std::size_t first = job.grid->first;
    const std::size_t count = job.coordinates.size();
    const auto point = [&job](int k, int l) -> const std::vector<double>& {
      return job.targets[static_cast<std::size_t>(scan::grid_index({k, l}, job.steps))];
    };
    for (int index = 0; index < job.points(); ++index) {
      const scan::GridPlace place = scan::grid_place(index, job.steps);
      job.targets.push_back(scan::grid_preview_values(job.coordinates, job.primary, job.steps,
                                                      *job.grid, place.step, place.grid_step));
    }
    // The column moves the second axis with the first held where it starts; each row moves
    // the first axis with the second held at the row's point of the column.
    std::vector<ScanLine> column;
    for (std::size_t c = first; c < count; ++c) {
      column.push_back({c, point(0, 0)[c], point(0, job.grid->steps)[c]});
    }
    job.input = input_text(job.coordinates, point(0, 0), column,
                           static_cast<std::size_t>(job.rows()), job.state, options.force_constant);
    for (int l = 0; l <= job.grid->steps; ++l) {
      std::vector<ScanLine> row;
      for (std::size_t c = 0; c < first; ++c) {
        row.push_back({c, point(0, l)[c], point(job.steps, l)[c]});
      }
      job.row_inputs.push_back(input_text(job.coordinates, point(0, l), row,
                                          static_cast<std::size_t>(job.row_points()), job.state,
                                          options.force_constant));
    }
  }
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
  const auto started = std::chrono::steady_clock::now();
  XtbScan scan;
  scan.warnings = job.warnings;
  if (!job.grid) {
    const XtbRun run{job.structure_text,     job.input, job.points(),
                     options.keep_directory, 0.1,       static_cast<bool>(options.progress)};
    XtbRunResult result =
        run_xtb(program, job, run, options, [&](int done, std::string_view, double seconds) {
          if (options.interrupted && options.interrupted()) return false;
          if (options.progress) options.progress({done, job.points(), seconds});
          return true;
        });
    scan.seconds = result.seconds;
    for (const auto& [index, what] : result.lost) {
      scan.warnings.push_back(what + "; point " + std::to_string(index + 1) + " is left out");
    }
    for (std::string& note : result.notes) scan.warnings.push_back(std::move(note));
    if (!result.knows_convergence) {
      scan.warnings.push_back("xtb's output does not tell which points converged");
    }
    scan.points = std::move(result.points);
  } else {
    run_grid(program, job, options, scan);
    scan.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  for (std::size_t p = 0; p < scan.points.size(); ++p) {
    XtbScanPoint& point = scan.points[p];
    point.number = static_cast<int>(p) + 1;
    const scan::GridPlace place = job.grid ? scan::grid_place(static_cast<long long>(p), job.steps)
                                           : scan::GridPlace{static_cast<int>(p), 0};
    point.step = place.step;
    point.grid_step = place.grid_step;
    point.targets = job.targets[p];
    for (std::size_t c = 0; c < job.coordinates.size(); ++c) {
      point.targets[c] = scan::printed_value(job.coordinates[c].spec.kind, point.targets[c]);
    }
    point.values.clear();
    for (const scan::ResolvedCoordinate& c : job.coordinates) {
      point.values.push_back(point.failed
                                 ? std::numeric_limits<double>::quiet_NaN()
                                 : scan::coordinate_value(point.frame.geometry.atoms, c.spec));
    }
  }
  // A grid keeps a point that did not read in its place (its cell stays empty); one axis
  // leaves it out.
  if (!job.grid) {
    scan.points.erase(std::remove_if(scan.points.begin(), scan.points.end(),
                                     [](const XtbScanPoint& point) { return point.failed; }),
                      scan.points.end());
  }
  for (std::string& warning : check_xtb_points(job, scan.points)) {
    scan.warnings.push_back(std::move(warning));
  }
  scan.job = std::move(job);
  return scan;
}

XtbScan xtb_scan(const scan::Structure& structure, const std::vector<scan::ScanSpec>& specs,
                 const XtbScanOptions& options, const std::vector<scan::ScanSpec>& grid) {
  return run_xtb_scan(prepare_xtb_scan(structure, specs, options, grid), options);
}

}  // namespace vorm::runner
