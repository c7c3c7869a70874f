// kintrel-preview as users run it: the real binary, with scripts standing in for xtb in each
// way a run can go wrong, and with the real xtb where it is installed.
#include "tool/preview_cli.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/process.hpp"
#include "support/fake_xtb.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace fs = std::filesystem;
using vorm_test::EnvGuard;
using vorm_test::readFile;
using vorm_test::RunResult;
using vorm_test::sourcePath;
using vorm_test::TempDir;
using vorm_test::writeFile;

// Each test runs the built binary rather than the library, so exit status, standard output and
// standard error are checked exactly as a user sees them; `cwd` is passed on to runProgram
// unchanged.
RunResult runPreview(const std::vector<std::string>& args, const std::string& cwd = "") {
  return vorm_test::runProgram(KINTREL_PREVIEW_PATH, args, cwd);
}

// These fixtures are read in place from the source tree, so any message that names them shows the
// full path returned by sourcePath rather than a bare file name.
const std::string kSn2 = sourcePath("examples/sn2_reactant.gjf");
const std::string kPeroxide = sourcePath("examples/hydrogen_peroxide.gjf");
const std::string kCharges = sourcePath("tests/fixtures/tool/water_charges.chg");

// Counts occurrences of `what` in `text`, including overlapping ones, because each search resumes
// one character after the last match rather than after its end. For example, count("aaa", "aa") is
// 2.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Checks whether `xtb` can be found on the search path; the tests that need the real program skip
// themselves when this is false.
bool hasXtb() { return vorm::runner::find_program("xtb", vorm::runner::search_path()).has_value(); }

/// Each test's runs keep their temporary files in a directory of the test (TMPDIR), where
/// what a run leaves can be seen, and use scripts standing in for xtb.
class Preview : public ::testing::Test {
 protected:
  // Members are built in declaration order (temp_, work_, then tmpdir_), so the temporary
  // directory exists before TMPDIR is pointed at it. Every run in the test then leaves its
  // temporary files in temp_, where left() can see them. The h2.xyz written here holds two
  // hydrogens 0.74 apart, with a comment line that gives charge 0 and multiplicity 1.
  Preview() : tmpdir_("TMPDIR") {
    tmpdir_.set(temp_.path().string());
    writeFile(work_.file("h2.xyz"), "2\n0 1 hydrogen\nH 0 0 0\nH 0 0 0.74\n");
  }

  /// A stand-in for xtb: writes `trajectory` as xtbscan.log and `output` on standard output,
  /// runs `tail` and exits with `status`.
  std::string fake(const std::string& trajectory, const std::string& output, int status = 0,
                   const std::string& tail = "") {
    // Scripts are numbered xtb1, xtb2, … so that several fakes made in one test get separate
    // files. This matters because the case tables build all their scripts before any of them runs.
    const std::string path = work_.file("xtb" + std::to_string(++count_));
    std::string body = "#!/bin/sh\n";
    // The quoted 'END' delimiter keeps the shell from expanding `$` or backticks in the trajectory
    // text. The text must end in a newline so that END sits on its own line. An empty trajectory
    // writes no xtbscan.log at all.
    if (!trajectory.empty()) body += "cat > xtbscan.log <<'END'\n" + trajectory + "END\n";
    // The output is always printed, even when empty. `tail` runs after it and before the exit, so
    // a tail that kills the shell, sleeps or execs decides how the run ends, and `status` is
    // reached only if the tail returns.
    body += "cat <<'END'\n" + output + "END\n" + tail + "exit " + std::to_string(status) + "\n";
    writeFile(path, body);
    // Setting owner_all replaces the file's permissions with read, write and execute for the owner
    // only, which makes the script runnable as `--xtb`.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Lists every entry in the directory used as TMPDIR. After a clean run it must be empty; after
  // an xtb failure it must hold exactly the kept log that the error message names.
  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Runs with work_ as the working directory, so relative names such as h2.xyz and output files
  // like grid.csv resolve there.
  RunResult run(const std::vector<std::string>& args) {
    return runPreview(args, work_.path().string());
  }

  /// Ctrl-C to the preview started as `pid` in the work directory: it exits with status 130
  /// within `seconds`, says only that it was interrupted, and leaves nothing behind.
  void interruptAndExpectNothingLeft(pid_t pid, double seconds) {
    // The clock starts before the signal is sent, so `took` covers the preview's whole shutdown up
    // to the moment it is reaped.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    // waitpid blocks until the preview exits; if it never ends on SIGINT, the test hangs here
    // rather than failing on the time limit.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // Status 130 is the shell convention for a process that stopped on SIGINT: 128 plus the signal
    // number 2. The preview must exit with it normally rather than die from the signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_LT(took, seconds);
    // start() sent the child's stdout and stderr to these files in the work directory. A single
    // line on stderr and an empty stdout mean no partial table was printed.
    EXPECT_EQ(readFile(work_.file("stderr")), "kintrel-preview: interrupted\n");
    EXPECT_EQ(readFile(work_.file("stdout")), "");
    EXPECT_TRUE(left().empty());
  }

  // The directory the preview sees as TMPDIR; it holds only what the preview itself leaves behind.
  TempDir temp_;
  // The working directory for runs, holding input structures, fake xtb scripts, output files and
  // the redirected stdout and stderr.
  TempDir work_;
  // Sets TMPDIR to temp_ for the lifetime of the fixture.
  EnvGuard tmpdir_;
  // Numbers the scripts made by fake(); it starts at 0, so the first script is xtb1.
  int count_ = 0;
};

/// xtb's trajectory of H2 at the given bond lengths and energies.
std::string h2Trajectory(const std::vector<std::string>& lengths,
                         const std::vector<std::string>& energies) {
  // Builds one XYZ frame per length: the atom count, a comment line carrying the energy, then two
  // hydrogens along z. `energies` must have at least as many entries as `lengths`, because it is
  // indexed by the same i. For example, {"0.74"} with {"-1.1"} gives a single frame, which is one
  // short of the three points that `--steps 2` expects.
  std::string text;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    text +=
        "2\n energy: " + energies[i] + " xtb: 6.5.1 (unknown)\nH 0 0 0\nH 0 0 " + lengths[i] + "\n";
  }
  return text;
}

// One optimisation block. In the shown tests the fake's output holds one more block than there are
// scan points. A "final structure:" line without the CONVERGED line before it is what marks a
// point as not converged.
const std::string kConverged =
    "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 3 ITERATIONS ***\n final structure:\n";

TEST_F(Preview, PrintsUsageAndVersion) {
  // With no arguments at all, the usage text still goes to stdout, but the status is 1.
  const auto none = runPreview({});
  EXPECT_EQ(none.status, 1);
  // An rfind at position 0 that returns 0 is a starts-with check on the first line of the usage.
  EXPECT_EQ(none.out.rfind("kintrel-preview - the coupled scan kintrel plans, run in seconds with "
                           "xtb\n",
                           0),
            0u);
  EXPECT_EQ(count(none.out,
                  "\nUsage:\n  kintrel-preview <structure.{gjf,com,xyz,log,out}> "
                  "<a-b[=target]> [c-d[=target] ...] [options]\n"),
            1u);
  for (const char* row :
       {"--steps N",        "--primary K",    "--grid SPEC",        "--grid-steps M",
        "--frame N",        "--job K",        "--method METHOD",    "--charge Q",
        "--multiplicity M", "--solvent NAME", "--force-constant K", "--threads N",
        "--jobs K",         "--csv FILE",     "--svg FILE",         "--xyz FILE",
        "--keep DIR",       "--xtb PATH",     "-h, --help",         "--version"}) {
    // Each option row is matched with a leading newline, two spaces of indentation and a trailing
    // space. A row that is missing, repeated or indented differently therefore fails, and the row
    // name is reported.
    EXPECT_EQ(count(none.out, "\n  " + std::string(row) + " "), 1u) << row;
  }
  // The timeout is for tests only.
  EXPECT_EQ(count(none.out, "--timeout"), 0u);
  // --help wins over everything on the line: the structure and bond before it are not checked, and
  // the unknown option after it is not rejected.
  const auto help = runPreview({"h2.xyz", "1-2", "--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, none.out);
  const auto version = runPreview({"--version"});
  EXPECT_EQ(version.status, 0);
  // VORM_VERSION comes from the build, so the test follows whatever version is configured.
  EXPECT_EQ(version.out, std::string("kintrel-preview ") + VORM_VERSION + "\n");
}

TEST_F(Preview, FailsWithOneLineBeforeXtbRunsWhereItCan) {
  // "$0" is the script's own path, so any run of this fake leaves a file named <script>.ran. The
  // check after the loop uses that file to prove that no case reached xtb.
  const std::string xtb = fake("", "", 0, "touch \"$0.ran\"\n");
  // The third atom, Bq, is the one the expected message rejects as a ghost or dummy atom.
  writeFile(work_.file("ghost.xyz"), "3\n0 1\nH 0 0 0\nH 0 0 0.74\nBq 0 0 3\n");
  // Point charges follow the geometry after a blank line, matching the "charge" keyword in the
  // route line.
  writeFile(work_.file("charges.gjf"),
            "# hf/sto-3g charge\n\nwith point charges\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n"
            "3.0 0.0 0.0 -0.5\n\n");
  // Builds 2001 helium atoms 3 apart along z, one more than the 2000 that the expected message
  // allows for GFN2 and GFN1.
  std::string helium = "2001\n0 1\n";
  for (int i = 0; i < 2001; ++i) helium += "He 0 0 " + std::to_string(3 * i) + "\n";
  writeFile(work_.file("helium.xyz"), helium);
  // An empty directory that stands in for PATH later in the test, so that looking up xtb finds
  // nothing.
  fs::create_directory(work_.path() / "empty");
  // From the messages below, the chain has at least three atoms and bonds 1-2 and 2-3. With
  // default steps its grid has 121 points (11 × 11), and with --grid-steps 2 it has 33 (11 × 3).
  // In both, N steps give N+1 values.
  writeFile(work_.file("chain.xyz"), vorm_test::chainXyz());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "Unknown option: --bogus"},
      {{"h2.xyz", "--steps"}, "Missing value for option --steps"},
      {{"--steps", "4"}, "Missing structure file"},
      {{"h2.xyz"}, "No scan bonds provided"},
      {{"h2.xyz", "1-2=1.0", "--steps", "0"}, "--steps must be > 0"},
      {{"h2.xyz", "1-2=1.0", "--primary", "2"}, "--primary out of range"},
      {{"h2.xyz", "1-2-3"}, "Angle and dihedral specifications need a target: 1-2-3"},
      {{"h2.xyz", "1-2=1.0", "2-1=0.9"}, "Coordinate 1-2 is given twice"},
      {{"h2.xyz", "1-2=1.0", "--method", "gfn0"},
       "Invalid value for --method: 'gfn0' (expected gfn2, gfn1 or gfnff)"},
      {{"h2.xyz", "1-2=1.0", "--charge", "x"},
       "Invalid value for --charge: 'x' (expected an integer)"},
      {{"h2.xyz", "1-2=1.0", "--force-constant", "abc"},
       "Invalid value for --force-constant: 'abc' (expected a number)"},
      {{"h2.xyz", "1-2=1.0", "--force-constant", "1e999"},
       "Invalid value for --force-constant: '1e999' (out of range)"},
      {{"h2.xyz", "1-2=1.0", "--force-constant", "0"}, "--force-constant must be > 0"},
      {{"h2.xyz", "1-2=1.0", "--threads", "0"}, "--threads must be > 0"},
      {{"h2.xyz", "1-2=1.0", "--jobs", "0"}, "--jobs must be > 0"},
      {{"h2.xyz", "1-2=1.0", "--jobs", "two"},
       "Invalid value for --jobs: 'two' (expected an integer)"},
      {{"h2.xyz", "1-2=1.0", "--grid-steps", "3"}, "--grid-steps is given without --grid"},
      {{"h2.xyz", "1-2=1.0", "--grid", "2-1=0.9"},
       "--grid scans 2-1, the coordinate the first axis scans (1-2); the two axes must scan "
       "different coordinates"},
      {{"chain.xyz", "1-2=1.0", "--grid", "2-3=1.8", "--grid-steps", "0"},
       "--grid-steps must be > 0"},
      {{"chain.xyz", "1-2=1.0", "2-3=1.8", "--grid", "1-3=3.0", "--grid", "3-2=1.6"},
       "--grid coordinate 3-2 is the first axis's coordinate 2-3; a coordinate belongs to one "
       "axis"},
      {{"chain.xyz", "1-2=1.0", "--grid", "2-3=1.5", "--xtb", xtb},
       "Grid primary bond (atoms 2-3) already at target length 1.5"},
      {{"chain.xyz", "1-2=1.0", "--grid", "2-3=1.8", "--from", "122", "--xtb", xtb},
       "--from 122 is no point of the grid (its points are numbered 1 to 121)"},
      {{"chain.xyz", "1-2=1.0", "--grid", "2-3=1.8", "--grid-steps", "2", "--to", "0", "--xtb",
        xtb},
       "--to 0 is no point of the grid (its points are numbered 1 to 33)"},
      {{"chain.xyz", "1-2=1.0", "--to", "3", "--from", "1", "--xtb", xtb},
       "--to is for a scan of two coordinates at once (a grid): give its second axis with "
       "--grid"},
      {{"chain.xyz", "1-2=1.0", "--grid", "2-3=1.8", "--from", "x"},
       "Invalid value for --from: 'x' (expected an integer)"},
      {{"h2.xyz", "1-2=1.0", "--multiplicity", "0"}, "--multiplicity must be > 0"},
      {{"h2.xyz", "1-2=1.0", "--solvent", "-x"},
       "Invalid value for --solvent: '-x' (expected a solvent name such as water)"},
      {{"h2.xyz", "1-2=1.0", "--xtb", "/no/such/xtb"},
       "--xtb '/no/such/xtb' is not an executable program"},
      {{"missing.xyz", "1-2=1.0", "--xtb", xtb}, "No such file: missing.xyz"},
      {{"h2.xyz", "1-2=1.0", "--frame", "2", "--xtb", xtb},
       "--frame 2 out of range: h2.xyz has 1 frame"},
      {{kPeroxide, "2-3=1.5", "--job", "2", "--xtb", xtb},
       "--job 2 out of range: " + kPeroxide + " has 1 job"},
      {{"h2.xyz", "1-3=1.0", "--xtb", xtb},
       "Atom index out of range: 1-3 (the structure has 2 atoms)"},
      {{"h2.xyz", "1-2=0.74", "--xtb", xtb},
       "Primary bond (atoms 1-2) already at target length 0.74"},
      {{"ghost.xyz", "1-2=1.0", "--xtb", xtb},
       "atom 3 is a ghost or dummy atom (Bq); xtb takes real atoms only"},
      {{"charges.gjf", "1-2=1.0", "--xtb", xtb},
       "the job adds point charges (Charge), which the preview cannot take"},
      {{"helium.xyz", "1-2=4.0", "--xtb", xtb},
       "the structure has 2001 atoms; GFN2 and GFN1 take at most 2000: use --method gfnff"},
      {{"h2.xyz", "1-2=1.0", "--multiplicity", "2", "--xtb", xtb},
       "--multiplicity 2 does not fit 2 electrons (charge 0): an even count needs an odd "
       "multiplicity"},
      {{"h2.xyz", "1-2=1.0", "--charge", "1", "--xtb", xtb},
       "multiplicity 1 does not fit 1 electrons (charge 1): an odd count needs an even "
       "multiplicity"},
      {{"h2.xyz", "1-2=1.0", "--charge", "2", "--xtb", xtb}, "--charge 2 leaves 0 electrons"},
      {{"h2.xyz", "1-2=1.0", "--csv", "h2.xyz", "--xtb", xtb},
       "--csv names the input file: h2.xyz"},
      {{"h2.xyz", "1-2=1.0", "--csv", "out", "--xyz", "./out", "--xtb", xtb},
       "--csv and --xyz name the same file: ./out"},
      {{"h2.xyz", "1-2=1.0", "--html", "h2.xyz", "--xtb", xtb},
       "--html names the input file: h2.xyz"},
      {{kCharges, "1-2=1.0", "--xtb", xtb},
       kCharges + " is a list of point charges (element, x, y, z, charge), which xtb cannot "
                  "take: give the atoms as XYZ"},
      {{"h2.xyz", "1-2=1.0", "--xtb", xtb, "--keep", "h2.xyz/kept"},
       "Cannot create directory: h2.xyz/kept"},
  };
  // Every case must fail in the same way: status 1, nothing on stdout, and exactly one line on
  // stderr prefixed with the program name. Cases that get past option parsing are still stopped
  // before xtb starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kintrel-preview: " + c.message + "\n");
  }
  // No case started xtb, and none left temporary files behind, even those that got as far as
  // reading the structure.
  EXPECT_FALSE(fs::exists(xtb + ".ran"));
  EXPECT_TRUE(left().empty());

  // Without xtb anywhere: the words, naming the option.
  EnvGuard path("PATH");
  // For the rest of the test, PATH holds only the empty directory. Because no --xtb is given, the
  // preview must fail to find xtb and say so.
  path.set(work_.file("empty"));
  const auto missing = run({"h2.xyz", "1-2=1.0"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "kintrel-preview: xtb not found: install it (Debian: apt-get install xtb) or give "
            "--xtb PATH\n");
}

TEST_F(Preview, ReportsXtbFailingAndKeepsItsLog) {
  // Each banner line is 72 '#' characters, framing the fatal error block that the fake prints on
  // stdout.
  const std::string rule(72, '#');
  // The expected message takes only the text after "-1- "; the "-2-" line does not appear in it.
  const std::string fatal = rule +
                            "\n[ERROR] Program stopped due to fatal error\n"
                            "-2- reading geometry input 'structure.xyz' failed\n"
                            "-1- Error: Cannot map symbol to atomic number\n" +
                            rule + "\n";
  struct Case {
    std::vector<std::string> extra;
    std::string program;
    std::string message;
  };
  // Each fake() call here makes its script while the table is built. The cases are: a fatal error
  // with status 1; a trajectory with no frame; one frame where three were due; the shell killing
  // itself with SIGKILL; and an exec'd sleep that the 0.3 s test timeout must end.
  const std::vector<Case> cases = {
      {{}, fake("", fatal, 1), "xtb failed: Error: Cannot map symbol to atomic number"},
      {{}, fake("not\nxyz\n", "", 0), "xtb's scan trajectory cannot be read: it holds no frame"},
      {{}, fake(h2Trajectory({"0.74"}, {"-1.1"}), "", 0), "xtb wrote 1 of 3 scan points"},
      {{}, fake("", "", 0, "kill -KILL $$\n"), "xtb was killed by SIGKILL"},
      {{"--timeout", "0.3"}, fake("", "", 0, "exec sleep 30\n"), "xtb did not finish in 0.3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // `--steps 2` from 0.74 to 1.0 asks for three points, which is why a one-frame trajectory
    // reports "1 of 3".
    std::vector<std::string> args = {"h2.xyz", "1-2=1.0", "--steps", "2", "--xtb", c.program};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // A failed run keeps exactly one entry in TMPDIR, the log the message points to. It is removed
    // so that the next case again expects a single entry.
    const std::vector<std::string> names = left();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(result.err, "kintrel-preview: " + c.message + "; see " + temp_.file(names[0]) + "\n");
    fs::remove(temp_.file(names[0]));
  }
}

TEST_F(Preview, WarnsThatACompressedOutputWasCutShortBeforeXtbRuns) {
  const std::string gz = readFile(sourcePath("tests/fixtures/g16_log/water_opt.log.gz"));
  // Keeps the first 60% of the compressed file, rounded down by integer division, so the gzip
  // stream ends before its trailer.
  writeFile(work_.file("cut.log.gz"), gz.substr(0, gz.size() * 6 / 10));
  const std::string rule(72, '#');
  const std::string fatal = rule +
                            "\n[ERROR] Program stopped due to fatal error\n"
                            "-1- Error: stopped by the test\n" +
                            rule + "\n";
  // The fake fails at once, so the run ends on xtb's failure. The warning about the cut file comes
  // first, showing that the input was read before xtb ran.
  const auto result = run({"cut.log.gz", "1-2=1.0", "--steps", "2", "--xtb", fake("", fatal, 1)});
  EXPECT_EQ(result.status, 1);
  const std::vector<std::string> names = left();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(result.err,
            "kintrel-preview: warning: cut.log.gz is a gzip file cut short: only its first 4223 "
            "bytes of text could be read\n"
            "kintrel-preview: xtb failed: Error: stopped by the test; see " +
                temp_.file(names[0]) + "\n");
}

TEST_F(Preview, WarnsAboutThePathAndMarksPointsThatDidNotConverge) {
  // Point 2 lags its target by 0.13 and its optimisation did not converge.
  const std::string output = kConverged + kConverged + " final structure:\n" + kConverged;
  const std::string xtb = fake(
      h2Trajectory({"0.740000", "0.740000", "1.000000"}, {"-1.17", "-1.168", "-1.15"}), output);
  // The comment line gives no charge and multiplicity, which is what triggers the first warning
  // below.
  writeFile(work_.file("bare.xyz"), "2\nhydrogen\nH 0 0 0\nH 0 0 0.74\n");
  // Targets run 0.74, 0.87, 1.0. Point 2 stays at 0.740, 0.130 short of 0.870. Relative energies
  // use point 1: (−1.168 + 1.17) × 627.5 ≈ 1.26 and (−1.15 + 1.17) × 627.5 ≈ 12.55. Because the
  // energies rise to the last point, no interior point is highest.
  const auto result = run({"bare.xyz", "1-2=1.0", "--steps", "2", "--xtb", xtb});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "point  RH1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.740     -1.17000000               0.00  yes\n"
            "    2  0.740     -1.16800000               1.26  no\n"
            "    3  1.000     -1.15000000              12.55  yes\n");
  EXPECT_EQ(result.err,
            "kintrel-preview: warning: the structure gives no charge and multiplicity; the "
            "preview assumes charge 0 and multiplicity 1\n"
            "kintrel-preview: warning: point 2: bond H1-H2 reached 0.740 Angstrom, 0.130 "
            "Angstrom from its target 0.870\n"
            "kintrel-preview: no interior energy maximum along the scan\n");
  EXPECT_TRUE(left().empty());
}

// An energy of exactly 0 comes from no calculation: as kintrel-profile does, the preview
// passes over it for the highest point and the relative energies, whose reference is the
// first point with an energy that can be used.
TEST_F(Preview, PassesOverAnEnergyOfZero) {
  // Each case places a zero energy at a different point and gives the table and highest-point line
  // expected for it.
  const struct {
    std::vector<std::string> energies;
    std::string table;
    std::string highest;
  } cases[] = {
      {{"-1.17", "-1.14", "0.0", "-1.15"},
       "    1  0.740     -1.17000000               0.00  yes\n"
       "    2  0.827     -1.14000000              18.83  yes\n"
       "    3  0.913               -                  -  yes\n"
       "    4  1.000     -1.15000000              12.55  yes\n",
       "highest interior point: 2 (RH1H2=0.827), 18.83 kcal/mol relative to point 1"},
      {{"0.0", "-1.17", "-1.14", "-1.15"},
       "    1  0.740               -                  -  yes\n"
       "    2  0.827     -1.17000000               0.00  yes\n"
       "    3  0.913     -1.14000000              18.83  yes\n"
       "    4  1.000     -1.15000000              12.55  yes\n",
       "highest interior point: 3 (RH1H2=0.913), 18.83 kcal/mol relative to point 2"},
  };
  // `--steps 3` gives four points spaced 0.26/3 apart. In the first case point 3 shows dashes and
  // point 2 is highest, (−1.14 + 1.17) × 627.5 ≈ 18.83 above point 1. In the second, point 1 is
  // skipped, point 2 becomes the reference, and point 3 is 18.83 above it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highest);
    const std::string xtb =
        fake(h2Trajectory({"0.740000", "0.826667", "0.913333", "1.000000"}, c.energies),
             kConverged + kConverged + kConverged + kConverged + kConverged);
    // Rewritten on each pass; each pass also gets a new fake script, because fake() numbers its
    // files.
    writeFile(work_.file("bare.xyz"), "2\nhydrogen\nH 0 0 0\nH 0 0 0.74\n");
    const auto result = run({"bare.xyz", "1-2=1.0", "--steps", "3", "--xtb", xtb});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "point  RH1H2  energy_hartree  relative_kcal_mol  converged\n" + c.table);
    EXPECT_THAT(result.err, ::testing::EndsWith("\nkintrel-preview: " + c.highest + "\n"));
  }
}

// Twenty warnings are shown and the rest counted, even when xtb then fails: the count comes
// before the failure's message.
TEST_F(Preview, ShowsTwentyWarningsAndCountsTheRest) {
  // 26 hydrogen atoms 1.6 A apart, each bond aimed at 0.3 A, below half its radii sum (0.62).
  std::string chain = "26\nchain\n";
  // The chain is written into the work directory under the same name as the first argument.
  std::vector<std::string> args = {"chain.xyz"};
  // Atoms are 1.6 apart along x. Each of the 25 bonds 1-2 … 25-26 is given the target 0.3.
  for (int i = 0; i < 26; ++i) chain += "H " + std::to_string(1.6 * i) + " 0 0\n";
  for (int i = 1; i <= 25; ++i)
    args.push_back(std::to_string(i) + "-" + std::to_string(i + 1) + "=0.3");
  writeFile(work_.file("chain.xyz"), chain);
  // This fake prints nothing and exits 1, so the run ends in an xtb failure after all the
  // warnings.
  args.insert(args.end(), {"--xtb", fake("", "", 1)});
  const auto result = run(args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // A warning for each bond, then the one about the charge the structure does not give: the
  // first twenty bonds are shown, the last five and the charge counted.
  std::string expected;
  for (int i = 1; i <= 20; ++i) {
    expected += "kintrel-preview: warning: bond " + std::to_string(i) + "-" +
                std::to_string(i + 1) +
                " has the target 0.3 Angstrom, below half the sum of its covalent radii (0.62 "
                "Angstrom)\n";
  }
  // The 25 bond warnings plus the charge warning make 26. Twenty are shown, so the count line
  // reports 6.
  expected += "kintrel-preview: warning: ... and 6 more warnings\n";
  EXPECT_EQ(result.err.substr(0, expected.size()), expected);
  // rfind starting at expected.size() returns that position only if the failure line begins right
  // after the count line.
  EXPECT_EQ(result.err.rfind("kintrel-preview: xtb failed", expected.size()), expected.size())
      << result.err;
  // 22 lines: twenty warnings, the count line and the failure line.
  EXPECT_EQ(count(result.err, "\n"), 22u) << result.err;
  // remove_all, because whatever the failed run kept is removed whether it is a file or a
  // directory.
  for (const std::string& name : left()) fs::remove_all(temp_.file(name));
}

// A progress line on a terminal only, rewritten in place and wiped before anything else.
TEST_F(Preview, ShowsProgressOnlyWhenAskedTo) {
  // A frame with its final bond length left off; each printf below appends one length to make a
  // whole frame.
  const std::string frame = "2\n energy: -1.1 xtb: 6.5.1\nH 0 0 0\nH 0 0 ";
  // The tail grows xtbscan.log one frame at a time, pausing 0.3 s between frames, so the preview
  // can see and report a partly written trajectory.
  const std::string tail = "printf '" + frame + "0.74\\n' > xtbscan.log\nsleep 0.3\n" + "printf '" +
                           frame + "0.87\\n' >> xtbscan.log\nsleep 0.3\n" + "printf '" + frame +
                           "1.0\\n' >> xtbscan.log\n";
  // There is no trajectory argument, so xtbscan.log comes only from the tail. Four blocks cover
  // the three points plus one.
  const std::string xtb = fake("", kConverged + kConverged + kConverged + kConverged, 0, tail);
  // run_preview runs inside the test process and resolves h2.xyz against the process's working
  // directory, so the directory is changed to work_ for this test.
  vorm_test::CwdGuard cwd;
  cwd.change(work_.path());
  std::ostringstream out;
  std::ostringstream err;
  // Progress is switched on here directly, since err is a string stream and not a terminal.
  kintrel::preview::Controls controls;
  controls.progress = true;
  ASSERT_EQ(kintrel::preview::run_preview({"h2.xyz", "1-2=1.0", "--steps", "2", "--xtb", xtb}, out,
                                          err, controls),
            0);
  const std::string shown = err.str();
  // Progress lines begin with a carriage return, so each one overwrites the last on a terminal.
  EXPECT_NE(shown.find("\rkintrel-preview: xtb: 1 of 3 points, "), std::string::npos) << shown;
  // The last progress line is wiped by blanks before the closing line.
  const std::size_t closing = shown.find("kintrel-preview: no interior energy maximum");
  ASSERT_NE(closing, std::string::npos) << shown;
  ASSERT_GT(closing, 0u);
  // The closing line follows a '\r'. Before that, the span back to the previous '\r' must be all
  // spaces, which wipes the last progress line.
  EXPECT_EQ(shown[closing - 1], '\r');
  const std::size_t blanks = shown.rfind('\r', closing - 2);
  EXPECT_EQ(shown.substr(blanks + 1, closing - 2 - blanks), std::string(closing - 2 - blanks, ' '));

  std::ostringstream quiet;
  // The same script and the same `out` stream are reused, but stderr goes to a new stream that
  // must contain no carriage return at all.
  controls.progress = false;
  ASSERT_EQ(kintrel::preview::run_preview({"h2.xyz", "1-2=1.0", "--steps", "2", "--xtb", xtb}, out,
                                          quiet, controls),
            0);
  EXPECT_EQ(quiet.str().find('\r'), std::string::npos);
}

/// The process `pid` is gone: no process, or one that only waits to be reaped.
void expectGone(const std::string& pid) {
  // If the stat file cannot be read, there is no such process and nothing is checked.
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string state;
  if (std::getline(stat, state)) {
    // The state field follows the command name's closing parenthesis and a space. rfind is used
    // because the name itself may contain ')' or spaces. 'Z' marks a zombie.
    EXPECT_EQ(state[state.rfind(')') + 2], 'Z') << state;
  }
}

/// Starts the program without waiting for it; its output goes to files in `dir`.
pid_t start(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
  // fork returns −1 on failure, which callers catch with ASSERT_GT.
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, exit status 126 marks a failure to set up the directory or the output files.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    // These relative names resolve inside `dir`, because chdir has already run.
    const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    // execv does not search PATH, so `program` must be a path. It is also passed as argv[0].
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv failed.
    _exit(127);
  }
  return pid;
}

TEST_F(Preview, EndsXtbAndRemovesItsDirectoryOnCtrlC) {
  // xtb at work: it says where and who it is, then works on.
  const std::string xtb =
      fake("", "", 0, "pwd > \"$0.cwd\"\necho $$ > \"$0.pid\"\nexec sleep 60\n");
  // The preview is started without waiting, so it can be interrupted while xtb is still running.
  const pid_t pid = start(KINTREL_PREVIEW_PATH, {"h2.xyz", "1-2=1.0", "--xtb", xtb}, work_);
  ASSERT_GT(pid, 0);
  // Polls for up to 500 × 10 ms = 5 s for the fake to report.
  for (int i = 0; i < 500 && !fs::exists(xtb + ".pid"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The pause gives the script time to reach its exec after writing the PID file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(xtb + ".pid"));
  std::string cwd = readFile(xtb + ".cwd");
  // Trailing newlines are stripped so the text can be used as a path and as a /proc entry name.
  cwd.erase(cwd.find_last_not_of('\n') + 1);
  std::string xtbPid = readFile(xtb + ".pid");
  xtbPid.erase(xtbPid.find_last_not_of('\n') + 1);
  // While xtb runs, its working directory exists; the test then expects Ctrl-C to remove it.
  EXPECT_TRUE(fs::exists(cwd));

  interruptAndExpectNothingLeft(pid, 1.0);
  EXPECT_FALSE(fs::exists(cwd)) << cwd;
  expectGone(xtbPid);
}

/// A stand-in for xtb on the chain of three hydrogens, in the test's directory.
std::string chainFake(const TempDir& dir, const std::string& name, const std::string& behaviour) {
  // chainXtbScript builds the whole script around `behaviour`; the snippets passed in the tests
  // below are Python.
  const std::string path = dir.file(name);
  writeFile(path, vorm_test::chainXtbScript(behaviour));
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST_F(Preview, ShowsAGridsProgressByColumnRowsAndPoints) {
  writeFile(work_.file("chain.xyz"), vorm_test::chainXyz());
  // Every xtb run in this fake takes at least 0.3 s, so progress lines are seen between runs.
  const std::string xtb = chainFake(work_, "slow_xtb", "time.sleep(0.3)\n");
  vorm_test::CwdGuard cwd;
  cwd.change(work_.path());
  std::ostringstream out;
  std::ostringstream err;
  kintrel::preview::Controls controls;
  controls.progress = true;
  ASSERT_EQ(
      kintrel::preview::run_preview({"chain.xyz", "1-2=1.0", "--steps", "3", "--grid", "2-3=1.8",
                                     "--grid-steps", "2", "--jobs", "3", "--xtb", xtb},
                                    out, err, controls),
      0);
  const std::string shown = err.str();
  // These expected lines show the grid's two phases: a column of 3 points along the --grid axis,
  // then 3 rows that together reach all 12 points.
  EXPECT_NE(shown.find("\rkintrel-preview: xtb: column 0 of 3 points, "), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\rkintrel-preview: xtb: 0 of 3 rows, 0 of 12 points, "), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\rkintrel-preview: xtb: 3 of 3 rows, 12 of 12 points, "), std::string::npos)
      << shown;
}

// A grid as kintrel-profile shows one: the shape line, the table with each point's place in
// Gaussian's order, the lowest path and its saddle, the CSV, the map and the path as XYZ.
TEST_F(Preview, ShowsAGridAsKintrelProfileDoes) {
  writeFile(work_.file("chain.xyz"), vorm_test::chainXyz());
  const std::string xtb = chainFake(work_, "chain_xtb", "");
  const std::vector<std::string> grid = {"chain.xyz", "1-2=1.0",      "--steps", "3",     "--grid",
                                         "2-3=1.8",   "--grid-steps", "2",       "--xtb", xtb};
  // Puts the shared grid arguments before `more`, so each run varies only its extra options.
  const auto with = [&grid](std::vector<std::string> more) {
    more.insert(more.begin(), grid.begin(), grid.end());
    return more;
  };
  // With every output option requested, stderr must stay empty.
  const auto result = run(
      with({"--csv", "grid.csv", "--svg", "grid.svg", "--xyz", "path.xyz", "--html", "grid.html"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The stand-in's energy is -1.5 + 0.1 (H1-H2 - 0.74)^2 + 0.2 (H2-H3 - 1.5)^2 Hartree.
  const std::string table =
      "grid: RH1H2 (4 values) x RH2H3 (3 values)\n"
      "point  i  j  RH1H2  RH2H3  energy_hartree  relative_kcal_mol  converged\n"
      "    1  1  1  0.740  1.500     -1.50000000               0.00  yes\n"
      "    2  2  1  0.827  1.500     -1.49924889               0.47  yes\n"
      "    3  3  1  0.913  1.500     -1.49699556               1.89  yes\n"
      "    4  4  1  1.000  1.500     -1.49324000               4.24  yes\n"
      "    5  4  2  1.000  1.650     -1.48874000               7.07  yes\n"
      "    6  3  2  0.913  1.650     -1.49249556               4.71  yes\n"
      "    7  2  2  0.827  1.650     -1.49474889               3.30  yes\n"
      "    8  1  2  0.740  1.650     -1.49550000               2.82  yes\n"
      "    9  1  3  0.740  1.800     -1.48200000              11.30  yes\n"
      "   10  2  3  0.827  1.800     -1.48124889              11.77  yes\n"
      "   11  3  3  0.913  1.800     -1.47899556              13.18  yes\n"
      "   12  4  3  1.000  1.800     -1.47524000              15.54  yes\n";
  // Row 2 runs i from 4 back to 1, as the table shows. The path moves only between neighbouring
  // points, including diagonals. The saddle is its highest point: (−1.47524 + 1.5) × 627.5 ≈
  // 15.54.
  EXPECT_EQ(result.out, table +
                            "path: 1 -> 2 -> 6 -> 12 (3 moves)\n"
                            "saddle: point 12 (4, 3), -1.47524000 Eh, 15.54 kcal/mol above "
                            "point 1\n");
  // The CSV's first line is its header; 13 lines are the header plus 12 points.
  const std::string csv = readFile(work_.file("grid.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "point,i,j,RH1H2,RH2H3,energy_hartree,relative_kcal_mol,converged");
  // The page: the twelve points with their geometries, the saddle marked on the map.
  const std::string html = readFile(work_.file("grid.html"));
  EXPECT_EQ(count(html, "{\"number\":"), 12u);
  // ts_guess is 11, one less than the saddle's point number 12.
  EXPECT_EQ(count(html, "\"ts_guess\":11,"), 1u);
  EXPECT_EQ(count(csv, "\n"), 13u);
  const std::string svg = readFile(work_.file("grid.svg"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_GE(count(svg, "saddle (point 12)"), 1u);
  // The path file holds the 4 points of the path, in order.
  const auto path = vorm::xyz::parseFile(work_.file("path.xyz"), {});
  ASSERT_TRUE(path.is_valid());
  ASSERT_EQ(path.frames.size(), 4u);
  // Atom 3's z is the sum of both bond lengths at point 6, which is the third point on the path.
  EXPECT_NEAR(path.frames[2].geometry.getAtoms()[2].z, 0.913333 + 1.65, 1e-5);  // point 6

  // The table is unchanged, still relative to point 1. The path and saddle are measured from point
  // 4: (−1.482 + 1.49324) × 627.5 ≈ 7.05.
  const auto between = run(with({"--from", "4", "--to", "9"}));
  ASSERT_EQ(between.status, 0) << between.err;
  EXPECT_EQ(between.out, table +
                             "path: 4 -> 3 -> 7 -> 9 (3 moves)\n"
                             "saddle: point 9 (1, 3), -1.48200000 Eh, 7.05 kcal/mol above "
                             "point 4\n");
  EXPECT_TRUE(left().empty());
}

// A row that fails is shown without values or energies; a path that would cross it is none,
// and the XYZ path that needs it is refused, leaving nothing behind.
TEST_F(Preview, ShowsAFailedRowAndNoPathAcrossIt) {
  writeFile(work_.file("chain.xyz"), vorm_test::chainXyz());
  // This fake fails only in row runs holding H2-H3 at 1.65, that is, every point of row 2 (j = 2).
  const std::string xtb = chainFake(
      work_, "failing_xtb", "if row and abs(held[(2, 3)] - 1.65) < 1e-9: fail('row trouble')\n");
  const std::vector<std::string> grid = {"chain.xyz", "1-2=1.0",      "--steps", "3",     "--grid",
                                         "2-3=1.8",   "--grid-steps", "2",       "--xtb", xtb};
  const auto result = run(grid);
  ASSERT_EQ(result.status, 0) << result.err;
  // Two neighbouring lines of row 2, points 5 and 6, are shown with dashes and "no".
  EXPECT_NE(result.out.find("    5  4  2      -      -               -                  -  no\n"
                            "    6  3  2      -      -               -                  -  no\n"),
            std::string::npos)
      << result.out;
  // Point 1 lies in row 1 and point 12 in row 3. With all of row 2 failed, the message says the
  // points without an energy separate them.
  EXPECT_NE(result.out.find("\npath: none from point 1 to point 12 (points without an energy "
                            "part them)\n"),
            std::string::npos)
      << result.out;
  // The row's warning is the first line on stderr, and it names the log that was kept.
  EXPECT_EQ(result.err.rfind("kintrel-preview: warning: row 2 of 3 (RH2H3=1.65) failed; its 4 "
                             "points are marked failed: xtb failed: row trouble; see ",
                             0),
            0u)
      << result.err;
  // The kept logs are removed so that the second run starts with an empty TMPDIR.
  for (const std::string& log : left()) fs::remove(temp_.file(log));

  std::vector<std::string> withPath = grid;
  withPath.insert(withPath.end(), {"--xyz", "path.xyz", "--csv", "grid.csv"});
  // Asking for an XYZ path that cannot exist fails the whole run: status 1, nothing on stdout, and
  // not even the CSV, which needs no path, is written.
  const auto refused = run(withPath);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  const std::string last =
      "kintrel-preview: No path from point 1 to point 12: points without an "
      "energy part them; no XYZ path written\n";
  ASSERT_GE(refused.err.size(), last.size());
  EXPECT_EQ(refused.err.substr(refused.err.size() - last.size()), last);
  EXPECT_FALSE(fs::exists(work_.file("path.xyz")));
  EXPECT_FALSE(fs::exists(work_.file("grid.csv")));
}

TEST_F(Preview, EndsEveryXtbOfAGridOnCtrlC) {
  writeFile(work_.file("chain.xyz"), vorm_test::chainXyz());
  // Each row run of the fake creates a file here named after its PID.
  fs::create_directory(work_.path() / "pids");
  // Each row's xtb says who it is, then works on.
  const std::string xtb = chainFake(work_, "busy_xtb",
                                    "if row:\n"
                                    "    open('" +
                                        work_.file("pids") +
                                        "/%d' % os.getpid(), 'w').close()\n"
                                        "    os.execv('/bin/sleep', ['sleep', '60'])\n");
  // Grid steps 3 give four rows, and --jobs 2 lets two of them run at once.
  const pid_t pid = start(KINTREL_PREVIEW_PATH,
                          {"chain.xyz", "1-2=1.0", "--steps", "3", "--grid", "2-3=1.8",
                           "--grid-steps", "3", "--jobs", "2", "--xtb", xtb},
                          work_);
  ASSERT_GT(pid, 0);
  // The number of row runs that have started so far.
  const auto running = [this] {
    return std::distance(fs::directory_iterator(work_.path() / "pids"), fs::directory_iterator{});
  };
  // Polls for up to 1000 × 10 ms = 10 s until two row runs report.
  for (int i = 0; i < 1000 && running() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(running(), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // With two xtb runs to end, the limit here is 1.5 s instead of the 1 s used for a single run.
  interruptAndExpectNothingLeft(pid, 1.5);
  // Both xtb runs are gone.
  for (const auto& entry : fs::directory_iterator(work_.path() / "pids")) {
    expectGone(entry.path().filename().string());
  }
  // Still two files after the interrupt, so no further row run started.
  EXPECT_EQ(running(), 2);  // the rows after them never started
}

// ---------------------------------------------------------------------------------------
// With the real xtb.

// The grid of F- + CH3Cl: C-F from 3.0 to 1.5 by C-Cl from 1.8 to 2.4, as the map shows it.
TEST_F(Preview, RunsAGridWithXtb) {
  // Runs only where the real xtb is found.
  if (!hasXtb()) GTEST_SKIP() << "xtb is not installed (Debian: apt-get install xtb)";
  // The grid axes are C1-F6, driven to 1.5, and C1-Cl2, driven to 2.4, giving 4 × 3 = 12 points.
  const auto result =
      run({sourcePath("tests/fixtures/runner/fluoride_methyl_chloride.xyz"), "1-6=1.5", "--steps",
           "3", "--grid", "1-2=2.4", "--grid-steps", "2", "--jobs", "2", "--svg", "map.svg"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "grid: RC1F6 (4 values) x RC1Cl2 (3 values)");
  // All 12 points converged, and none is marked "no".
  EXPECT_EQ(count(result.out, "  yes\n"), 12u);
  EXPECT_EQ(result.out.find(" no\n"), std::string::npos);
  // The path starts at point 1 and ends at point 12.
  EXPECT_NE(result.out.find("\npath: 1 -> "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" -> 12 ("), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\nsaddle: point "), std::string::npos) << result.out;
  EXPECT_GE(count(readFile(work_.file("map.svg")), "saddle (point "), 1u);
  EXPECT_TRUE(left().empty());
}

TEST_F(Preview, RunsTheWorkedExampleWithXtb) {
  if (!hasXtb()) GTEST_SKIP() << "xtb is not installed (Debian: apt-get install xtb)";
  // `--steps 8` gives nine points. `--keep kept` keeps xtb's working files under the work
  // directory.
  const auto result =
      run({kSn2, "2-1=1.8", "2-3=3.35", "--steps", "8", "--csv", "sn2.csv", "--svg", "sn2.svg",
           "--xyz", "sn2_path.xyz", "--html", "sn2.html", "--keep", "kept"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The table kintrel-profile prints, one row per point of the Gaussian scan.
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "point  RC2Cl1  RC2Br3  energy_hartree  relative_kcal_mol  converged");
  // Ten lines: the header and nine points.
  EXPECT_EQ(count(result.out, "\n"), 10u);
  EXPECT_EQ(count(result.out, "  yes\n"), 9u);
  EXPECT_EQ(result.err.substr(0, result.err.find(" (")),
            "kintrel-preview: highest interior point: 5");
  // 63 characters are the whole header line, including its newline.
  EXPECT_EQ(readFile(work_.file("sn2.csv")).substr(0, 63),
            "point,RC2Cl1,RC2Br3,energy_hartree,relative_kcal_mol,converged\n");
  const std::string svg = readFile(work_.file("sn2.svg"));
  EXPECT_EQ(count(svg, "<circle class=\"point converged\""), 9u);
  EXPECT_EQ(count(svg, ">TS guess (point 5)</text>"), 1u);
  EXPECT_TRUE(fs::exists(work_.file("kept/xtbscan.log")));
  // The page: the same plot and the nine points with their geometries.
  const std::string html = readFile(work_.file("sn2.html"));
  EXPECT_EQ(count(html, "<circle class=\"point converged\""), 9u);
  EXPECT_EQ(count(html, "{\"number\":"), 9u);
  // ts_guess 4 is one less than the TS guess's point number 5.
  EXPECT_EQ(count(html, "\"ts_guess\":4,"), 1u);

  // The path, energies exactly as xtb wrote them in its own trajectory.
  const auto path = vorm::xyz::parseFile(work_.file("sn2_path.xyz"), {});
  const auto xtbs = vorm::xyz::parseFile(work_.file("kept/xtbscan.log"), {});
  ASSERT_TRUE(path.is_valid());
  ASSERT_TRUE(xtbs.is_valid());
  ASSERT_EQ(path.frames.size(), 9u);
  ASSERT_EQ(xtbs.frames.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    // Energies are compared for exact equality: the path file carries xtb's own values unchanged.
    EXPECT_EQ(path.frames[i].optInfo.energy, xtbs.frames[i].optInfo.energy) << i;
  }
  // kintrel-profile reads it back as the same table; kintrel plans a scan from a frame of it.
  const auto profile = vorm_test::runProgram(KINTREL_PROFILE_PATH, {"sn2_path.xyz", "2-1", "2-3"},
                                             work_.path().string());
  ASSERT_EQ(profile.status, 0) << profile.err;
  EXPECT_EQ(profile.out, result.out);
  // kintrel plans a scan from the fifth frame of the path file.
  const auto kintrel = vorm_test::runProgram(
      KINTREL_PATH, {"sn2_path.xyz", "2-1=1.9", "--frame", "5"}, work_.path().string());
  ASSERT_EQ(kintrel.status, 0) << kintrel.err;
  EXPECT_EQ(kintrel.out.rfind("RC2Cl1(NSteps=10", 0), 0u) << kintrel.out;
  // The kept files went to work_, so TMPDIR is still empty.
  EXPECT_TRUE(left().empty());
}

}  // namespace
