// The tool's model of a relaxed scan: scan specifications (bonds, angles, dihedrals),
// covalent radii, coordinate values, and the block of Gaussian generalized internal
// coordinates (GIC) that drives the scan.
#ifndef VORM_TOOL_BOND_SCAN_HPP
#define VORM_TOOL_BOND_SCAN_HPP

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kintrel {

/// One atom of the loaded structure: normalised element symbol and coordinates in Angstrom.
struct AtomRec {
  std::string element;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

/// The kinds of internal coordinate a scan moves. People give and read each in its own unit
/// (Angstrom for a length, degrees for an angle or a dihedral); Gaussian stores it in atomic
/// units (bohr, radians) and reads a GIC block's step sizes and constants in those.
enum class CoordinateKind { kBondLength, kAngle, kDihedral };

/// The units a GIC block's numbers are written in.
enum class StepUnits {
  kAtomic,  ///< Gaussian's internal units: bohr for lengths, radians for angles
  kAsRead,  ///< the units of the structure and of the command line: Angstrom, degrees
};

/// The bohr in Angstrom (CODATA 2018): 1 Angstrom is 1/0.529177210903 bohr.
constexpr double kBohrInAngstrom = 0.529177210903;

/// The radian in degrees, 180/pi.
constexpr double kRadianInDegrees = 57.295779513082320876798;

/// The size of one block unit of `kind` in the unit people use for it: 0.529177210903 for
/// a length in bohr, 57.29578 for an angle in radians, 1 when the block keeps the units as
/// read.
double blockUnitSize(CoordinateKind kind, StepUnits units);

/// "bond", "angle" or "dihedral".
const char* kindName(CoordinateKind kind);

/// The unit people give and read values of `kind` in: "Angstrom" or "degrees".
const char* unitName(CoordinateKind kind);

/// One scan specification as written on the command line: a bond "4-58" or "4-58=1.2", an
/// angle "1-2-3=109.5" (at atom 2) or a dihedral "1-2-3-4=-60" (about atoms 2-3).
struct ScanSpec {
  int atom_a = 0;                ///< 1-based, as written
  int atom_b = 0;                ///< 1-based, as written
  std::optional<double> target;  ///< Angstrom or degrees; absent without "=" (bonds only)
  int atom_c = 0;                ///< third atom of an angle or dihedral, else 0
  int atom_d = 0;                ///< fourth atom of a dihedral, else 0
  CoordinateKind kind = CoordinateKind::kBondLength;
};

/// The atom numbers of a specification in the order written: two, three or four.
std::vector<int> specAtoms(const ScanSpec& spec);

/// The atom numbers joined by "-" as written ("4-58", "1-2-3").
std::string specLabel(const ScanSpec& spec);

/// One coordinate of the scan, resolved against the loaded atoms. Values are in Angstrom for
/// a bond and in degrees for an angle or a dihedral; a dihedral's lie in (-180, 180].
struct BondScanInfo {
  ScanSpec spec;
  std::string element_a;
  std::string element_b;
  double current = 0.0;
  double equilibrium = 0.0;  ///< sum of the covalent radii; not a number for angles, dihedrals
  double target = 0.0;
  std::string var_name;
  std::string element_c;  ///< empty for a bond
  std::string element_d;  ///< empty for a bond or an angle
};

/// Parses "a-b[=length]", "a-b-c=angle" or "a-b-c-d=dihedral": atom numbers (decimal
/// digits, all different) and a plain decimal target, each using its whole text. A bond's
/// target is a length above zero, an angle's lies strictly between 0 and 180 degrees, a
/// dihedral's may have a sign and any size and is brought into (-180, 180]. Throws
/// std::runtime_error with the message that names the fault ("Invalid target length in
/// spec '...'", "Angle and dihedral specifications need a target: ...", ...).
ScanSpec parseScanSpec(const std::string& text);

/// The same grammar with the target optional for every kind, for naming a coordinate rather
/// than scanning it ("1-2-3-4"); the same messages but the one about a missing target.
ScanSpec parseCoordinateSpec(const std::string& text);

/// Covalent radii in Angstrom by element symbol ("Cl"), H to Cm; built on first use.
const std::map<std::string, double>& vdwRadii();

/// Sum of the two covalent radii. Throws "No radius data for pair: A-B" for an unknown symbol.
double equilibriumLength(const std::string& element_a, const std::string& element_b);

/// Euclidean distance of two atoms.
double distance(const AtomRec& atom_a, const AtomRec& atom_b);

/// The angle a-b-c at b in degrees, in [0, 180]; 0 when a or c sits on b.
double angleDegrees(const AtomRec& a, const AtomRec& b, const AtomRec& c);

/// The dihedral a-b-c-d about b-c in degrees, in (-180, 180]: positive when, looking from b
/// to c, a turns clockwise onto d (the sign Gaussian prints). 0 when three atoms are in line.
double dihedralDegrees(const AtomRec& a, const AtomRec& b, const AtomRec& c, const AtomRec& d);

/// The value of a coordinate in `atoms`, whatever its kind: Angstrom for a bond, degrees for
/// an angle or a dihedral. Throws std::out_of_range for an atom number outside `atoms`.
double coordinateValue(const std::vector<AtomRec>& atoms, const ScanSpec& spec);

/// An angle in degrees brought into (-180, 180].
double wrapDegrees(double degrees);

/// A value as tables and comment lines print it: a dihedral brought into (-180, 180], and
/// one whose six-decimal text would read "-180.0" a turn up (-179.9999999 gives 180.0000001,
/// shown as "180.0"); others unchanged.
double printedValue(CoordinateKind kind, double value);

/// How a scan moves a coordinate of `kind` from `from` to `to`: the difference, and for a
/// dihedral the short way round, in (-180, 180] (170 to -170 is +20).
double coordinateChange(CoordinateKind kind, double from, double to);

/// Where the scan leaves a coordinate, counted along its way from its current value: the
/// target, except for a dihedral whose short way crosses 180 degrees (170 to -170 ends at
/// 190). The block's constants and the preview use this value.
double scanEnd(const BondScanInfo& coordinate);

/// The GIC variable name: the kind letter (R, A, D), then element and number of each atom
/// in the order written ("RC4H58", "AC1O2H3", "DC1C2C3C4"). The atom numbers of `spec`
/// must be within `atoms`.
std::string makeBondVarName(const std::vector<AtomRec>& atoms, const ScanSpec& spec);

/// Fixed-point with 6 decimals, trailing zeros removed but one kept after the point
/// ("2.0", "1.25", "-0.0" for -0.0000004).
std::string compactDouble(double value);

/// The GIC block: the primary coordinate scanned in `steps` steps, every other one tied to
/// it by a frozen linear combination; step size, targets and divisors are written in
/// `units`. Throws, checking the primary first and then the others in order: "Primary bond
/// (atoms a-b) already at target length t" (or "Follower ...", "... angle (atoms a-b-c)
/// already at target angle t") when the change would print as zero; an angle whose value
/// or target lies within 1 degree of 0 or 180; a dihedral whose way crosses 180 degrees
/// while it shares the scan with other coordinates. Values in messages are as people give
/// them (Angstrom, degrees).
std::string generateGIC(const std::vector<BondScanInfo>& bonds, int primary, int steps,
                        StepUnits units = StepUnits::kAtomic);

/// What looks wrong but need not be (each one sentence, without prefix), in order: a bond
/// whose target is below half or above four times its covalent radii sum, a follower that
/// changes by less than 1% of its current value, and any two coordinates that are the same
/// (the same atoms, written forwards or backwards).
std::vector<std::string> scanWarnings(const std::vector<BondScanInfo>& bonds, int primary);

}  // namespace kintrel

#endif  // VORM_TOOL_BOND_SCAN_HPP
