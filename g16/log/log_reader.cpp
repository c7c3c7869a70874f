#include "g16/log/log_reader.hpp"

#include <algorithm>  // for std::find, std::min
#include <cmath>      // for std::isnan, std::isfinite, std::fabs
#include <optional>
#include <utility>

#include "core/detail/elements.hpp"
#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"

namespace vorm::g16::log {

LogParseException::LogParseException(const std::string& message) : Error(message) {}
LogParseException::~LogParseException() = default;

LogFileError::LogFileError(const std::string& message, const std::string& path,
                           std::error_code reason)
    : Error(message), LogParseException(message), FileError(message, path, reason) {}
LogFileError::~LogFileError() = default;

LogFormatError::LogFormatError(const std::string& message, const std::string& file,
                               std::size_t line)
    : Error(message), LogParseException(message), FormatError(message, file, line) {}
LogFormatError::~LogFormatError() = default;

namespace {

// ---- Text ---------------------------------------------------------------------------------
// Lines reach the reader without their line end and without a CR before it. Gaussian writes
// its columns with blanks (space, tab) between them.

[[noreturn]] void fail_format(const std::string& message, const std::string& file,
                              std::size_t line = 0) {
  throw LogFormatError(message, file, line);
}

[[noreturn]] void fail_file(const std::string& message, const std::string& path,
                            const detail::FileText& file) {
  throw LogFileError(message, path, file.error());
}

/// A run of at least three '-' and nothing else (blanks around it allowed).
bool is_dash_line(std::string_view s) {
  s = detail::trim_blanks(s);
  return s.size() >= 3 && s.find_first_not_of('-') == std::string_view::npos;
}

/// A whole word as an int: '-' and digits, as Gaussian writes its integers (it writes no
/// '+'), within the range of int.
bool read_int(std::string_view word, int& out) {
  if (word.empty() || word[0] == '+') return false;
  const std::optional<int> value = detail::parse_plain_int(word);
  if (!value) return false;
  out = *value;
  return true;
}

/// strtod's value of a whole word in one of the forms read_double reads, with whether it was
/// out of range.
bool read_number_word(std::string_view word, double& out, bool& range_error) {
  range_error = false;
  if (detail::parse_plain_decimal(word, out)) return true;  // nearly every number
  if (word.empty() || word[0] == '+' || detail::is_space(word[0]) ||
      word.find_first_of("xX") != std::string_view::npos) {
    return false;
  }
  return detail::parse_whole_double(word, out, range_error, true);
}

/// A whole word as a double, as strtod reads it in the C locale, also with the Fortran
/// exponent letter 'D' that Gaussian prints ("-0.75002282127785D+02"). Forms Gaussian never
/// writes make no number: a '+' or white space in front, hexadecimal; so does a value too
/// large for a double or too small to be told from zero (a subnormal one is read).
bool read_double(std::string_view word, double& out) {
  bool range_error = false;
  if (!read_number_word(word, out, range_error)) return false;
  return !range_error || (out != 0.0 && std::isfinite(out));
}

/// An energy: a word read_double reads, and also one out of range, as strtod gives it (an
/// infinity, or 0). Gaussian prints neither, nor "nan" or "inf"; a damaged or edited output
/// that holds one keeps it as its energy, which the profile then names, rather than passing
/// for a geometry of which no energy was printed.
bool read_energy(std::string_view word, double& out) {
  bool range_error = false;
  return read_number_word(word, out, range_error);
}

/// The energy after the first '=' of `s` ("SCF Done:  E(RB3LYP) =  -382.308258557  A.U. ...").
bool read_energy_after_equals(std::string_view s, double& out) {
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view word;
  return detail::split_blank_words(s.substr(eq + 1), &word, 1) >= 1 && read_energy(word, out);
}

// ---- Elements -----------------------------------------------------------------------------

constexpr int kElementCount = detail::kElementCount;

// Gaussian numbers a ghost atom 0, a dummy atom -1 and a translation vector -2.
bool is_known_atomic_number(int z) { return z >= -2 && z <= kElementCount; }

std::string element_symbol(int z) {
  switch (z) {
    case 0:
      return "Bq";
    case -1:
      return "X";
    case -2:
      return "Tv";
    default:
      return detail::kElementSymbols[z - 1];
  }
}

// ---- The reader ---------------------------------------------------------------------------

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Lines of a dynamics step's summary before its coordinates: time, energies (two lines for
/// ADMP), four of angular momentum and two of totals; a block that goes on longer is not
/// one.
constexpr int kDynamicsSummaryLines = 16;

/// A scan summary prints five points to a block, each number in a field this wide.
constexpr std::size_t kSummaryField = 10;
/// A row of more point numbers than this is no heading of a summary block.
constexpr std::size_t kSummaryMostPoints = 8;

/// The last `count` fields of `line`, kSummaryField characters each and ending where the
/// line's text ends, as numbers (NaN for a field that holds none), and the text before them
/// in `label`, trimmed. Gaussian right-aligns its numbers there and runs wide ones together
/// ("-158.09957-157.08749"), so blanks cannot part them. False when the line is too short.
bool read_summary_fields(std::string_view line, std::size_t count, double* values,
                         std::string_view& label) {
  while (!line.empty() && detail::is_blank(line.back())) line.remove_suffix(1);
  if (line.size() < count * kSummaryField) return false;
  const std::size_t first = line.size() - count * kSummaryField;
  label = detail::trim_blanks(line.substr(0, first));
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view field =
        detail::trim_blanks(line.substr(first + k * kSummaryField, kSummaryField));
    if (!read_double(field, values[k])) values[k] = kNaN;
  }
  return true;
}

/// The coordinate of one line of an echoed ModRedundant section that scans it
/// ("D       1       2       3       7 S  45 8.0000", "B 1 2 S 10 -0.1", "1 2 3 S 5 2.0"):
/// Gaussian's definition of it ("D(1,2,3,7)"), its steps and their size. False for a line
/// that does something else (freezes, adds, removes) or names no plain coordinate.
bool read_modredundant_scan(std::string_view s, std::string& definition, int& steps,
                            double& step_size) {
  std::string_view w[10];
  const std::size_t n = detail::split_blank_words(s, w, 10);
  if (n < 5) return false;
  std::size_t at = 0;
  char kind = 0;
  if (w[0].size() == 1 && detail::is_alpha(w[0][0])) {
    kind = detail::to_upper(w[0][0]);
    at = 1;
  }
  std::string atoms;
  std::size_t count = 0;
  for (int atom = 0; at < n && read_int(w[at], atom); ++at, ++count) {
    if (atom < 1) return false;
    atoms += (count ? "," : "") + std::to_string(atom);
  }
  if (kind == 0) kind = count == 2 ? 'B' : count == 3 ? 'A' : count == 4 ? 'D' : 0;
  const std::size_t wanted = kind == 'B' ? 2 : kind == 'A' ? 3 : kind == 'D' ? 4 : 0;
  if (wanted == 0 || count != wanted || at + 3 != n || (w[at] != "S" && w[at] != "s") ||
      !read_int(w[at + 1], steps) || steps < 1 || !read_double(w[at + 2], step_size)) {
    return false;
  }
  definition = std::string(1, kind == 'B' ? 'R' : kind) + "(" + atoms + ")";
  return true;
}

/// The same of a generalized internal coordinate echoed with its steps
/// ("RC2Cl1(NSteps=10,StepSize=-0.175)=R(2,1)*0.529177210903"): its name, its expression less
/// a constant factor ("R(2,1)"), NSteps and StepSize (any case, in any order).
bool read_gic_scan(std::string_view s, std::string& name, std::string& definition, int& steps,
                   double& step_size) {
  const std::size_t open = s.find('(');
  const std::size_t close = s.find(")=");
  if (open == s.npos || open == 0 || close == s.npos || close < open) return false;
  name.assign(detail::trim_blanks(s.substr(0, open)));
  steps = 0;
  step_size = kNaN;
  std::string_view options = s.substr(open + 1, close - open - 1);
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    const std::string_view option = detail::trim_blanks(options.substr(0, comma));
    options = comma == options.npos ? std::string_view() : options.substr(comma + 1);
    const std::size_t eq = option.find('=');
    if (eq == option.npos) continue;
    const std::string_view key = detail::trim_blanks(option.substr(0, eq));
    const std::string_view value = detail::trim_blanks(option.substr(eq + 1));
    if (detail::equals_ignoring_case(key, "NSteps")) {
      if (!read_int(value, steps)) steps = 0;
    } else if (detail::equals_ignoring_case(key, "StepSize")) {
      if (!read_double(value, step_size)) step_size = kNaN;
    }
  }
  std::string_view expression = detail::trim_blanks(s.substr(close + 2));
  const std::size_t times = expression.rfind(")*");
  if (times != expression.npos) expression = expression.substr(0, times + 1);
  definition.assign(expression);
  return steps > 0 && !name.empty() && name.find_first_of(" \t") == std::string::npos;
}

/// "D(1,2,3,7)" and the same coordinate written from its other end, "D(7,3,2,1)".
bool same_definition(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() != b.size() || a.size() < 4 || a[0] != b[0] || a[1] != '(' || b[1] != '(' ||
      a.back() != ')') {
    return false;
  }
  std::vector<std::string_view> atoms;
  detail::split_fields(a.substr(2, a.size() - 3), atoms);
  std::string reversed(1, a[0]);
  reversed += '(';
  for (std::size_t k = atoms.size(); k-- > 0;) {
    reversed.append(atoms[k]);
    if (k > 0) reversed += ',';
  }
  return reversed + ")" == b;
}

/// The dynamics keyword of a route: BOMD or ADMP, alone or with options ("BOMD=(MaxPoints=35,
/// ...)", "ADMP(...)"), in any case.
Dynamics route_dynamics(std::string_view route) {
  detail::WordCursor words(route);
  std::string_view word;
  while (words.next(word)) {
    if (word[0] == '#') word.remove_prefix(1);  // "#BOMD" as well as "# BOMD"
    const std::string_view name = word.substr(0, word.find_first_of("=("));
    if (detail::equals_ignoring_case(name, "bomd")) return Dynamics::kBomd;
    if (detail::equals_ignoring_case(name, "admp")) return Dynamics::kAdmp;
  }
  return Dynamics::kNone;
}

bool is_marker_line(std::string_view s) {
  return detail::starts_with(s, "Entering Gaussian System") ||
         detail::starts_with(s, "Entering Link 1 =");
}

/// One pass over the lines of an output. Every multi-line block is a state, so lines can
/// arrive block by block; nothing refers to the text of an earlier block.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  /// Reads `text`, which ends with a line end (or is empty); a line longer than `longest`
  /// is read by its first `longest` bytes.
  void feed(std::string_view text, std::size_t longest = std::string_view::npos) {
    detail::LineCursor lines(text);
    std::string_view raw;
    while (lines.next(raw)) line(raw.substr(0, longest));
    keep_across_blocks();
  }

  /// The start of a line too long for the block buffer: read as if it were the whole line.
  void feed_cut_line(std::string_view text) {
    line(text);
    keep_across_blocks();
  }

  LogData finish() {
    if (!gaussian_) not_gaussian();
    close_job();
    return std::move(data_);
  }

 private:
  enum class State {
    kNone,
    kRoute,
    kTitle,
    kGeometryHeading,  // the four lines between "... orientation:" and the first atom row
    kGeometryRows,
    kConvergence,
    kParameters,
    kZMatrix,
    kVariables,
    kDynamicsSummary,  // "Summary information for step N" to the end of its coordinates
    kModRedundant,     // the echoed ModRedundant section, to its blank line
    kScanSummary,      // "Summary of Optimized Potential Surface Scan" to its last row
  };

  [[noreturn]] void not_gaussian() const {
    fail_format(
        path_.empty() ? std::string("Not Gaussian output") : "Not Gaussian output: " + path_,
        path_);
  }

  [[noreturn]] void malformed_geometry(const std::string& what) const {
    std::string where = "Malformed geometry at line " + std::to_string(line_number_);
    if (!path_.empty()) where += " of " + path_;
    fail_format(where + ": " + what, path_, line_number_);
  }

  void keep_across_blocks() {
    if (previous_nonblank_in_block_) {
      previous_nonblank_copy_.assign(previous_nonblank_);
      previous_nonblank_ = previous_nonblank_copy_;
      previous_nonblank_in_block_ = false;
    }
  }

  void line(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ++line_number_;
    const std::string_view s = detail::skip_blanks(raw);
    if (!gaussian_) {
      if (!is_marker_line(s)) {
        bytes_before_marker_ += raw.size() + 1;
        if (bytes_before_marker_ > kGaussianOutputHeadBytes) not_gaussian();
        return;
      }
      gaussian_ = true;
      open_job();
    } else {
      dispatch(raw, s);
    }
    ++lines_in_job_;
    previous_was_dashes_ = !s.empty() && s[0] == '-' && is_dash_line(s);
    if (!s.empty() && !previous_was_dashes_ && !is_link_bookkeeping(s)) {
      previous_nonblank_ = s;
      previous_nonblank_in_block_ = true;
    }
  }

  /// Lines that only say which link starts or ends: never the message of an error.
  static bool is_link_bookkeeping(std::string_view s) {
    return (s[0] == '(' && detail::starts_with(s, "(Enter ")) ||
           (s[0] == 'L' && detail::starts_with(s, "Leave Link"));
  }

  void dispatch(std::string_view raw, std::string_view s) {
    if (state_ != State::kNone && continue_block(raw, s)) return;
    if (s.empty()) {
      if (charge_run_) charge_done_ = true;
      return;
    }
    if (charge_run_ && !charge_done_ && !detail::starts_with(s, "Charge =")) charge_done_ = true;
    switch (s[0]) {
      case '#':
        if (!route_done_ && previous_was_dashes_) {
          route_text_.assign(without_first_column(raw));
          state_ = State::kRoute;
        }
        return;
      case '%':
        if (!route_done_) job_.link0.emplace_back(detail::trim_blanks(s));
        return;
      case '-':
        if (awaiting_title_ && is_dash_line(s)) {
          awaiting_title_ = false;
          title_text_.clear();
          state_ = State::kTitle;
        } else if (detail::starts_with(s, "-- Stationary point found")) {
          if (LogFrame* f = current_frame()) f->optimization_completed = true;
        } else if (line_number_ == stop_reason_line_ && detail::starts_with(s, "--")) {
          // "    -- Number of steps exceeded,  NStep=   3", the first reason given.
          job_.optimization_stopped += ' ';
          job_.optimization_stopped.append(detail::trim_blanks(s));
        }
        return;
      case '!':
        if (!parameters_done_ && s.find("Initial Parameters") != std::string_view::npos) {
          parameter_dashes_ = 0;
          parameters_have_definition_ = true;
          state_ = State::kParameters;
        }
        return;
      case 'A':
        if (detail::starts_with(s, "A total of") && s.find("points will be computed") != s.npos) {
          std::string_view w[4];
          int count = 0;
          if (detail::split_blank_words(s, w, 4) >= 4 && read_int(w[3], count)) {
            job_.scan = ScanKind::kUnrelaxed;
            unrelaxed_point_count_ = count;
            unrelaxed_point_ = 1;
          }
        }
        return;
      case 'C':
        if (detail::starts_with(s, "Charge =")) {
          read_charge_line(s);
        } else if (detail::starts_with(s, "CCSD(T)=")) {
          level_energy(s, "CCSD(T)", Level::kTriples);
        } else if (s.size() > 1 && s[1] == 'I' && detail::starts_with(s, "CIS(D) ")) {
          read_cis_d_line(s);
        }
        return;
      case 'E':
        if (detail::starts_with(s, "E2 =") || detail::starts_with(s, "E2=")) {
          level_energy(s, "EUMP2", Level::kMp2);
        } else if (detail::starts_with(s, "E2(")) {
          // A double hybrid: "E2(B2PLYPD3) = ... E(B2PLYPD3) = ...", the second is the total.
          level_energy(s.substr(2), "E(", Level::kMp2);
        } else if (detail::starts_with(s, "E3=") || detail::starts_with(s, "E3 =")) {
          level_energy(s, "EUMP3", Level::kMp3);
        } else if (detail::starts_with(s, "E4(DQ)")) {
          level_energy(s, "UMP4(DQ)", Level::kMp4Dq);
        } else if (detail::starts_with(s, "E4(SDQ)")) {
          level_energy(s, "UMP4(SDQ)", Level::kMp4Sdq);
        } else if (detail::starts_with(s, "E4(SDTQ)")) {
          level_energy(s, "UMP4(SDTQ)", Level::kMp4Sdtq);
        } else if (detail::starts_with(s, "Error termination")) {
          if (job_.termination != Termination::kError) {
            job_.termination = Termination::kError;
            job_.error_message.assign(detail::trim_blanks(previous_nonblank_));
            job_.termination_line.assign(detail::trim_blanks(s));
          }
        } else if (detail::starts_with(s, "Entering Gaussian System")) {
          // Another run appended to the same file.
          if (lines_in_job_ > 0) open_job();
        } else if (s.size() > 1 && s[1] == 'x' && detail::starts_with(s, "Excited State")) {
          read_excited_state_line(s);
        }
        return;
      case 'D':
        if (detail::starts_with(s, "DEMP5")) {
          level_energy(s.substr(5), "MP5", Level::kMp5);
        } else if (detail::starts_with(s, "DE(Corr)=") || detail::starts_with(s, "DE(CI)=")) {
          level_energy(s.substr(2), "E(C", Level::kCorrelated);
        }
        return;
      case 'I':
        if (detail::starts_with(s, "Input orientation:")) {
          begin_geometry(Orientation::kInput);
        } else if (detail::starts_with(s, "INPUT DATA FOR L118")) {
          begin_dynamics(Dynamics::kBomd);
        } else if (detail::starts_with(s, "INPUT DATA FOR L121")) {
          begin_dynamics(Dynamics::kAdmp);
        } else if (detail::starts_with(s, "Item") && s.find("Converged?") != s.npos) {
          convergence_ = Convergence{};
          convergence_rows_ = 0;
          state_ = State::kConvergence;
        }
        return;
      case 'L':
        if (detail::starts_with(s, "Link1:  Proceeding to internal job step number")) open_job();
        return;
      case 'N':
        if (detail::starts_with(s, "Normal termination of Gaussian") &&
            job_.termination != Termination::kError) {
          job_.termination = Termination::kNormal;
        }
        return;
      case 'O':
        if (detail::starts_with(s, "Optimization completed")) {
          if (LogFrame* f = current_frame()) f->optimization_completed = true;
        } else if (detail::starts_with(s, "Optimization stopped.")) {
          job_.optimization_stopped = "Optimization stopped.";
          stop_reason_line_ = line_number_ + 1;
        } else if (detail::starts_with(s, "ONIOM: extrapolated energy")) {
          level_energy(s, "ONIOM", Level::kOniom);
        }
        return;
      case 'Q':
        if (detail::starts_with(s, "QCISD(T)=")) level_energy(s, "QCISD(T)", Level::kTriples);
        return;
      case 'T':
        // The state an excited-state job follows: CIS, TD-HF/TD-DFT, EOM-CCSD.
        if (detail::starts_with(s, "Total Energy, E(")) {
          level_energy(s, "Total", Level::kExcited);
        } else if (s.size() > 1 && s[1] == 'h' &&
                   detail::starts_with(s, "This state for optimization")) {
          followed_state_ = excited_state_;
        } else if (detail::starts_with(s, "The following ModRedundant input section has been")) {
          state_ = State::kModRedundant;
        }
        return;
      case 'W':
        if (detail::starts_with(s, "Wavefunction amplitudes converged.")) {
          level_energy(s, "E(Corr)", Level::kCorrelated);
        }
        return;
      case 'S':
        if (detail::starts_with(s, "SCF Done:")) {
          double v = 0;
          LogFrame* f = current_frame();
          if (f != nullptr && read_energy_after_equals(s, v)) {
            f->scf_energy = v;
            f->energy_printed = true;
          }
        } else if (detail::starts_with(s, "Standard orientation:")) {
          begin_geometry(Orientation::kStandard);
        } else if (detail::starts_with(s, "Step number")) {
          read_step_line(s);
        } else if (detail::starts_with(s, "Summary information for step")) {
          begin_dynamics_summary(s);
        } else if (detail::starts_with(s, "Summary of Optimized Potential Surface Scan")) {
          begin_scan_summary(s);
        } else if (detail::starts_with(s, "Symbolic Z-matrix:")) {
          awaiting_title_ = false;
          zmatrix_atom_ = 0;
          state_ = State::kZMatrix;
        }
        return;
      case 'V':
        if (job_.scan == ScanKind::kUnrelaxed && detail::starts_with(s, "Variable")) {
          std::string_view w[2];
          if (detail::split_blank_words(s, w, 2) >= 2 && w[1] == "Step") ++unrelaxed_point_;
        }
        return;
      case 'Z':
        if (detail::starts_with(s, "Z-Matrix orientation:")) begin_geometry(Orientation::kZMatrix);
        return;
      default:
        return;
    }
  }

  /// Handles a line inside a multi-line block; false hands the line on to dispatch.
  bool continue_block(std::string_view raw, std::string_view s) {
    switch (state_) {
      case State::kRoute:
        if (is_dash_line(s)) {
          job_.route.assign(detail::trim_blanks(route_text_));
          route_done_ = true;
          const Dynamics dynamics = route_dynamics(job_.route);
          if (dynamics != Dynamics::kNone) begin_dynamics(dynamics);
          awaiting_title_ = true;
          state_ = State::kNone;
        } else {
          route_text_.append(without_first_column(raw));
        }
        return true;
      case State::kTitle:
        if (is_dash_line(s)) {
          job_.title.assign(detail::trim_blanks(title_text_));
          state_ = State::kNone;
        } else {
          title_text_.append(without_first_column(raw));
        }
        return true;
      case State::kGeometryHeading:
        return continue_geometry_heading(s);
      case State::kGeometryRows:
        if (is_dash_line(s)) {
          state_ = State::kNone;
          if (geometry_wanted_) commit_geometry();
        } else if (geometry_wanted_) {
          read_geometry_row(s);
        }
        return true;
      case State::kConvergence:
        return continue_convergence(s);
      case State::kParameters:
        continue_parameters(s);
        return true;
      case State::kZMatrix:
        return continue_zmatrix(s);
      case State::kDynamicsSummary:
        return continue_dynamics_summary(s);
      case State::kModRedundant:
        if (s.empty() || detail::starts_with(s, "Leave Link") ||
            detail::starts_with(s, "NAtoms=")) {
          state_ = State::kNone;
          return false;
        }
        read_echoed_scan(s);
        return true;
      case State::kScanSummary:
        return continue_scan_summary(raw, s);
      case State::kVariables:
        if (s.empty() || detail::starts_with(s, "Leave Link")) {
          state_ = State::kNone;
          return false;
        }
        read_variable_line(s);
        return true;
      case State::kNone:
        break;
    }
    return false;
  }

  static std::string_view without_first_column(std::string_view raw) {
    // Gaussian echoes text one column in; wrapped lines continue exactly where they broke.
    return !raw.empty() && raw[0] == ' ' ? raw.substr(1) : raw;
  }

  // -- jobs --

  void open_job() {
    close_job();
    job_ = LogJob{};
    job_open_ = true;
    lines_in_job_ = 0;
    state_ = State::kNone;
    route_done_ = false;
    awaiting_title_ = false;
    charge_run_ = false;
    charge_done_ = false;
    parameters_done_ = false;
    unrelaxed_point_ = 0;
    unrelaxed_point_count_ = 0;
    zmatrix_variables_.clear();
    echoed_scans_.clear();
    summary_block_.clear();
    dynamics_rows_ = false;
    step_kind_ = Orientation::kNone;
  }

  void close_job() {
    if (!job_open_) return;
    // A summary cut off after its last coordinate row is whole.
    if (state_ == State::kDynamicsSummary && dynamics_rows_) end_dynamics_summary();
    close_frame();
    settle_scan_steps();
    drop_final_copy();
    data_.jobs.push_back(std::move(job_));
    job_open_ = false;
  }

  /// After an optimisation Gaussian prints the final geometry once more, with no energy of
  /// its own, for the closing analysis; it repeats the last step's geometry.
  void drop_final_copy() {
    auto& frames = job_.frames;
    if (frames.size() < 2) return;
    const LogFrame& last = frames.back();
    const LogFrame& before = frames[frames.size() - 2];
    if (last.energy_printed || last.convergence || last.optimization_step != 0 ||
        before.optimization_step == 0) {
      return;
    }
    for (std::size_t i = 0; i < last.positions.size(); ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        // Printed to 6 decimals; only the sign of a zero may differ.
        if (std::fabs(last.positions[i][k] - before.positions[i][k]) > 1.5e-6) return;
      }
    }
    frames.pop_back();
  }

  /// The frame what is printed now belongs to. The frames of a dynamics job are complete
  /// when they are made: nothing printed after a step's summary is about it.
  LogFrame* current_frame() {
    return job_.frames.empty() || job_.dynamics != Dynamics::kNone ? nullptr : &job_.frames.back();
  }

  /// The methods above the SCF whose energy a geometry may get, in the order in which one
  /// supersedes another: each job prints those below its own level on the way (an MP4 job
  /// prints MP2 and MP3 first, a CCSD(T) job MP2 to MP4 as its first guess and CCSD before
  /// the triples, an ONIOM job the energy of each layer before the extrapolation).
  enum class Level {
    kNone,
    kMp2,               // EUMP2; a double hybrid's total
    kMp3,               // EUMP3
    kMp4Dq,             // UMP4(DQ)
    kMp4Sdq,            // UMP4(SDQ)
    kMp4Sdtq,           // UMP4(SDTQ), what MP4 means
    kMp5,               // MP5
    kCorrelated,        // E(CORR) of CCD, CCSD, QCISD; E(CI) of CID, CISD
    kTriples,           // CCSD(T), QCISD(T)
    kExcited,           // the total energy of the excited state a CIS, TD or EOM job follows
    kExcitedCorrected,  // E(CIS(D)) of that state
    kOniom,             // the ONIOM extrapolated energy
  };

  /// Takes the number after the "=" that follows `key` in `s` as the geometry's energy at
  /// `level`, unless a higher level gave one already; a later value at the same level (the
  /// last coupled-cluster iteration) replaces the earlier.
  void level_energy(std::string_view s, std::string_view key, Level level) {
    const std::size_t at = s.find(key);
    double v = 0;
    if (at == s.npos || level < level_ || !read_energy_after_equals(s.substr(at), v)) return;
    level_ = level;
    level_energy_ = v;
  }

  // The handlers of rare lines below are kept out of line (gnu::noinline): inlined into
  // dispatch, which every line passes, they push it past the compiler's inlining budget and its
  // prefix tests become calls (1.7 % more instructions on a relaxed scan's output, callgrind).

  /// "Excited State   1:      Triplet-B1    10.1773 eV  121.82 nm  f=0.0000": the number of the
  /// state whose lines follow, one of which may mark it as the state the job follows.
  [[gnu::noinline]] void read_excited_state_line(std::string_view s) {
    std::string_view w[3];
    if (detail::split_blank_words(s, w, 3) < 3 || w[2].back() != ':' ||
        !read_int(w[2].substr(0, w[2].size() - 1), excited_state_)) {
      excited_state_ = 0;
    }
  }

  /// A line of a CIS(D) job's corrections: CIS(D) corrects every state, and the job's energy
  /// is that of the state it follows (the first when none was marked).
  [[gnu::noinline]] void read_cis_d_line(std::string_view s) {
    if (detail::starts_with(s, "CIS(D) Correction to the CiSingles state")) {
      std::string_view w[7];
      if (detail::split_blank_words(s, w, 7) != 7 || !read_int(w[6], corrected_state_)) {
        corrected_state_ = 0;
      }
    } else if (detail::starts_with(s, "CIS(D) Total") &&
               corrected_state_ == (followed_state_ != 0 ? followed_state_ : 1)) {
      // "CIS(D) Total   : -0.255548936760E-02        E(CIS(D))=  -74.6308293204"
      level_energy(s, "E(CIS(D))", Level::kExcitedCorrected);
    }
  }

  /// Settles the energy of the current frame once nothing more can be printed for it.
  void close_frame() {
    if (LogFrame* f = current_frame()) {
      f->energy = level_ == Level::kNone ? f->scf_energy : level_energy_;
      f->energy_printed = f->energy_printed || level_ != Level::kNone;
    }
    level_ = Level::kNone;
    level_energy_ = kNaN;
    excited_state_ = 0;
    followed_state_ = 0;
    corrected_state_ = 0;
  }

  // -- header lines --

  void read_charge_line(std::string_view s) {
    // "Charge =  0 Multiplicity = 1 for low   level calculation on real  system."
    awaiting_title_ = false;
    if (charge_done_) return;
    charge_run_ = true;
    ChargeMultiplicity pair;
    std::string_view rest = detail::skip_blanks(s.substr(std::string_view("Charge =").size()));
    std::string_view word;
    if (detail::split_blank_words(rest, &word, 1) < 1 || !read_int(word, pair.charge)) return;
    const std::size_t at = rest.find("Multiplicity =");
    if (at == rest.npos) return;
    rest = detail::skip_blanks(rest.substr(at + std::string_view("Multiplicity =").size()));
    if (detail::split_blank_words(rest, &word, 1) < 1 || !read_int(word, pair.multiplicity)) return;
    pair.label.assign(detail::trim_blanks(rest.substr(word.size())));
    job_.charge_multiplicity.push_back(std::move(pair));
  }

  void read_step_line(std::string_view s) {
    // "Step number   1 out of a maximum of  100 on scan point     2 out of    13"
    LogFrame* f = current_frame();
    if (f == nullptr) return;
    std::string_view w[16];
    const std::size_t n = detail::split_blank_words(s, w, 16);
    int step = 0;
    if (n < 3 || !read_int(w[2], step)) return;
    f->optimization_step = step;
    int point = 0;
    int count = 0;
    if (n >= 16 && w[9] == "on" && w[10] == "scan" && w[11] == "point" && read_int(w[12], point) &&
        read_int(w[15], count)) {
      f->scan_point = point;
      f->scan_point_count = count;
      job_.scan = ScanKind::kRelaxed;
    }
  }

  // -- geometry blocks --

  [[gnu::noinline]] void begin_geometry(Orientation kind) {
    awaiting_title_ = false;
    if (job_.orientation == Orientation::kNone) job_.orientation = kind;
    geometry_kind_ = kind;
    // The rows of a standard orientation that turns the step's geometry in the input's frame
    // are not read: nothing is taken from them.
    geometry_wanted_ = opens_step(kind) || step_kind_ == Orientation::kStandard;
    geometry_heading_line_ = line_number_;
    heading_lines_ = 0;
    pending_numbers_.clear();
    pending_positions_.clear();
    state_ = State::kGeometryHeading;
  }

  bool continue_geometry_heading(std::string_view s) {
    // A dash line, "Center Atomic [Atomic] Coordinates (Angstroms)",
    // "Number Number [Type] X Y Z", a dash line.
    ++heading_lines_;
    const bool dashes = is_dash_line(s);
    if ((heading_lines_ == 1 || heading_lines_ == 4) != dashes) {
      state_ = State::kNone;  // not an atom table after all
      return false;
    }
    if (heading_lines_ == 3) {
      std::string_view w[8];
      columns_ = detail::split_blank_words(s, w, 8);
      if ((columns_ != 5 && columns_ != 6) || w[0] != "Number") {
        state_ = State::kNone;
        return false;
      }
    }
    if (heading_lines_ == 4) state_ = State::kGeometryRows;
    return true;
  }

  void read_geometry_row(std::string_view s) {
    std::string_view w[8];
    const std::size_t n = detail::split_blank_words(s, w, 8);
    if (n != columns_) {
      malformed_geometry("expected " + std::to_string(columns_) + " columns, found " +
                         std::to_string(n));
    }
    int number = 0;
    for (std::size_t i = 0; i + 3 < n; ++i) {
      if (!read_int(w[i], number)) malformed_geometry("invalid number '" + std::string(w[i]) + "'");
    }
    int atomic_number = 0;
    read_int(w[1], atomic_number);
    if (!is_known_atomic_number(atomic_number)) {
      malformed_geometry("invalid atomic number '" + std::string(w[1]) + "'");
    }
    std::array<double, 3> xyz{};
    for (int k = 0; k < 3; ++k) {
      const std::string_view word = w[n - 3 + static_cast<std::size_t>(k)];
      // A coordinate Gaussian printed as NaN or Infinity is no position either.
      if (!read_double(word, xyz[static_cast<std::size_t>(k)]) ||
          !std::isfinite(xyz[static_cast<std::size_t>(k)])) {
        malformed_geometry("invalid number '" + std::string(word) + "'");
      }
    }
    pending_numbers_.push_back(atomic_number);
    pending_positions_.push_back(xyz);
  }

  [[gnu::noinline]] void commit_geometry() {
    if (pending_numbers_.empty()) return;
    if (job_.atomic_numbers.empty()) {
      job_.atomic_numbers = pending_numbers_;
      job_.elements.reserve(pending_numbers_.size());
      for (int z : pending_numbers_) job_.elements.push_back(element_symbol(z));
    } else if (pending_numbers_ != job_.atomic_numbers) {
      // Another set of atoms, such as an ONIOM model system or a counterpoise fragment:
      // not a geometry of the job.
      return;
    }
    // A dynamics job computes energies at geometries on the way to each step (the start
    // point, predicted and rejected steps); its frames are the steps' summaries.
    if (job_.dynamics != Dynamics::kNone) return;
    if (!opens_step(geometry_kind_)) {
      // The standard orientation Gaussian settled on replaces the one it tried first.
      if (step_kind_ == Orientation::kStandard) {
        job_.frames.back().line = geometry_heading_line_;
        job_.frames.back().positions = pending_positions_;
      }
      return;
    }
    close_frame();
    LogFrame frame;
    frame.line = geometry_heading_line_;
    frame.positions = pending_positions_;
    if (job_.scan == ScanKind::kUnrelaxed) {
      frame.scan_point = unrelaxed_point_;
      frame.scan_point_count = unrelaxed_point_count_;
    }
    job_.frames.push_back(std::move(frame));
    step_kind_ = geometry_kind_;
  }

  /// Whether a geometry of `kind` is the first of a new step. Each step (a pass of link 202)
  /// prints its geometry up to three times: in the input's frame (Input orientation, or
  /// Z-Matrix orientation for a Z-matrix input) when it prints that frame at all, then turned
  /// into the standard orientation, once more when the symmetry Gaussian tried first does not
  /// hold. The input's frame opens every step that prints it; a standard orientation opens
  /// one only where the step before has its results (an energy, a convergence table, a step
  /// line), in a job or a step that prints no other kind. A step's geometry is thus the one
  /// in the input's frame wherever it prints one, the same frame step after step, else the
  /// last standard orientation it prints.
  bool opens_step(Orientation kind) const {
    if (job_.frames.empty() || kind != Orientation::kStandard) return true;
    const LogFrame& step = job_.frames.back();
    return step.energy_printed || level_ != Level::kNone || step.convergence.has_value() ||
           step.optimization_step != 0 || step.optimization_completed;
  }

  // -- convergence table --

  bool continue_convergence(std::string_view s) {
    // "Maximum Force            0.000056     0.000450     YES"
    std::string_view w[8];
    const std::size_t n = detail::split_blank_words(s, w, 8);
    ConvergenceCriterion* c = nullptr;
    if (n == 5) {
      if (w[0] == "Maximum" && w[1] == "Force") c = &convergence_.max_force;
      if (w[0] == "RMS" && w[1] == "Force") c = &convergence_.rms_force;
      if (w[0] == "Maximum" && w[1] == "Displacement") c = &convergence_.max_displacement;
      if (w[0] == "RMS" && w[1] == "Displacement") c = &convergence_.rms_displacement;
    }
    if (c == nullptr) {
      end_convergence();
      return false;
    }
    if (!read_double(w[2], c->value)) c->value = kNaN;  // a value too wide for its field
    if (!read_double(w[3], c->threshold)) c->threshold = kNaN;
    c->converged = w[4] == "YES";
    if (++convergence_rows_ == 4) end_convergence();
    return true;
  }

  void end_convergence() {
    state_ = State::kNone;
    LogFrame* f = current_frame();
    if (f != nullptr && convergence_rows_ > 0) f->convergence = convergence_;
  }

  // -- molecular dynamics --

  void begin_dynamics(Dynamics kind) {
    if (job_.dynamics == Dynamics::kNone) {
      // Geometries printed before Gaussian said so are not steps of the trajectory.
      close_frame();
      job_.frames.clear();
    }
    job_.dynamics = kind;
  }

  void begin_dynamics_summary(std::string_view s) {
    // "Summary information for step      2"; ADMP prints the same block.
    std::string_view w[5];
    int step = 0;
    if (job_.dynamics == Dynamics::kNone || detail::split_blank_words(s, w, 5) != 5 ||
        !read_int(w[4], step)) {
      return;
    }
    dynamics_frame_ = LogFrame{};
    dynamics_frame_.line = line_number_;
    dynamics_frame_.dynamics_step = step;
    dynamics_rows_ = false;
    dynamics_lines_ = 0;
    state_ = State::kDynamicsSummary;
  }

  bool continue_dynamics_summary(std::string_view s) {
    // "Time (fs)     0.617723"
    // "EKin =       0.0937560; EPot =    -382.2146381; ETot =    -382.1208820 A.U."
    // (ADMP: "EKinC = ...; EKinPA = ...; EKinPB = ..." before it, "EKin       = ...; EPot   =")
    // the angular momentum, "Cartesian coordinates: (bohr)", one row per atom:
    // "I=    1 X=   4.892878201105D-01 Y=   2.671592955995D+00 Z=   2.989437057670D-01"
    // and then the velocities ("MW cartesian velocity: ...").
    if (dynamics_rows_) {
      if (detail::starts_with(s, "I=")) return read_dynamics_row(s);
      end_dynamics_summary();
      return false;
    }
    if (detail::starts_with(s, "EKin") && s.find("EPot") != s.npos) {
      const std::string_view after = s.substr(s.find("EPot"));
      const std::size_t eq = after.find('=');
      std::string_view word;
      if (eq != after.npos && detail::split_blank_words(after.substr(eq + 1), &word, 1) >= 1) {
        if (!word.empty() && word.back() == ';') word.remove_suffix(1);
        dynamics_frame_.energy_printed = read_energy(word, dynamics_frame_.energy);
        if (!dynamics_frame_.energy_printed) dynamics_frame_.energy = kNaN;
      }
      return true;
    }
    if (detail::starts_with(s, "Cartesian coordinates")) {
      dynamics_rows_ = true;
      return true;
    }
    // A block that never reaches its coordinates is not a step.
    if (s.empty() || ++dynamics_lines_ > kDynamicsSummaryLines) {
      state_ = State::kNone;
      return false;
    }
    return true;
  }

  /// Reads one coordinate row; false (the block ends there) for a line that is none.
  bool read_dynamics_row(std::string_view s) {
    std::array<double, 3> xyz{};
    static constexpr std::string_view kKeys[] = {"X=", "Y=", "Z="};
    std::size_t from = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t at = s.find(kKeys[k], from);
      std::string_view word;
      if (at == s.npos || detail::split_blank_words(s.substr(at + 2), &word, 1) < 1) {
        end_dynamics_summary();
        return false;
      }
      if (!read_double(word, xyz[k]) || !std::isfinite(xyz[k])) {
        malformed_geometry("invalid number '" + std::string(word) + "'");
      }
      xyz[k] *= kBohrInAngstrom;
      from = at + 2;
    }
    dynamics_frame_.positions.push_back(xyz);
    return true;
  }

  /// Makes the summary a frame when it gave the energy and every atom; a step printed again
  /// replaces the one of that number and those after it.
  void end_dynamics_summary() {
    state_ = State::kNone;
    dynamics_rows_ = false;
    if (!dynamics_frame_.energy_printed || job_.atomic_numbers.empty() ||
        dynamics_frame_.positions.size() != job_.atomic_numbers.size()) {
      return;
    }
    auto& frames = job_.frames;
    while (!frames.empty() && frames.back().dynamics_step >= dynamics_frame_.dynamics_step) {
      frames.pop_back();
    }
    frames.push_back(std::move(dynamics_frame_));
    dynamics_frame_ = LogFrame{};
  }

  // -- scanned coordinates --

  void continue_parameters(std::string_view s) {
    // " ! D25   D(3,4,9,10)           180.0            Scan                            !"
    if (is_dash_line(s)) {
      if (++parameter_dashes_ == 2) {
        parameters_done_ = true;
        state_ = State::kNone;
      }
      return;
    }
    if (s.empty() || s[0] != '!') return;
    std::string_view w[8];
    const std::size_t n = detail::split_blank_words(s, w, 8);
    if (n >= 3 && w[1] == "Name") {
      // Z-matrix optimisations print no Definition column.
      parameters_have_definition_ = w[2] == "Definition";
      return;
    }
    if (parameter_dashes_ != 1) return;
    const std::size_t value_at = parameters_have_definition_ ? 3 : 2;
    if (n < value_at + 3 || w[value_at + 1] != "Scan") return;
    std::string definition = parameters_have_definition_ ? std::string(w[2]) : std::string();
    add_scan_coordinate(w[1], std::move(definition), w[value_at]);
  }

  ScanCoordinate* add_scan_coordinate(std::string_view name, std::string definition,
                                      std::string_view value) {
    for (const ScanCoordinate& c : job_.scan_coordinates) {
      if (c.name == name) return nullptr;
    }
    if (definition.empty()) {
      // A variable used on several lines is defined by the first.
      for (const auto& [variable, defined] : zmatrix_variables_) {
        if (variable == name) {
          definition = defined;
          break;
        }
      }
    }
    ScanCoordinate c;
    c.name.assign(name);
    c.definition = std::move(definition);
    if (!read_double(value, c.start_value)) c.start_value = kNaN;
    job_.scan_coordinates.push_back(std::move(c));
    return &job_.scan_coordinates.back();
  }

  bool continue_zmatrix(std::string_view s) {
    if (detail::starts_with(s, "Charge =")) return false;
    if (s.empty() || detail::starts_with(s, "Leave Link")) {
      state_ = State::kNone;
      return false;
    }
    if (detail::starts_with(s, "Variables:")) {
      state_ = State::kVariables;
      return true;
    }
    read_zmatrix_line(s);
    return true;
  }

  /// Remembers which atoms define each variable of a Z-matrix line
  /// ("C  9  B9  4  A8  3  D7  0": B9 = R(10,9), A8 = A(10,9,4), D7 = D(10,9,4,3) for atom 10).
  void read_zmatrix_line(std::string_view s) {
    const int atom = ++zmatrix_atom_;
    std::string_view w[9];
    const std::size_t n = detail::split_blank_words(s, w, 9);
    int ref[3] = {0, 0, 0};
    std::string definition = std::to_string(atom);
    for (std::size_t k = 0; k < 3 && 2 * k + 2 < n; ++k) {
      if (!read_int(w[2 * k + 1], ref[k]) || ref[k] < 1) return;  // Cartesian, or labels
      definition += ',' + std::to_string(ref[k]);
      const std::string_view variable = w[2 * k + 2];
      int flag = 0;
      if (k == 2 && n > 7 && (!read_int(w[7], flag) || flag != 0)) return;  // a second angle
      if (detail::is_alpha(variable[0])) {
        static constexpr const char* kKinds[] = {"R(", "A(", "D("};
        zmatrix_variables_.emplace_back(std::string(variable), kKinds[k] + definition + ')');
      }
    }
  }

  void read_variable_line(std::string_view s) {
    // "D7                 -180.     Scan 12   30."
    std::string_view w[5];
    const std::size_t n = detail::split_blank_words(s, w, 5);
    if (n < 3 || w[2] != "Scan") return;
    ScanCoordinate* c = add_scan_coordinate(w[0], std::string(), w[1]);
    int steps = 0;
    double size = 0.0;
    if (c != nullptr && n == 5 && read_int(w[3], steps) && steps > 0 && read_double(w[4], size)) {
      c->steps = steps;
      c->step_size = size;
    }
  }

  // -- the steps of scanned coordinates and the scan's summary --

  /// A coordinate the echoed input section scans: by its definition for a ModRedundant line,
  /// by its name for a generalized internal coordinate.
  struct EchoedScan {
    std::string name;
    std::string definition;
    int steps = 0;
    double step_size = kNaN;
  };

  void read_echoed_scan(std::string_view s) {
    EchoedScan scan;
    if (read_modredundant_scan(s, scan.definition, scan.steps, scan.step_size) ||
        read_gic_scan(s, scan.name, scan.definition, scan.steps, scan.step_size)) {
      echoed_scans_.push_back(std::move(scan));
    }
  }

  /// Gives the scanned coordinates the steps the echoed section gives them, and takes a
  /// generalized internal coordinate the section scans as a scanned one when the parameter
  /// table did not mark it.
  void settle_scan_steps() {
    for (const EchoedScan& echoed : echoed_scans_) {
      ScanCoordinate* found = nullptr;
      for (ScanCoordinate& c : job_.scan_coordinates) {
        const bool same = echoed.name.empty() ? same_definition(c.definition, echoed.definition)
                                              : detail::equals_ignoring_case(c.name, echoed.name);
        if (same) {
          found = &c;
          break;
        }
      }
      if (found == nullptr && !echoed.name.empty()) {
        ScanCoordinate c;
        c.name = echoed.name;
        c.definition = echoed.definition;
        job_.scan_coordinates.push_back(std::move(c));
        found = &job_.scan_coordinates.back();
      }
      if (found != nullptr && found->steps == 0) {
        found->steps = echoed.steps;
        found->step_size = echoed.step_size;
      }
    }
  }

  void begin_scan_summary(std::string_view s) {
    // "Summary of Optimized Potential Surface Scan (add -512.0 to energies):"
    ScanSummary summary;
    summary.line = line_number_;
    const std::size_t add = s.find("(add ");
    std::string_view word;
    if (add != s.npos && detail::split_blank_words(s.substr(add + 5), &word, 1) >= 1 &&
        !read_double(word, summary.offset)) {
      summary.offset = 0.0;
    }
    job_.scan_summary = std::move(summary);
    summary_block_.clear();
    state_ = State::kScanSummary;
  }

  bool continue_scan_summary(std::string_view raw, std::string_view s) {
    ScanSummary& summary = job_.scan_summary;
    std::string_view w[kSummaryMostPoints + 1];
    const std::size_t n = detail::split_blank_words(s, w, kSummaryMostPoints + 1);
    // "                           1         2         3         4         5"
    bool heading = n >= 1 && n <= kSummaryMostPoints;
    int numbers[kSummaryMostPoints] = {};
    for (std::size_t k = 0; heading && k < n; ++k) heading = read_int(w[k], numbers[k]);
    if (heading) {
      summary_block_.clear();
      for (std::size_t k = 0; k < n; ++k) {
        summary_block_.push_back(summary.points.size());
        ScanSummaryPoint point;
        point.number = numbers[k];
        point.values.assign(summary.names.size(), kNaN);
        summary.points.push_back(std::move(point));
      }
      summary_row_ = 0;
      return true;
    }
    double values[kSummaryMostPoints];
    std::string_view label;
    const std::size_t count = summary_block_.size();
    if (count == 0 || !read_summary_fields(raw, count, values, label) || label.empty()) {
      state_ = State::kNone;
      return false;
    }
    if (n >= 2 && (w[0] == "Eigenvalues" || w[0] == "EIGENVALUES") && w[1] == "--") {
      // "     Eigenvalues --  -167.20970-167.20943-167.20858-167.20714-167.20517"
      for (std::size_t k = 0; k < count; ++k) {
        summary.points[summary_block_[k]].energy = values[k] + summary.offset;
      }
      return true;
    }
    // "           D8        -158.09957-157.08749-156.13030-155.32017-154.82956"
    if (label.find_first_of(" \t") != label.npos) {
      state_ = State::kNone;
      return false;
    }
    const std::size_t row = summary_row(label);
    for (std::size_t k = 0; k < count; ++k) {
      std::vector<double>& point_values = summary.points[summary_block_[k]].values;
      if (point_values.size() <= row) point_values.resize(row + 1, kNaN);
      point_values[row] = values[k];
    }
    return true;
  }

  /// The index of the summary's row `name`, added when the summary had none: rows come in
  /// the same order in every block.
  std::size_t summary_row(std::string_view name) {
    std::vector<std::string>& names = job_.scan_summary.names;
    std::size_t row =
        summary_row_ < names.size() && names[summary_row_] == name ? summary_row_ : names.size();
    if (row == names.size()) {
      row = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
      if (row == names.size()) names.emplace_back(name);
    }
    summary_row_ = row + 1;
    return row;
  }

  std::string path_;
  LogData data_;
  LogJob job_;
  bool job_open_ = false;
  bool gaussian_ = false;
  std::size_t bytes_before_marker_ = 0;
  std::size_t line_number_ = 0;
  std::size_t lines_in_job_ = 0;
  State state_ = State::kNone;

  std::string_view previous_nonblank_;
  std::string previous_nonblank_copy_;
  bool previous_nonblank_in_block_ = false;
  bool previous_was_dashes_ = false;

  std::string route_text_;
  std::string title_text_;
  bool route_done_ = false;
  bool awaiting_title_ = false;
  bool charge_run_ = false;
  bool charge_done_ = false;

  Orientation geometry_kind_ = Orientation::kNone;
  Orientation step_kind_ = Orientation::kNone;  ///< the kind that opened the job's last step
  bool geometry_wanted_ = true;  ///< the rows of the block being read may become a geometry
  std::size_t geometry_heading_line_ = 0;
  int heading_lines_ = 0;
  std::size_t columns_ = 6;
  std::vector<int> pending_numbers_;
  std::vector<std::array<double, 3>> pending_positions_;

  Level level_ = Level::kNone;
  double level_energy_ = kNaN;
  int excited_state_ = 0;    ///< the number of the last "Excited State N:" line
  int followed_state_ = 0;   ///< the state marked "This state for optimization"; 0 before
  int corrected_state_ = 0;  ///< the state of the CIS(D) block being read
  Convergence convergence_;
  int convergence_rows_ = 0;

  bool parameters_done_ = false;
  bool parameters_have_definition_ = true;
  int parameter_dashes_ = 0;
  int zmatrix_atom_ = 0;
  std::vector<std::pair<std::string, std::string>> zmatrix_variables_;
  std::vector<EchoedScan> echoed_scans_;
  std::vector<std::size_t> summary_block_;  // the summary's points of its current block
  std::size_t summary_row_ = 0;             // the row the next line of the block is
  int unrelaxed_point_ = 0;
  int unrelaxed_point_count_ = 0;

  std::size_t stop_reason_line_ = 0;

  LogFrame dynamics_frame_;
  bool dynamics_rows_ = false;
  int dynamics_lines_ = 0;
};

// ---- File input -----------------------------------------------------------------------------

/// The text is read a block at a time; a line longer than a block is read by its first
/// block's worth, so no line grows the buffer.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

bool is_gaussian_output(std::string_view head) {
  detail::LineCursor lines(head.substr(0, std::min(head.size(), kGaussianOutputHeadBytes)));
  std::string_view line;
  while (lines.next(line)) {
    if (is_marker_line(detail::skip_blanks(line))) return true;
  }
  return false;
}

LogData parse_log_string(std::string_view text) {
  Reader reader{std::string()};
  // A last line without its line end may have been cut in the middle.
  const std::size_t last_end = text.rfind('\n');
  if (last_end != text.npos) reader.feed(text.substr(0, last_end + 1));
  LogData data = reader.finish();
  data.text_bytes = text.size();
  return data;
}

LogData parse_log_file(const std::string& path) {
  detail::FileText file;
  if (!file.open(path, true)) {
    if (file.failure() == detail::FileText::Failure::kIsDirectory) {
      fail_file("Is a directory: " + path, path, file);
    }
    fail_file(file.open_failure_message(path), path, file);
  }
  Reader reader(path);
  bool skipping = false;  // inside a line longer than a block, after its start
  bool first = true;
  while (file.read_more(kBlockBytes)) {
    std::string_view text = file.view();
    if (first) {
      // A file of NUL bytes, binary data or one endless line is refused from its first
      // block, not read (or inflated) to its end.
      first = false;
      const std::string reason = detail::not_text_reason(
          text.substr(0, std::min(text.size(), detail::kFirstBlock)), file.at_end());
      if (!reason.empty()) fail_format("Not a text file: " + path + " (" + reason + ")", path);
    }
    if (skipping) {
      const std::size_t end = text.find('\n');
      if (end == text.npos) {
        file.drop(text.size());
        continue;
      }
      file.drop(end + 1);
      text = file.view();
      skipping = false;
    }
    const std::size_t last = text.rfind('\n');
    if (last == text.npos) {
      if (text.size() >= kBlockBytes) {
        reader.feed_cut_line(text.substr(0, kBlockBytes));
        file.drop(text.size());
        skipping = true;
      }
      continue;
    }
    reader.feed(text.substr(0, last + 1), kBlockBytes);
    file.drop(last + 1);
  }
  switch (file.failure()) {
    case detail::FileText::Failure::kNone:
      break;
    case detail::FileText::Failure::kInvalidCompressedData:
      fail_format("Invalid gzip data in file: " + path, path);
    default:
      fail_file("Cannot read file: " + path, path, file);
  }
  LogData data = reader.finish();
  data.compressed_stream_cut = file.cut_short();
  data.text_bytes = file.bytes_read();
  return data;
}

std::string compressed_stream_warning(const LogData& data, const std::string& path) {
  if (!data.compressed_stream_cut) return std::string();
  return path + " is a gzip file cut short: only its first " + std::to_string(data.text_bytes) +
         " bytes of text could be read";
}

Geometry to_geometry(const LogJob& job, std::size_t frame_index) {
  const LogFrame& frame = job.frames.at(frame_index);
  std::vector<Atom> atoms(frame.positions.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].symbol = i < job.elements.size() ? job.elements[i] : std::string();
    atoms[i].x = frame.positions[i][0];
    atoms[i].y = frame.positions[i][1];
    atoms[i].z = frame.positions[i][2];
  }
  return Geometry(std::move(atoms));
}

Frame to_frame(const LogJob& job, std::size_t frame_index) {
  const LogFrame& printed = job.frames.at(frame_index);
  Frame frame;
  frame.geometry = to_geometry(job, frame_index);
  if (!job.charge_multiplicity.empty()) {
    frame.geometry.charge = job.charge_multiplicity.front().charge;
    frame.geometry.multiplicity = job.charge_multiplicity.front().multiplicity;
  }
  frame.energy = printed.energy;
  if (printed.convergence) {
    frame.convergence.max_force = printed.convergence->max_force.value;
    frame.convergence.rms_force = printed.convergence->rms_force.value;
    frame.convergence.max_displacement = printed.convergence->max_displacement.value;
    frame.convergence.rms_displacement = printed.convergence->rms_displacement.value;
  }
  return frame;
}

double ScanSummary::value(const ScanSummaryPoint& point, const std::string& name) const {
  for (std::size_t row = 0; row < names.size(); ++row) {
    if (names[row] == name) return row < point.values.size() ? point.values[row] : kNaN;
  }
  return kNaN;
}

std::string termination_error(const LogJob& job) {
  switch (job.termination) {
    case Termination::kNormal:
      return std::string();
    case Termination::kError:
      // Link 9999 ends a job whose optimisation stopped; what it printed last is no reason.
      if (!job.optimization_stopped.empty() &&
          detail::starts_with(job.termination_line,
                              "Error termination request processed by link 9999")) {
        return job.optimization_stopped;
      }
      return job.error_message.empty() ? job.termination_line : job.error_message;
    case Termination::kNone:
      break;
  }
  return "the output stops before the job ended";
}

std::vector<FramePosition> frame_positions(const LogData& data) {
  std::vector<FramePosition> positions;
  for (std::size_t j = 0; j < data.jobs.size(); ++j) {
    for (std::size_t f = 0; f < data.jobs[j].frames.size(); ++f) positions.push_back({j, f});
  }
  return positions;
}

}  // namespace vorm::g16::log
