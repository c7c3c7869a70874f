// A relaxed scan in Gaussian's generalized internal coordinates (GIC): the coordinates of
// a scan resolved against a structure, the block that drives the scan, the table that
// shows it and the warnings about what looks wrong. What kintrel prints.
//
// `primary` is everywhere the 0-based position of the primary coordinate among the
// specifications (kintrel's --primary counts from 1).
#ifndef VORM_SCAN_GIC_SCAN_HPP
#define VORM_SCAN_GIC_SCAN_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/log/geometry.hpp"
#include "scan/coordinates.hpp"
#include "vorm_export.h"

namespace vorm::scan {

/// How a GIC block writes its coordinates and numbers. Gaussian computes a coordinate
/// defined by an expression in that expression's own units, but its documentation and its
/// users disagree on the units of a plain bond's or angle's StepSize; the forms differ in
/// which reading they depend on.
enum class GicForm {
  /// Every number in Angstrom or degrees. Bonds and angles are defined as Gaussian's value
  /// times a conversion factor ("R(1,2)*0.529177210903"), so they step in Angstrom or
  /// degrees whatever the reading; dihedrals stay plain (only a plain dihedral keeps its
  /// periodicity), step in degrees and enter frozen combinations in radians.
  kConverted,
  kBohr,                ///< plain coordinates, numbers in bohr and radians
  kAngstrom,            ///< plain coordinates, numbers in Angstrom and degrees
  kAtomic = kBohr,      ///< older name of kBohr
  kAsRead = kAngstrom,  ///< older name of kAngstrom
};

/// The older name of GicForm, from when a block's forms differed only in their units.
using StepUnits = GicForm;

/// The size of one block unit of `kind` in the unit people use for it: 0.529177210903 for
/// a length in bohr, 57.29578 for an angle in radians, 1 for Angstrom and degrees. In the
/// converted form this is the unit of a step; frozen_term_unit_size gives a combination's.
VORM_EXPORT double block_unit_size(CoordinateKind kind, GicForm form);

/// The unit of a coordinate's target and divisor inside a frozen combination: as
/// block_unit_size, but radians for a dihedral in the converted form.
VORM_EXPORT double frozen_term_unit_size(CoordinateKind kind, GicForm form);

/// "converted", "bohr" or "angstrom", in any letter case. Throws std::runtime_error "Invalid
/// value for --gic-form: 'VALUE' (expected converted, bohr or angstrom)".
VORM_EXPORT GicForm parse_gic_form(const std::string& text);

/// "bohr" or "angstrom" (the forms with plain coordinates), in any letter case. Throws
/// std::runtime_error "Invalid value for --step-units: 'VALUE' (expected angstrom or bohr)".
VORM_EXPORT GicForm parse_step_units(const std::string& text);

/// "converted", "bohr" or "angstrom".
VORM_EXPORT const char* gic_form_name(GicForm form);

/// The units of the numbers a block of `form` writes for a coordinate of `kind`, as the
/// table's units column says them: "Angstrom", "degrees", "bohr", "radians"; a scanned
/// dihedral in the converted form steps in degrees and enters its combinations in radians.
VORM_EXPORT std::string block_units_name(CoordinateKind kind, GicForm form, bool primary,
                                         bool shared);

/// One coordinate of the scan, resolved against the loaded atoms. Values are in Angstrom for
/// a bond and in degrees for an angle or a dihedral; a dihedral's lie in (-180, 180].
struct ResolvedCoordinate {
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

/// Resolves each specification against the atoms (elements as normalize_element gives
/// them), in order. Throws std::runtime_error for the first coordinate that fails: "Atom
/// index out of range: a-b (the structure has N atoms)", a ghost or dummy atom, the radius
/// table's message (bonds only), coordinates that are not finite, a dihedral with three
/// atoms in line.
VORM_EXPORT std::vector<ResolvedCoordinate> resolve_coordinates(
    const std::vector<g16::log::Atom>& atoms, const std::vector<ScanSpec>& specs);

/// Where the scan leaves a coordinate, counted along its way from its current value: the
/// target, except for a dihedral whose short way crosses 180 degrees (170 to -170 ends at
/// 190). The block's constants and the preview use this value.
VORM_EXPORT double scan_end(const ResolvedCoordinate& coordinate);

/// The second axis of a two-dimensional scan (a grid). The coordinates before `first` are the
/// first axis's: the primary scanned in the scan's steps, the others following it. The one
/// at `first` is scanned too, in `steps` steps of its own, and those after it follow that one.
/// Gaussian runs the whole scan of the first axis at every point of the second: (steps of the
/// first + 1) x (`steps` + 1) optimisations, the first axis's coordinate changing from one to
/// the next (grid_place).
struct GridAxis {
  std::size_t first = 0;  ///< the position of the second axis's scanned coordinate
  int steps = 0;
};

/// A point of a grid: its step along the first axis and along the second, from 0.
struct GridPlace {
  int step = 0;
  int grid_step = 0;
};

/// Where the point Gaussian runs as its `index`-th (from 0) lies on a grid whose first axis
/// has `steps` steps. Gaussian runs the first axis through all its points, steps the second,
/// and runs the first back the other way, a snake in which every point lies next to the one
/// before (as a real two-dimensional scan's summary shows): index 0 to `steps` are steps 0
/// to `steps` at grid step 0, the next `steps` + 1 steps `steps` down to 0 at grid step 1.
VORM_EXPORT GridPlace grid_place(long long index, int steps);

/// The index (from 0) Gaussian runs the point at `place` as: the inverse of grid_place.
VORM_EXPORT long long grid_index(GridPlace place, int steps);

/// Checks a grid's request before any structure is read, after the first axis's
/// (check_scan_request). Throws RequestError "grid_steps must be > 0" (argument "grid_steps"),
/// "grid_steps is given without grid" when there are no grid specifications, "grid scans 2-1,
/// the coordinate the first axis scans (1-2); the two axes must scan different coordinates",
/// and "grid coordinate 4-3 is the first axis's coordinate 3-4; a coordinate belongs to one
/// axis" (argument "grid"), either direction of a coordinate counting as the same. Duplicates
/// within `grid` are check_distinct_coordinates' to refuse.
VORM_EXPORT void check_grid_request(const std::vector<ScanSpec>& specs, int primary,
                                    const std::vector<ScanSpec>& grid,
                                    std::optional<int> grid_steps);

/// The number of optimisations a scan asks Gaussian for: steps + 1, times grid steps + 1 for
/// a grid.
VORM_EXPORT long long optimisation_count(int steps, const std::optional<GridAxis>& grid);

/// A grid asking for more optimisations than this is worth a warning.
constexpr long long kLargeGrid = 400;

/// The GIC block: the primary coordinate scanned in `steps` steps, every other one tied to
/// it by a frozen linear combination F1, F2, ...; the definitions, step size, targets and
/// divisors are written in `form`. Throws std::runtime_error, checking the primary first and then
/// the others in order: "Primary bond (atoms a-b) already at target length t" (or "Follower ...",
/// "... angle (atoms a-b-c) already at target angle t") when the change would print as zero; an
/// angle whose value or target lies within 1 degree of 0 or 180; a dihedral whose way
/// crosses 180 degrees while it shares the scan with other coordinates; a number that would
/// not be finite or would reach 1e6 in size ("Invalid target length in spec '1-2=1e308';
/// ..."). Values in messages are as people give them (Angstrom, degrees). A coordinate given
/// twice is written twice: make_gic_scan is where it is refused.
///
/// With `grid`, the block of a two-dimensional scan: the primary's scanned line, then the
/// second axis's (its own NSteps and StepSize), then each follower's definition and frozen
/// combination with the scanned coordinate of its own axis only. Each axis is checked as a
/// scan of its own; the second axis's scanned coordinate is named "Grid primary" in messages.
/// Throws RequestError "grid axis out of range" (argument "grid") when `grid->first` does not
/// name a coordinate after the primary, and "grid_steps must be > 0".
VORM_EXPORT std::string gic_block(const std::vector<ResolvedCoordinate>& coordinates, int primary,
                                  int steps, GicForm form = GicForm::kConverted,
                                  const std::optional<GridAxis>& grid = std::nullopt);

/// What looks wrong but need not be (each one sentence, without prefix), coordinate by
/// coordinate: a bond whose atoms lie less than 0.01 Angstrom apart ("bond 1-2 has the
/// current length 0.0 Angstrom: atoms 1 and 2 lie on top of each other, and the bond has no
/// direction to be scanned along"), a bond whose target is below half or above four times its
/// covalent radii sum, a follower that changes by less than 1% of its current value (the
/// scanned coordinate of a grid's second axis is no follower).
VORM_EXPORT std::vector<std::string> scan_warnings(
    const std::vector<ResolvedCoordinate>& coordinates, int primary,
    const std::optional<GridAxis>& grid = std::nullopt);

/// One line of the scan table, values as printed (a dihedral in (-180, 180]).
struct TableRow {
  std::string name;      ///< elements and atom numbers as written: "C4-H58", "C1-O2-H3"
  std::string variable;  ///< the GIC variable name: "RC4H58"
  double current = 0.0;
  double equilibrium = 0.0;  ///< covalent radii sum of a bond; not a number otherwise
  double target = 0.0;
  std::string source;  ///< "explicit" (a target was written) or "auto" (the radii sum)
  double step = 0.0;   ///< the change per scan step, a dihedral's the short way round
  CoordinateKind kind = CoordinateKind::kBondLength;
  std::string units;  ///< of the block's numbers for it: block_units_name
  int axis = 1;       ///< 1, or 2 for a coordinate of a grid's second axis
};

/// One row per coordinate, in order; `primary` and `form` name the units of the block. With
/// `grid`, the second axis's coordinates step in its steps.
VORM_EXPORT std::vector<TableRow> table_rows(const std::vector<ResolvedCoordinate>& coordinates,
                                             int steps, int primary = 0,
                                             GicForm form = GicForm::kConverted,
                                             const std::optional<GridAxis>& grid = std::nullopt);

/// The scan table as kintrel --show-table prints it, its empty last line included: a
/// heading naming the primary (counted from 1), then columns with each coordinate's name,
/// variable, current, equilibrium ("-" for angles and dihedrals) and target values, source,
/// step (Angstrom or degrees), kind and the units of the block's numbers. Cells are padded to
/// their column; one that fills it is followed by a blank. A grid's table names the second
/// axis's steps in its heading ("primary index: 1, grid steps: 4") and starts each line with
/// the coordinate's axis (1 or 2).
VORM_EXPORT std::string format_table(const std::vector<ResolvedCoordinate>& coordinates,
                                     int primary, int steps, GicForm form = GicForm::kConverted,
                                     const std::optional<GridAxis>& grid = std::nullopt);

/// Checks the shape of a scan request before any structure is read. Throws
/// std::runtime_error "No scan bonds provided" without specifications, "--steps must be > 0",
/// or "--primary out of range" when `primary` is not a position among them.
VORM_EXPORT void check_scan_request(std::size_t spec_count, int steps, int primary);

/// A scan planned on a structure: everything kintrel prints for it.
struct GicScan {
  std::vector<g16::log::Atom> atoms;  ///< the structure, for the preview
  std::vector<ResolvedCoordinate> coordinates;
  int primary = 0;
  int steps = 10;
  GicForm form = GicForm::kConverted;
  /// A two-dimensional scan's second axis: its coordinates follow the first axis's.
  std::optional<GridAxis> grid;
  std::string block;                  ///< gic_block of the coordinates
  std::vector<std::string> warnings;  ///< scan_warnings of the coordinates
};

/// Plans the scan of `specs` on `atoms`: check_scan_request, check_distinct_coordinates,
/// resolve_coordinates, gic_block and scan_warnings, throwing the first of their messages.
///
/// With `grid` specifications, a two-dimensional scan: check_grid_request, then the
/// coordinates of `specs` and `grid` in that order, `grid`'s first scanned in `grid_steps`
/// steps (default: `steps`). A grid asking for more than kLargeGrid optimisations starts the
/// warnings: "the grid asks for 2116 optimisations (46 x 46 points), more than 400: the
/// points of the two axes multiply".
VORM_EXPORT GicScan make_gic_scan(std::vector<g16::log::Atom> atoms,
                                  const std::vector<ScanSpec>& specs, int steps, int primary,
                                  GicForm form = GicForm::kConverted,
                                  const std::vector<ScanSpec>& grid = {},
                                  std::optional<int> grid_steps = std::nullopt);

}  // namespace vorm::scan

#endif  // VORM_SCAN_GIC_SCAN_HPP
