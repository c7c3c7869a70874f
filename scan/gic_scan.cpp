#include "scan/gic_scan.hpp"

#include <algorithm>  // for std::count, std::reverse
#include <cmath>      // for std::fabs, std::isfinite, std::round, std::signbit
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

#include "detail/text.hpp"
#include "scan/structure.hpp"

namespace vorm::scan {

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

/// A coordinate that would move by less than this many Angstrom or degrees, or block units,
/// would print a zero change (and a zero divisor in the frozen constraints) with six
/// decimals, so it counts as already there. A bond in bohr prints larger than in Angstrom;
/// an angle in radians prints smaller than in degrees, so both units are asked.
constexpr double kAtTarget = 0.0000005;

/// An angle this close to 0 or 180 degrees has its three atoms nearly in line, where its
/// value no longer tells the direction to move and Gaussian cannot follow it.
constexpr double kNearLinear = 1.0;

/// "R(a,b)", "A(a,b,c)" or "D(a,b,c,d)": the coordinate as Gaussian's GIC input names it.
std::string definition(const ResolvedCoordinate& bond) {
  std::string text = bond.spec.kind == CoordinateKind::kAngle      ? "A("
                     : bond.spec.kind == CoordinateKind::kDihedral ? "D("
                                                                   : "R(";
  const auto atoms = spec_atoms(bond.spec);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    text += (i ? "," : "") + std::to_string(atoms[i]);
  }
  return text + ")";
}

/// "VAR-t" as a difference; a negative t is added instead ("VAR+1.047198"), since Gaussian
/// would have to read "--" as a double sign.
std::string minus_target(const std::string& var, double target) {
  return std::signbit(target) ? var + "+" + compact_double(-target)
                              : var + "-" + compact_double(target);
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
/// a frozen combination. The primary alone may cross; Gaussian steps it on unharmed.
void check_scannable(const ResolvedCoordinate& c, bool primary, bool shared, StepUnits units) {
  const CoordinateKind kind = c.spec.kind;
  const double change = coordinate_change(kind, c.current, c.target);
  if (std::fabs(change) < kAtTarget ||
      std::fabs(change / block_unit_size(kind, units)) < kAtTarget) {
    fail(std::string(primary ? "Primary " : "Follower ") + kind_name(kind) + " (atoms " +
         spec_label(c.spec) + ") already at target " +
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

/// Whether two specifications name the same coordinate: same kind, same atoms, forwards or
/// backwards (4-58 is 58-4, 1-2-3 is 3-2-1).
bool same_coordinate(const ScanSpec& x, const ScanSpec& y) {
  if (x.kind != y.kind) return false;
  const auto a = spec_atoms(x);
  auto b = spec_atoms(y);
  if (a == b) return true;
  std::reverse(b.begin(), b.end());
  return a == b;
}

/// `text` padded with spaces on the right to `width`; longer text is kept whole.
void append_padded(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
}

}  // namespace

StepUnits parse_step_units(const std::string& text) {
  const std::string word = detail::to_lower(text);
  if (word == "bohr") return StepUnits::kAtomic;
  if (word == "angstrom") return StepUnits::kAsRead;
  fail("Invalid value for --step-units: '" + text + "' (expected angstrom or bohr)");
}

double scan_end(const ResolvedCoordinate& coordinate) {
  if (coordinate.spec.kind != CoordinateKind::kDihedral) return coordinate.target;
  // The target itself or a full turn off it, so that a way that ends at -180 from above
  // ends there exactly and does not cross by a rounding error.
  const double end = coordinate.current + coordinate_change(CoordinateKind::kDihedral,
                                                            coordinate.current, coordinate.target);
  return coordinate.target + 360.0 * std::round((end - coordinate.target) / 360.0);
}

double block_unit_size(CoordinateKind kind, StepUnits units) {
  if (units == StepUnits::kAsRead) return 1.0;
  switch (kind) {
    case CoordinateKind::kAngle:
    case CoordinateKind::kDihedral:
      return kRadianInDegrees;
    case CoordinateKind::kBondLength:
      break;
  }
  return kBohrInAngstrom;
}

std::string gic_block(const std::vector<ResolvedCoordinate>& bonds, int primary, int steps,
                      StepUnits units) {
  check_scan_request(bonds.size(), steps, primary);
  const auto& p = bonds.at(static_cast<std::size_t>(primary));
  const bool shared = bonds.size() > 1;
  check_scannable(p, true, shared, units);
  // Gaussian increments the scanned coordinate by StepSize in its internal units and
  // evaluates the frozen combinations in them too, so every number is converted before
  // the differences are taken. Dividing by 1 leaves the units as read exactly as they were.
  // A dihedral's end is counted along its short way, so that the step has the right sign.
  const double unitP = block_unit_size(p.spec.kind, units);
  const double cP = p.current / unitP;
  const double tP = scan_end(p) / unitP;
  const double dP = cP - tP;
  const double step = (tP - cP) / steps;
  const std::string primaryTerm = minus_target(p.var_name, tP);
  const std::string primaryDelta = compact_double(dP);

  std::string block = p.var_name + "(NSteps=" + std::to_string(steps) +
                      ",StepSize=" + compact_double(step) + ")=" + definition(p) + "\n";
  int follower = 1;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    if (i == static_cast<std::size_t>(primary)) continue;
    const auto& f = bonds[i];
    check_scannable(f, false, shared, units);
    const double unitF = block_unit_size(f.spec.kind, units);
    const double tF = scan_end(f) / unitF;
    const double dF = f.current / unitF - tF;
    block += f.var_name + "=" + definition(f) + "\n";
    block += "F" + std::to_string(follower) + "(Frozen)=(" + primaryTerm + ")/" + primaryDelta +
             "-(" + minus_target(f.var_name, tF) + ")/" + compact_double(dF) + "\n";
    ++follower;
  }
  return block;
}

std::vector<std::string> scan_warnings(const std::vector<ResolvedCoordinate>& bonds, int primary) {
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    const auto& c = bonds[i];
    const CoordinateKind kind = c.spec.kind;
    const std::string label = kind_name(kind) + std::string(" ") + spec_label(c.spec);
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
    if (i != static_cast<std::size_t>(primary) && std::fabs(change) < 0.01 * std::fabs(c.current)) {
      warnings.push_back("follower " + label + " changes by " + compact_double(change) + " " +
                         unit_name(kind) + ", less than 1% of its current value " +
                         compact_double(c.current) + "; it will barely move");
    }
  }
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    for (std::size_t j = i + 1; j < bonds.size(); ++j) {
      if (!same_coordinate(bonds[i].spec, bonds[j].spec)) continue;
      warnings.push_back("coordinates " + std::to_string(i + 1) + " (" + spec_label(bonds[i].spec) +
                         ") and " + std::to_string(j + 1) + " (" + spec_label(bonds[j].spec) +
                         ") name the same " + kind_name(bonds[i].spec.kind));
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

std::vector<TableRow> table_rows(const std::vector<ResolvedCoordinate>& coordinates, int steps) {
  std::vector<TableRow> rows;
  rows.reserve(coordinates.size());
  for (const auto& coordinate : coordinates) {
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
    row.step = coordinate_change(kind, coordinate.current, coordinate.target) / steps;
    row.kind = kind;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string format_table(const std::vector<ResolvedCoordinate>& coordinates, int primary,
                         int steps) {
  std::string table =
      "# Kintrel bond table (primary index: " + std::to_string(primary + 1LL) + ")\n";
  std::string heading;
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
  for (const TableRow& row : table_rows(coordinates, steps)) {
    std::string line;
    append_padded(line, row.name, 12);
    append_padded(line, row.variable, 14);
    append_padded(line, compact_double(row.current), 10);
    append_padded(
        line, row.kind == CoordinateKind::kBondLength ? compact_double(row.equilibrium) : "-", 12);
    append_padded(line, compact_double(row.target), 12);
    append_padded(line, row.source, 10);
    append_padded(line, compact_double(row.step), 10);
    append_padded(line, kind_name(row.kind), 10);
    append_padded(line, unit_name(row.kind), 10);
    table += line + "\n";
  }
  table += "\n";
  return table;
}

void check_scan_request(std::size_t spec_count, int steps, int primary) {
  if (spec_count == 0) fail("No scan bonds provided");
  if (steps < 1) fail("--steps must be > 0");
  if (primary < 0 || static_cast<std::size_t>(primary) >= spec_count) {
    fail("--primary out of range");
  }
}

GicScan make_gic_scan(std::vector<g16::log::Atom> atoms, const std::vector<ScanSpec>& specs,
                      int steps, int primary, StepUnits units) {
  check_scan_request(specs.size(), steps, primary);
  GicScan scan;
  scan.coordinates = resolve_coordinates(atoms, specs);
  scan.block = gic_block(scan.coordinates, primary, steps, units);
  scan.warnings = scan_warnings(scan.coordinates, primary);
  scan.atoms = std::move(atoms);
  scan.primary = primary;
  scan.steps = steps;
  scan.units = units;
  return scan;
}

}  // namespace vorm::scan
