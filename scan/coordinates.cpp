#include "tool/bond_scan.hpp"

#include <algorithm>  // for std::count, std::reverse
#include <cmath>      // for std::hypot, std::fabs, std::isfinite, std::atan2, std::fmod, std::round
#include <stdexcept>

#include "detail/number_text.hpp"

namespace kintrel {

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

/// A decimal number ("1.2", ".5", "-60", "+109.5", "1e-2"), finite; empty for anything
/// else: no blank, comma, hexadecimal, "inf" or "nan". With `sign` false a sign refuses the
/// text too.
std::optional<double> decimalValue(const std::string& text, bool sign) {
  if (!vorm::detail::is_decimal_number(text)) return {};
  if (!sign && (text[0] == '+' || text[0] == '-')) return {};
  double value = 0.0;
  bool range_error = false;
  // Huge exponents overflow to infinity, which is no value of a coordinate either.
  if (!vorm::detail::parse_whole_double(text, value, range_error) || !std::isfinite(value)) {
    return {};
  }
  return value;
}

/// An atom number: decimal digits only, the whole text, within int.
std::optional<int> atomNumber(const std::string& text) {
  if (text.empty() || !vorm::detail::is_digit(text[0])) return {};
  return vorm::detail::parse_plain_int(text);
}

/// The target after "=", read by the rules of the coordinate's kind.
double parseTarget(CoordinateKind kind, const std::string& value, const std::string& text) {
  switch (kind) {
    case CoordinateKind::kAngle: {
      // Strictly inside: at 0 or 180 degrees the three atoms are in line.
      const auto angle = decimalValue(value, true);
      if (!angle || !(*angle > 0.0 && *angle < 180.0)) {
        fail("Invalid target angle in spec '" + text +
             "'; expected format: 1-2-3=109.5 (degrees, between 0 and 180)");
      }
      return *angle;
    }
    case CoordinateKind::kDihedral: {
      // Any turn names a dihedral: 270 is -90 and -180 is 180.
      const auto dihedral = decimalValue(value, true);
      if (!dihedral) {
        fail("Invalid target dihedral in spec '" + text +
             "'; expected format: 1-2-3-4=-60 (degrees)");
      }
      return wrapDegrees(*dihedral);
    }
    case CoordinateKind::kBondLength:
      break;
  }
  // The number must be the whole value: "1,5" or "1.3abc" are typing errors, never 1 or
  // 1.3.
  const double target = decimalValue(value, false).value_or(0.0);
  if (target <= 0.0) {
    fail("Invalid target length in spec '" + text + "'; expected format: 4-58=1.2");
  }
  return target;
}

/// A coordinate that would move by less than this many Angstrom or degrees, or block units,
/// would print a zero change (and a zero divisor in the frozen constraints) with six
/// decimals, so it counts as already there. A bond in bohr prints larger than in Angstrom;
/// an angle in radians prints smaller than in degrees, so both units are asked.
constexpr double kAtTarget = 0.0000005;

/// An angle this close to 0 or 180 degrees has its three atoms nearly in line, where its
/// value no longer tells the direction to move and Gaussian cannot follow it.
constexpr double kNearLinear = 1.0;

/// "R(a,b)", "A(a,b,c)" or "D(a,b,c,d)": the coordinate as Gaussian's GIC input names it.
std::string definition(const BondScanInfo& bond) {
  std::string text = bond.spec.kind == CoordinateKind::kAngle      ? "A("
                     : bond.spec.kind == CoordinateKind::kDihedral ? "D("
                                                                   : "R(";
  const auto atoms = specAtoms(bond.spec);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    text += (i ? "," : "") + std::to_string(atoms[i]);
  }
  return text + ")";
}

/// "VAR-t" as a difference; a negative t is added instead ("VAR+1.047198"), since Gaussian
/// would have to read "--" as a double sign.
std::string minusTarget(const std::string& var, double target) {
  return std::signbit(target) ? var + "+" + compactDouble(-target)
                              : var + "-" + compactDouble(target);
}

/// Refuses an angle whose value or target lies within 1 degree of 0 or 180.
void checkBendable(const BondScanInfo& angle) {
  const std::string label = specLabel(angle.spec);
  const auto nearLine = [](double degrees) {
    if (degrees <= kNearLinear) return "0";
    if (degrees >= 180.0 - kNearLinear) return "180";
    return "";
  };
  const std::string because =
      " where its three atoms are in line and the angle cannot be followed; ";
  if (const std::string line = nearLine(angle.current); !line.empty()) {
    fail("Angle " + label + " is " + compactDouble(angle.current) +
         " degrees now, within 1 degree of " + line + because +
         "start from a bent structure or scan other atoms");
  }
  if (const std::string line = nearLine(angle.target); !line.empty()) {
    fail("Angle " + label + " has its target at " + compactDouble(angle.target) +
         " degrees, within 1 degree of " + line + because +
         "choose a target between 1 and 179 degrees");
  }
}

/// Refuses a coordinate of the block whose change would print as zero, an angle near a
/// straight line, and a dihedral whose way crosses 180 degrees when it shares the scan:
/// Gaussian keeps a dihedral in (-180, 180], so its value would jump by 360 degrees inside
/// a frozen combination. The primary alone may cross; Gaussian steps it on unharmed.
void checkScannable(const BondScanInfo& c, bool primary, bool shared, StepUnits units) {
  const CoordinateKind kind = c.spec.kind;
  const double change = coordinateChange(kind, c.current, c.target);
  if (std::fabs(change) < kAtTarget || std::fabs(change / blockUnitSize(kind, units)) < kAtTarget) {
    fail(std::string(primary ? "Primary " : "Follower ") + kindName(kind) + " (atoms " +
         specLabel(c.spec) + ") already at target " +
         (kind == CoordinateKind::kBondLength ? "length " : "angle ") +
         compactDouble(printedValue(kind, c.target)));
  }
  if (kind == CoordinateKind::kAngle) checkBendable(c);
  const double end = scanEnd(c);
  if (kind == CoordinateKind::kDihedral && shared && (end > 180.0 || end < -180.0)) {
    const std::string head = "Dihedral " + specLabel(c.spec) + " crosses 180 degrees; ";
    if (!primary) fail(head + "make it the primary coordinate or choose a target on the same side");
    fail(head +
         "as the primary coordinate it enters every frozen combination, so it can cross only "
         "when scanned alone; scan it without the others or choose a target on the same side");
  }
}

/// Whether two specifications name the same coordinate: same kind, same atoms, forwards or
/// backwards (4-58 is 58-4, 1-2-3 is 3-2-1).
bool sameCoordinate(const ScanSpec& x, const ScanSpec& y) {
  if (x.kind != y.kind) return false;
  const auto a = specAtoms(x);
  auto b = specAtoms(y);
  if (a == b) return true;
  std::reverse(b.begin(), b.end());
  return a == b;
}

}  // namespace

ScanSpec parseCoordinateSpec(const std::string& text) {
  ScanSpec spec;
  std::string pair = text;
  const auto eq = text.find('=');
  if (eq != std::string::npos) pair = text.substr(0, eq);
  // The dashes tell the kind before any atom is read: the target, read first, follows the
  // rules of its kind.
  const auto dashes = std::count(pair.begin(), pair.end(), '-');
  if (dashes > 3) {
    fail("Invalid scan spec '" + text +
         "'; expected format: 4-58, 4-58=1.2, 1-2-3=109.5 or 1-2-3-4=-60");
  }
  spec.kind = dashes == 3   ? CoordinateKind::kDihedral
              : dashes == 2 ? CoordinateKind::kAngle
                            : CoordinateKind::kBondLength;
  if (eq != std::string::npos) spec.target = parseTarget(spec.kind, text.substr(eq + 1), text);
  if (dashes == 0) fail("Invalid scan spec '" + text + "'; expected format: 4-58 or 4-58=1.2");
  std::vector<int> atoms;
  std::size_t start = 0;
  for (;;) {
    const auto dash = pair.find('-', start);
    const auto atom = atomNumber(pair.substr(start, dash - start));
    if (!atom) fail("Invalid atom indices in spec: " + text);
    atoms.push_back(*atom);
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const bool repeated = std::count(atoms.begin(), atoms.end(), atoms[i]) > 1;
    if (atoms[i] < 1 || repeated) {
      fail("Invalid scan spec: " + text + " (atoms must be positive and different)");
    }
  }
  spec.atom_a = atoms[0];
  spec.atom_b = atoms[1];
  if (atoms.size() > 2) spec.atom_c = atoms[2];
  if (atoms.size() > 3) spec.atom_d = atoms[3];
  return spec;
}

ScanSpec parseScanSpec(const std::string& text) {
  ScanSpec spec = parseCoordinateSpec(text);
  // A bond aims at its covalent radii without a target; angles and dihedrals have no such
  // natural value.
  if (!spec.target && spec.kind != CoordinateKind::kBondLength) {
    fail("Angle and dihedral specifications need a target: " + text);
  }
  return spec;
}

std::vector<int> specAtoms(const ScanSpec& spec) {
  switch (spec.kind) {
    case CoordinateKind::kAngle:
      return {spec.atom_a, spec.atom_b, spec.atom_c};
    case CoordinateKind::kDihedral:
      return {spec.atom_a, spec.atom_b, spec.atom_c, spec.atom_d};
    case CoordinateKind::kBondLength:
      break;
  }
  return {spec.atom_a, spec.atom_b};
}

std::string specLabel(const ScanSpec& spec) {
  std::string label;
  for (const int atom : specAtoms(spec)) label += (label.empty() ? "" : "-") + std::to_string(atom);
  return label;
}

const char* kindName(CoordinateKind kind) {
  switch (kind) {
    case CoordinateKind::kAngle:
      return "angle";
    case CoordinateKind::kDihedral:
      return "dihedral";
    case CoordinateKind::kBondLength:
      break;
  }
  return "bond";
}

const char* unitName(CoordinateKind kind) {
  return kind == CoordinateKind::kBondLength ? "Angstrom" : "degrees";
}

const std::map<std::string, double>& vdwRadii() {
  // Covalent radii of Cordero et al. (2008): sp3 carbon, low-spin Mn, Fe and Co.
  static const std::map<std::string, double> radii = {
      {"H", 0.31},  {"He", 0.28}, {"Li", 1.28}, {"Be", 0.96}, {"B", 0.84},  {"C", 0.76},
      {"N", 0.71},  {"O", 0.66},  {"F", 0.57},  {"Ne", 0.58}, {"Na", 1.66}, {"Mg", 1.41},
      {"Al", 1.21}, {"Si", 1.11}, {"P", 1.07},  {"S", 1.05},  {"Cl", 1.02}, {"Ar", 1.06},
      {"K", 2.03},  {"Ca", 1.76}, {"Sc", 1.70}, {"Ti", 1.60}, {"V", 1.53},  {"Cr", 1.39},
      {"Mn", 1.39}, {"Fe", 1.32}, {"Co", 1.26}, {"Ni", 1.24}, {"Cu", 1.32}, {"Zn", 1.22},
      {"Ga", 1.22}, {"Ge", 1.20}, {"As", 1.19}, {"Se", 1.20}, {"Br", 1.20}, {"Kr", 1.16},
      {"Rb", 2.20}, {"Sr", 1.95}, {"Y", 1.90},  {"Zr", 1.75}, {"Nb", 1.64}, {"Mo", 1.54},
      {"Tc", 1.47}, {"Ru", 1.46}, {"Rh", 1.42}, {"Pd", 1.39}, {"Ag", 1.45}, {"Cd", 1.44},
      {"In", 1.42}, {"Sn", 1.39}, {"Sb", 1.39}, {"Te", 1.38}, {"I", 1.39},  {"Xe", 1.40},
      {"Cs", 2.44}, {"Ba", 2.15}, {"La", 2.07}, {"Ce", 2.04}, {"Pr", 2.03}, {"Nd", 2.01},
      {"Pm", 1.99}, {"Sm", 1.98}, {"Eu", 1.98}, {"Gd", 1.96}, {"Tb", 1.94}, {"Dy", 1.92},
      {"Ho", 1.92}, {"Er", 1.89}, {"Tm", 1.90}, {"Yb", 1.87}, {"Lu", 1.87}, {"Hf", 1.75},
      {"Ta", 1.70}, {"W", 1.62},  {"Re", 1.51}, {"Os", 1.44}, {"Ir", 1.41}, {"Pt", 1.36},
      {"Au", 1.36}, {"Hg", 1.32}, {"Tl", 1.45}, {"Pb", 1.46}, {"Bi", 1.48}, {"Po", 1.40},
      {"At", 1.50}, {"Rn", 1.50}, {"Fr", 2.60}, {"Ra", 2.21}, {"Ac", 2.15}, {"Th", 2.06},
      {"Pa", 2.00}, {"U", 1.96},  {"Np", 1.90}, {"Pu", 1.87}, {"Am", 1.80}, {"Cm", 1.69},
  };
  return radii;
}

double equilibriumLength(const std::string& element_a, const std::string& element_b) {
  const auto& radii = vdwRadii();
  const auto ra = radii.find(element_a);
  const auto rb = radii.find(element_b);
  if (ra == radii.end() || rb == radii.end()) {
    fail("No radius data for pair: " + element_a + "-" + element_b);
  }
  return ra->second + rb->second;
}

double distance(const AtomRec& atom_a, const AtomRec& atom_b) {
  return std::hypot(atom_a.x - atom_b.x, atom_a.y - atom_b.y, atom_a.z - atom_b.z);
}

double angleDegrees(const AtomRec& a, const AtomRec& b, const AtomRec& c) {
  const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  // The sine from the cross product keeps full precision near 0 and 180, where an arccosine
  // of the dot product loses half the digits.
  const double sine = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
  const double cosine = ux * vx + uy * vy + uz * vz;
  return std::atan2(sine, cosine) * kRadianInDegrees;
}

double dihedralDegrees(const AtomRec& a, const AtomRec& b, const AtomRec& c, const AtomRec& d) {
  const double b1x = b.x - a.x, b1y = b.y - a.y, b1z = b.z - a.z;
  const double b2x = c.x - b.x, b2y = c.y - b.y, b2z = c.z - b.z;
  const double b3x = d.x - c.x, b3y = d.y - c.y, b3z = d.z - c.z;
  // Normals of the planes a-b-c and b-c-d; their angle, signed by the turn about b-c.
  const double n1x = b1y * b2z - b1z * b2y, n1y = b1z * b2x - b1x * b2z,
               n1z = b1x * b2y - b1y * b2x;
  const double n2x = b2y * b3z - b2z * b3y, n2y = b2z * b3x - b2x * b3z,
               n2z = b2x * b3y - b2y * b3x;
  const double axis = std::hypot(b2x, b2y, b2z);
  const double y = axis * (b1x * n2x + b1y * n2y + b1z * n2z);
  const double x = n1x * n2x + n1y * n2y + n1z * n2z;
  return wrapDegrees(std::atan2(y, x) * kRadianInDegrees);
}

double coordinateValue(const std::vector<AtomRec>& atoms, const ScanSpec& spec) {
  const auto atom = [&atoms](int number) -> const AtomRec& {
    return atoms.at(static_cast<std::size_t>(number) - 1);
  };
  switch (spec.kind) {
    case CoordinateKind::kAngle:
      return angleDegrees(atom(spec.atom_a), atom(spec.atom_b), atom(spec.atom_c));
    case CoordinateKind::kDihedral:
      return dihedralDegrees(atom(spec.atom_a), atom(spec.atom_b), atom(spec.atom_c),
                             atom(spec.atom_d));
    case CoordinateKind::kBondLength:
      break;
  }
  return distance(atom(spec.atom_a), atom(spec.atom_b));
}

double wrapDegrees(double degrees) {
  double turned = std::fmod(degrees, 360.0);
  if (turned > 180.0) {
    turned -= 360.0;
  } else if (turned <= -180.0) {
    turned += 360.0;
  }
  return turned == 0.0 ? 0.0 : turned;  // no "-0.0" in tables and comment lines
}

double coordinateChange(CoordinateKind kind, double from, double to) {
  if (kind == CoordinateKind::kDihedral) return wrapDegrees(to - from);
  return to - from;
}

double scanEnd(const BondScanInfo& coordinate) {
  if (coordinate.spec.kind != CoordinateKind::kDihedral) return coordinate.target;
  // The target itself or a full turn off it, so that a way that ends at -180 from above
  // ends there exactly and does not cross by a rounding error.
  const double end = coordinate.current + coordinateChange(CoordinateKind::kDihedral,
                                                           coordinate.current, coordinate.target);
  return coordinate.target + 360.0 * std::round((end - coordinate.target) / 360.0);
}

double printedValue(CoordinateKind kind, double value) {
  if (kind != CoordinateKind::kDihedral) return value;
  const double turned = wrapDegrees(value);
  // Six decimals would round -179.9999999 to "-180.0", outside (-180, 180].
  return turned < -180.0 + 0.0000005 ? turned + 360.0 : turned;
}

std::string makeBondVarName(const std::vector<AtomRec>& atoms, const ScanSpec& spec) {
  std::string name = spec.kind == CoordinateKind::kAngle      ? "A"
                     : spec.kind == CoordinateKind::kDihedral ? "D"
                                                              : "R";
  for (const int number : specAtoms(spec)) {
    name += atoms.at(static_cast<std::size_t>(number - 1)).element + std::to_string(number);
  }
  return name;
}

std::string compactDouble(double value) {
  std::string text;
  vorm::detail::append_fixed6(text, value);
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.push_back('0');
  return text;
}

double blockUnitSize(CoordinateKind kind, StepUnits units) {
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

std::string generateGIC(const std::vector<BondScanInfo>& bonds, int primary, int steps,
                        StepUnits units) {
  const auto& p = bonds.at(static_cast<std::size_t>(primary));
  const bool shared = bonds.size() > 1;
  checkScannable(p, true, shared, units);
  // Gaussian increments the scanned coordinate by StepSize in its internal units and
  // evaluates the frozen combinations in them too, so every number is converted before
  // the differences are taken. Dividing by 1 leaves the units as read exactly as they were.
  // A dihedral's end is counted along its short way, so that the step has the right sign.
  const double unitP = blockUnitSize(p.spec.kind, units);
  const double cP = p.current / unitP;
  const double tP = scanEnd(p) / unitP;
  const double dP = cP - tP;
  const double step = (tP - cP) / steps;
  const std::string primaryTerm = minusTarget(p.var_name, tP);
  const std::string primaryDelta = compactDouble(dP);

  std::string block = p.var_name + "(NSteps=" + std::to_string(steps) +
                      ",StepSize=" + compactDouble(step) + ")=" + definition(p) + "\n";
  int follower = 1;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    if (i == static_cast<std::size_t>(primary)) continue;
    const auto& f = bonds[i];
    checkScannable(f, false, shared, units);
    const double unitF = blockUnitSize(f.spec.kind, units);
    const double tF = scanEnd(f) / unitF;
    const double dF = f.current / unitF - tF;
    block += f.var_name + "=" + definition(f) + "\n";
    block += "F" + std::to_string(follower) + "(Frozen)=(" + primaryTerm + ")/" + primaryDelta +
             "-(" + minusTarget(f.var_name, tF) + ")/" + compactDouble(dF) + "\n";
    ++follower;
  }
  return block;
}

std::vector<std::string> scanWarnings(const std::vector<BondScanInfo>& bonds, int primary) {
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    const auto& c = bonds[i];
    const CoordinateKind kind = c.spec.kind;
    const std::string label = kindName(kind) + std::string(" ") + specLabel(c.spec);
    if (kind == CoordinateKind::kBondLength && std::isfinite(c.equilibrium)) {
      // Far outside these a "bond" is no bond any more, or two nuclei on top of each other:
      // most often a mistyped target or atom number.
      const std::string target =
          label + " has the target " + compactDouble(c.target) + " Angstrom, ";
      const std::string sum =
          "the sum of its covalent radii (" + compactDouble(c.equilibrium) + " Angstrom)";
      if (c.target < 0.5 * c.equilibrium) warnings.push_back(target + "below half " + sum);
      if (c.target > 4.0 * c.equilibrium) warnings.push_back(target + "above 4 times " + sum);
    }
    const double change = coordinateChange(kind, c.current, c.target);
    if (i != static_cast<std::size_t>(primary) && std::fabs(change) < 0.01 * std::fabs(c.current)) {
      warnings.push_back("follower " + label + " changes by " + compactDouble(change) + " " +
                         unitName(kind) + ", less than 1% of its current value " +
                         compactDouble(c.current) + "; it will barely move");
    }
  }
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    for (std::size_t j = i + 1; j < bonds.size(); ++j) {
      if (!sameCoordinate(bonds[i].spec, bonds[j].spec)) continue;
      warnings.push_back("coordinates " + std::to_string(i + 1) + " (" + specLabel(bonds[i].spec) +
                         ") and " + std::to_string(j + 1) + " (" + specLabel(bonds[j].spec) +
                         ") name the same " + kindName(bonds[i].spec.kind));
    }
  }
  return warnings;
}

}  // namespace kintrel
