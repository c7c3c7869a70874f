#include "scan/gic_scan.hpp"

#include <algorithm>  // for std::reverse
#include <cmath>      // for std::fabs, std::isfinite, std::round, std::signbit
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/detail/text.hpp"
#include "scan/gaussian_definition.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"

namespace vorm::scan {

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& argument = {}) {
  throw RequestError(message, argument);
}

/// Atoms closer than this many Angstrom stand on one spot: far closer than any two nuclei
/// of a structure that a calculation could start from.
constexpr double kOnTopOfEachOther = 0.01;

/// A coordinate that would move by less than this many Angstrom or degrees, or block units,
/// would print a zero change (and a zero divisor in the frozen constraints) with six
/// decimals, so it counts as already there. A bond in bohr prints larger than in Angstrom;
/// an angle in radians prints smaller than in degrees, so both units are asked.
constexpr double kAtTarget = 0.0000005;

/// An angle this close to 0 or 180 degrees has its three atoms nearly in line, where its
/// value no longer tells the direction to move and Gaussian cannot follow it.
constexpr double kNearLinear = 1.0;

/// Conversion factors written into converted definitions: 12 significant digits, so that
/// a bond or angle defined with them is Gaussian's value in Angstrom or degrees to within
/// 1e-12 of itself.
constexpr const char* kBohrFactorText = "0.529177210903";
constexpr const char* kRadianFactorText = "57.2957795131";

/// Numbers from this size on mean nothing in a scan (and 1e308 would print as 300 digits).
constexpr double kLargestBlockNumber = 1e6;

/// "R(a,b)", "A(a,b,c)" or "D(a,b,c,d)": the coordinate as Gaussian's GIC input names it,
/// times the factor that turns a bond or angle into Angstrom or degrees in the converted
/// form.
std::string definition(const ResolvedCoordinate& bond, GicForm form) {
  const CoordinateKind kind = bond.spec.kind;
  std::string text = gaussian_definition(bond.spec);
  if (form == GicForm::kConverted && kind == CoordinateKind::kBondLength) {
    text += std::string("*") + kBohrFactorText;
  } else if (form == GicForm::kConverted && kind == CoordinateKind::kAngle) {
    text += std::string("*") + kRadianFactorText;
  }
  return text;
}

bool means_nothing(double value) {
  return !std::isfinite(value) || std::fabs(value) >= kLargestBlockNumber;
}

/// A target as the block writes it, refused with the message of an invalid target when it is
/// not finite or too large to mean anything.
std::string target_number(double value, const ResolvedCoordinate& c) {
  if (means_nothing(value)) {
    const std::string text = spec_text(c.spec);
    switch (c.spec.kind) {
      case CoordinateKind::kAngle:
        fail("Invalid target angle in spec '" + text +
             "'; expected format: 1-2-3=109.5 (degrees, between 0 and 180)");
      case CoordinateKind::kDihedral:
        fail("Invalid target dihedral in spec '" + text +
             "'; expected format: 1-2-3-4=-60 (degrees)");
      case CoordinateKind::kBondLength:
        break;
    }
    fail("Invalid target length in spec '" + text + "'; expected format: 4-58=1.2");
  }
  return compact_double(value);
}

/// A step or divisor as the block writes it. With a sound target only a structure whose
/// atoms lie absurdly far apart makes one too large.
std::string change_number(double value, const ResolvedCoordinate& c) {
  if (means_nothing(value)) {
    std::string kind = kind_name(c.spec.kind);
    kind[0] = detail::to_upper(kind[0]);
    fail(kind + " " + spec_label(c.spec) + " is " +
         compact_double(printed_value(c.spec.kind, c.current)) + " " + unit_name(c.spec.kind) +
         " now, too far from its target for a scan: check the structure's coordinates");
  }
  return compact_double(value);
}

/// "VAR-t" as a difference; a negative t is added instead ("VAR+1.047198"), since Gaussian
/// would have to read "--" as a double sign.
std::string minus_target(const std::string& var, double target, const ResolvedCoordinate& c) {
  return std::signbit(target) ? var + "+" + target_number(-target, c)
                              : var + "-" + target_number(target, c);
}

/// Refuses an angle whose value or target lies within 1 degree of 0 or 180.
void check_bendable(const ResolvedCoordinate& angle) {
  const std::string label = spec_label(angle.spec);
  const auto near_line = [](double degrees) {
    if (degrees <= kNearLinear) return "0";
    if (degrees >= 180.0 - kNearLinear) return "180";
    return "";
  };
  const std::string because =
      " where its three atoms are in line and the angle cannot be followed; ";
  if (const std::string line = near_line(angle.current); !line.empty()) {
    fail("Angle " + label + " is " + compact_double(angle.current) +
         " degrees now, within 1 degree of " + line + because +
         "start from a bent structure or scan other atoms");
  }
  if (const std::string line = near_line(angle.target); !line.empty()) {
    fail("Angle " + label + " has its target at " + compact_double(angle.target) +
         " degrees, within 1 degree of " + line + because +
         "choose a target between 1 and 179 degrees");
  }
}

/// Refuses a coordinate of the block whose change would print as zero, an angle near a
/// straight line, and a dihedral whose way crosses 180 degrees when it shares the scan:
/// Gaussian keeps a dihedral in (-180, 180], so its value would jump by 360 degrees inside
/// a frozen combination. The primary alone may cross; Gaussian steps it on unharmed. `role`
/// names the coordinate in messages: "Primary", "Grid primary" (the scanned coordinate of a
/// grid's second axis) or "Follower".
void check_scannable(const ResolvedCoordinate& c, const std::string& role, bool shared,
                     GicForm form) {
  const bool primary = role != "Follower";
  const CoordinateKind kind = c.spec.kind;
  const double change = coordinate_change(kind, c.current, c.target);
  if (std::fabs(change) < kAtTarget ||
      std::fabs(change / block_unit_size(kind, form)) < kAtTarget ||
      std::fabs(change / frozen_term_unit_size(kind, form)) < kAtTarget) {
    fail(role + " " + kind_name(kind) + " (atoms " + spec_label(c.spec) + ") already at target " +
         (kind == CoordinateKind::kBondLength ? "length " : "angle ") +
         compact_double(printed_value(kind, c.target)));
  }
  if (kind == CoordinateKind::kAngle) check_bendable(c);
  const double end = scan_end(c);
  if (kind == CoordinateKind::kDihedral && shared && (end > 180.0 || end < -180.0)) {
    const std::string head = "Dihedral " + spec_label(c.spec) + " crosses 180 degrees; ";
    if (!primary) fail(head + "make it the primary coordinate or choose a target on the same side");
    fail(head +
         "as the primary coordinate it enters every frozen combination, so it can cross only "
         "when scanned alone; scan it without the others or choose a target on the same side");
  }
}

/// `text` padded with spaces on the right to `width`; text that fills the width is kept
/// whole and followed by one blank, so that it never runs into the next column.
void append_padded(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  line.append(text.size() < width ? width - text.size() : 1, ' ');
}

/// The coordinates of one axis of a scan: [begin, end), the one at `scanned` scanned in
/// `steps` steps and every other one following it.
struct Axis {
  std::size_t scanned = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  int steps = 0;
};

/// The axes of a scan of `count` coordinates: one, or two with a grid. Throws for a grid
/// whose second axis does not start after the primary or has no steps.
std::vector<Axis> scan_axes(std::size_t count, int primary, int steps,
                            const std::optional<GridAxis>& grid) {
  const auto p = static_cast<std::size_t>(primary);
  if (!grid) return {{p, 0, count, steps}};
  if (grid->first <= p || grid->first >= count) fail("grid axis out of range", "grid");
  if (grid->steps < 1) fail("grid_steps must be > 0", "grid_steps");
  return {{p, 0, grid->first, steps}, {grid->first, grid->first, count, grid->steps}};
}

/// Whether two specifications name one coordinate: the same kind and atoms, either way round.
bool same_coordinate(const ScanSpec& a, const ScanSpec& b) {
  if (a.kind != b.kind) return false;
  const std::vector<int> x = spec_atoms(a);
  std::vector<int> y = spec_atoms(b);
  if (x == y) return true;
  std::reverse(y.begin(), y.end());
  return x == y;
}

}  // namespace

GicForm parse_gic_form(const std::string& text) {
  const std::string word = detail::to_lower(text);
  if (word == "converted") return GicForm::kConverted;
  if (word == "bohr") return GicForm::kBohr;
  if (word == "angstrom") return GicForm::kAngstrom;
  fail("Invalid value for gic_form: '" + text + "' (expected converted, bohr or angstrom)",
       "gic_form");
}

GicForm parse_step_units(const std::string& text) {
  const std::string word = detail::to_lower(text);
  if (word == "bohr") return GicForm::kBohr;
  if (word == "angstrom") return GicForm::kAngstrom;
  fail("Invalid value for step_units: '" + text + "' (expected angstrom or bohr)", "step_units");
}

const char* gic_form_name(GicForm form) {
  switch (form) {
    case GicForm::kBohr:
      return "bohr";
    case GicForm::kAngstrom:
      return "angstrom";
    case GicForm::kConverted:
      break;
  }
  return "converted";
}

std::string block_units_name(CoordinateKind kind, GicForm form, bool primary, bool shared) {
  const auto name = [kind](double unit) -> std::string {
    if (unit == 1.0) return unit_name(kind);
    return kind == CoordinateKind::kBondLength ? "bohr" : "radians";
  };
  const std::string step = name(block_unit_size(kind, form));
  const std::string term = name(frozen_term_unit_size(kind, form));
  if (step == term) return step;
  if (!primary) return term;
  // A primary alone enters no combination.
  return shared ? step + " (step), " + term + " (frozen)" : step;
}

double scan_end(const ResolvedCoordinate& coordinate) {
  if (coordinate.spec.kind != CoordinateKind::kDihedral) return coordinate.target;
  // The target itself or a full turn off it, so that a way that ends at -180 from above
  // ends there exactly and does not cross by a rounding error.
  const double end = coordinate.current + coordinate_change(CoordinateKind::kDihedral,
                                                            coordinate.current, coordinate.target);
  return coordinate.target + 360.0 * std::round((end - coordinate.target) / 360.0);
}

double block_unit_size(CoordinateKind kind, GicForm form) {
  if (form != GicForm::kBohr) return 1.0;
  return kind == CoordinateKind::kBondLength ? kBohrInAngstrom : kRadianInDegrees;
}

double frozen_term_unit_size(CoordinateKind kind, GicForm form) {
  // A plain dihedral enters an expression in radians; the converted form keeps it plain.
  if (form == GicForm::kConverted && kind == CoordinateKind::kDihedral) return kRadianInDegrees;
  return block_unit_size(kind, form);
}

std::string gic_block(const std::vector<ResolvedCoordinate>& bonds, int primary, int steps,
                      GicForm form, const std::optional<GridAxis>& grid) {
  check_scan_request(bonds.size(), steps, primary);
  const std::vector<Axis> axes = scan_axes(bonds.size(), primary, steps, grid);
  // Gaussian increments a scanned coordinate by StepSize in the coordinate's units and
  // evaluates the frozen combinations in the units of their terms, so every number is
  // converted before the differences are taken. Dividing by 1 leaves Angstrom and degrees
  // exactly as they were. A dihedral's end is counted along its short way, so that the step
  // has the right sign.
  std::string scanned;
  std::vector<std::string> primaryTerms;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    const Axis& axis = axes[a];
    const auto& p = bonds[axis.scanned];
    const bool shared = axis.end - axis.begin > 1;
    check_scannable(p, a == 0 ? "Primary" : "Grid primary", shared, form);
    const double stepUnit = block_unit_size(p.spec.kind, form);
    const double step = (scan_end(p) / stepUnit - p.current / stepUnit) / axis.steps;
    const double termUnitP = frozen_term_unit_size(p.spec.kind, form);
    const double tP = scan_end(p) / termUnitP;
    const double dP = p.current / termUnitP - tP;
    // The target is checked even when no combination writes it, so that a target is refused
    // or not whatever else is scanned.
    const std::string primaryTarget = minus_target(p.var_name, tP, p);
    scanned += p.var_name + "(NSteps=" + std::to_string(axis.steps) +
               ",StepSize=" + change_number(step, p) + ")=" + definition(p, form) + "\n";
    primaryTerms.push_back(shared ? "(" + primaryTarget + ")/" + change_number(dP, p) + "-("
                                  : std::string());
  }
  // Each follower is tied to the scanned coordinate of its own axis only, so that the two
  // axes move independently.
  std::string block = std::move(scanned);
  int follower = 1;
  for (std::size_t a = 0; a < axes.size(); ++a) {
    const Axis& axis = axes[a];
    if (axis.end - axis.begin < 2) continue;
    for (std::size_t i = axis.begin; i < axis.end; ++i) {
      if (i == axis.scanned) continue;
      const auto& f = bonds[i];
      check_scannable(f, "Follower", true, form);
      const double unitF = frozen_term_unit_size(f.spec.kind, form);
      const double tF = scan_end(f) / unitF;
      const double dF = f.current / unitF - tF;
      block += f.var_name + "=" + definition(f, form) + "\n";
      block += "F" + std::to_string(follower) + "(Frozen)=" + primaryTerms[a] +
               minus_target(f.var_name, tF, f) + ")/" + change_number(dF, f) + "\n";
      ++follower;
    }
  }
  return block;
}

std::vector<std::string> scan_warnings(const std::vector<ResolvedCoordinate>& bonds, int primary,
                                       const std::optional<GridAxis>& grid) {
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    const auto& c = bonds[i];
    const CoordinateKind kind = c.spec.kind;
    const std::string label = kind_name(kind) + std::string(" ") + spec_label(c.spec);
    // Two nuclei in one place: no calculation runs there, and the bond has no direction for
    // the preview (or anything else) to move its atoms along.
    if (kind == CoordinateKind::kBondLength && c.current < kOnTopOfEachOther) {
      warnings.push_back(label + " has the current length " + compact_double(c.current) +
                         " Angstrom: atoms " + std::to_string(c.spec.atom_a) + " and " +
                         std::to_string(c.spec.atom_b) +
                         " lie on top of each other, and the bond has no direction to be "
                         "scanned along");
    }
    if (kind == CoordinateKind::kBondLength && std::isfinite(c.equilibrium)) {
      // Far outside these a "bond" is no bond any more, or two nuclei on top of each other:
      // most often a mistyped target or atom number.
      const std::string target =
          label + " has the target " + compact_double(c.target) + " Angstrom, ";
      const std::string sum =
          "the sum of its covalent radii (" + compact_double(c.equilibrium) + " Angstrom)";
      if (c.target < 0.5 * c.equilibrium) warnings.push_back(target + "below half " + sum);
      if (c.target > 4.0 * c.equilibrium) warnings.push_back(target + "above 4 times " + sum);
    }
    const double change = coordinate_change(kind, c.current, c.target);
    const bool scanned = i == static_cast<std::size_t>(primary) || (grid && i == grid->first);
    if (!scanned && std::fabs(change) < 0.01 * std::fabs(c.current)) {
      warnings.push_back("follower " + label + " changes by " + compact_double(change) + " " +
                         unit_name(kind) + ", less than 1% of its current value " +
                         compact_double(c.current) + "; it will barely move");
    }
  }
  return warnings;
}

std::vector<ResolvedCoordinate> resolve_coordinates(const std::vector<g16::log::Atom>& atoms,
                                                    const std::vector<ScanSpec>& specs) {
  std::vector<ResolvedCoordinate> bonds;
  bonds.reserve(specs.size());
  for (const auto& spec : specs) {
    check_atom_numbers(spec, atoms.size());
    const std::vector<int> numbers = spec_atoms(spec);
    const std::string label = spec_label(spec);
    const auto atom = [&atoms](int number) -> const g16::log::Atom& {
      return atoms[static_cast<std::size_t>(number - 1)];
    };
    const std::string kind = kind_name(spec.kind);
    for (const int number : numbers) {
      if (is_ghost_or_dummy(atom(number).symbol)) {
        std::string head = kind;
        head[0] = detail::to_upper(head[0]);
        fail(head + " " + label + " uses atom " + std::to_string(number) +
             ", a ghost or dummy atom (" + atom(number).symbol + "); scanned " + kind +
             "s join real atoms");
      }
    }
    ResolvedCoordinate bond;
    bond.spec = spec;
    bond.element_a = atom(spec.atom_a).symbol;
    bond.element_b = atom(spec.atom_b).symbol;
    if (numbers.size() > 2) bond.element_c = atom(spec.atom_c).symbol;
    if (numbers.size() > 3) bond.element_d = atom(spec.atom_d).symbol;
    bond.current = coordinate_value(atoms, spec);
    // Looked up even for an explicit target, so an unknown element never slips through.
    // Angles and dihedrals have no such value.
    bond.equilibrium = spec.kind == CoordinateKind::kBondLength
                           ? equilibrium_length(bond.element_a, bond.element_b)
                           : std::numeric_limits<double>::quiet_NaN();
    // "nan" and "inf" read as coordinates, and a length beyond the largest double, would
    // put "nan" or "inf" into the block instead of a scan Gaussian can run.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
      if (!std::isfinite(bond.current) ||
          !std::isfinite(distance(atom(numbers[i]), atom(numbers[i + 1])))) {
        fail("Atom coordinates are not finite numbers in " + kind + ": " + label);
      }
    }
    // A dihedral turns the plane a-b-c against the plane b-c-d; with three of its atoms
    // (nearly) in line one plane is missing and the value means nothing.
    if (spec.kind == CoordinateKind::kDihedral) {
      for (std::size_t i = 0; i < 2; ++i) {
        const double bend =
            angle_degrees(atom(numbers[i]), atom(numbers[i + 1]), atom(numbers[i + 2]));
        if (bend <= 1.0 || bend >= 179.0) {
          fail("Dihedral " + label + " has no defined value: angle " + std::to_string(numbers[i]) +
               "-" + std::to_string(numbers[i + 1]) + "-" + std::to_string(numbers[i + 2]) +
               " is " + compact_double(bend) +
               " degrees, within 1 degree of a straight line; choose four atoms of which no "
               "three are in line");
        }
      }
    }
    bond.target = spec.target ? *spec.target : bond.equilibrium;
    bond.var_name = variable_name(atoms, spec);
    bonds.push_back(std::move(bond));
  }
  return bonds;
}

std::vector<TableRow> table_rows(const std::vector<ResolvedCoordinate>& coordinates, int steps,
                                 int primary, GicForm form, const std::optional<GridAxis>& grid) {
  std::vector<TableRow> rows;
  rows.reserve(coordinates.size());
  const std::vector<Axis> axes = scan_axes(coordinates.size(), primary, steps, grid);
  for (const auto& coordinate : coordinates) {
    const std::size_t at = rows.size();
    const std::size_t a = axes.size() > 1 && at >= axes[1].begin ? 1 : 0;
    const Axis& axis = axes[a];
    const bool isPrimary = at == axis.scanned;
    const std::vector<int> numbers = spec_atoms(coordinate.spec);
    const std::string* symbols[] = {&coordinate.element_a, &coordinate.element_b,
                                    &coordinate.element_c, &coordinate.element_d};
    const CoordinateKind kind = coordinate.spec.kind;
    TableRow row;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      row.name += (i ? "-" : "") + *symbols[i] + std::to_string(numbers[i]);
    }
    row.variable = coordinate.var_name;
    row.current = printed_value(kind, coordinate.current);
    // Only a bond has a natural value to aim at.
    row.equilibrium = kind == CoordinateKind::kBondLength
                          ? coordinate.equilibrium
                          : std::numeric_limits<double>::quiet_NaN();
    row.target = printed_value(kind, coordinate.target);
    row.source = coordinate.spec.target ? "explicit" : "auto";
    // Every coordinate covers the same fraction of its way per step, so each has its own
    // step; a dihedral's goes the short way round.
    row.step = coordinate_change(kind, coordinate.current, coordinate.target) / axis.steps;
    row.kind = kind;
    row.units = block_units_name(kind, form, isPrimary, axis.end - axis.begin > 1);
    row.axis = static_cast<int>(a) + 1;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string format_table(const std::vector<ResolvedCoordinate>& coordinates, int primary, int steps,
                         GicForm form, const std::optional<GridAxis>& grid) {
  std::string table = "# Kintrel bond table (primary index: " + std::to_string(primary + 1LL) +
                      (grid ? ", grid steps: " + std::to_string(grid->steps) : std::string()) +
                      ")\n";
  std::string heading;
  if (grid) append_padded(heading, "axis", 6);
  append_padded(heading, "bond", 12);
  append_padded(heading, "var", 14);
  append_padded(heading, "current", 10);
  append_padded(heading, "equilibrium", 12);
  append_padded(heading, "target", 12);
  append_padded(heading, "source", 10);
  append_padded(heading, "step", 10);
  append_padded(heading, "kind", 10);
  append_padded(heading, "units", 10);
  table += heading + "\n";
  for (const TableRow& row : table_rows(coordinates, steps, primary, form, grid)) {
    std::string line;
    if (grid) append_padded(line, std::to_string(row.axis), 6);
    append_padded(line, row.name, 12);
    append_padded(line, row.variable, 14);
    append_padded(line, compact_double(row.current), 10);
    append_padded(
        line, row.kind == CoordinateKind::kBondLength ? compact_double(row.equilibrium) : "-", 12);
    append_padded(line, compact_double(row.target), 12);
    append_padded(line, row.source, 10);
    append_padded(line, compact_double(row.step), 10);
    append_padded(line, kind_name(row.kind), 10);
    append_padded(line, row.units, 10);
    table += line + "\n";
  }
  table += "\n";
  return table;
}

void check_scan_request(std::size_t spec_count, int steps, int primary) {
  if (spec_count == 0) fail("No scan bonds provided");
  if (steps < 1) fail("steps must be > 0", "steps");
  if (primary < 0 || static_cast<std::size_t>(primary) >= spec_count) {
    fail("primary out of range", "primary");
  }
}

void check_grid_request(const std::vector<ScanSpec>& specs, int primary,
                        const std::vector<ScanSpec>& grid, std::optional<int> grid_steps) {
  if (grid_steps && *grid_steps < 1) fail("grid_steps must be > 0", "grid_steps");
  if (grid.empty()) {
    if (grid_steps) fail("grid_steps is given without grid", "grid_steps");
    return;
  }
  if (primary >= 0 && static_cast<std::size_t>(primary) < specs.size() &&
      same_coordinate(grid.front(), specs[static_cast<std::size_t>(primary)])) {
    fail("grid scans " + spec_label(grid.front()) + ", the coordinate the first axis scans (" +
             spec_label(specs[static_cast<std::size_t>(primary)]) +
             "); the two axes must scan different coordinates",
         "grid");
  }
  // Gaussian would get two definitions of one coordinate, and the two axes would pull it
  // towards two values at every point.
  for (const ScanSpec& g : grid) {
    for (const ScanSpec& s : specs) {
      if (!same_coordinate(g, s)) continue;
      fail("grid coordinate " + spec_label(g) + " is the first axis's coordinate " + spec_label(s) +
               "; a coordinate belongs to one axis",
           "grid");
    }
  }
}

GridPlace grid_place(long long index, int steps) {
  const long long points = static_cast<long long>(steps) + 1;
  const long long row = index / points;
  const long long along = index % points;
  return {static_cast<int>(row % 2 == 0 ? along : points - 1 - along), static_cast<int>(row)};
}

long long grid_index(GridPlace place, int steps) {
  const long long points = static_cast<long long>(steps) + 1;
  const long long along = place.grid_step % 2 == 0 ? place.step : points - 1 - place.step;
  return static_cast<long long>(place.grid_step) * points + along;
}

long long optimisation_count(int steps, const std::optional<GridAxis>& grid) {
  const long long first = static_cast<long long>(steps) + 1;
  return grid ? first * (static_cast<long long>(grid->steps) + 1) : first;
}

GicScan make_gic_scan(std::vector<g16::log::Atom> atoms, const std::vector<ScanSpec>& specs,
                      int steps, int primary, GicForm form, const std::vector<ScanSpec>& grid,
                      std::optional<int> grid_steps) {
  check_scan_request(specs.size(), steps, primary);
  check_distinct_coordinates(specs);
  check_grid_request(specs, primary, grid, grid_steps);
  check_distinct_coordinates(grid);
  GicScan scan;
  if (!grid.empty()) scan.grid = GridAxis{specs.size(), grid_steps.value_or(steps)};
  std::vector<ScanSpec> all;
  if (!grid.empty()) {
    all.reserve(specs.size() + grid.size());
    all.insert(all.end(), specs.begin(), specs.end());
    all.insert(all.end(), grid.begin(), grid.end());
  }
  scan.coordinates = resolve_coordinates(atoms, grid.empty() ? specs : all);
  scan.block = gic_block(scan.coordinates, primary, steps, form, scan.grid);
  const long long count = optimisation_count(steps, scan.grid);
  if (scan.grid && count > kLargeGrid) {
    scan.warnings.push_back("the grid asks for " + std::to_string(count) + " optimisations (" +
                            std::to_string(steps + 1LL) + " x " +
                            std::to_string(scan.grid->steps + 1LL) + " points), more than " +
                            std::to_string(kLargeGrid) + ": the points of the two axes multiply");
  }
  for (std::string& warning : scan_warnings(scan.coordinates, primary, scan.grid)) {
    scan.warnings.push_back(std::move(warning));
  }
  scan.atoms = std::move(atoms);
  scan.primary = primary;
  scan.steps = steps;
  scan.form = form;
  return scan;
}

}  // namespace vorm::scan
