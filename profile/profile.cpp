/*
 * Builds a profile's points from a Gaussian output's job or from an XYZ trajectory's frames,
 * measures the columns on them, and derives the relative energies and the values as shown.
 * job_points does most of the work. It copies the job's profile points, then, for a relaxed scan
 * with a summary, checks each geometry's scanned coordinates against the summary's values. It
 * drops a geometry that lies too far from them, and adds the summary points the output lacks, in
 * the order of their numbers. select_points keeps only its points and summary_warnings only its
 * warnings, while measure fills geometry-less points from the summary's rows where a column has
 * Gaussian's name.
 */
#include "profile/profile.hpp"

#include <algorithm>  // for std::find, std::lower_bound, std::max_element, std::min, std::sort
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/error.hpp"
#include "scan/gaussian_definition.hpp"
#include "scan/request_error.hpp"

namespace vorm::profile {

namespace {

namespace g16log = g16::log;

using scan::CoordinateKind;
using scan::RequestError;
using scan::ScanSpec;

// Counts a noun for messages, adding "s" unless the count is exactly 1: (1, "job") gives "1 job",
// (3, "job") gives "3 jobs".
std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

/// An energy given in a comment line in a form the XYZ reader takes for no number: a word
/// "E=" or "energy=" followed by "nan", "inf" or a number past the range of a double.
std::optional<double> non_finite_energy(std::string_view comment) {
  // Returns a value only when a whole "E=" or "energy=" word parses and the result is not finite;
  // a finite number returns nothing here, as the frame's optInfo already carries it.
  std::vector<std::string_view> words;
  detail::split_words(comment, words);
  for (const std::string_view word : words) {
    for (const std::string_view key : {"E=", "energy="}) {
      if (!detail::starts_with(word, key)) continue;
      double value = 0.0;
      bool range_error = false;
      if (detail::parse_whole_double(word.substr(key.size()), value, range_error) &&
          !std::isfinite(value)) {
        return value;
      }
    }
  }
  return std::nullopt;
}

/// How far a point's energy may be from the one the scan's summary gives it: the summary
/// prints five decimals.
constexpr double kSummaryTolerance = 1e-5;

/// A point of a scan's summary by its number; the first where a number comes twice.
struct SummaryEntry {
  int number = 0;
  const g16log::ScanSummaryPoint* point = nullptr;
};

// Points numbered below 1 are dropped; the sort is stable so that, of equal numbers, std::unique
// keeps the one the summary lists first.
std::vector<SummaryEntry> summary_entries(const g16log::ScanSummary& summary) {
  std::vector<SummaryEntry> entries;
  entries.reserve(summary.points.size());
  for (const g16log::ScanSummaryPoint& point : summary.points) {
    if (point.number >= 1) entries.push_back({point.number, &point});
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const SummaryEntry& a, const SummaryEntry& b) { return a.number < b.number; });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const SummaryEntry& a, const SummaryEntry& b) {
                              return a.number == b.number;
                            }),
                entries.end());
  return entries;
}

// A binary search, so it relies on entries being sorted by number as summary_entries leaves them;
// null when the number has no entry.
const g16log::ScanSummaryPoint* find_summarised(const std::vector<SummaryEntry>& entries,
                                                int number) {
  const auto at =
      std::lower_bound(entries.begin(), entries.end(), number,
                       [](const SummaryEntry& entry, int wanted) { return entry.number < wanted; });
  return at != entries.end() && at->number == number ? at->point : nullptr;
}

// The largest 1-based atom index of the spec, compared against atom counts: an index equal to the
// count is the last atom and still in range.
std::size_t highest_atom(const ScanSpec& spec) {
  const auto atoms = scan::spec_atoms(spec);
  return static_cast<std::size_t>(*std::max_element(atoms.begin(), atoms.end()));
}

// Clearing first leaves exactly one value per column, in the columns' order, even when the point
// was measured before.
void measure_on(const std::vector<Atom>& atoms, const std::vector<Column>& columns, Point& point) {
  point.values.clear();
  point.values.reserve(columns.size());
  for (const Column& column : columns) {
    point.values.push_back(scan::coordinate_value(atoms, column.spec));
  }
}

/// A point without a geometry has nothing to measure on.
void measure_nothing(const std::vector<Column>& columns, Point& point) {
  point.values.assign(columns.size(), std::numeric_limits<double>::quiet_NaN());
}

/// The scanned coordinates a point's geometry is checked against the scan's summary by.
struct Checked {
  const g16log::ScanCoordinate* coordinate = nullptr;
  ScanSpec spec;
  double tolerance = 0.0;
};

/// The points of a job (select_points), and in `warnings` (when given) those of
/// summary_warnings. A geometry whose scanned coordinates are not the summary's values of its
/// point is another point's (a trimmed output that lost the lines between them pairs the
/// energy of a later point with the geometry of an earlier one): the point is taken from the
/// summary, without a geometry.
std::vector<Point> job_points(const g16log::LogJob& job, std::vector<std::string>* warnings) {
  std::vector<Point> points;
  for (const g16log::ProfilePoint& point : g16log::profile_points(job)) {
    Point shown;
    shown.number = point.number;
    shown.frame = point.frame;
    shown.energy = point.energy;
    shown.converged = point.converged;
    shown.trajectory_step = point.trajectory_step;
    points.push_back(std::move(shown));
  }
  const g16log::ScanSummary& summary = job.scan_summary;
  // Only a relaxed scan with a summary is checked; any other job's points come back exactly as
  // profile_points gives them.
  if (job.scan != g16log::ScanKind::kRelaxed || summary.points.empty()) return points;
  const std::vector<SummaryEntry> entries = summary_entries(summary);
  std::vector<Checked> checked;
  for (const g16log::ScanCoordinate& coordinate : job.scan_coordinates) {
    const std::optional<ScanSpec> spec = scan::parse_gaussian_definition(coordinate.definition);
    // A coordinate is checked only when its definition parses, its atoms exist in the job, and the
    // summary has a column of its name, since summary.value looks the listed value up by that
    // name.
    if (!spec || highest_atom(*spec) > job.elements.size() ||
        std::find(summary.names.begin(), summary.names.end(), coordinate.name) ==
            summary.names.end()) {
      continue;
    }
    // Another point's geometry lies a step or more away along some scanned coordinate; one
    // of this point holds its value to far less than that.
    double tolerance = spec->kind == CoordinateKind::kBondLength ? 0.1 : 5.0;
    if (std::isfinite(coordinate.step_size) && coordinate.step_size != 0.0) {
      tolerance = 0.75 * std::fabs(coordinate.step_size);
    }
    checked.push_back({&coordinate, *spec, tolerance});
  }
  // Every number the output holds is recorded, even one the summary lacks, so the loop below adds
  // only summary points that have no point here.
  std::vector<int> held;
  for (Point& point : points) {
    held.push_back(point.number);
    const g16log::ScanSummaryPoint* summarised = find_summarised(entries, point.number);
    // A point the summary does not list, or that has no geometry, is kept unchecked.
    if (summarised == nullptr || !point.frame) continue;
    const std::vector<Atom> atoms = g16log::to_geometry(job, *point.frame).atoms;
    for (const Checked& check : checked) {
      const double listed = summary.value(*summarised, check.coordinate->name);
      const double measured = scan::coordinate_value(atoms, check.spec);
      double apart = measured - listed;
      // Brings a dihedral's difference into [-180, 180], so measured 179 against listed -179 gives
      // 358, then -2, which is within tolerance.
      if (check.spec.kind == CoordinateKind::kDihedral) apart = std::remainder(apart, 360.0);
      // Written as !(... > ...) so that a NaN difference counts as within tolerance and never
      // costs the point its geometry.
      if (!(std::fabs(apart) > check.tolerance)) continue;
      if (warnings != nullptr) {
        const std::string& name = check.coordinate->name;
        warnings->push_back("point " + std::to_string(point.number) +
                            ": the geometry the output gives it has " + name + " = " +
                            fixed(measured, 3) + ", the scan summary " + name + " = " +
                            fixed(listed, 3) + "; the point is shown without a geometry");
      }
      // The point takes the summary's energy and counts as converged of unknown convergence; the
      // break leaves one rejection, and one warning, per point.
      point.frame.reset();
      point.energy = summarised->energy;
      point.converged = true;
      point.convergence_unknown = true;
      break;
    }
    // An energy that cannot be used has its own warning.
    if (warnings != nullptr && point.frame && usable_energy(point.energy) &&
        std::isfinite(summarised->energy) &&
        std::fabs(point.energy - summarised->energy) > kSummaryTolerance) {
      warnings->push_back("point " + std::to_string(point.number) + ": its geometry's energy (" +
                          fixed(point.energy, 8) + " Eh) and the scan summary's (" +
                          fixed(summarised->energy, 8) + " Eh) differ by more than 1e-5 Eh");
    }
  }
  // Sorted so binary_search can look numbers up.
  std::sort(held.begin(), held.end());
  const std::size_t optimised = points.size();
  for (const SummaryEntry& entry : entries) {
    if (std::binary_search(held.begin(), held.end(), entry.number)) continue;
    Point summarised;
    summarised.number = entry.number;
    summarised.energy = entry.point->energy;
    summarised.converged = true;
    summarised.convergence_unknown = true;
    points.push_back(std::move(summarised));
  }
  // Re-sorted only when summary points were appended at the end; the stable sort keeps equal
  // numbers in their present order.
  if (points.size() > optimised) {
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.number < b.number; });
  }
  return points;
}

}  // namespace

std::size_t select_job(const g16log::LogData& data, std::optional<int> requested,
                       const std::string& path) {
  const auto& jobs = data.jobs;
  if (requested) {
    if (*requested < 1 || static_cast<std::size_t>(*requested) > jobs.size()) {
      throw RequestError("job " + std::to_string(*requested) + " out of range: " + path + " has " +
                             plural(jobs.size(), "job"),
                         "job");
    }
    // The 1-based request, checked against the job count above, becomes a 0-based index.
    const auto index = static_cast<std::size_t>(*requested - 1);
    if (jobs[index].frames.empty()) {
      // No argument named: the path may hold the word "job" too.
      throw RequestError("Job " + std::to_string(*requested) + " of " + path + " has no geometry");
    }
    return index;
  }
  // Without a request, profile_job chooses; when it finds none, the output has no geometry to
  // profile.
  if (const auto index = g16log::profile_job(data)) return *index;
  throw FormatError("No geometry in " + path, path);
}

std::string termination_warning(const g16log::LogJob& job) {
  switch (job.termination) {
    case g16log::Termination::kNormal:
      return std::string();
    case g16log::Termination::kError:
      return "the job ended with an error: " + g16log::termination_error(job);
    // No termination found: the text is termination_error's alone, without the error prefix.
    case g16log::Termination::kNone:
      break;
  }
  return g16log::termination_error(job);
}

// Runs job_points without collecting warnings.
std::vector<Point> select_points(const g16log::LogJob& job) { return job_points(job, nullptr); }

std::vector<std::string> summary_warnings(const g16log::LogJob& job) {
  std::vector<std::string> warnings;
  (void)job_points(job, &warnings);
  return warnings;
}

std::vector<Point> trajectory_points(const std::vector<xyz::XyzFrame>& frames,
                                     const std::string& path) {
  std::vector<Point> points;
  points.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const xyz::XyzFrame& frame = frames[i];
    const std::optional<double> unreadable = non_finite_energy(frame.comment);
    // Throws only when the comment has no non-finite energy word and the reader found no finite
    // energy either.
    if (!unreadable && (!frame.optInfo.hasData || !std::isfinite(frame.optInfo.energy))) {
      throw FormatError("No energy in frame " + std::to_string(i + 1) + " of " + path +
                            " (an XYZ trajectory needs one in every comment line: E=..., "
                            "energy=... or xtb's energy: ...)",
                        path);
    }
    Point point{};
    point.number = static_cast<int>(i + 1);
    point.frame = i;
    // A non-finite energy from the comment is taken over the reader's value.
    point.energy = unreadable ? *unreadable : frame.optInfo.energy;
    std::vector<std::string_view> words;
    detail::split_words(frame.comment, words);
    const bool yes = std::find(words.begin(), words.end(), "converged=yes") != words.end();
    const bool no = std::find(words.begin(), words.end(), "converged=no") != words.end();
    // A frame of which nothing is said is shown as a dynamics step is, and taken as converged.
    point.trajectory_step = yes == no;
    point.converged = !no || yes;
    points.push_back(std::move(point));
  }
  return points;
}

std::vector<Column> spec_columns(const std::vector<std::string>& specs, const g16log::LogJob& job) {
  return spec_columns(specs, job.elements, "job");
}

std::vector<Column> spec_columns(const std::vector<std::string>& specs,
                                 const std::vector<std::string>& elements, const char* whole) {
  std::vector<g16log::Atom> atoms;
  atoms.reserve(elements.size());
  // Only the elements matter for naming, so positions are zero.
  for (const auto& element : elements) atoms.push_back({element, 0.0, 0.0, 0.0});
  std::vector<Column> columns;
  columns.reserve(specs.size());
  for (const auto& text : specs) {
    Column column;
    column.spec = scan::parse_coordinate_spec(text);
    column.spec.target.reset();  // a target means nothing to a finished scan
    // Rejects an index past the atom count before naming, as variable_name reads the atoms by
    // index.
    if (highest_atom(column.spec) > atoms.size()) {
      throw RequestError("Atom index out of range: " + scan::spec_label(column.spec) + " (the " +
                         whole + " has " + plural(atoms.size(), "atom") + ")");
    }
    column.name = scan::variable_name(atoms, column.spec);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<Column> scan_columns(const g16log::LogJob& job) {
  std::vector<Column> columns;
  for (const auto& coordinate : job.scan_coordinates) {
    const auto spec = scan::parse_gaussian_definition(coordinate.definition);
    if (!spec || highest_atom(*spec) > job.elements.size()) continue;
    // Marked as Gaussian's name, so axis_name shows its definition and measure may fill it from
    // the summary.
    columns.push_back({coordinate.name, *spec, true});
  }
  return columns;
}

std::string axis_name(const Column& column) {
  return column.gaussian_name ? scan::gaussian_definition(column.spec) : column.name;
}

void measure(const g16log::LogJob& job, const std::vector<Column>& columns,
             std::vector<Point>& points) {
  // Built lazily at the first point without a geometry, so a job whose points all have geometries
  // never builds it.
  std::vector<SummaryEntry> entries;
  for (Point& point : points) {
    if (point.frame) {
      measure_on(g16log::to_geometry(job, *point.frame).atoms, columns, point);
      continue;
    }
    measure_nothing(columns, point);
    if (entries.empty()) entries = summary_entries(job.scan_summary);
    const g16log::ScanSummaryPoint* summarised = find_summarised(entries, point.number);
    if (summarised == nullptr) continue;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Only Gaussian-named columns match a summary row by name; other columns stay NaN.
      if (columns[c].gaussian_name) {
        point.values[c] = job.scan_summary.value(*summarised, columns[c].name);
      }
    }
  }
}

void measure(const std::vector<Frame>& frames, const std::vector<Column>& columns,
             std::vector<Point>& points) {
  for (Point& point : points) {
    if (!point.frame) {
      measure_nothing(columns, point);
      continue;
    }
    // at() throws std::out_of_range when a point's frame index is past the frames.
    measure_on(frames.at(*point.frame).geometry.atoms, columns, point);
  }
}

bool usable_energy(double energy) { return std::isfinite(energy) && energy != 0.0; }

std::vector<std::string> energy_warnings(const std::vector<Point>& points) {
  std::vector<std::string> warnings;
  for (const Point& point : points) {
    if (usable_energy(point.energy)) continue;
    std::string what = "point " + std::to_string(point.number);
    // Zero and non-finite energies get different wording; append_shortest prints the non-finite
    // value, such as nan.
    if (point.energy == 0.0) {
      what += " has the energy 0, which no calculation gives";
    } else {
      std::string value;
      detail::append_shortest(value, point.energy);
      what += " has no finite energy (" + value + ")";
    }
    warnings.push_back(what + "; it is left out of the relative energies");
  }
  return warnings;
}

// Unusable energies never become the base. For energies -100.000 and -100.002 Eh with kLowest, the
// base is -100.002 and the first point sits at 0.002 * 627.509474 = 1.255 kcal/mol.
std::vector<double> relative_energies(const std::vector<Point>& points, Reference reference) {
  std::optional<double> base;
  for (const Point& point : points) {
    if (!usable_energy(point.energy)) continue;
    if (!base) base = point.energy;
    // With kFirst the loop stops at the first usable energy, before std::min can lower the base.
    if (reference == Reference::kFirst) break;
    base = std::min(*base, point.energy);
  }
  std::vector<double> relative;
  relative.reserve(points.size());
  for (const Point& point : points) {
    // A NaN for any point without a usable energy, and for every point when no base was found.
    relative.push_back(base && usable_energy(point.energy)
                           ? (point.energy - *base) * kHartreeInKcalPerMol
                           : std::numeric_limits<double>::quiet_NaN());
  }
  return relative;
}

double shown_value(const Column& column, double value, int decimals) {
  if (column.spec.kind != CoordinateKind::kDihedral) return value;
  const double turned = scan::wrap_degrees(value);
  // A value that would round to "-180" at this precision is moved a turn up: with 3 decimals the
  // threshold is -179.9995, so -179.9996 becomes 180.0004 and reads "180.000".
  return turned < -180.0 + 0.5 * std::pow(10.0, -decimals) ? turned + 360.0 : turned;
}

std::string fixed(double value, int decimals) {
  std::string text;
  // append_fixed_unsigned_zero prints a value that rounds to zero without a minus sign.
  detail::append_fixed_unsigned_zero(text, value, decimals);
  return text;
}

}  // namespace vorm::profile
