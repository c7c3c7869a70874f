// The energy profile of a scan or an optimisation, the one model every consumer of one
// reads and fills: its points (a number, an energy, whether it converged, the values of its
// coordinates and where its geometry is), the coordinates measured on them, and the energies
// relative to one point. It holds no geometry itself: a point names one of the geometries of
// what it was made from (the frames of an output's job, of an XYZ trajectory, of an xtb run),
// so that it is the same whoever fills it. Filled here from an output's job or a trajectory's
// frames; written beside it (profile_table, profile_svg, profile_xyz); the transition-state
// guess of a profile in ts_guess.
#ifndef VORM_PROFILE_PROFILE_HPP
#define VORM_PROFILE_PROFILE_HPP

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "profile/lowest_path.hpp"
#include "scan/coordinates.hpp"
#include "vorm_export.h"
#include "xyz/xyz_reader.hpp"

namespace vorm::profile {

/// 1 Hartree in kcal/mol.
constexpr double kHartreeInKcalPerMol = 627.509474;

/// One coordinate measured at every point.
struct Column {
  std::string name;           ///< kintrel's variable name ("RC2Cl1") or Gaussian's ("D25")
  vorm::scan::ScanSpec spec;  ///< the atoms, 1-based, and the kind of coordinate
  /// The name is Gaussian's, which does not say which atoms the coordinate is of.
  bool gaussian_name = false;
};

/// One point of the profile and the columns measured on it.
struct Point {
  /// As the source numbers its points: the scan point of a scan, the step of an optimisation
  /// or a dynamics trajectory, the frame of a trajectory from 1.
  int number = 0;
  /// The point's geometry: an index into the geometries of the source (LogJob::frames of an
  /// output's job, the frames of a trajectory or an xtb run); none where the source has
  /// none for it.
  std::optional<std::size_t> frame;
  /// Hartree, as the source gives it: no finite number where a damaged or edited file says so.
  double energy = std::numeric_limits<double>::quiet_NaN();
  /// The geometry is a finished one (see g16::log::ProfilePoint::converged).
  bool converged = false;
  /// A step of a molecular dynamics trajectory, of which converged says nothing.
  bool trajectory_step = false;
  /// The source does not hold the point's optimisation, only its outcome (a point of a scan's
  /// summary that a trimmed output lacks): shown "-", and converged, as the scan went on from
  /// it.
  bool convergence_unknown = false;
  /// One per column: Angstrom for bonds, degrees for angles; NaN where the point has no
  /// geometry to measure on and the source gives no value.
  std::vector<double> values;
  /// Its place in the profile's grid; none outside a grid.
  std::optional<Cell> cell;
};

/// What relative energies are measured from.
enum class Reference { kFirst, kLowest };

/// One axis of a grid: a coordinate the scan steps through its values.
struct Axis {
  Column column;  ///< the coordinate (for an output's scan, Gaussian's name and definition)
  /// In the order the scan takes them; a dihedral's go on past 180 degrees without a jump
  /// (38.3, 46.3, ..., 398.3), as the scan steps them.
  std::vector<double> values;
  /// A dihedral whose values go once round: its last value and its first are neighbours.
  bool wraps = false;
};

/// No point at a cell of a grid.
inline constexpr std::size_t kNoPoint = static_cast<std::size_t>(-1);

/// The grid of a scan of two coordinates at once: every value of the one with every value of
/// the other.
struct Grid {
  /// Cells (i, j) count along the first axis, which the scan runs through fastest, and the
  /// second.
  std::array<Axis, 2> axes;
  /// The index into Profile::points of the point at each cell (i * columns() + j); kNoPoint
  /// where the scan has none (a run that stopped before the end).
  std::vector<std::size_t> cells;

  std::size_t rows() const { return axes[0].values.size(); }
  std::size_t columns() const { return axes[1].values.size(); }
  /// The point at `cell`; none for an empty cell or one outside the grid.
  std::optional<std::size_t> point_at(Cell cell) const {
    if (cell.i >= rows() || cell.j >= columns()) return std::nullopt;
    const std::size_t at = cells[cell.i * columns() + cell.j];
    return at == kNoPoint ? std::nullopt : std::optional<std::size_t>(at);
  }
};

/// Everything the text, plot and path writers need.
struct Profile {
  std::string name;  ///< the output's file name, for titles
  /// termination_warning of the job: why it did not end normally; empty when it did.
  std::string warning;
  std::vector<Column> columns;
  std::vector<Point> points;
  std::vector<double> relative;  ///< kcal/mol, one per point
  /// The grid of a scan of two coordinates at once, each point at its cell; none for a
  /// profile along one coordinate.
  std::optional<Grid> grid;
};

/// The 0-based index of the job to profile: job `requested` (1-based) when given, else
/// vorm::g16::log::profile_job. Throws scan::RequestError "job K out of range: PATH has N
/// jobs" (also for K < 1; argument "job") and "Job K of PATH has no geometry" for a requested
/// job without one, FormatError "No geometry in PATH" when no job has one.
VORM_EXPORT std::size_t select_job(const vorm::g16::log::LogData& data,
                                   std::optional<int> requested, const std::string& path);

/// Why the job did not end normally, as kintrel-profile warns of it (without its prefix)
/// and the plot says under its title: "the job ended with an error: TEXT" (TEXT as
/// vorm::g16::log::termination_error gives it), "the output stops before the job ended";
/// empty after a normal termination.
VORM_EXPORT std::string termination_warning(const vorm::g16::log::LogJob& job);

/// The points of a job (vorm::g16::log::profile_points), without column values yet; each
/// point's frame an index into job.frames. A relaxed scan's summary adds the points whose
/// optimisation the output does not hold (an output trimmed to its first optimisations, as
/// large scans are kept), with the summary's energy, no geometry and counted as converged; a
/// point the output holds keeps the geometry, energy and convergence of its optimisation,
/// unless that geometry is another point's (see summary_warnings).
/// In the order of their numbers.
VORM_EXPORT std::vector<Point> select_points(const vorm::g16::log::LogJob& job);

/// One warning line (without its prefix) for each point the output holds whose geometry is
/// another point's, a scanned coordinate three quarters of a step or more (without a step,
/// 0.1 Angstrom or 5 degrees) from the summary's value of it (an output trimmed between an
/// earlier point's geometry and a later one's energy): "point 2116: the
/// geometry the output gives it has D1 = -113.672, the scan summary D1 = 38.328; the point is
/// shown without a geometry", as select_points shows it, from the summary; and for each
/// point whose optimisation ends at another usable energy than the summary gives it, by more
/// than 1e-5 Hartree: "point 27: its geometry's energy (-167.20624552 Eh) and the scan
/// summary's (-167.20628000 Eh) differ by more than 1e-5 Eh" (the point keeps its geometry's).
VORM_EXPORT std::vector<std::string> summary_warnings(const vorm::g16::log::LogJob& job);

/// The points of an XYZ trajectory whose comment lines carry energies (E=, ASE's energy=,
/// xtb's energy:): one per frame, numbered from 1, its `frame` the frame's index, converged
/// as its comment line says ("converged=yes" or "converged=no", as build_xyz writes it);
/// where it says nothing (xtb's, ASE's) the point is a trajectory_step, shown "-", and counts
/// as converged for the TS guess. An energy that is no finite number ("E=nan", "E=inf", as
/// the XYZ path writes it for such a point, or "E=1e999") is taken as it stands. Throws
/// FormatError "No energy in frame K of PATH (an XYZ trajectory needs one in every comment
/// line: E=..., energy=... or xtb's energy: ...)".
VORM_EXPORT std::vector<Point> trajectory_points(const std::vector<vorm::xyz::XyzFrame>& frames,
                                                 const std::string& path);

/// Columns from coordinate specifications in kintrel's syntax (a bond "4-58", an angle
/// "1-2-3", a dihedral "1-2-3-4"; a target after "=" is allowed and ignored), named as
/// kintrel names its variables ("RC4H58", "AC1O2H3", "DC1C2C3C4"). Throws the scan coordinate
/// parser's RequestError, or a RequestError "Atom index out of range: 1-2-9 (the job has N
/// atoms)".
VORM_EXPORT std::vector<Column> spec_columns(const std::vector<std::string>& specs,
                                             const vorm::g16::log::LogJob& job);

/// The same for atoms of the elements given, in order; `whole` names what holds them in the
/// message ("job" gives "(the job has N atoms)", "trajectory" "(the trajectory has N atoms)").
VORM_EXPORT std::vector<Column> spec_columns(const std::vector<std::string>& specs,
                                             const std::vector<std::string>& elements,
                                             const char* whole);

/// The coordinate of a column as the plot's axis names it: kintrel's variable name, which
/// names the atoms ("RC2Cl1"), or for a column with Gaussian's name its definition
/// ("D(3,1,11,12)").
VORM_EXPORT std::string axis_name(const Column& column);

/// Columns of the coordinates the output marks "Scan", with Gaussian's names ("D25") and
/// definitions (vorm::scan::parse_gaussian_definition); a coordinate of another kind (a
/// linear bend), or whose definition is missing or names atoms the job does not have, is
/// left out.
VORM_EXPORT std::vector<Column> scan_columns(const vorm::g16::log::LogJob& job);

/// The value of every column at every point, measured on the point's geometry; for a point
/// without one, a column with Gaussian's name takes the value of its row in the scan's
/// summary, any other column none (NaN).
VORM_EXPORT void measure(const vorm::g16::log::LogJob& job, const std::vector<Column>& columns,
                         std::vector<Point>& points);

/// The same on frames, each point's `frame` an index into them.
VORM_EXPORT void measure(const std::vector<vorm::Frame>& frames, const std::vector<Column>& columns,
                         std::vector<Point>& points);

/// Whether a point's energy can be measured from and compared: a finite number other than 0.
/// A damaged or edited file may give "nan", "inf" or a number past the range of a double
/// (read as an infinity) for an energy, or 0, which no calculation gives; such a point stays
/// in the profile, numbered as the file numbers it, without a relative energy.
VORM_EXPORT bool usable_energy(double energy);

/// One warning line (without its prefix) for every point whose energy is not usable:
/// "point 3 has no finite energy (nan); it is left out of the relative energies", "point 3
/// has the energy 0, which no calculation gives; it is left out of the relative energies".
VORM_EXPORT std::vector<std::string> energy_warnings(const std::vector<Point>& points);

/// Energies in kcal/mol relative to the first point or to the lowest one, of those with a
/// usable energy; NaN for a point without one (and for every point when none has one).
VORM_EXPORT std::vector<double> relative_energies(const std::vector<Point>& points,
                                                  Reference reference);

/// A column's value as the table, the CSV file, the plot and the path show it with
/// `decimals` digits: a dihedral in (-180, 180], one that would read "-180.000" a turn up.
VORM_EXPORT double shown_value(const Column& column, double value, int decimals);

/// "%.Nf" with N = `decimals`, in the C locale; a value that rounds to zero reads "0.000",
/// never "-0.000" (a point a hair below the reference, a dihedral a hair below 0).
VORM_EXPORT std::string fixed(double value, int decimals);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_HPP
