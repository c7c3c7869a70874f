// The model every reader converts to and every consumer takes: atoms, the geometry of a
// system (its atoms with charge and multiplicity), and a frame (a geometry with the energy and
// convergence of one point of a calculation). Readers keep records of their own for what only
// their format has (a Gaussian input's freeze codes and layers, an output's convergence
// thresholds) and convert to these.
#ifndef VORM_CORE_MODEL_HPP
#define VORM_CORE_MODEL_HPP

#include <cmath>  // for std::isnan
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorm_export.h"

namespace vorm {

/// The bohr in Angstrom (CODATA 2018): 1 Angstrom is 1/0.529177210903 bohr. Readers of
/// positions printed in bohr and the scan engine's atomic-unit blocks share it.
inline constexpr double kBohrInAngstrom = 0.529177210903;

/// One atom: its element symbol as its reader normalised it, and Cartesian coordinates in
/// the unit of the file (Angstrom wherever the library reads or writes a unit).
struct Atom {
  std::string symbol;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

/// The atoms of a system in file order, with its charge and multiplicity where the source
/// gives them. getAtoms and getAtomCount are the names the XYZ code has always used.
struct VORM_EXPORT Geometry {
  std::vector<Atom> atoms;
  std::optional<int> charge;
  std::optional<int> multiplicity;

  Geometry() = default;
  /// Takes over the given atoms.
  explicit Geometry(std::vector<Atom> atomList);

  Geometry(const Geometry&) = default;
  Geometry(Geometry&&) noexcept = default;
  Geometry& operator=(const Geometry&) = default;
  Geometry& operator=(Geometry&&) noexcept = default;
  ~Geometry() = default;

  std::vector<Atom>& getAtoms() { return atoms; }
  const std::vector<Atom>& getAtoms() const { return atoms; }
  /// Number of atoms in the list.
  std::size_t getAtomCount() const { return atoms.size(); }
};

/// The four convergence values of an optimisation step (Hartree/bohr, bohr); not a number
/// where the source printed none.
struct Convergence {
  double max_force = std::numeric_limits<double>::quiet_NaN();
  double rms_force = std::numeric_limits<double>::quiet_NaN();
  double max_displacement = std::numeric_limits<double>::quiet_NaN();
  double rms_displacement = std::numeric_limits<double>::quiet_NaN();

  /// Whether any of the four was given.
  bool any() const {
    return !std::isnan(max_force) || !std::isnan(rms_force) || !std::isnan(max_displacement) ||
           !std::isnan(rms_displacement);
  }
};

/// One point of a calculation or a trajectory: the geometry, its energy in Hartree (not a
/// number when none was given) and the convergence of the step that reached it.
struct Frame {
  Geometry geometry;
  double energy = std::numeric_limits<double>::quiet_NaN();
  Convergence convergence;
};

/// The element of an atom label, read the way Gaussian reads labels and the library reads
/// every label: trimmed of space, tab, CR and LF, an atomic number turned into its symbol
/// ("8" gives "O"), letter case mapped (" CL " gives "Cl"), a number after the symbol dropped
/// ("C12" gives "C"), a ghost atom in any case given as its element and "-Bq" ("he-bq" gives
/// "He-Bq"). Other text keeps its mapped case; names_element tells whether it is an element.
VORM_EXPORT std::string element_of_label(std::string_view label);

/// Whether the symbol (as element_of_label gives it) is an element (H to Og) or one of
/// Gaussian's atoms that are none: a ghost (Bq, or an element and -Bq), a dummy atom (X) or
/// a translation vector (Tv).
VORM_EXPORT bool names_element(std::string_view symbol);

/// Whether the symbol is a ghost atom (Bq, or an element and -Bq, in any case), a dummy
/// atom (X) or a translation vector (Tv): no atom a coordinate can join.
VORM_EXPORT bool is_ghost_or_dummy(std::string_view symbol);

/// The element of each label (element_of_label). The first label that names no element
/// fails with FormatError "Atom N has the label 'L', which names no element" (N counted
/// from 1, L as written), and with "; the labels look like atom names (PDB, CHARMM), not
/// elements" where the label is written like one ("OT1", "HT2", "CB"): such files turn
/// "CA" into calcium, so they are refused rather than half read.
VORM_EXPORT std::vector<std::string> elements_of_labels(const std::vector<std::string>& labels);

/// The element of the label of atom `number` (counted from 1), failing as
/// elements_of_labels does; for readers that convert atom by atom without a list of labels.
VORM_EXPORT std::string element_of_atom_label(std::string_view label, std::size_t number);

}  // namespace vorm

#endif  // VORM_CORE_MODEL_HPP
