// The command lines of the toolkit's programs. Every option of every program is one row of
// one table: its flags, whether it takes a value, its help lines and the name the library
// gives the argument it sets. A program is a page: the help around its options and which
// rows of the table it takes. How arguments are parsed, the help, and the flags that
// replace argument names in the library's messages all come from those two, so a program
// that takes an option of another takes it with the same flag, help and rules.
#ifndef VORM_TOOL_OPTIONS_HPP
#define VORM_TOOL_OPTIONS_HPP

#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scan/request_error.hpp"

namespace kintrel {

/// Every option of the programs, one per row of the table.
enum class OptionId {
  kHelp,
  kVersion,
  // The scan a program plans.
  kSteps,
  kPrimary,
  kFrame,
  kGicForm,
  kStepUnits,
  kGrid,       ///< a coordinate of a grid's second axis
  kGridSteps,  ///< the steps of a grid's second axis
  // kintrel's outputs.
  kSnippetOut,
  kGjfOut,
  kReplaceScan,
  kDebugXyz,
  kDebugHtml,
  kDebug,
  kShowTable,
  kStructureJob,  ///< the job whose molecule a scan starts from
  kJobTemplate,   ///< the input of a job that --gjf-out rebuilds from its output
  // The profile of a finished scan and what is written from it.
  kJob,  ///< the job of an output to profile
  kRelative,
  kFrom,  ///< the first end of the lowest path across a grid
  kTo,    ///< its last end
  kCsv,
  kSvg,
  kXyz,
  kHtml,
  kTsGuess,
  kTemplate,
  // The preview of a scan with xtb.
  kMethod,
  kCharge,
  kMultiplicity,
  kSolvent,
  kForceConstant,
  kThreads,
  kKeep,
  kXtb,
  kTimeout,
  kJobs,  ///< xtb runs at once
};

/// One row of the table.
struct Option {
  OptionId id;
  std::vector<std::string> flags;  ///< as typed; the help joins them with ", "
  std::string value;               ///< what the help calls its value ("N"); empty: a switch
  std::vector<std::string> help;   ///< help lines; none for a synonym the help leaves out
  std::string argument;            ///< the library's name of what it sets ("steps"), if any
};

/// The row of an option.
const Option& option(OptionId id);

/// A program's command line and help.
struct Page {
  std::string program;            ///< its name, as --version prints it
  std::string intro;              ///< the help before the options: title, usage, arguments
  std::string options_heading;    ///< the line that heads the options ("Options:")
  std::vector<OptionId> options;  ///< the rows it takes, in the order its help lists them
  std::string outro;              ///< the help after the options: examples
};

/// The help: the intro, the heading, then each option the help shows as its flags and value
/// ("  -h, --help", "  --steps N") with its help lines from column 24, then the outro.
std::string help_text(const Page& page);

/// What a command line asks for.
enum class Request {
  kRun,      ///< a run with the options and arguments given
  kUsage,    ///< no argument at all: the help, as a failure
  kHelp,     ///< -h or --help: the help
  kVersion,  ///< --version: the program's name and version
};

/// An option as the command line gives it.
struct GivenOption {
  const Option& option;
  const std::string& flag;   ///< as typed
  const std::string& value;  ///< the argument after the flag; empty for a switch
};

/// A parsed command line.
struct CommandLine {
  Request request = Request::kRun;
  std::vector<std::string> positional;  ///< the arguments that are no option, in order
};

/// Walks the arguments after the program name in order. An argument that is a flag of one
/// of the page's options, exactly as written, is that option, and one that takes a value
/// takes the next argument whatever it is. Each option goes to `take` as it comes, so a
/// later one overrides an earlier one and a value `take` refuses fails before anything after
/// it is looked at; -h, --help and --version end the walk where they stand. Any other
/// argument that starts with "-" ("--steps=5", "-1-2", "-") is refused; the rest are the
/// positional arguments. Throws "Unknown option: ARG" or "Missing value for option FLAG".
CommandLine parse_command_line(const Page& page, const std::vector<std::string>& args,
                               const std::function<void(const GivenOption&)>& take);

/// Answers a request other than kRun on `out`: the help, or "PROGRAM VERSION". Returns the
/// exit status: 1 for kUsage, else 0.
int answer(const Page& page, Request request, std::ostream& out);

/// The value of an integer option: an optional sign and decimal digits, the whole text,
/// within int ("10x" and "2.5" are no counts). Throws "Invalid value for FLAG: 'VALUE'
/// (expected an integer)" or "... (out of range)".
int integer_option(const std::string& flag, const std::string& value);

/// The options kintrel and kintrel-preview share: the scan's points, its primary coordinate,
/// a grid's second axis, and the geometry it starts from.
struct ScanOptions {
  int steps = 10;
  int primary = 1;                ///< counted from 1 as the user writes it
  std::vector<std::string> grid;  ///< every --grid in order: the second axis's specifications
  std::optional<int> grid_steps;
  std::optional<int> frame;
  std::optional<int> job;

  /// Takes the option when it is one of these (--steps, --primary, --grid, which adds to the
  /// ones before it, --grid-steps, --frame, --job); false for any other.
  bool take(const GivenOption& given);
  /// The primary coordinate counted from 0, -1 for none.
  int primary_index() const { return primary >= 1 ? primary - 1 : -1; }
  /// Refuses --grid-steps without --grid: "--grid-steps is given without --grid".
  void check_grid() const;
};

/// The files of a profile that kintrel-profile and kintrel-preview write on request.
struct ProfileFileOptions {
  std::string csv_path;
  std::string svg_path;
  std::string xyz_path;
  std::string html_path;

  /// Takes the option when it is one of these (--csv, --svg, --xyz, --html); false for any
  /// other.
  bool take(const GivenOption& given);
};

/// The ends of a grid's lowest path that kintrel-profile and kintrel-preview take.
struct PathOptions {
  std::optional<int> from;
  std::optional<int> to;
  std::string flag;  ///< the first of --from and --to given, for the refusal without a grid

  /// Takes the option when it is one of these (--from, --to); false for any other.
  bool take(const GivenOption& given);
};

/// The value of a decimal option: a number as people write one (digits with at most one
/// point, an optional sign and exponent), the whole text, finite. Throws "Invalid value for
/// FLAG: 'VALUE' (expected a number)" or "... (out of range)".
double number_option(const std::string& flag, const std::string& value);

/// The library's message with the argument it names replaced by the flag of the page's
/// option that sets it, as the first whole word that spells it ("steps must be > 0" ->
/// "--steps must be > 0"); the message as it is when no option of the page sets it.
std::string with_flag(const vorm::scan::RequestError& error, const Page& page);

/// A message on one line whatever it quotes (an argument or a path may hold line breaks):
/// "\n", "\r" and a NUL byte written as "\n", "\r" and "\0".
std::string single_line(const std::string& message);

/// The line a program prints for a failure: single_line of its message, and "not enough
/// memory" for an allocation that failed where no reader could say more.
std::string error_line(const std::exception& failure);

}  // namespace kintrel

#endif  // VORM_TOOL_OPTIONS_HPP
