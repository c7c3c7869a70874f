// The internal coordinates a relaxed scan moves: scan specifications (bonds, angles,
// dihedrals) as people write them, covalent radii, and the values of coordinates measured
// on a list of atoms.
#ifndef VORM_SCAN_COORDINATES_HPP
#define VORM_SCAN_COORDINATES_HPP

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/geometry.hpp"
#include "vorm_export.h"

namespace vorm::scan {

/// The kinds of internal coordinate a scan moves. People give and read each in its own unit
/// (Angstrom for a length, degrees for an angle or a dihedral); Gaussian stores it in atomic
/// units (bohr, radians) and reads a GIC block's step sizes and constants in those.
enum class CoordinateKind { kBondLength, kAngle, kDihedral };

/// The bohr in Angstrom, the model's (vorm::kBohrInAngstrom), under the name the scan engine
/// has always given it.
using vorm::kBohrInAngstrom;

/// The radian in degrees, 180/pi.
constexpr double kRadianInDegrees = 57.295779513082320876798;

/// "bond", "angle" or "dihedral".
VORM_EXPORT const char* kind_name(CoordinateKind kind);

/// The unit people give and read values of `kind` in: "Angstrom" or "degrees".
VORM_EXPORT const char* unit_name(CoordinateKind kind);

/// One scan specification as written: a bond "4-58" or "4-58=1.2", an angle "1-2-3=109.5"
/// (at atom 2) or a dihedral "1-2-3-4=-60" (about atoms 2-3).
struct ScanSpec {
  int atom_a = 0;                ///< 1-based, as written
  int atom_b = 0;                ///< 1-based, as written
  std::optional<double> target;  ///< Angstrom or degrees; absent without "=" (bonds only)
  int atom_c = 0;                ///< third atom of an angle or dihedral, else 0
  int atom_d = 0;                ///< fourth atom of a dihedral, else 0
  CoordinateKind kind = CoordinateKind::kBondLength;
  std::string text{};  ///< as written ("4-58=1.2"), for messages; empty when built in code
};

/// Parses "a-b[=length]", "a-b-c=angle" or "a-b-c-d=dihedral": atom numbers (decimal
/// digits, all different) and a plain decimal target, each using its whole text. A bond's
/// target is a length above zero, an angle's lies strictly between 0 and 180 degrees, a
/// dihedral's may have a sign and any size and is brought into (-180, 180]. Throws
/// std::runtime_error with the message that names the fault ("Invalid target length in
/// spec '...'", "Angle and dihedral specifications need a target: ...", ...).
VORM_EXPORT ScanSpec parse_scan_spec(const std::string& text);

/// The same grammar with the target optional for every kind, for naming a coordinate rather
/// than scanning it ("1-2-3-4"); the same messages but the one about a missing target.
VORM_EXPORT ScanSpec parse_coordinate_spec(const std::string& text);

/// parse_scan_spec of each text in order, refusing as well a text that names a coordinate an
/// earlier one names (as check_distinct_coordinates); the first that fails throws.
VORM_EXPORT std::vector<ScanSpec> parse_scan_specs(const std::vector<std::string>& texts);

/// Throws RequestError "Coordinate 1-2 is given twice" (argument "specs") at the first
/// specification that names the coordinate of an earlier one: the same kind and the same
/// atoms, forwards or backwards (4-58 is 58-4, 1-2-3 is 3-2-1, 1-2-3-4 is 4-3-2-1), whatever
/// their targets. The message names the earlier one as written. Gaussian would get two
/// definitions of one coordinate, tied to each other by a frozen combination.
VORM_EXPORT void check_distinct_coordinates(const std::vector<ScanSpec>& specs);

/// The atom numbers of a specification in the order written: two, three or four.
VORM_EXPORT std::vector<int> spec_atoms(const ScanSpec& spec);

/// The atom numbers joined by "-" as written ("4-58", "1-2-3").
VORM_EXPORT std::string spec_label(const ScanSpec& spec);

/// The scan specification as written, or when it was built in code its label with the target in
/// the shortest text that reads back ("1-2=1.5").
VORM_EXPORT std::string spec_text(const ScanSpec& spec);

/// Throws std::runtime_error unless the scan coordinate names different atoms from 1 to
/// `atom_count`: "Invalid scan spec: LABEL (atoms must be positive and different)" or "Atom
/// index out of range: LABEL (the structure has N atoms)".
VORM_EXPORT void check_atom_numbers(const ScanSpec& spec, std::size_t atom_count);

/// Covalent radii in Angstrom by element symbol ("Cl"), H to Cm; built on first use.
VORM_EXPORT const std::map<std::string, double>& covalent_radii();

/// Two atoms are bonded within this factor times the sum of their covalent radii (the xtb
/// preview's checks, the molecule of the scan page).
constexpr double kBondFactor = 1.2;

/// Sum of the two covalent radii. Throws std::runtime_error "No radius data for pair: A-B"
/// for an unknown symbol.
VORM_EXPORT double equilibrium_length(const std::string& element_a, const std::string& element_b);

/// Euclidean distance of two atoms.
VORM_EXPORT double distance(const g16::log::Atom& atom_a, const g16::log::Atom& atom_b);

/// The angle a-b-c at b in degrees, in [0, 180]; 0 when a or c sits on b.
VORM_EXPORT double angle_degrees(const g16::log::Atom& a, const g16::log::Atom& b,
                                 const g16::log::Atom& c);

/// The dihedral a-b-c-d about b-c in degrees, in (-180, 180]: positive when, looking from b
/// to c, a turns clockwise onto d (the sign Gaussian prints). 0 when three atoms are in line.
VORM_EXPORT double dihedral_degrees(const g16::log::Atom& a, const g16::log::Atom& b,
                                    const g16::log::Atom& c, const g16::log::Atom& d);

/// The value of a coordinate in `atoms`, whatever its kind: Angstrom for a bond, degrees for
/// an angle or a dihedral. Throws std::out_of_range for an atom number outside `atoms`.
VORM_EXPORT double coordinate_value(const std::vector<g16::log::Atom>& atoms, const ScanSpec& spec);

/// An angle in degrees brought into (-180, 180].
VORM_EXPORT double wrap_degrees(double degrees);

/// A value as tables and comment lines print it: a dihedral brought into (-180, 180], and
/// one whose six-decimal text would read "-180.0" a turn up (-179.9999999 gives 180.0000001,
/// shown as "180.0"); others unchanged.
VORM_EXPORT double printed_value(CoordinateKind kind, double value);

/// How a scan moves a coordinate of `kind` from `from` to `to`: the difference, and for a
/// dihedral the short way round, in (-180, 180] (170 to -170 is +20).
VORM_EXPORT double coordinate_change(CoordinateKind kind, double from, double to);

/// The GIC variable name: the kind letter (R, A, D), then element and number of each atom
/// in the order written ("RC4H58", "AC1O2H3", "DC1C2C3C4"). Throws std::out_of_range for an
/// atom number outside `atoms`.
VORM_EXPORT std::string variable_name(const std::vector<g16::log::Atom>& atoms,
                                      const ScanSpec& spec);

/// Fixed-point with 6 decimals, trailing zeros removed but one kept after the point
/// ("2.0", "1.25", "-0.0" for -0.0000004).
VORM_EXPORT std::string compact_double(double value);

}  // namespace vorm::scan

#endif  // VORM_SCAN_COORDINATES_HPP
