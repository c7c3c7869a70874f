#include "scan/coordinates.hpp"

#include <algorithm>  // for std::count, std::find, std::lexicographical_compare
#include <array>
#include <cmath>  // for std::hypot, std::isfinite, std::atan2, std::fmod
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "core/detail/number_text.hpp"
#include "scan/request_error.hpp"

namespace vorm::scan {

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& argument = {}) {
  throw RequestError(message, argument);
}

/// A decimal number ("1.2", ".5", "-60", "+109.5", "1e-2"), finite; empty for anything
/// else: no blank, comma, hexadecimal, "inf" or "nan". With `sign` false a sign refuses the
/// text too.
std::optional<double> decimal_value(const std::string& text, bool sign) {
  if (!detail::is_decimal_number(text)) return {};
  if (!sign && (text[0] == '+' || text[0] == '-')) return {};
  double value = 0.0;
  bool range_error = false;
  // Huge exponents overflow to infinity, which is no value of a coordinate either.
  if (!detail::parse_whole_double(text, value, range_error) || !std::isfinite(value)) {
    return {};
  }
  return value;
}

/// An atom number: decimal digits only, the whole text, within int.
std::optional<int> atom_number(const std::string& text) {
  if (text.empty() || !detail::is_digit(text[0])) return {};
  return detail::parse_plain_int(text);
}

/// The target after "=", read by the rules of the coordinate's kind.
double parse_target(CoordinateKind kind, const std::string& value, const std::string& text) {
  switch (kind) {
    case CoordinateKind::kAngle: {
      // Strictly inside: at 0 or 180 degrees the three atoms are in line.
      const auto angle = decimal_value(value, true);
      if (!angle || !(*angle > 0.0 && *angle < 180.0)) {
        fail("Invalid target angle in spec '" + text +
             "'; expected format: 1-2-3=109.5 (degrees, between 0 and 180)");
      }
      return *angle;
    }
    case CoordinateKind::kDihedral: {
      // Any turn names a dihedral: 270 is -90 and -180 is 180.
      const auto dihedral = decimal_value(value, true);
      if (!dihedral) {
        fail("Invalid target dihedral in spec '" + text +
             "'; expected format: 1-2-3-4=-60 (degrees)");
      }
      return wrap_degrees(*dihedral);
    }
    case CoordinateKind::kBondLength:
      break;
  }
  // The number must be the whole value: "1,5" or "1.3abc" are typing errors, never 1 or
  // 1.3.
  const double target = decimal_value(value, false).value_or(0.0);
  if (target <= 0.0) {
    fail("Invalid target length in spec '" + text + "'; expected format: 4-58=1.2");
  }
  return target;
}

/// A coordinate however it is written: its kind and its atoms read in the direction that puts
/// the smaller sequence first, so that 4-58 and 58-4 (or 1-2-3-4 and 4-3-2-1) give one key.
struct CoordinateKey {
  CoordinateKind kind = CoordinateKind::kBondLength;
  std::array<int, 4> atoms{};  ///< unused places 0

  bool operator==(const CoordinateKey& other) const {
    return kind == other.kind && atoms == other.atoms;
  }
};

CoordinateKey coordinate_key(const ScanSpec& spec) {
  CoordinateKey key;
  key.kind = spec.kind;
  const std::size_t count = spec.kind == CoordinateKind::kDihedral ? 4
                            : spec.kind == CoordinateKind::kAngle  ? 3
                                                                   : 2;
  const std::array<int, 4> written = {spec.atom_a, spec.atom_b, spec.atom_c, spec.atom_d};
  std::array<int, 4> backwards{};
  for (std::size_t i = 0; i < count; ++i) {
    key.atoms[i] = written[i];
    backwards[i] = written[count - 1 - i];
  }
  if (std::lexicographical_compare(backwards.begin(), backwards.begin() + count, key.atoms.begin(),
                                   key.atoms.begin() + count)) {
    key.atoms = backwards;
  }
  return key;
}

/// splitmix64's finaliser over the key's numbers: atom numbers come from the user, and a hash
/// that lets a chosen list fall into one bucket would make the check quadratic again.
struct CoordinateKeyHash {
  std::size_t operator()(const CoordinateKey& key) const {
    std::uint64_t hash = static_cast<std::uint64_t>(key.kind);
    for (const int atom : key.atoms) {
      hash ^= static_cast<std::uint32_t>(atom);
      hash += 0x9e3779b97f4a7c15ULL;
      hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
      hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
      hash ^= hash >> 31;
    }
    return static_cast<std::size_t>(hash);
  }
};

/// The coordinates seen so far, each with the position of the scan specification that named it
/// first.
class DistinctCoordinates {
 public:
  explicit DistinctCoordinates(std::size_t expected) { first_.reserve(expected); }

  /// Refuses `specs[at]` when an earlier specification of `specs` names its coordinate.
  void add(const std::vector<ScanSpec>& specs, std::size_t at) {
    const auto [found, added] = first_.emplace(coordinate_key(specs[at]), at);
    if (!added) fail("Coordinate " + spec_label(specs[found->second]) + " is given twice", "specs");
  }

 private:
  std::unordered_map<CoordinateKey, std::size_t, CoordinateKeyHash> first_;
};

}  // namespace

ScanSpec parse_coordinate_spec(const std::string& text) {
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
  if (eq != std::string::npos) spec.target = parse_target(spec.kind, text.substr(eq + 1), text);
  if (dashes == 0) fail("Invalid scan spec '" + text + "'; expected format: 4-58 or 4-58=1.2");
  std::vector<int> atoms;
  std::size_t start = 0;
  for (;;) {
    const auto dash = pair.find('-', start);
    const auto atom = atom_number(pair.substr(start, dash - start));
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
  spec.text = text;
  return spec;
}

ScanSpec parse_scan_spec(const std::string& text) {
  ScanSpec spec = parse_coordinate_spec(text);
  // A bond aims at its covalent radii without a target; angles and dihedrals have no such
  // natural value.
  if (!spec.target && spec.kind != CoordinateKind::kBondLength) {
    fail("Angle and dihedral specifications need a target: " + text);
  }
  return spec;
}

std::vector<ScanSpec> parse_scan_specs(const std::vector<std::string>& texts) {
  std::vector<ScanSpec> specs;
  specs.reserve(texts.size());
  DistinctCoordinates seen(texts.size());
  for (const auto& text : texts) {
    specs.push_back(parse_scan_spec(text));
    seen.add(specs, specs.size() - 1);
  }
  return specs;
}

void check_distinct_coordinates(const std::vector<ScanSpec>& specs) {
  DistinctCoordinates seen(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) seen.add(specs, i);
}

std::vector<int> spec_atoms(const ScanSpec& spec) {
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

void check_atom_numbers(const ScanSpec& spec, std::size_t atom_count) {
  const std::vector<int> numbers = spec_atoms(spec);
  // The parser never lets the first through; a specification built in code might.
  for (auto it = numbers.begin(); it != numbers.end(); ++it) {
    if (*it < 1 || std::find(numbers.begin(), it, *it) != it) {
      fail("Invalid scan spec: " + spec_label(spec) + " (atoms must be positive and different)");
    }
  }
  for (const int number : numbers) {
    if (static_cast<std::size_t>(number) > atom_count) {
      fail("Atom index out of range: " + spec_label(spec) + " (the structure has " +
           std::to_string(atom_count) + (atom_count == 1 ? " atom)" : " atoms)"));
    }
  }
}

std::string spec_label(const ScanSpec& spec) {
  std::string label;
  for (const int atom : spec_atoms(spec))
    label += (label.empty() ? "" : "-") + std::to_string(atom);
  return label;
}

const char* kind_name(CoordinateKind kind) {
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

const char* unit_name(CoordinateKind kind) {
  return kind == CoordinateKind::kBondLength ? "Angstrom" : "degrees";
}

const std::map<std::string, double>& covalent_radii() {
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

double equilibrium_length(const std::string& element_a, const std::string& element_b) {
  const auto& radii = covalent_radii();
  const auto ra = radii.find(element_a);
  const auto rb = radii.find(element_b);
  if (ra == radii.end() || rb == radii.end()) {
    fail("No radius data for pair: " + element_a + "-" + element_b);
  }
  return ra->second + rb->second;
}

double distance(const g16::log::Atom& atom_a, const g16::log::Atom& atom_b) {
  return std::hypot(atom_a.x - atom_b.x, atom_a.y - atom_b.y, atom_a.z - atom_b.z);
}

double angle_degrees(const g16::log::Atom& a, const g16::log::Atom& b, const g16::log::Atom& c) {
  const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  // The sine from the cross product keeps full precision near 0 and 180, where an arccosine
  // of the dot product loses half the digits.
  const double sine = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
  const double cosine = ux * vx + uy * vy + uz * vz;
  return std::atan2(sine, cosine) * kRadianInDegrees;
}

double dihedral_degrees(const g16::log::Atom& a, const g16::log::Atom& b, const g16::log::Atom& c,
                        const g16::log::Atom& d) {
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
  return wrap_degrees(std::atan2(y, x) * kRadianInDegrees);
}

double coordinate_value(const std::vector<g16::log::Atom>& atoms, const ScanSpec& spec) {
  const auto atom = [&atoms](int number) -> const g16::log::Atom& {
    return atoms.at(static_cast<std::size_t>(number) - 1);
  };
  switch (spec.kind) {
    case CoordinateKind::kAngle:
      return angle_degrees(atom(spec.atom_a), atom(spec.atom_b), atom(spec.atom_c));
    case CoordinateKind::kDihedral:
      return dihedral_degrees(atom(spec.atom_a), atom(spec.atom_b), atom(spec.atom_c),
                              atom(spec.atom_d));
    case CoordinateKind::kBondLength:
      break;
  }
  return distance(atom(spec.atom_a), atom(spec.atom_b));
}

double wrap_degrees(double degrees) {
  double turned = std::fmod(degrees, 360.0);
  if (turned > 180.0) {
    turned -= 360.0;
  } else if (turned <= -180.0) {
    turned += 360.0;
  }
  return turned == 0.0 ? 0.0 : turned;  // no "-0.0" in tables and comment lines
}

double coordinate_change(CoordinateKind kind, double from, double to) {
  if (kind == CoordinateKind::kDihedral) return wrap_degrees(to - from);
  return to - from;
}

double printed_value(CoordinateKind kind, double value) {
  if (kind != CoordinateKind::kDihedral) return value;
  const double turned = wrap_degrees(value);
  // Six decimals would round -179.9999999 to "-180.0", outside (-180, 180].
  return turned < -180.0 + 0.0000005 ? turned + 360.0 : turned;
}

std::string variable_name(const std::vector<g16::log::Atom>& atoms, const ScanSpec& spec) {
  std::string name = spec.kind == CoordinateKind::kAngle      ? "A"
                     : spec.kind == CoordinateKind::kDihedral ? "D"
                                                              : "R";
  for (const int number : spec_atoms(spec)) {
    name += atoms.at(static_cast<std::size_t>(number - 1)).symbol + std::to_string(number);
  }
  return name;
}

std::string spec_text(const ScanSpec& spec) {
  if (!spec.text.empty()) return spec.text;
  std::string text = spec_label(spec);
  if (spec.target) {
    text += '=';
    detail::append_shortest(text, *spec.target);
  }
  return text;
}

std::string compact_double(double value) {
  std::string text;
  detail::append_fixed6(text, value);
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.push_back('0');
  return text;
}

}  // namespace vorm::scan
