// The preview of a relaxed scan with xtb (semiempirical GFN2-xTB, GFN1-xTB or the GFN-FF force
// field): the coupled scan kintrel plans for Gaussian, run in seconds by xtb's own constrained
// scan. Every coordinate goes from its current value to where the Gaussian scan takes it, in
// the same steps + 1 points (scan::preview_values); xtb relaxes everything else at each point.
//
// xtb runs in a temporary directory of its own, removed on every path: the structure as XYZ,
// an input file with $chrg, $spin, $constrain and $scan (mode=concerted), its output in a log
// file kept and named when the run fails; the path is read back from its trajectory
// xtbscan.log. xtb accepts many mistakes of an input without failing (exit status 0 and an
// "[ERROR]" block, the mistaken constraint dropped) and quietly changes a charge and
// multiplicity that do not fit, so everything written for it is checked before it runs, and
// its output is checked after: an error block is a failure whatever its exit status, the
// trajectory must have one frame per point, and each point is checked against its targets.
//
// A grid (a scan of two axes) is run as xtb can run it, one concerted scan at a time: first
// the column, the second axis's scan with the first axis held at its start; then one row per
// point of the column, the first axis's scan with the second axis held there, each starting
// from that column point's relaxed geometry as soon as the column has written it. Rows need
// nothing of each other, so several run at once, each xtb in a directory of its own.
#ifndef VORM_RUNNER_XTB_SCAN_HPP
#define VORM_RUNNER_XTB_SCAN_HPP

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/geometry.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/structure.hpp"
#include "vorm_export.h"

namespace vorm::runner {

/// The level xtb computes at.
enum class XtbMethod { kGfn2, kGfn1, kGfnFf };

/// "gfn2", "gfn1" or "gfnff", in any letter case. Throws scan::RequestError "Invalid value
/// for method: 'TEXT' (expected gfn2, gfn1 or gfnff)" with the argument "method".
VORM_EXPORT XtbMethod parse_xtb_method(const std::string& text);

/// "gfn2", "gfn1" or "gfnff".
VORM_EXPORT const char* xtb_method_name(XtbMethod method);

/// The force constant of the constraints in Hartree/bohr^2 (Hartree/rad^2 for angles): with
/// it the reached coordinates of the examples lag their targets by under 0.01 Angstrom and
/// 0.5 degrees (about 1/k; 1.0 lags 0.017 Angstrom, 5.0 costs half again the time).
constexpr double kDefaultForceConstant = 2.0;

/// The most atoms GFN2 and GFN1 are asked to take; GFN-FF takes any number.
constexpr std::size_t kMaxTightBindingAtoms = 2000;

/// How far a reached coordinate may lie from where the scan puts it before a warning.
constexpr double kLengthTolerance = 0.05;  ///< Angstrom
constexpr double kAngleTolerance = 2.0;    ///< degrees

/// Two atoms are bonded within this factor times the sum of their covalent radii.
constexpr double kBondFactor = scan::kBondFactor;

/// Two atoms closer than this (Angstrom) make a warning.
constexpr double kClosestApproach = 0.6;

/// An energy change between neighbouring points above this (kcal/mol) makes a warning.
constexpr double kEnergyJump = 20.0;

/// 1 Hartree in kcal/mol.
constexpr double kHartreeInKcalPerMol = 627.509474;

/// The files of a run, in its working directory.
constexpr const char* kStructureFile = "structure.xyz";
constexpr const char* kInputFile = "scan.inp";
constexpr const char* kLogFile = "xtb.log";
constexpr const char* kTrajectoryFile = "xtbscan.log";

/// How far a run has come: points finished out of all, seconds since xtb started. A grid's
/// points are those of its rows; while its column runs, column_done counts the column's.
struct XtbProgress {
  int done = 0;
  int points = 0;
  double seconds = 0.0;
  int rows_done = 0;      ///< a grid's rows finished (failed or not); 0 for one axis
  int rows = 0;           ///< a grid's rows; 0 for one axis
  int column_done = 0;    ///< the points of a grid's column finished
  int column_points = 0;  ///< the points of a grid's column; 0 for one axis
};

/// What to run and how.
struct XtbScanOptions {
  int steps = 10;   ///< the scan's steps: steps + 1 points
  int primary = 0;  ///< 0-based position of the primary coordinate (kintrel's --primary - 1)
  /// The steps of a grid's second axis (default: `steps`); only with grid specifications.
  std::optional<int> grid_steps;
  /// How many xtb runs go at once for a grid's rows; default: the processors divided by
  /// `threads`, at least 1.
  std::optional<int> jobs;
  XtbMethod method = XtbMethod::kGfn2;
  std::optional<int> charge;        ///< default: the structure's, else 0
  std::optional<int> multiplicity;  ///< default: the structure's, else 1
  std::string solvent;              ///< xtb's ALPB solvent ("water"); empty: gas phase
  double force_constant = kDefaultForceConstant;
  int threads = 1;  ///< OMP_NUM_THREADS: small scans run fastest on one
  /// When not empty, xtb's input and output files are copied into this directory (made when
  /// missing) after the run, failed or not.
  std::string keep_directory;
  /// The xtb program: a path, or a name looked up on PATH; empty: "xtb" on PATH.
  std::string xtb;
  double timeout_seconds = 0.0;  ///< above 0: each xtb is ended when it runs longer
  /// Called about ten times a second while xtb runs, always on the thread that called
  /// run_xtb_scan.
  std::function<void(const XtbProgress&)> progress;
  /// Called as often, and at once when a signal arrives, on that thread too; returning true
  /// ends every xtb, removes every working directory and throws Interrupted.
  std::function<bool()> interrupted;
};

/// The xtb runs a grid's rows get at once: `options.jobs`, else the processors divided by
/// `options.threads`, at least 1.
VORM_EXPORT int xtb_jobs(const XtbScanOptions& options);

/// Checks the options that need no structure. Throws scan::RequestError naming the argument:
/// "threads must be > 0", "force_constant must be > 0" (and finite), "multiplicity must be
/// > 0", "Invalid value for solvent: 'TEXT' (expected a solvent name such as water)" for a
/// name xtb would misread (empty but for blanks, starting with "-", holding a blank or a
/// control character), "timeout_seconds must be >= 0", "jobs must be > 0".
VORM_EXPORT void check_xtb_options(const XtbScanOptions& options);

/// The xtb program to run: `given` as a path when it holds a "/", else looked up on PATH
/// ("xtb" when empty); made absolute, since xtb runs in a directory of its own. Throws
/// ProgramNotFound "xtb not found: install it (Debian: apt-get install xtb) or give its path" when
/// `given` is empty, else scan::RequestError "xtb 'GIVEN' is not an executable program" with the
/// argument "xtb".
VORM_EXPORT std::string find_xtb(const std::string& given);

/// The charge and multiplicity xtb is to run: the options', else the structure's, else 0 and
/// 1, which `charge_assumed` and `multiplicity_assumed` then tell. Throws scan::RequestError when
/// they do not fit the atoms: "charge Q leaves N electrons" (argument "charge") and "multiplicity M
/// does not fit N electrons (charge Q): an even count needs an odd multiplicity" (or the reverse,
/// or "more unpaired electrons than electrons"), which xtb would change without a word.
struct ChargeMultiplicity {
  int charge = 0;
  int multiplicity = 1;
  int electrons = 0;
  bool charge_assumed = false;
  bool multiplicity_assumed = false;
};
VORM_EXPORT ChargeMultiplicity xtb_charge_multiplicity(const scan::Structure& structure,
                                                       const XtbScanOptions& options);

/// Throws scan::RequestError "PATH is a list of point charges (element, x, y, z, charge),
/// which xtb cannot take: give the atoms as XYZ" for a file read as such a list (named
/// ".chg", or read as XYZ and laid out so): read_structure takes its atoms and drops the
/// charges, which xtb would never see.
VORM_EXPORT void check_xtb_structure_file(const std::string& path);

/// A scan ready for xtb: everything it will read, checked.
struct XtbJob {
  std::vector<g16::log::Atom> atoms;                  ///< elements normalised
  std::vector<scan::ResolvedCoordinate> coordinates;  ///< in the order given, a grid's second
                                                      ///< axis's after the first's
  int steps = 10;
  int primary = 0;
  std::optional<scan::GridAxis> grid;  ///< a grid's second axis
  ChargeMultiplicity state;
  XtbMethod method = XtbMethod::kGfn2;
  /// Each coordinate's value at every point (scan::preview_values, of a grid
  /// scan::grid_preview_values, in the order Gaussian runs them): a dihedral's counted along
  /// its short way, so beyond 180 degrees where it crosses.
  std::vector<std::vector<double>> targets;
  std::string structure_text;  ///< the XYZ file xtb reads (kStructureFile)
  /// xtb's input file (kInputFile); a grid's column's: the second axis scanned, the first
  /// held at its start.
  std::string input;
  /// A grid's rows' input files, one per point of the second axis: the first axis scanned,
  /// the second held at its value there.
  std::vector<std::string> row_inputs;
  std::vector<std::string> arguments;  ///< xtb's command line after its name
  std::vector<std::string> warnings;   ///< the scan's (scan::scan_warnings), then the run's

  /// The points of the first axis (steps + 1).
  int row_points() const { return steps + 1; }
  /// A grid's rows (its second axis's steps + 1); 1 for one axis.
  int rows() const { return grid ? grid->steps + 1 : 1; }
  int points() const { return row_points() * rows(); }
};

/// Plans the scan as kintrel does (scan::make_gic_scan: the same checks, messages and
/// warnings) and writes what xtb reads. Throws scan::RequestError, before anything runs, for
/// a structure xtb cannot take: "atom K is a ghost or dummy atom (Bq); xtb takes real atoms
/// only", "atom K has no element xtb knows ('Xx')", "the job adds point charges (Charge),
/// which the preview cannot take", "the structure has N atoms; GFN2 and GFN1 take at most
/// 2000: use method gfnff" (argument "method"), and for a charge and multiplicity that do
/// not fit (xtb_charge_multiplicity). Warns that ONIOM layers are ignored (the whole system
/// runs at the method's level) and when charge and multiplicity were assumed. With `grid`
/// specifications, a grid as scan::make_gic_scan plans it (options.grid_steps its second
/// axis's steps).
VORM_EXPORT XtbJob prepare_xtb_scan(const scan::Structure& structure,
                                    const std::vector<scan::ScanSpec>& specs,
                                    const XtbScanOptions& options,
                                    const std::vector<scan::ScanSpec>& grid = {});

/// xtb's input file: "$chrg Q", "$spin N" (unpaired electrons), "$constrain" with the force
/// constant and one "distance: a, b, auto", "angle: a, b, c, auto" or "dihedral: a, b, c, d,
/// auto" line per coordinate, "$scan" with "mode=concerted" and one "K: start,end,points" line
/// per coordinate (K its constraint's position, from 1), and "$end".
VORM_EXPORT std::string xtb_input(const std::vector<scan::ResolvedCoordinate>& coordinates,
                                  const std::vector<std::vector<double>>& targets,
                                  const ChargeMultiplicity& state, double force_constant);

/// One point of the path.
struct XtbScanPoint {
  int number = 0;     ///< from 1, in the order Gaussian runs the points
  int step = 0;       ///< its point along the first axis, from 0
  int grid_step = 0;  ///< along a grid's second axis, from 0
  /// xtb failed on the point's row of a grid: no geometry, energy and values (not numbers).
  bool failed = false;
  /// The relaxed geometry (Angstrom), its energy (Hartree, xtb's own without the constraints'
  /// bias) and the charge and multiplicity it was run with.
  Frame frame;
  std::vector<double> targets;  ///< where the scan puts each coordinate (dihedrals in (-180, 180])
  std::vector<double> values;   ///< where xtb left it (dihedrals in (-180, 180])
  bool converged = true;        ///< whether xtb's optimisation of the point converged
};

/// A finished preview.
struct XtbScan {
  XtbJob job;
  /// A grid's row by row, as Gaussian runs them, each in its place (failed where xtb gave
  /// nothing for it); one axis's in order, but for a point whose frame of the trajectory does
  /// not read (a warning names it).
  std::vector<XtbScanPoint> points;
  /// The job's warnings, the frames of the trajectory that do not read ("line 9 of
  /// xtbscan.log: frame 2 has no energy; point 2 is left out", or in a grid "row 2 of 3
  /// (RH3N4=2.5): line 9 of xtbscan.log: frame 2 has no energy; point 13 is marked failed"), a
  /// failure xtb recovered from, a grid's rows that failed, then
  /// check_xtb_points'.
  std::vector<std::string> warnings;
  double seconds = 0.0;  ///< xtb's wall time, of a grid's runs altogether
};

/// Runs xtb on the job. Throws ProgramNotFound or scan::RequestError (find_xtb), vorm::FileError
/// for a file of the run that cannot be written, Interrupted when `interrupted` says so, and
/// RunError for xtb failing, each message ending "; see LOG" with the path of xtb's kept log:
/// "xtb failed: CAUSE" (its error block's innermost line, "-1- ...", without the number),
/// "xtb failed with exit status N" or "xtb was killed by SIGNAL" (with its output's last line
/// where it printed no error block), "xtb did not finish in S s", "xtb wrote no scan
/// trajectory (xtbscan.log)", "xtb's scan trajectory cannot be read: it holds no frame" (or
/// "frame 1 WHY" when no frame reads: "has no energy", "has 1 atoms, the structure 2", "has
/// He for atom 2 (H)", "has its atom line 2 cut", "is cut short"), "xtb wrote K of N scan
/// points". A frame that does not read among others costs its point only.
///
/// A grid's column that fails throws its message after "the grid's column failed: "; a row
/// that fails leaves the others, its points marked failed and a warning ("row 3 of 5
/// (RH3N4=2.5) failed; its 11 points are marked failed: MESSAGE"), and when every row fails
/// the first one's message is thrown after "every row of the grid failed; row 1: ". A frame
/// of the column that does not read fails its row ("the grid's column: line 9 of
/// xtbscan.log: frame 2 has no energy, where the row starts").
/// `keep_directory` gets each run's files in a folder of its own: "column", "row1", ...
VORM_EXPORT XtbScan run_xtb_scan(XtbJob job, const XtbScanOptions& options);

/// prepare_xtb_scan, then run_xtb_scan.
VORM_EXPORT XtbScan xtb_scan(const scan::Structure& structure,
                             const std::vector<scan::ScanSpec>& specs,
                             const XtbScanOptions& options,
                             const std::vector<scan::ScanSpec>& grid = {});

/// What looks wrong along the path, one sentence each, by point: a coordinate more than
/// kLengthTolerance or kAngleTolerance from its target; a bond (kBondFactor times the
/// covalent radii) that forms or breaks between neighbouring points between atoms no scanned
/// bond joins; two atoms closer than kClosestApproach; an energy change between neighbouring
/// points above kEnergyJump. A grid's neighbours are those xtb went between: along each row,
/// and from each row's first point to the next row's. Failed points are left out.
VORM_EXPORT std::vector<std::string> check_xtb_points(const XtbJob& job,
                                                      const std::vector<XtbScanPoint>& points);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_XTB_SCAN_HPP
