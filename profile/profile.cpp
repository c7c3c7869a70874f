#include "profile/profile.hpp"

#include <algorithm>  // for std::find, std::max_element, std::min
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

std::string plural(std::size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

/// An energy given in a comment line in a form the XYZ reader takes for no number: a word
/// "E=" or "energy=" followed by "nan", "inf" or a number past the range of a double.
std::optional<double> non_finite_energy(std::string_view comment) {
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

std::size_t highest_atom(const ScanSpec& spec) {
  const auto atoms = scan::spec_atoms(spec);
  return static_cast<std::size_t>(*std::max_element(atoms.begin(), atoms.end()));
}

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
    const auto index = static_cast<std::size_t>(*requested - 1);
    if (jobs[index].frames.empty()) {
      // No argument named: the path may hold the word "job" too.
      throw RequestError("Job " + std::to_string(*requested) + " of " + path + " has no geometry");
    }
    return index;
  }
  if (const auto index = g16log::profile_job(data)) return *index;
  throw FormatError("No geometry in " + path, path);
}

std::string termination_warning(const g16log::LogJob& job) {
  switch (job.termination) {
    case g16log::Termination::kNormal:
      return std::string();
    case g16log::Termination::kError:
      return "the job ended with an error: " + g16log::termination_error(job);
    case g16log::Termination::kNone:
      break;
  }
  return g16log::termination_error(job);
}

std::vector<Point> select_points(const g16log::LogJob& job) {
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
  return points;
}

std::vector<Point> trajectory_points(const std::vector<xyz::XyzFrame>& frames,
                                     const std::string& path) {
  std::vector<Point> points;
  points.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const xyz::XyzFrame& frame = frames[i];
    const std::optional<double> unreadable = non_finite_energy(frame.comment);
    if (!unreadable && (!frame.optInfo.hasData || !std::isfinite(frame.optInfo.energy))) {
      throw FormatError("No energy in frame " + std::to_string(i + 1) + " of " + path +
                            " (an XYZ trajectory needs one in every comment line: E=..., "
                            "energy=... or xtb's energy: ...)",
                        path);
    }
    Point point{};
    point.number = static_cast<int>(i + 1);
    point.frame = i;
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
  for (const auto& element : elements) atoms.push_back({element, 0.0, 0.0, 0.0});
  std::vector<Column> columns;
  columns.reserve(specs.size());
  for (const auto& text : specs) {
    Column column;
    column.spec = scan::parse_coordinate_spec(text);
    column.spec.target.reset();  // a target means nothing to a finished scan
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
    columns.push_back({coordinate.name, *spec, true});
  }
  return columns;
}

std::string axis_name(const Column& column) {
  return column.gaussian_name ? scan::gaussian_definition(column.spec) : column.name;
}

void measure(const g16log::LogJob& job, const std::vector<Column>& columns,
             std::vector<Point>& points) {
  for (Point& point : points) {
    if (!point.frame) {
      measure_nothing(columns, point);
      continue;
    }
    measure_on(g16log::to_geometry(job, *point.frame).atoms, columns, point);
  }
}

void measure(const std::vector<Frame>& frames, const std::vector<Column>& columns,
             std::vector<Point>& points) {
  for (Point& point : points) {
    if (!point.frame) {
      measure_nothing(columns, point);
      continue;
    }
    measure_on(frames.at(*point.frame).geometry.atoms, columns, point);
  }
}

bool usable_energy(double energy) { return std::isfinite(energy) && energy != 0.0; }

std::vector<std::string> energy_warnings(const std::vector<Point>& points) {
  std::vector<std::string> warnings;
  for (const Point& point : points) {
    if (usable_energy(point.energy)) continue;
    std::string what = "point " + std::to_string(point.number);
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

std::vector<double> relative_energies(const std::vector<Point>& points, Reference reference) {
  std::optional<double> base;
  for (const Point& point : points) {
    if (!usable_energy(point.energy)) continue;
    if (!base) base = point.energy;
    if (reference == Reference::kFirst) break;
    base = std::min(*base, point.energy);
  }
  std::vector<double> relative;
  relative.reserve(points.size());
  for (const Point& point : points) {
    relative.push_back(base && usable_energy(point.energy)
                           ? (point.energy - *base) * kHartreeInKcalPerMol
                           : std::numeric_limits<double>::quiet_NaN());
  }
  return relative;
}

double shown_value(const Column& column, double value, int decimals) {
  if (column.spec.kind != CoordinateKind::kDihedral) return value;
  const double turned = scan::wrap_degrees(value);
  return turned < -180.0 + 0.5 * std::pow(10.0, -decimals) ? turned + 360.0 : turned;
}

std::string fixed(double value, int decimals) {
  std::string text;
  detail::append_fixed_unsigned_zero(text, value, decimals);
  return text;
}

}  // namespace vorm::profile
