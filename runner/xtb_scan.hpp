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
#ifndef VORM_RUNNER_XTB_SCAN_HPP
#define VORM_RUNNER_XTB_SCAN_HPP

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/geometry.hpp"
#include "profile/profile_sources.hpp"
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

/// How far a run has come: points finished out of all, seconds since xtb started.
struct XtbProgress {
  int done = 0;
  int points = 0;
  double seconds = 0.0;
};

/// What to run and how.
struct XtbScanOptions {
  int steps = 10;   ///< the scan's steps: steps + 1 points
  int primary = 0;  ///< 0-based position of the primary coordinate (kintrel's --primary - 1)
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
  double timeout_seconds = 0.0;  ///< above 0: xtb is ended when it runs longer
  /// Called about ten times a second while xtb runs.
  std::function<void(const XtbProgress&)> progress;
  /// Called as often, and at once when a signal arrives; returning true ends xtb, removes
  /// the working directory and throws Interrupted.
  std::function<bool()> interrupted;
};

/// Checks the options that need no structure. Throws scan::RequestError naming the argument:
/// "threads must be > 0", "force_constant must be > 0" (and finite), "multiplicity must be
/// > 0", "Invalid value for solvent: 'TEXT' (expected a solvent name such as water)" for a
/// name xtb would misread (empty but for blanks, starting with "-", holding a blank or a
/// control character), "timeout_seconds must be >= 0".
VORM_EXPORT void check_xtb_options(const XtbScanOptions& options);

/// The xtb program to run: `given` as a path when it holds a "/", else looked up on PATH
/// ("xtb" when empty). Throws ProgramNotFound "xtb not found: install it (Debian: apt-get
/// install xtb) or give its path" when `given` is empty, else scan::RequestError "xtb 'GIVEN'
/// is not an executable program" with the argument "xtb".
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
  std::vector<scan::ResolvedCoordinate> coordinates;  ///< in the order given
  int steps = 10;
  int primary = 0;
  ChargeMultiplicity state;
  XtbMethod method = XtbMethod::kGfn2;
  /// Each coordinate's value at every point (steps + 1 rows; scan::preview_values): a
  /// dihedral's counted along its short way, so beyond 180 degrees where it crosses.
  std::vector<std::vector<double>> targets;
  std::string structure_text;          ///< the XYZ file xtb reads (kStructureFile)
  std::string input;                   ///< xtb's input file (kInputFile)
  std::vector<std::string> arguments;  ///< xtb's command line after its name
  std::vector<std::string> warnings;   ///< the scan's (scan::scan_warnings), then the run's

  int points() const { return steps + 1; }
};

/// Plans the scan as kintrel does (scan::make_gic_scan: the same checks, messages and
/// warnings) and writes what xtb reads. Throws scan::RequestError, before anything runs, for
/// a structure xtb cannot take: "atom K is a ghost or dummy atom (Bq); xtb takes real atoms
/// only", "atom K has no element xtb knows ('Xx')", "the job adds point charges (Charge),
/// which the preview cannot take", "the structure has N atoms; GFN2 and GFN1 take at most
/// 2000: use method gfnff" (argument "method"), and for a charge and multiplicity that do
/// not fit (xtb_charge_multiplicity). Warns that ONIOM layers are ignored (the whole system
/// runs at the method's level) and when charge and multiplicity were assumed.
VORM_EXPORT XtbJob prepare_xtb_scan(const scan::Structure& structure,
                                    const std::vector<scan::ScanSpec>& specs,
                                    const XtbScanOptions& options);

/// xtb's input file: "$chrg Q", "$spin N" (unpaired electrons), "$constrain" with the force
/// constant and one "distance: a, b, auto", "angle: a, b, c, auto" or "dihedral: a, b, c, d,
/// auto" line per coordinate, "$scan" with "mode=concerted" and one "K: start,end,points" line
/// per coordinate (K its constraint's position, from 1), and "$end".
VORM_EXPORT std::string xtb_input(const std::vector<scan::ResolvedCoordinate>& coordinates,
                                  const std::vector<std::vector<double>>& targets,
                                  const ChargeMultiplicity& state, double force_constant);

/// One point of the path.
struct XtbScanPoint {
  int number = 0;  ///< from 1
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
  std::vector<XtbScanPoint> points;
  /// The job's warnings, a failure xtb recovered from, then check_xtb_points'.
  std::vector<std::string> warnings;
  double seconds = 0.0;  ///< xtb's wall time
};

/// Runs xtb on the job. Throws ProgramNotFound or scan::RequestError (find_xtb), vorm::FileError
/// for a file of the run that cannot be written, Interrupted when `interrupted` says so, and
/// RunError for xtb failing, each message ending "; see LOG" with the path of xtb's kept log:
/// "xtb failed: CAUSE" (its error block's innermost line, "-1- ...", without the number),
/// "xtb failed with exit status N" or "xtb was killed by SIGNAL" (with its output's last line
/// where it printed no error block), "xtb did not finish in S s", "xtb wrote no scan
/// trajectory (xtbscan.log)", "xtb's scan trajectory cannot be read: WHY", "xtb wrote K of N
/// scan points".
VORM_EXPORT XtbScan run_xtb_scan(XtbJob job, const XtbScanOptions& options);

/// prepare_xtb_scan, then run_xtb_scan.
VORM_EXPORT XtbScan xtb_scan(const scan::Structure& structure,
                             const std::vector<scan::ScanSpec>& specs,
                             const XtbScanOptions& options);

/// What looks wrong along the path, one sentence each, by point: a coordinate more than
/// kLengthTolerance or kAngleTolerance from its target; a bond (kBondFactor times the
/// covalent radii) that forms or breaks between neighbouring points between atoms no scanned
/// bond joins; two atoms closer than kClosestApproach; an energy change between neighbouring
/// points above kEnergyJump.
VORM_EXPORT std::vector<std::string> check_xtb_points(const XtbJob& job,
                                                      const std::vector<XtbScanPoint>& points);

/// The preview as the profile kintrel-profile shows of a finished scan, named `name`: one
/// point per point of the path with the values xtb reached (the columns are the scan's
/// coordinates, with kintrel's names), energies relative to the first point, and the
/// points' geometries as the frames their `frame` indexes.
VORM_EXPORT profile::TrajectoryProfile preview_profile(const XtbScan& scan,
                                                       const std::string& name);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_XTB_SCAN_HPP
