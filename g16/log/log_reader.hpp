// Reader of Gaussian 09/16 output files (.log, .out, optionally gzip-compressed): per job the
// echoed input, every printed geometry with its energies and optimisation progress, scan
// points, the steps of a molecular dynamics trajectory, and how the job ended.
#ifndef VORM_G16_LOG_LOG_READER_HPP
#define VORM_G16_LOG_LOG_READER_HPP

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/error.hpp"
#include "core/model.hpp"
#include "g16/log/geometry.hpp"
#include "vorm_export.h"

namespace vorm::g16::log {

/// Failure of the output reader. Its texts:
///   "Cannot open file: PATH"                 missing or not readable
///   "Is a directory: PATH"
///   "Cannot read file: PATH"                 read error after opening
///   "Invalid gzip data in file: PATH"        corrupt compressed data (a cut-off .gz is no error)
///   "Not Gaussian output: PATH"              no "Entering Gaussian System" (or "Entering Link 1")
///                                            line in the first 64 KiB; "Not Gaussian output" for
///                                            text given as a string
///   "Malformed geometry at line N of PATH: expected C columns, found F"
///   "Malformed geometry at line N of PATH: invalid number 'TEXT'"   (NaN and Infinity too)
///   "Malformed geometry at line N of PATH: invalid atomic number 'TEXT'"
/// For text given as a string the geometry messages say "at line N:" without a path.
/// The first three are also FileErrors (LogFileError), the others FormatErrors
/// (LogFormatError, with the file and, for a geometry, the line).
class VORM_EXPORT LogParseException : public virtual Error {
 public:
  explicit LogParseException(const std::string& message);
  ~LogParseException() override;
};

/// An output file that could not be opened or read.
class VORM_EXPORT LogFileError : public LogParseException, public FileError {
 public:
  LogFileError(const std::string& message, const std::string& path, std::error_code reason);
  ~LogFileError() override;
};

/// A text that is no Gaussian output, or a geometry Gaussian would not print.
class VORM_EXPORT LogFormatError : public LogParseException, public FormatError {
 public:
  LogFormatError(const std::string& message, const std::string& file, std::size_t line);
  ~LogFormatError() override;
};

/// How many leading bytes decide whether a text is Gaussian output.
inline constexpr std::size_t kGaussianOutputHeadBytes = 64 * 1024;

/// Whether `head` (the start of a file, at most kGaussianOutputHeadBytes are looked at) has a
/// line that starts, after blanks, with "Entering Gaussian System" or "Entering Link 1 =",
/// the first lines every Gaussian run prints.
VORM_EXPORT bool is_gaussian_output(std::string_view head);

/// One charge and multiplicity pair as printed ("Charge =  0 Multiplicity = 1 ...").
struct ChargeMultiplicity {
  int charge = 0;
  int multiplicity = 1;
  /// What follows the pair on its line, trimmed: "for low   level calculation on real  system."
  /// for ONIOM, "in fragment      1." for fragments, empty for a plain molecule.
  std::string label;
};

/// One line of the geometry convergence table ("Maximum Force  0.000056  0.000450  YES").
struct ConvergenceCriterion {
  double value = std::numeric_limits<double>::quiet_NaN();  ///< NaN when printed as stars
  double threshold = std::numeric_limits<double>::quiet_NaN();
  bool converged = false;  ///< the YES/NO column
};

/// The four criteria of one optimisation step, in the order Gaussian prints them.
struct Convergence {
  ConvergenceCriterion max_force;
  ConvergenceCriterion rms_force;
  ConvergenceCriterion max_displacement;
  ConvergenceCriterion rms_displacement;
};

/// A coordinate that the job scans, as marked "Scan" in the initial parameter table of an
/// optimisation or in the Z-matrix variables, or a generalized internal coordinate the echoed
/// input section gives steps.
struct ScanCoordinate {
  std::string name;        ///< "D25", the Z-matrix variable "D7", the GIC's name "RC2Cl1"
  std::string definition;  ///< "D(3,4,9,10)"; for a Z-matrix variable built from the
                           ///< Z-matrix lines, empty when they do not define it plainly; for
                           ///< a GIC its expression less a constant factor ("R(1,2)")
  double start_value = std::numeric_limits<double>::quiet_NaN();  ///< Angstrom or degrees
  /// The steps the scan takes it, one fewer than its values, as the input says ("S 45 8.0"
  /// of a ModRedundant line echoed, NSteps of a GIC, "Scan 12 30." of a Z-matrix variable);
  /// 0 when the output does not say.
  int steps = 0;
  /// The change per step as the input gives it; NaN when the output does not say.
  double step_size = std::numeric_limits<double>::quiet_NaN();
};

/// One point of the summary that ends a relaxed scan.
struct ScanSummaryPoint {
  int number = 0;  ///< the scan point, as the summary numbers it
  /// Hartree, the heading's offset added; NaN where the field holds no number.
  double energy = std::numeric_limits<double>::quiet_NaN();
  /// One per ScanSummary::names (fewer when a later block adds a row: the rest are NaN);
  /// Angstrom or degrees, NaN where the field holds no number.
  std::vector<double> values;
};

/// "Summary of Optimized Potential Surface Scan", which Gaussian prints when a relaxed scan
/// ends: blocks of up to five points, a row of point numbers, one of energies ("Eigenvalues
/// --", "EIGENVALUES --") and one per coordinate. Fields are ten characters wide and run
/// together when a number fills one ("-158.09957-157.08749"); they are read by width.
struct ScanSummary {
  std::vector<std::string> names;        ///< the coordinates' rows, in order ("R1", "D5", "RC2Cl1")
  std::vector<ScanSummaryPoint> points;  ///< in printed order
  /// What the heading says to add to every energy ("(add -512.0 to energies):"); 0 without.
  double offset = 0.0;
  std::size_t line = 0;  ///< 1-based line of the heading; 0 when the job printed none

  /// The value of row `name` at `point`; NaN where the summary has none.
  VORM_EXPORT double value(const ScanSummaryPoint& point, const std::string& name) const;
};

/// One printed geometry and what Gaussian printed about it before the next geometry.
struct LogFrame {
  std::size_t line = 0;  ///< 1-based line of the orientation heading
  /// x, y, z in Angstrom of each atom, in the order of the job's atoms.
  std::vector<std::array<double, 3>> positions;
  /// The last "SCF Done" energy of this geometry in Hartree; NaN when none was printed.
  double scf_energy = std::numeric_limits<double>::quiet_NaN();
  /// The energy of the level the job works at, the one its optimisation minimises: the ONIOM
  /// extrapolated energy; the total energy of the excited state a CIS, TD or EOM job follows
  /// (of a CIS(D) job, E(CIS(D)) of that state); CCSD(T) or QCISD(T); the last E(CORR) of CCD,
  /// CCSD, QCISD (E(CI) of CID, CISD); MP5; MP4(SDTQ), MP4(SDQ), MP4(DQ); MP3; MP2 or a double
  /// hybrid's total; else scf_energy. Of those printed for this geometry, the first in that order.
  /// For a step of a dynamics trajectory the potential energy (EPot) of its summary.
  double energy = std::numeric_limits<double>::quiet_NaN();
  /// An energy was printed for this geometry: then `energy` holds it even when it is no
  /// finite number, as a damaged or edited output may print ("nan", "inf", or a number past
  /// the range of a double, read as an infinity), which tells it from a geometry of which
  /// none was printed (the last one of a run cut off before its SCF ended).
  bool energy_printed = false;
  std::optional<Convergence> convergence;  ///< the last convergence table of this geometry
  /// "Optimization completed" or "Stationary point found" was printed for this geometry.
  bool optimization_completed = false;
  int optimization_step = 0;  ///< "Step number K"; 0 when no step line was printed
  /// 1-based scan point: "on scan point K out of N" in a relaxed scan, the point computed
  /// in an unrelaxed scan; 0 outside scans.
  int scan_point = 0;
  int scan_point_count = 0;  ///< N of the scan; 0 outside scans
  /// The step of a molecular dynamics trajectory as Gaussian numbers it ("Summary information
  /// for step N"); 0 outside dynamics jobs.
  int dynamics_step = 0;
};

/// The kinds of orientation Gaussian prints a geometry in: "Input orientation:", "Standard
/// orientation:", "Z-Matrix orientation:" (the input's frame of a Z-matrix input).
enum class Orientation { kNone, kInput, kStandard, kZMatrix };

/// Relaxed: optimisations on scan points ("on scan point K out of N"); unrelaxed: the
/// potential surface scan of link 108 (one single point per geometry).
enum class ScanKind { kNone, kRelaxed, kUnrelaxed };

/// A molecular dynamics job: Born-Oppenheimer (BOMD, link 118) or atom-centred density
/// matrix propagation (ADMP, link 121).
enum class Dynamics { kNone, kBomd, kAdmp };

/// kNone: the text ends before the job does (still running, killed, or cut off).
enum class Termination { kNone, kNormal, kError };

/// One job of the file: a Gaussian run or one step joined to it by --Link1--.
struct LogJob {
  std::vector<std::string> link0;  ///< echoed link 0 lines, trimmed: "%chk=scan.chk"
  std::string route;               ///< the route as echoed, wrapped lines joined
  std::string title;
  /// Every pair of the charge and multiplicity lines, in printed order (several for ONIOM
  /// and fragments); empty when none was printed.
  std::vector<ChargeMultiplicity> charge_multiplicity;
  std::vector<int> atomic_numbers;    ///< of the job's first geometry; 0 ghost (Bq), -1 dummy
  std::vector<std::string> elements;  ///< the same atoms as symbols: "C", "Bq", "X"
  Orientation orientation = Orientation::kNone;  ///< the first kind the job prints
  /// One geometry per step of the job, with the job's atoms, in printed order, each with what
  /// Gaussian printed for it. A step prints its geometry in the input's frame (Input or
  /// Z-Matrix orientation) and turned into the standard orientation; it is one geometry, in the
  /// input's frame wherever the step prints it, else in the standard orientation (the last
  /// one the step prints: Gaussian prints a second when the symmetry it tried first fails).
  /// The copy of the final geometry that Gaussian prints once more after an optimisation is
  /// not one.
  /// The frames of a dynamics job are the steps of its trajectory instead: the geometry of each
  /// step's summary (printed in bohr) with its potential energy (EPot) as `energy` and no SCF
  /// energy, a step printed again (Gaussian recomputes a step it rejected) replacing the one
  /// printed before; the geometries it computes energies at on the way are not frames.
  std::vector<LogFrame> frames;
  std::vector<ScanCoordinate> scan_coordinates;
  /// The last summary of a relaxed scan the job printed; its line is 0 when there is none.
  ScanSummary scan_summary;
  ScanKind scan = ScanKind::kNone;
  /// From the route (a BOMD or ADMP keyword) or the input data of link 118 or 121.
  Dynamics dynamics = Dynamics::kNone;
  Termination termination = Termination::kNone;
  /// For an error termination: the last line before the first "Error termination" line that
  /// is neither blank, nor dashes, nor a link's "(Enter ...)"/"Leave Link" line; and that
  /// "Error termination" line itself. Both trimmed.
  std::string error_message;
  std::string termination_line;
  /// "Optimization stopped." with the first reason Gaussian gives for it ("Optimization
  /// stopped. -- Number of steps exceeded,  NStep=   3"), of the last optimisation of the job
  /// that stopped (a scan goes on to its next point); empty when none did.
  std::string optimization_stopped;
};

/// Why a job did not end normally: after an error termination its error_message (its
/// termination_line when nothing came before it), or when link 9999 ended a job whose
/// optimisation stopped its optimization_stopped; for a text that ends before the job does
/// "the output stops before the job ended"; empty after a normal termination.
VORM_EXPORT std::string termination_error(const LogJob& job);

/// Everything read from one output file.
struct LogData {
  std::vector<LogJob> jobs;
  /// The file is gzip data whose compressed stream stops before its end (a copy or a
  /// download broken off): the jobs are what its first text_bytes bytes of text hold, and the
  /// last of them stops at the cut, whatever Gaussian went on to write.
  bool compressed_stream_cut = false;
  /// How many bytes of text were read: of a gzip file, the bytes it inflates to.
  std::size_t text_bytes = 0;
};

/// Reads a Gaussian output file, gzip-compressed or not (told by its content), in blocks: the
/// memory used is that of the extracted records plus a fixed buffer. A file cut off anywhere
/// gives everything complete before the cut; a last line without a line end may itself be cut
/// and is not read. Of a gzip file the cut is known and recorded (compressed_stream_cut).
/// Throws LogParseException (texts above).
VORM_EXPORT LogData parse_log_file(const std::string& path);

/// Reads Gaussian output held in memory; the same rules as parse_log_file.
VORM_EXPORT LogData parse_log_string(std::string_view text);

/// What to tell a reader of the file at `path` whose gzip data was cut short (a warning,
/// without a program's prefix): "PATH is a gzip file cut short: only its first N bytes of
/// text could be read"; empty for a file read whole.
VORM_EXPORT std::string compressed_stream_warning(const LogData& data, const std::string& path);

/// The atoms of one frame with their element symbols; throws std::out_of_range for an index
/// past the job's frames.
VORM_EXPORT Geometry to_geometry(const LogJob& job, std::size_t frame_index);

/// One frame in the library's model: to_geometry with the job's (first) charge and
/// multiplicity, the frame's energy and its convergence values. Throws std::out_of_range for
/// an index past the job's frames.
VORM_EXPORT Frame to_frame(const LogJob& job, std::size_t frame_index);

/// Where a geometry of a file is: its job and its index among the job's frames.
struct FramePosition {
  std::size_t job = 0;
  std::size_t frame = 0;
};

/// Every geometry of the file, counted over all its jobs in printed order: the numbering
/// that kintrel's --frame and GaussianOutput.geometries use.
VORM_EXPORT std::vector<FramePosition> frame_positions(const LogData& data);

}  // namespace vorm::g16::log

#endif  // VORM_G16_LOG_LOG_READER_HPP
