// The energy profile of a finished Gaussian scan or optimisation: the points of one job of an
// output, coordinate columns measured on their geometries, and what kintrel-profile makes of
// them (table, CSV, SVG plot, XYZ path, transition-state guess job). Every builder takes
// records and returns text or records; reading and writing files is the caller's.
#ifndef VORM_TOOL_PROFILE_HPP
#define VORM_TOOL_PROFILE_HPP

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "scan/coordinates.hpp"

namespace kintrel::profile {

/// 1 Hartree in kcal/mol.
constexpr double kHartreeInKcalPerMol = 627.509474;

/// One coordinate measured at every point.
struct Column {
  std::string name;           ///< kintrel's variable name ("RC2Cl1") or Gaussian's ("D25")
  vorm::scan::ScanSpec spec;  ///< the atoms, 1-based, and the kind of coordinate
};

/// One point of the profile (a geometry of the job with its energy) and the columns
/// measured on it.
struct Point : vorm::g16::log::ProfilePoint {
  std::vector<double> values;  ///< one per column: Angstrom for bonds, degrees for angles
};

/// What relative energies are measured from.
enum class Reference { kFirst, kLowest };

/// Everything the text, plot and path builders need.
struct Profile {
  std::string name;  ///< the output's file name, for titles
  std::vector<Column> columns;
  std::vector<Point> points;
  std::vector<double> relative;  ///< kcal/mol, one per point
};

/// The 0-based index of the job to profile: job `requested` (1-based) when given, else
/// vorm::g16::log::profile_job.
/// Throws "--job K out of range: PATH has N jobs" (also for K < 1), "No geometry in PATH",
/// or "Job K of PATH has no geometry" for a requested job without one.
std::size_t selectJob(const vorm::g16::log::LogData& data, std::optional<int> requested,
                      const std::string& path);

/// The points of a job (vorm::g16::log::profile_points), without column values yet.
std::vector<Point> selectPoints(const vorm::g16::log::LogJob& job);

/// Columns from coordinate specifications in kintrel's syntax (a bond "4-58", an angle
/// "1-2-3", a dihedral "1-2-3-4"; a target after "=" is allowed and ignored), named as
/// kintrel names its variables ("RC4H58", "AC1O2H3", "DC1C2C3C4"). Throws the scan coordinate
/// parser's message, or "Atom index out of range: 1-2-9 (the job has N atoms)".
std::vector<Column> specColumns(const std::vector<std::string>& specs,
                                const vorm::g16::log::LogJob& job);

/// Columns of the coordinates the output marks "Scan", with Gaussian's names ("D25") and
/// definitions (R(i,j), A(i,j,k) at j, D(i,j,k,l) about j-k); a coordinate of another kind
/// (a linear bend), or whose definition is missing or names atoms the job does not have, is
/// left out.
std::vector<Column> scanColumns(const vorm::g16::log::LogJob& job);

/// The value of every column at every point, measured on the point's geometry.
void measure(const vorm::g16::log::LogJob& job, const std::vector<Column>& columns,
             std::vector<Point>& points);

/// Energies in kcal/mol relative to the first point or to the lowest one.
std::vector<double> relativeEnergies(const std::vector<Point>& points, Reference reference);

/// The table printed on standard output: a heading line, then one line per point with the
/// point number, the columns (3 decimals; dihedrals in (-180, 180]), the energy in Hartree (8
/// decimals), the relative energy in kcal/mol (2 decimals) and "yes"/"no" for converged,
/// right-aligned in columns two blanks apart.
std::string formatTable(const Profile& profile);

/// The same as CSV: "point,<column names>,energy_hartree,relative_kcal_mol,converged", the
/// columns and the relative energy with 6 decimals, the energy in the shortest form that
/// reads back as the same double.
std::string formatCsv(const Profile& profile);

/// The point a transition-state search starts from: the converged point of highest energy
/// among those that are higher than the converged points on either side of them (so never
/// the first or the last); nothing when no point is.
std::optional<std::size_t> tsGuessPoint(const std::vector<Point>& points);

/// An SVG 1.1 plot of the relative energy against the first column (a dihedral drawn without
/// jumps where it passes 180 degrees, its run centred on 0), or against the point number without
/// columns: axes with ticks, units and labels, the points joined in order, points that did not
/// converge as open red circles, the transition-state guess ringed, `profile.name` as title.
std::string buildSvg(const Profile& profile, std::optional<std::size_t> tsGuess);

/// The points as a multi-frame XYZ text. Each comment line holds the energy and the
/// convergence values in the form the XYZ reader reads back ("E=-382.308116734 MaxF=..."),
/// then "point=K converged=yes|no" and "NAME=value" for every column.
std::string buildXyz(const vorm::g16::log::LogJob& job, const Profile& profile);

/// A transition-state optimisation of one point as a Gaussian job: the job's echoed link 0
/// lines with %chk set to `checkpoint` (a %chk of the output is never reused; with
/// Guess=Read the old one becomes %oldchk, which Gaussian only reads), the route turned into
/// a TS search (ts_search_route), `title`, the job's charge and multiplicity and the point's
/// geometry. With `templateJob`, its link 0 lines, route and extra sections are used
/// instead (a coordinate-modification section is left out), and its atom lines keep their
/// labels, layers and freeze codes with the point's coordinates. Throws "The template has N
/// atoms, the output M" when the template's molecule has another atom count.
vorm::g16::gjf::GJFData buildTsGuess(const vorm::g16::log::LogJob& job, const Point& point,
                                     const std::string& checkpoint, const std::string& title,
                                     const vorm::g16::gjf::GJFData* templateJob);

/// The job as Gaussian input text, ending with the blank line after which Gaussian stops
/// reading the molecule (or the last section); the writer ends the text with the last line.
std::string gaussianInputText(const vorm::g16::gjf::GJFData& job);

}  // namespace kintrel::profile

#endif  // VORM_TOOL_PROFILE_HPP
