// The option table and the rules every program parses its command line by: flags as
// written, values taken whatever they are, later options winning, -h, --help and --version
// wherever they stand, the help printed from the table, and the library's argument names
// turned into the flags that set them.
#include "tool/options.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tool/kintrel.hpp"
#include "tool/preview_cli.hpp"
#include "tool/profile_cli.hpp"

namespace {

using kintrel::OptionId;
using kintrel::Request;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

/// A program that takes an integer, a value that is a file, a switch, a synonym the help
/// leaves out, and the help and version.
const kintrel::Page& testPage() {
  static const kintrel::Page page = {
      "prog",
      "prog - a test\n\n",
      "Options:",
      {OptionId::kSteps, OptionId::kSnippetOut, OptionId::kDebug, OptionId::kStepUnits,
       OptionId::kGicForm, OptionId::kRelative, OptionId::kHelp, OptionId::kVersion},
      "\nExample:\n  prog x\n",
  };
  return page;
}

struct ParseCase {
  std::vector<std::string> args;
  Request request;
  std::vector<std::string> taken;  // "FLAG=VALUE" in the order taken
  std::vector<std::string> positional;
  const char* error;  // the message when the command line is refused, else nullptr
};

const ParseCase kParseCases[] = {
    {{}, Request::kUsage, {}, {}, nullptr},
    {{"-h"}, Request::kHelp, {}, {}, nullptr},
    {{"--help"}, Request::kHelp, {}, {}, nullptr},
    {{"--version"}, Request::kVersion, {}, {}, nullptr},
    // Anywhere, and nothing after them is looked at.
    {{"a", "--steps", "4", "-h", "--bogus", "--steps"},
     Request::kHelp,
     {"--steps=4"},
     {"a"},
     nullptr},
    {{"a", "--version", "--steps", "x"}, Request::kVersion, {}, {"a"}, nullptr},
    // What comes before them is.
    {{"--bogus", "-h"}, Request::kRun, {}, {}, "Unknown option: --bogus"},
    {{"--steps", "x", "--help"},
     Request::kRun,
     {},
     {},
     "Invalid value for --steps: 'x' (expected an integer)"},
    // Options and arguments mix in any order; every option is taken, in order.
    {{"--steps", "4", "a", "--debug", "b", "--steps", "6"},
     Request::kRun,
     {"--steps=4", "--debug=", "--steps=6"},
     {"a", "b"},
     nullptr},
    // A value is the next argument whatever it is.
    {{"--snippet-out", "--debug", "a"}, Request::kRun, {"--snippet-out=--debug"}, {"a"}, nullptr},
    {{"--steps", "-h"},
     Request::kRun,
     {},
     {},
     "Invalid value for --steps: '-h' (expected an integer)"},
    {{"--snippet-out", ""}, Request::kRun, {"--snippet-out="}, {}, nullptr},
    {{"a", "--steps"}, Request::kRun, {}, {"a"}, "Missing value for option --steps"},
    {{"--snippet-out"}, Request::kRun, {}, {}, "Missing value for option --snippet-out"},
    // A synonym the help leaves out is an option all the same.
    {{"--step-units", "bohr"}, Request::kRun, {"--step-units=bohr"}, {}, nullptr},
    // Flags as written, and only the page's.
    {{"--steps=5"}, Request::kRun, {}, {}, "Unknown option: --steps=5"},
    {{"--Steps", "5"}, Request::kRun, {}, {}, "Unknown option: --Steps"},
    {{"-1-2"}, Request::kRun, {}, {}, "Unknown option: -1-2"},
    {{"-"}, Request::kRun, {}, {}, "Unknown option: -"},
    {{"--csv", "a.csv"}, Request::kRun, {}, {}, "Unknown option: --csv"},
    {{"a", "--", "b"}, Request::kRun, {}, {"a"}, "Unknown option: --"},
    // Anything else is an argument, an empty one too.
    {{"", "1-2", "x-"}, Request::kRun, {}, {"", "1-2", "x-"}, nullptr},
};

TEST(CommandLine, FollowsTheRulesOfEveryProgram) {
  for (const ParseCase& c : kParseCases) {
    std::string trace;
    for (const auto& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    std::vector<std::string> taken;
    const auto take = [&taken](const kintrel::GivenOption& given) {
      if (given.option.id == OptionId::kSteps)
        (void)kintrel::integer_option(given.flag, given.value);
      taken.push_back(given.flag + "=" + given.value);
    };
    kintrel::CommandLine line;
    std::string error;
    try {
      line = kintrel::parse_command_line(testPage(), c.args, take);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error ? c.error : "");
    EXPECT_EQ(taken, c.taken);
    if (c.error) continue;
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.positional, c.positional);
  }
}

TEST(CommandLine, AnswersHelpAndVersionWithTheirStatus) {
  const std::string help = kintrel::help_text(testPage());
  const struct {
    Request request;
    std::string out;
    int status;
  } cases[] = {
      {Request::kUsage, help, 1},
      {Request::kHelp, help, 0},
      {Request::kVersion, std::string("prog ") + VORM_VERSION + "\n", 0},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(kintrel::answer(testPage(), c.request, out), c.status);
    EXPECT_EQ(out.str(), c.out);
  }
}

// Flags and value from column 2, help lines from column 24 (at least two blanks after the
// longest label), continuation lines below the first, the synonym left out.
TEST(OptionHelp, IsPrintedFromTheTable) {
  EXPECT_EQ(
      kintrel::help_text(testPage()),
      "prog - a test\n"
      "\n"
      "Options:\n"
      "  --steps N             Number of scan steps (default: 10)\n"
      "  --snippet-out FILE    Write GIC block to FILE\n"
      "  --debug               Write debug trajectory XYZ to STEM.kintrel.debug.xyz in the\n"
      "                        current directory (STEM: the structure's file name without\n"
      "                        its extension)\n"
      "  --gic-form FORM       How the block writes its numbers: converted (default: every\n"
      "                        number in Angstrom or degrees, bonds and angles defined with\n"
      "                        their conversion factor), bohr (bohr and radians) or angstrom\n"
      "  --relative first|min  Relative energies from the first point (default) or the lowest\n"
      "  -h, --help            Show this help\n"
      "  --version             Show the version\n"
      "\n"
      "Example:\n"
      "  prog x\n");
}

// One row per option, and on each program's page each flag in one row only, so that no
// option shadows another (two programs may give one flag their own meanings: --job).
TEST(OptionTable, HasOneRowPerOptionAndEveryFlagOncePerPage) {
  for (int id = static_cast<int>(OptionId::kHelp); id <= static_cast<int>(OptionId::kTimeout);
       ++id) {
    const kintrel::Option& row = kintrel::option(static_cast<OptionId>(id));
    SCOPED_TRACE(row.flags.front());
    EXPECT_EQ(static_cast<int>(row.id), id);
    for (const auto& flag : row.flags) EXPECT_EQ(flag.rfind('-', 0), 0u);
  }
  for (const kintrel::Page* page : {&kintrel::kintrel_page(), &kintrel::profile::profile_page(),
                                    &kintrel::preview::preview_page()}) {
    SCOPED_TRACE(page->program);
    std::set<std::string> flags;
    for (const OptionId id : page->options) {
      for (const auto& flag : kintrel::option(id).flags) {
        EXPECT_TRUE(flags.insert(flag).second) << flag;
      }
    }
  }
}

TEST(OptionValue, IntegersUseTheirWholeTextWithinInt) {
  const std::pair<const char*, int> numbers[] = {
      {"5", 5}, {"+7", 7}, {"011", 11}, {"-3", -3}, {"2147483647", 2147483647}};
  for (const auto& [text, value] : numbers) {
    EXPECT_EQ(kintrel::integer_option("--steps", text), value) << text;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"2.5", "Invalid value for --job: '2.5' (expected an integer)"},
      {"", "Invalid value for --job: '' (expected an integer)"},
      {" 7", "Invalid value for --job: ' 7' (expected an integer)"},
      {"10x", "Invalid value for --job: '10x' (expected an integer)"},
      {"2147483648", "Invalid value for --job: '2147483648' (out of range)"},
      {"-99999999999", "Invalid value for --job: '-99999999999' (out of range)"},
  };
  for (const auto& [text, message] : refused) {
    EXPECT_THAT([text = text] { (void)kintrel::integer_option("--job", text); },
                ThrowsMessage<std::runtime_error>(StrEq(message)))
        << text;
  }
}

// The library names the argument at fault; each program shows the flag that sets it, and
// only where the argument stands as a word of its own.
TEST(OptionFlags, ReplaceTheArgumentTheLibraryNames) {
  const kintrel::Page& kintrel = kintrel::kintrel_page();
  const kintrel::Page& profile = kintrel::profile::profile_page();
  const struct {
    const kintrel::Page* page;
    const char* message;
    const char* argument;
    const char* shown;
  } cases[] = {
      {&kintrel, "steps must be > 0", "steps", "--steps must be > 0"},
      {&kintrel, "primary out of range", "primary", "--primary out of range"},
      {&kintrel, "Invalid value for step_units: 'au' (expected angstrom or bohr)", "step_units",
       "Invalid value for --step-units: 'au' (expected angstrom or bohr)"},
      {&kintrel, "Invalid value for gic_form: 'x' (expected converted, bohr or angstrom)",
       "gic_form", "Invalid value for --gic-form: 'x' (expected converted, bohr or angstrom)"},
      {&kintrel, "frame 9 out of range", "frame", "--frame 9 out of range"},
      {&kintrel, "cannot replace_scan here", "replace_scan", "cannot --replace-scan here"},
      // The first whole word only.
      {&kintrel, "nsteps, steps_2 and steps, then steps", "steps",
       "nsteps, steps_2 and --steps, then steps"},
      {&kintrel, "use fewer steps", "", "use fewer steps"},
      {&kintrel, "nothing named here", "steps", "nothing named here"},
      // An argument no option of the page sets stays as the library says it.
      {&kintrel, "give the job's input with template_job", "template_job",
       "give the job's input with --template"},
      {&profile, "Invalid value for gic_form: 'x'", "gic_form", "Invalid value for gic_form: 'x'"},
      {&profile, "steps must be > 0", "steps", "steps must be > 0"},
      {&profile,
       "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which its "
       "output does not give per atom; give the job's input with template_job",
       "template_job",
       "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which its "
       "output does not give per atom; give the job's input with --template"},
      {&profile, "The template has 3 atoms, the output 4", "template_job",
       "The template has 3 atoms, the output 4"},
      // kintrel-profile's job of an output is the structure's job of kintrel's page.
      {&profile, "job 3 out of range: two_jobs.log has 2 jobs", "job",
       "--job 3 out of range: two_jobs.log has 2 jobs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(kintrel::with_flag(vorm::scan::RequestError(c.message, c.argument), *c.page),
              c.shown);
  }
}

// kintrel-preview's options: the xtb runner's arguments and kintrel's, as kintrel names them.
TEST(OptionFlags, ReplaceTheXtbRunnersArguments) {
  const kintrel::Page& preview = kintrel::preview::preview_page();
  const std::pair<const char*, const char*> cases[][2] = {
      {{"steps must be > 0", "steps"}, {"--steps must be > 0", ""}},
      {{"job 3 out of range: a.gjf has 1 job", "job"},
       {"--job 3 out of range: a.gjf has 1 job", ""}},
      {{"Invalid value for method: 'x' (expected gfn2, gfn1 or gfnff)", "method"},
       {"Invalid value for --method: 'x' (expected gfn2, gfn1 or gfnff)", ""}},
      {{"force_constant must be > 0", "force_constant"}, {"--force-constant must be > 0", ""}},
      {{"threads must be > 0", "threads"}, {"--threads must be > 0", ""}},
      {{"xtb 'x' is not an executable program", "xtb"},
       {"--xtb 'x' is not an executable program", ""}},
      {{"multiplicity 2 does not fit 18 electrons (charge 0): an even count needs an odd "
        "multiplicity",
        "multiplicity"},
       {"--multiplicity 2 does not fit 18 electrons (charge 0): an even count needs an odd "
        "multiplicity",
        ""}},
      {{"the structure has 2001 atoms; GFN2 and GFN1 take at most 2000: use method gfnff",
        "method"},
       {"the structure has 2001 atoms; GFN2 and GFN1 take at most 2000: use --method gfnff", ""}},
      {{"timeout_seconds must be >= 0", "timeout"}, {"timeout_seconds must be >= 0", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0].first);
    EXPECT_EQ(kintrel::with_flag(vorm::scan::RequestError(c[0].first, c[0].second), preview),
              c[1].first);
  }
}

TEST(OptionValue, NumbersUseTheirWholeTextAndStayFinite) {
  const std::pair<const char*, double> numbers[] = {
      {"2", 2.0}, {"0.5", 0.5}, {"+1.5e1", 15.0}, {"-3", -3.0}, {".25", 0.25}};
  for (const auto& [text, value] : numbers) {
    EXPECT_EQ(kintrel::number_option("--force-constant", text), value) << text;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"abc", "Invalid value for --force-constant: 'abc' (expected a number)"},
      {"", "Invalid value for --force-constant: '' (expected a number)"},
      {"2x", "Invalid value for --force-constant: '2x' (expected a number)"},
      {"inf", "Invalid value for --force-constant: 'inf' (expected a number)"},
      {"nan", "Invalid value for --force-constant: 'nan' (expected a number)"},
      {" 2", "Invalid value for --force-constant: ' 2' (expected a number)"},
      {"1e999", "Invalid value for --force-constant: '1e999' (out of range)"},
  };
  for (const auto& [text, message] : refused) {
    EXPECT_THAT([text = text] { (void)kintrel::number_option("--force-constant", text); },
                ThrowsMessage<std::runtime_error>(StrEq(message)))
        << text;
  }
}

TEST(OptionMessages, StayOnOneLine) {
  EXPECT_EQ(kintrel::single_line("a\nb\r\nc"), "a\\nb\\r\\nc");
  EXPECT_EQ(kintrel::single_line("plain"), "plain");
}

}  // namespace
