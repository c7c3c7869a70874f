#include "tool/options.hpp"

#include <algorithm>  // for std::find, std::max
#include <cstddef>
#include <stdexcept>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"

namespace kintrel {

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

/// The column the help lines of an option start in.
constexpr std::size_t kHelpColumn = 24;

const std::vector<Option>& option_table() {
  static const std::vector<Option> table = {
      {OptionId::kHelp, {"-h", "--help"}, "", {"Show this help"}, ""},
      {OptionId::kVersion, {"--version"}, "", {"Show the version"}, ""},

      {OptionId::kSteps, {"--steps"}, "N", {"Number of scan steps (default: 10)"}, "steps"},
      {OptionId::kPrimary,
       {"--primary"},
       "K",
       {"1-based index of primary scan bond (default: 1)"},
       "primary"},
      {OptionId::kFrame,
       {"--frame"},
       "N",
       {"Geometry N of a Gaussian output (default: the last) or frame N",
        "of an XYZ file (default: the first); -1 is the last"},
       "frame"},
      {OptionId::kGicForm,
       {"--gic-form"},
       "FORM",
       {"How the block writes its numbers: converted (default: every",
        "number in Angstrom or degrees, bonds and angles defined with",
        "their conversion factor), bohr (bohr and radians) or angstrom"},
       "gic_form"},
      // The older spelling of --gic-form bohr and angstrom, kept for the scripts that use it.
      {OptionId::kStepUnits, {"--step-units"}, "UNITS", {}, "step_units"},
      {OptionId::kGrid,
       {"--grid"},
       "SPEC",
       {"A coordinate of a second axis (a two-dimensional scan): the",
        "first --grid is scanned at every point of the first axis, the",
        "others follow it; give it again for each"},
       "grid"},
      {OptionId::kGridSteps,
       {"--grid-steps"},
       "M",
       {"Number of steps of the second axis (default: --steps)"},
       "grid_steps"},

      {OptionId::kSnippetOut, {"--snippet-out"}, "FILE", {"Write GIC block to FILE"}, ""},
      {OptionId::kGjfOut,
       {"--gjf-out"},
       "FILE",
       {"For GJF input or a Gaussian output: write the job with the", "GIC block and opt(addgic)"},
       ""},
      {OptionId::kReplaceScan,
       {"--replace-scan"},
       "",
       {"With --gjf-out: replace the scan the job already has"},
       "replace_scan"},
      {OptionId::kDebugXyz, {"--debug-xyz"}, "FILE", {"Write debug trajectory XYZ"}, ""},
      {OptionId::kDebugHtml,
       {"--debug-html"},
       "FILE",
       {"Write the debug trajectory as one HTML page: the molecule at",
        "every point with the scanned coordinates drawn (no energies)"},
       ""},
      {OptionId::kDebug,
       {"--debug"},
       "",
       {"Write debug trajectory XYZ to STEM.kintrel.debug.xyz in the",
        "current directory (STEM: the structure's file name without", "its extension)"},
       ""},
      {OptionId::kShowTable,
       {"--show-table"},
       "",
       {"Print bond table with current/equilibrium/target lengths"},
       ""},

      {OptionId::kStructureJob,
       {"--job"},
       "K",
       {"Job K of a Gaussian input of several jobs, or of an output, gives",
        "the structure (default: the first; of an output, all its jobs)"},
       "job"},
      {OptionId::kJobTemplate,
       {"--template"},
       "JOB.gjf",
       {"With --gjf-out from an output: take link 0 lines, route, extra",
        "sections and atom labels from JOB.gjf (the output's input)"},
       "template_job"},
      {OptionId::kJob,
       {"--job"},
       "K",
       {"Use the K-th job of the output (default: the first scan, else", "the first optimisation)"},
       "job"},
      {OptionId::kRelative,
       {"--relative"},
       "first|min",
       {"Relative energies from the first point (default) or the lowest"},
       ""},
      {OptionId::kFrom,
       {"--from"},
       "P",
       {"A grid's lowest path starts at point P (default: the first)"},
       "from_point"},
      {OptionId::kTo,
       {"--to"},
       "P",
       {"A grid's lowest path ends at point P (default: the last)"},
       "to_point"},
      {OptionId::kCsv, {"--csv"}, "FILE", {"Write the table as CSV"}, ""},
      {OptionId::kSvg,
       {"--svg"},
       "FILE",
       {"Plot the relative energy against the first coordinate"},
       ""},
      {OptionId::kXyz,
       {"--xyz"},
       "FILE",
       {"Write the points as a multi-frame XYZ file with their energies"},
       ""},
      {OptionId::kHtml,
       {"--html"},
       "FILE",
       {"Write one HTML page with the plot, the molecule at every point", "and the table"},
       ""},
      {OptionId::kTsGuess,
       {"--ts-guess"},
       "FILE.gjf",
       {"Write a TS optimisation from the highest interior maximum"},
       ""},
      {OptionId::kTemplate,
       {"--template"},
       "JOB.gjf",
       {"Take link 0 lines, route and extra sections of the TS guess",
        "from JOB.gjf (the scan's input)"},
       "template_job"},

      {OptionId::kMethod,
       {"--method"},
       "METHOD",
       {"xtb's method: gfn2 (default), gfn1 or gfnff (a force field)"},
       "method"},
      {OptionId::kCharge,
       {"--charge"},
       "Q",
       {"Charge (default: the job's, or an XYZ comment line's; else 0)"},
       "charge"},
      {OptionId::kMultiplicity,
       {"--multiplicity"},
       "M",
       {"Multiplicity (default: the job's, or an XYZ comment line's;", "else 1)"},
       "multiplicity"},
      {OptionId::kSolvent,
       {"--solvent"},
       "NAME",
       {"Solvent of xtb's ALPB model: water, methanol, thf, ...", "(default: none, gas phase)"},
       "solvent"},
      {OptionId::kForceConstant,
       {"--force-constant"},
       "K",
       {"Force constant of the constraints in Eh/bohr^2 (default: 2)"},
       "force_constant"},
      {OptionId::kThreads, {"--threads"}, "N", {"Threads xtb may use (default: 1)"}, "threads"},
      {OptionId::kKeep, {"--keep"}, "DIR", {"Keep xtb's input and output files in DIR"}, ""},
      {OptionId::kXtb, {"--xtb"}, "PATH", {"The xtb program (default: xtb on PATH)"}, "xtb"},
      // Ends xtb after SECONDS; for the tests of a program that hangs, so the help leaves it out.
      {OptionId::kTimeout, {"--timeout"}, "SECONDS", {}, "timeout"},
      {OptionId::kJobs,
       {"--jobs"},
       "K",
       {"xtb runs at once for the rows of a grid (default: the", "processors / --threads)"},
       "jobs"},
  };
  return table;
}

bool is_word_char(char c) {
  return vorm::detail::is_alpha(c) || vorm::detail::is_digit(c) || c == '_';
}

}  // namespace

const Option& option(OptionId id) {
  for (const Option& row : option_table()) {
    if (row.id == id) return row;
  }
  throw std::logic_error("an option without a row in the table");
}

std::string help_text(const Page& page) {
  std::string text = page.intro + page.options_heading + "\n";
  for (const OptionId id : page.options) {
    const Option& row = option(id);
    if (row.help.empty()) continue;
    std::string label = "  ";
    for (std::size_t i = 0; i < row.flags.size(); ++i) label += (i ? ", " : "") + row.flags[i];
    if (!row.value.empty()) label += " " + row.value;
    text += label;
    text.append(std::max(kHelpColumn, label.size() + 2) - label.size(), ' ');
    text += row.help.front() + "\n";
    for (std::size_t i = 1; i < row.help.size(); ++i) {
      text.append(kHelpColumn, ' ');
      text += row.help[i] + "\n";
    }
  }
  return text + page.outro;
}

CommandLine parse_command_line(const Page& page, const std::vector<std::string>& args,
                               const std::function<void(const GivenOption&)>& take) {
  CommandLine line;
  if (args.empty()) {
    line.request = Request::kUsage;
    return line;
  }
  const auto find = [&page](const std::string& arg) -> const Option* {
    for (const OptionId id : page.options) {
      const Option& row = option(id);
      if (std::find(row.flags.begin(), row.flags.end(), arg) != row.flags.end()) return &row;
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Option* row = find(arg);
    if (!row) {
      if (!arg.empty() && arg[0] == '-') fail("Unknown option: " + arg);
      line.positional.push_back(arg);
      continue;
    }
    if (row->id == OptionId::kHelp || row->id == OptionId::kVersion) {
      line.request = row->id == OptionId::kHelp ? Request::kHelp : Request::kVersion;
      return line;
    }
    static const std::string kNoValue;
    if (row->value.empty()) {
      take({*row, arg, kNoValue});
      continue;
    }
    if (i + 1 >= args.size()) fail("Missing value for option " + arg);
    take({*row, arg, args[++i]});
  }
  return line;
}

int answer(const Page& page, Request request, std::ostream& out) {
  if (request == Request::kVersion) {
    out << page.program << " " << KINTREL_VERSION << "\n";
  } else {
    out << help_text(page);
  }
  return request == Request::kUsage ? 1 : 0;
}

int integer_option(const std::string& flag, const std::string& value) {
  if (const auto number = vorm::detail::parse_plain_int(value)) return *number;
  fail("Invalid value for " + flag + ": '" + value + "' (" +
       (vorm::detail::is_plain_integer(value) ? "out of range" : "expected an integer") + ")");
}

bool ProfileFileOptions::take(const GivenOption& given) {
  switch (given.option.id) {
    case OptionId::kCsv:
      csv_path = given.value;
      return true;
    case OptionId::kSvg:
      svg_path = given.value;
      return true;
    case OptionId::kXyz:
      xyz_path = given.value;
      return true;
    case OptionId::kHtml:
      html_path = given.value;
      return true;
    default:
      return false;
  }
}

bool ScanOptions::take(const GivenOption& given) {
  switch (given.option.id) {
    case OptionId::kSteps:
      steps = integer_option(given.flag, given.value);
      return true;
    case OptionId::kPrimary:
      primary = integer_option(given.flag, given.value);
      return true;
    case OptionId::kGrid:
      grid.push_back(given.value);
      return true;
    case OptionId::kGridSteps:
      grid_steps = integer_option(given.flag, given.value);
      return true;
    case OptionId::kFrame:
      frame = integer_option(given.flag, given.value);
      return true;
    case OptionId::kStructureJob:
      job = integer_option(given.flag, given.value);
      return true;
    default:
      return false;
  }
}

bool PathOptions::take(const GivenOption& given) {
  switch (given.option.id) {
    case OptionId::kFrom:
      from = integer_option(given.flag, given.value);
      break;
    case OptionId::kTo:
      to = integer_option(given.flag, given.value);
      break;
    default:
      return false;
  }
  if (flag.empty()) flag = given.flag;
  return true;
}

void ScanOptions::check_grid() const {
  if (grid_steps && grid.empty()) fail("--grid-steps is given without --grid");
}

double number_option(const std::string& flag, const std::string& value) {
  double number = 0.0;
  bool rangeError = false;
  if (vorm::detail::is_decimal_number(value) &&
      vorm::detail::parse_whole_double(value, number, rangeError) && !rangeError) {
    return number;
  }
  fail("Invalid value for " + flag + ": '" + value + "' (" +
       (vorm::detail::is_decimal_number(value) ? "out of range" : "expected a number") + ")");
}

std::string with_flag(const vorm::scan::RequestError& error, const Page& page) {
  std::string message = error.what();
  const std::string& argument = error.argument();
  if (argument.empty()) return message;
  for (const OptionId id : page.options) {
    const Option& row = option(id);
    if (row.argument != argument) continue;
    for (std::size_t at = message.find(argument); at != std::string::npos;
         at = message.find(argument, at + 1)) {
      const std::size_t end = at + argument.size();
      if ((at == 0 || !is_word_char(message[at - 1])) &&
          (end == message.size() || !is_word_char(message[end]))) {
        return message.replace(at, argument.size(), row.flags.front());
      }
    }
  }
  return message;
}

std::string single_line(const std::string& message) {
  std::string line;
  line.reserve(message.size());
  for (const char c : message) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\0') {
      line += "\\0";
    } else {
      line += c;
    }
  }
  return line;
}

std::string error_line(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "not enough memory";
  return single_line(failure.what());
}

}  // namespace kintrel
