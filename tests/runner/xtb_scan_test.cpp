// The xtb preview without xtb: what is written for it and refused before it runs, and how a
// run is judged, with small scripts standing in for xtb in each way it can fail.
#include "runner/xtb_scan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "runner/run_error.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"
#include "support/fake_xtb.hpp"
#include "support/log_text.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace fs = std::filesystem;
namespace runner = vorm::runner;
namespace scan = vorm::scan;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::EnvGuard;
using vorm_test::readFile;
using vorm_test::replaced;
using vorm_test::sourcePath;
using vorm_test::TempDir;
using vorm_test::writeFile;

const std::string kHydrogenPeroxide = sourcePath("examples/hydrogen_peroxide.gjf");

std::vector<scan::ScanSpec> specs(const std::vector<std::string>& texts) {
  return scan::parse_scan_specs(texts);
}

/// H2 at 0.74 Angstrom: a bond scan to 1.0 in two steps has three points, 0.74, 0.87, 1.0.
scan::Structure hydrogen() {
  scan::Structure structure = scan::structure_from_atoms({{"H", 0, 0, 0}, {"H", 0, 0, 0.74}});
  structure.charge = 0;
  structure.multiplicity = 1;
  return structure;
}

runner::XtbScanOptions twoSteps() {
  runner::XtbScanOptions options;
  options.steps = 2;
  return options;
}

template <class Call>
std::string message_of(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(XtbInput, ConstrainsAndScansBondsAnglesAndDihedralsInKintrelsOrder) {
  const scan::Structure structure = scan::read_structure(kHydrogenPeroxide);
  runner::XtbScanOptions options;
  options.steps = 5;
  const runner::XtbJob job =
      runner::prepare_xtb_scan(structure, specs({"2-3=1.5", "1-2-3=95", "1-2-3-4=60"}), options);
  EXPECT_EQ(job.input,
            "$chrg 0\n"
            "$spin 0\n"
            "$constrain\n"
            "   force constant=2.0\n"
            "   distance: 2, 3, auto\n"
            "   angle: 1, 2, 3, auto\n"
            "   dihedral: 1, 2, 3, 4, auto\n"
            "$scan\n"
            "   mode=concerted\n"
            "   1: 1.456000, 1.500000, 6\n"
            "   2: 99.800000, 95.000000, 6\n"
            "   3: 112.500000, 60.000000, 6\n"
            "$end\n");
  EXPECT_EQ(job.points(), 6);
  ASSERT_EQ(job.targets.size(), 6u);
  EXPECT_NEAR(job.targets[1][0], 1.456 + 0.044 / 5, 1e-9);
  EXPECT_EQ(job.arguments, (std::vector<std::string>{"structure.xyz", "--opt", "--input",
                                                     "scan.inp", "--verbose", "--gfn", "2"}));
  EXPECT_TRUE(job.warnings.empty());
  EXPECT_EQ(job.structure_text.substr(0, 20), "4\nstructure for xtb\n");
}

TEST(XtbInput, GivesADihedralThatCrosses180ItsEndUnwrapped) {
  const scan::Structure structure = scan::read_structure(kHydrogenPeroxide);
  runner::XtbScanOptions options;
  options.steps = 9;
  options.force_constant = 0.5;
  options.method = runner::XtbMethod::kGfnFf;
  options.solvent = "water";
  options.charge = 1;
  options.multiplicity = 2;
  const runner::XtbJob job =
      runner::prepare_xtb_scan(structure, specs({"1-2-3-4=-112.5"}), options);
  // xtb steps linearly through the numbers: 112.5 to 247.5 takes the short way through 180,
  // 112.5 to -112.5 would take the long way through 0.
  EXPECT_EQ(job.input,
            "$chrg 1\n$spin 1\n$constrain\n   force constant=0.5\n"
            "   dihedral: 1, 2, 3, 4, auto\n$scan\n   mode=concerted\n"
            "   1: 112.500000, 247.500000, 10\n$end\n");
  EXPECT_EQ(job.arguments,
            (std::vector<std::string>{"structure.xyz", "--opt", "--input", "scan.inp", "--verbose",
                                      "--gfnff", "--alpb", "water"}));
  options.method = runner::XtbMethod::kGfn1;
  options.solvent.clear();
  const runner::XtbJob gfn1 =
      runner::prepare_xtb_scan(structure, specs({"1-2-3-4=-112.5"}), options);
  EXPECT_EQ(gfn1.arguments, (std::vector<std::string>{"structure.xyz", "--opt", "--input",
                                                      "scan.inp", "--verbose", "--gfn", "1"}));
}

// xtb would change a charge and multiplicity that do not fit without a word.
TEST(XtbInput, TakesAChargeAndMultiplicityThatFitTheElectrons) {
  scan::Structure peroxide = scan::read_structure(kHydrogenPeroxide);  // 18 electrons, 0 1
  scan::Structure bare = peroxide;
  bare.charge.reset();
  bare.multiplicity.reset();
  struct Case {
    const scan::Structure* structure;
    std::optional<int> charge;
    std::optional<int> multiplicity;
    std::string expected;  // "Q M" or the message
  };
  const Case cases[] = {
      {&peroxide, std::nullopt, std::nullopt, "0 1"},
      {&peroxide, 1, 2, "1 2"},
      {&peroxide, -1, std::nullopt,
       "multiplicity 1 does not fit 19 electrons (charge -1): an odd count needs an even "
       "multiplicity"},
      {&peroxide, std::nullopt, 2,
       "multiplicity 2 does not fit 18 electrons (charge 0): an even count needs an odd "
       "multiplicity"},
      {&peroxide, std::nullopt, 3, "0 3"},
      {&peroxide, 16, 3, "16 3"},
      {&peroxide, 16, 5,
       "multiplicity 5 does not fit 2 electrons (charge 16): more unpaired electrons than "
       "electrons"},
      {&peroxide, 18, std::nullopt, "charge 18 leaves 0 electrons"},
      {&bare, std::nullopt, std::nullopt, "0 1"},
      {&bare, 2, std::nullopt, "2 1"},
  };
  for (const Case& c : cases) {
    runner::XtbScanOptions options;
    options.charge = c.charge;
    options.multiplicity = c.multiplicity;
    SCOPED_TRACE(c.expected);
    try {
      const runner::ChargeMultiplicity state =
          runner::xtb_charge_multiplicity(*c.structure, options);
      EXPECT_EQ(std::to_string(state.charge) + " " + std::to_string(state.multiplicity),
                c.expected);
    } catch (const scan::RequestError& e) {
      EXPECT_EQ(e.what(), c.expected);
      // The option at fault where the option gave it; else the structure did.
      const bool givenMultiplicity =
          c.multiplicity.has_value() && std::string(e.what()).rfind("multiplicity", 0) == 0;
      const bool givenCharge =
          c.charge.has_value() && std::string(e.what()).rfind("charge", 0) == 0;
      EXPECT_EQ(e.argument(), givenMultiplicity ? "multiplicity" : givenCharge ? "charge" : "");
    }
  }
  // What was assumed is said.
  runner::XtbScanOptions options = twoSteps();
  scan::Structure h2 = hydrogen();
  h2.charge.reset();
  h2.multiplicity.reset();
  EXPECT_EQ(runner::prepare_xtb_scan(h2, specs({"1-2=1.0"}), options).warnings,
            std::vector<std::string>{"the structure gives no charge and multiplicity; the preview "
                                     "assumes charge 0 and multiplicity 1"});
  options.charge = 0;
  EXPECT_EQ(runner::prepare_xtb_scan(h2, specs({"1-2=1.0"}), options).warnings,
            std::vector<std::string>{
                "the structure gives no multiplicity; the preview assumes multiplicity 1"});
}

TEST(XtbInput, RefusesWhatXtbCannotTakeBeforeItRuns) {
  TempDir dir;
  const auto prepare = [](const scan::Structure& structure, const std::string& spec,
                          runner::XtbScanOptions options = twoSteps()) {
    return message_of([&] { (void)runner::prepare_xtb_scan(structure, specs({spec}), options); });
  };
  scan::Structure ghost = hydrogen();
  ghost.atoms.push_back({"Bq", 0, 0, 3});
  EXPECT_EQ(prepare(ghost, "1-2=1.0"),
            "atom 3 is a ghost or dummy atom (Bq); xtb takes real atoms only");
  scan::Structure heavy = hydrogen();
  heavy.atoms.push_back({"Fr", 0, 0, 3});
  EXPECT_EQ(prepare(heavy, "1-2=1.0"), "atom 3 has no element xtb knows ('Fr')");
  scan::Structure unknown = hydrogen();
  unknown.atoms[0].symbol = "Xx";
  EXPECT_EQ(prepare(unknown, "1-2=1.0"), "atom 1 has no element xtb knows ('Xx')");

  writeFile(dir.file("charges.gjf"),
            "# hf/sto-3g charge\n\nwith point charges\n\n0 1\nH 0 0 0\nH 0 0 0.74\n\n"
            "3.0 0.0 0.0 -0.5\n\n");
  EXPECT_EQ(prepare(scan::read_structure(dir.file("charges.gjf")), "1-2=1.0"),
            "the job adds point charges (Charge), which the preview cannot take");

  scan::Structure large;
  for (int i = 0; i < 2001; ++i) large.atoms.push_back({"He", 0, 0, 3.0 * i});
  large.charge = 0;
  large.multiplicity = 1;
  try {
    (void)runner::prepare_xtb_scan(large, specs({"1-2=2.0"}), twoSteps());
    ADD_FAILURE() << "2001 atoms taken for GFN2";
  } catch (const scan::RequestError& e) {
    EXPECT_STREQ(e.what(),
                 "the structure has 2001 atoms; GFN2 and GFN1 take at most 2000: use method gfnff");
    EXPECT_EQ(e.argument(), "method");
  }
  runner::XtbScanOptions forceField = twoSteps();
  forceField.method = runner::XtbMethod::kGfnFf;
  EXPECT_EQ(runner::prepare_xtb_scan(large, specs({"1-2=2.0"}), forceField).atoms.size(), 2001u);

  // kintrel's own checks and messages come first where they apply.
  EXPECT_EQ(prepare(hydrogen(), "1-3=1.0"),
            "Atom index out of range: 1-3 (the structure has 2 atoms)");
  EXPECT_EQ(prepare(hydrogen(), "1-2=0.74"),
            "Primary bond (atoms 1-2) already at target length 0.74");

  // ONIOM layers: the whole system runs, with a warning.
  writeFile(dir.file("layers.gjf"),
            "# oniom(hf/sto-3g:uff)\n\nlayers\n\n0 1 0 1 0 1\nH 0 0.0 0.0 0.0 H\n"
            "H 0 0.0 0.0 0.74 L\n\n");
  EXPECT_EQ(runner::prepare_xtb_scan(scan::read_structure(dir.file("layers.gjf")),
                                     specs({"1-2=1.0"}), twoSteps())
                .warnings,
            std::vector<std::string>{"the job has ONIOM layers, which the preview ignores: xtb "
                                     "computes the whole system with gfn2"});
}

TEST(XtbOptions, AreCheckedBeforeAnyStructureIsRead) {
  struct Case {
    void (*set)(runner::XtbScanOptions&);
    const char* message;
    const char* argument;
  };
  const Case cases[] = {
      {[](runner::XtbScanOptions& o) { o.threads = 0; }, "threads must be > 0", "threads"},
      {[](runner::XtbScanOptions& o) { o.force_constant = 0.0; }, "force_constant must be > 0",
       "force_constant"},
      {[](runner::XtbScanOptions& o) { o.force_constant = 1.0 / 0.0; },
       "force_constant must be > 0", "force_constant"},
      {[](runner::XtbScanOptions& o) { o.multiplicity = 0; }, "multiplicity must be > 0",
       "multiplicity"},
      {[](runner::XtbScanOptions& o) { o.solvent = "--gfn"; },
       "Invalid value for solvent: '--gfn' (expected a solvent name such as water)", "solvent"},
      {[](runner::XtbScanOptions& o) { o.solvent = "two words"; },
       "Invalid value for solvent: 'two words' (expected a solvent name such as water)", "solvent"},
      {[](runner::XtbScanOptions& o) { o.timeout_seconds = -1.0; }, "timeout_seconds must be >= 0",
       "timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    runner::XtbScanOptions options;
    c.set(options);
    try {
      runner::check_xtb_options(options);
      ADD_FAILURE() << "taken";
    } catch (const scan::RequestError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.argument(), c.argument);
    }
  }
  runner::check_xtb_options(runner::XtbScanOptions{});

  EXPECT_EQ(runner::parse_xtb_method("GFN2"), runner::XtbMethod::kGfn2);
  EXPECT_EQ(runner::parse_xtb_method("gfn1"), runner::XtbMethod::kGfn1);
  EXPECT_EQ(runner::parse_xtb_method("GfnFF"), runner::XtbMethod::kGfnFf);
  EXPECT_STREQ(runner::xtb_method_name(runner::XtbMethod::kGfnFf), "gfnff");
  EXPECT_THAT([] { (void)runner::parse_xtb_method("gfn0"); },
              ThrowsMessage<scan::RequestError>(
                  StrEq("Invalid value for method: 'gfn0' (expected gfn2, gfn1 or gfnff)")));
}

TEST(FindXtb, SaysWhereItLooked) {
  TempDir dir;
  EnvGuard path("PATH");
  path.set(dir.path().string());
  EXPECT_THAT([] { (void)runner::find_xtb(""); },
              ThrowsMessage<runner::ProgramNotFound>(StrEq(
                  "xtb not found: install it (Debian: apt-get install xtb) or give its path")));
  try {
    (void)runner::find_xtb(dir.file("nothing"));
    ADD_FAILURE() << "found";
  } catch (const scan::RequestError& e) {
    EXPECT_EQ(e.what(), "xtb '" + dir.file("nothing") + "' is not an executable program");
    EXPECT_EQ(e.argument(), "xtb");
  }
  writeFile(dir.file("xtb"), "#!/bin/sh\n");
  fs::permissions(dir.file("xtb"), fs::perms::owner_all);
  EXPECT_EQ(runner::find_xtb(""), dir.file("xtb"));
  EXPECT_EQ(runner::find_xtb(dir.file("xtb")), dir.file("xtb"));
  // A path relative to the working directory, given or on PATH, is made absolute: xtb runs
  // in a directory of its own.
  vorm_test::CwdGuard cwd;
  cwd.change(dir.path());
  EXPECT_EQ(runner::find_xtb("./xtb"), dir.file("xtb"));
  path.set(".");
  EXPECT_EQ(runner::find_xtb(""), dir.file("xtb"));
  path.set("");
  EXPECT_EQ(runner::find_xtb(""), dir.file("xtb"));
}

// ---------------------------------------------------------------------------------------
// Runs of stand-ins for xtb.

/// A trajectory of H2 as xtb writes it: one frame per bond length, energies in " energy:".
std::string h2Trajectory(const std::vector<double>& lengths, const std::vector<double>& energies) {
  std::string text;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    text += "2\n energy: " + std::to_string(energies[i]) + " xtb: 6.5.1 (unknown)\n";
    text += "H 0.0 0.0 0.0\nH 0.0 0.0 " + std::to_string(lengths[i]) + "\n";
  }
  return text;
}

const std::string kConverged =
    "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 3 ITERATIONS ***\n"
    " final structure:\n";

/// The runs of one test: TMPDIR pointed at a directory of its own, so that what a run leaves
/// there can be seen, and stand-ins for xtb written as scripts.
class FakeXtb : public ::testing::Test {
 protected:
  FakeXtb() : tmpdir_("TMPDIR") { tmpdir_.set(temp_.path().string()); }

  /// A script that writes `trajectory` as xtbscan.log and `output` on its standard output,
  /// then runs `tail` (shell commands) and exits with `status`.
  std::string fake(const std::string& trajectory, const std::string& output, int status = 0,
                   const std::string& tail = "") {
    const std::string path = scripts_.file("xtb" + std::to_string(++count_));
    std::string body = "#!/bin/sh\n";
    if (!trajectory.empty()) body += "cat > xtbscan.log <<'END'\n" + trajectory + "END\n";
    body += "cat <<'END'\n" + output + "END\n" + tail + "exit " + std::to_string(status) + "\n";
    writeFile(path, body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  runner::XtbScan run(const std::string& program, runner::XtbScanOptions options = twoSteps()) {
    options.xtb = program;
    return runner::xtb_scan(hydrogen(), specs({"1-2=1.0"}), options);
  }

  /// What the run left in the temporary directory.
  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  /// The message of the run's failure; the log it names must hold xtb's output.
  std::string failure(const std::string& program, runner::XtbScanOptions options = twoSteps()) {
    try {
      (void)run(program, options);
    } catch (const runner::RunError& e) {
      if (!e.log().empty()) {
        EXPECT_TRUE(fs::exists(e.log())) << e.log();
        EXPECT_NE(std::string(e.what()).find("; see " + e.log()), std::string::npos);
      }
      return e.what();
    }
    return "(no failure)";
  }

  /// The message with the log's path written LOG.
  std::string withoutLog(std::string message) const {
    const std::size_t at = message.find("; see ");
    if (at != std::string::npos) message = message.substr(0, at) + "; see LOG";
    return message;
  }

  TempDir temp_;
  TempDir scripts_;
  EnvGuard tmpdir_;
  int count_ = 0;
};

TEST_F(FakeXtb, ReadsThePathBackAndRemovesItsDirectory) {
  const std::string output = kConverged + kConverged + kConverged + kConverged;
  const runner::XtbScan scan =
      run(fake(h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15}), output));
  ASSERT_EQ(scan.points.size(), 3u);
  EXPECT_EQ(scan.points[1].number, 2);
  EXPECT_DOUBLE_EQ(scan.points[1].frame.energy, -1.16);
  EXPECT_DOUBLE_EQ(scan.points[2].values[0], 1.0);
  EXPECT_DOUBLE_EQ(scan.points[1].targets[0], 0.87);
  EXPECT_EQ(scan.points[2].frame.geometry.atoms[1].symbol, "H");
  EXPECT_EQ(scan.points[0].frame.geometry.charge, 0);
  EXPECT_TRUE(scan.points[2].converged);
  EXPECT_TRUE(scan.warnings.empty()) << scan.warnings.front();
  EXPECT_TRUE(left().empty());
}

TEST_F(FakeXtb, MarksPointsThatDidNotConvergeAndWhatXtbRecoveredFrom) {
  const std::string rule(72, '#');
  const std::string output = kConverged + kConverged + " final structure:\n" + kConverged + rule +
                             "\n[WARNING] Runtime exception occurred\n"
                             "-5- xtb_geoopt: Trying to recover from failed geometry optimization\n"
                             "-1- scf: Self consistent charge iterator did not converge\n" +
                             rule + "\n" + rule +
                             "\n[WARNING] Runtime exception occurred\n"
                             "-1- gfnff_setup: Could not read topology file.\n" +
                             rule + "\n" + rule +
                             "\n[WARNING] Runtime exception occurred\n"
                             "-1- something_else: worth a word\n" +
                             rule + "\n";
  const runner::XtbScan scan =
      run(fake(h2Trajectory({0.74, 0.74, 1.0}, {-1.17, -1.17, -1.15}), output));
  ASSERT_EQ(scan.points.size(), 3u);
  EXPECT_TRUE(scan.points[0].converged);
  EXPECT_FALSE(scan.points[1].converged);
  EXPECT_TRUE(scan.points[2].converged);
  EXPECT_EQ(scan.warnings,
            (std::vector<std::string>{
                "xtb recovered from a failed optimisation (scf: Self consistent charge iterator "
                "did not converge); the point is marked not converged",
                "xtb reported: something_else: worth a word",
                "point 2: bond H1-H2 reached 0.740 Angstrom, 0.130 Angstrom from its target "
                "0.870"}));

  // Output that says nothing of convergence: said once, every point taken as converged.
  const runner::XtbScan quiet =
      run(fake(h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15}), ""));
  EXPECT_TRUE(quiet.points[1].converged);
  EXPECT_EQ(quiet.warnings,
            std::vector<std::string>{"xtb's output does not tell which points converged"});
}

TEST_F(FakeXtb, FailsWithXtbsOwnCauseAndKeepsItsLog) {
  const std::string rule(72, '#');
  const std::string fatal = rule +
                            "\n[ERROR] Program stopped due to fatal error\n"
                            "-2- Global environment terminated\n"
                            "-1- Wrong setup for concerted scan, aborting...\n" +
                            rule + "\n";
  const std::string input = rule +
                            "\n[ERROR] Please study the warnings concerning your input carefully\n"
                            "-1- userdata_scan: Constraint '3' is not defined\n" +
                            rule + "\n";
  const std::string trajectory = h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15});
  struct Case {
    std::string program;
    std::string message;
  };
  const Case cases[] = {
      {fake("", fatal, 1), "xtb failed: Wrong setup for concerted scan, aborting...; see LOG"},
      // Exit status 0 with an error block: xtb went on without what it could not read.
      {fake(trajectory, input, 0),
       "xtb failed: userdata_scan: Constraint '3' is not defined; see LOG"},
      {fake("", "last words\n\n", 2), "xtb failed with exit status 2: last words; see LOG"},
      {fake("", "", 3), "xtb failed with exit status 3; see LOG"},
      {fake("", "", 0, "kill -SEGV $$\n"), "xtb was killed by SIGSEGV; see LOG"},
      {fake("", "normal termination of xtb\n", 0),
       "xtb wrote no scan trajectory (xtbscan.log); see LOG"},
      {fake("garbage\nthat is no xyz\n", "", 0),
       "xtb's scan trajectory cannot be read: it holds no frame; see LOG"},
      {fake(h2Trajectory({0.74, 0.87}, {-1.17, -1.15}), "", 0),
       "xtb wrote 2 of 3 scan points; see LOG"},
      {fake("1\n energy: -1.0\nH 0 0 0\n1\n energy: -1.0\nH 0 0 0\n1\n energy: -1.0\nH 0 0 0\n", "",
            0),
       "xtb's scan trajectory cannot be read: frame 1 has 1 atoms, the structure 2; see LOG"},
      {fake("2\nno energy\nH 0 0 0\nH 0 0 1\n2\nno energy\nH 0 0 0\nH 0 0 1\n2\nx\nH 0 0 0\nH 0 0 "
            "1\n",
            "", 0),
       "xtb's scan trajectory cannot be read: frame 1 has no energy; see LOG"},
      // No frame reads: the first one's fault is the run's.
      {fake("2\n energy: -1\nH 0 0 0\nHe 0 0 1\n2\n energy: -1\nH 0 0 0\nHe 0 0 1\n2\n energy: "
            "-1\nH 0 0 0\nHe 0 0 1\n",
            "", 0),
       "xtb's scan trajectory cannot be read: frame 1 has He for atom 2 (H); see LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string message = failure(c.program);
    EXPECT_EQ(withoutLog(message), c.message);
    // Only the kept log is left, named in the message.
    const std::vector<std::string> names = left();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_THAT(names[0], MatchesRegex("vorm-xtb-......\\.log"));
    EXPECT_NE(message.find(temp_.file(names[0])), std::string::npos);
    fs::remove(temp_.file(names[0]));
  }
}

TEST_F(FakeXtb, AFrameOfTheTrajectoryThatDoesNotReadCostsItsPoint) {
  const std::string output = kConverged + kConverged + kConverged + kConverged;
  const std::string whole = h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15});
  const std::string second = "H 0.0 0.0 0.870000\n";
  ASSERT_NE(whole.find(second), std::string::npos);
  const struct {
    const char* what;
    std::string trajectory;
    std::vector<int> points;
    const char* warning;
  } cases[] = {
      {"an atom of another element",
       replaced(whole, "H 0.0 0.0 0.740000", "He 0.0 0.0 0.740000"),
       {2, 3},
       "line 1 of xtbscan.log: frame 1 has He for atom 2 (H); point 1 is left out"},
      {"no energy",
       replaced(whole, " energy: -1.160000", " energy: -1.16x000"),
       {1, 3},
       "line 5 of xtbscan.log: frame 2 has no energy; point 2 is left out"},
      // The rest of the line lost: the next frame is read from its count line on.
      {"an atom line cut",
       replaced(whole, second, "H 0.0 0.0\n"),
       {1, 3},
       "line 5 of xtbscan.log: frame 2 has its atom line 2 cut; point 2 is left out"},
      {"an atom line lost",
       replaced(whole, second, ""),
       {1, 3},
       "line 5 of xtbscan.log: frame 2 has its atom line 2 cut; point 2 is left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const runner::XtbScan scan = run(fake(c.trajectory, output));
    std::vector<int> numbers;
    for (const runner::XtbScanPoint& point : scan.points) numbers.push_back(point.number);
    EXPECT_EQ(numbers, c.points);
    EXPECT_EQ(scan.warnings, std::vector<std::string>{c.warning});
    EXPECT_DOUBLE_EQ(scan.points.back().frame.energy, -1.15);
    EXPECT_DOUBLE_EQ(scan.points.back().values[0], 1.0);
  }
}

TEST_F(FakeXtb, EndsAnXtbThatHangs) {
  runner::XtbScanOptions options = twoSteps();
  options.timeout_seconds = 0.3;
  // xtb itself, asked to end, can hang in a futex: only SIGKILL ends it.
  const std::string message =
      failure(fake("", "started\n", 0, "trap '' TERM\nwhile :; do sleep 0.05; done\n"), options);
  EXPECT_EQ(withoutLog(message), "xtb did not finish in 0.3 s; see LOG");
  EXPECT_EQ(left().size(), 1u);
}

TEST_F(FakeXtb, StopsWhenInterruptedAndLeavesNothing) {
  runner::XtbScanOptions options = twoSteps();
  int polls = 0;
  options.interrupted = [&polls] { return ++polls > 2; };
  EXPECT_THAT([&] { (void)run(fake("", "", 0, "exec sleep 30\n"), options); },
              ThrowsMessage<runner::Interrupted>(StrEq("interrupted")));
  EXPECT_TRUE(left().empty());
  // Interrupted before it started: xtb never runs.
  options.interrupted = [] { return true; };
  EXPECT_THAT([&] { (void)run(fake("", "", 0, "touch \"$0.ran\"\n"), options); },
              ThrowsMessage<runner::Interrupted>(StrEq("interrupted")));
  EXPECT_FALSE(fs::exists(scripts_.file("xtb" + std::to_string(count_) + ".ran")));
}

TEST_F(FakeXtb, ReportsProgressAsFramesAppear) {
  // Frames written one at a time, a pause between them.
  const std::string frame = "2\n energy: -1.1 xtb: 6.5.1\nH 0 0 0\nH 0 0 ";
  const std::string tail = "printf '" + frame + "0.74\\n' > xtbscan.log\nsleep 0.4\n" + "printf '" +
                           frame + "0.87\\n' >> xtbscan.log\nsleep 0.4\n" + "printf '" + frame +
                           "1.0\\n' >> xtbscan.log\n";
  runner::XtbScanOptions options = twoSteps();
  std::vector<int> seen;
  options.progress = [&seen](const runner::XtbProgress& p) {
    EXPECT_EQ(p.points, 3);
    if (seen.empty() || seen.back() != p.done) seen.push_back(p.done);
  };
  const runner::XtbScan scan = run(fake("", "", 0, tail), options);
  EXPECT_EQ(scan.points.size(), 3u);
  EXPECT_GE(seen.size(), 2u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_LE(seen.back(), 3);
}

TEST_F(FakeXtb, RunsAnXtbGivenByARelativePath) {
  const std::string program =
      fake(h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15}), kConverged + kConverged);
  vorm_test::CwdGuard cwd;
  cwd.change(scripts_.path());
  const runner::XtbScan scan = run("./" + fs::path(program).filename().string());
  EXPECT_EQ(scan.points.size(), 3u);
  EXPECT_TRUE(left().empty());
}

TEST_F(FakeXtb, KeepsTheFilesWhereAsked) {
  runner::XtbScanOptions options = twoSteps();
  options.keep_directory = scripts_.file("kept/here");
  const runner::XtbScan scan = run(
      fake(h2Trajectory({0.74, 0.87, 1.0}, {-1.17, -1.16, -1.15}), "xtb says hello\n"), options);
  EXPECT_EQ(scan.points.size(), 3u);
  for (const char* name : {"structure.xyz", "scan.inp", "xtb.log", "xtbscan.log"}) {
    EXPECT_TRUE(fs::exists(scripts_.file(std::string("kept/here/") + name))) << name;
  }
  EXPECT_EQ(readFile(scripts_.file("kept/here/scan.inp")), scan.job.input);
  EXPECT_EQ(readFile(scripts_.file("kept/here/xtb.log")), "xtb says hello\n");
  EXPECT_TRUE(left().empty());
  // A failed run names the kept log and leaves nothing else.
  const std::string message = failure(fake("", "", 4), options);
  EXPECT_EQ(message,
            "xtb failed with exit status 4; see " + scripts_.file("kept/here") + "/xtb.log");
  EXPECT_TRUE(left().empty());
}

// ---------------------------------------------------------------------------------------
// Grids, with a stand-in for xtb that places the atoms where its input puts them.

/// The chain of three hydrogens the stand-in for xtb knows.
scan::Structure chain() {
  const auto frames = vorm::xyz::parseString(vorm_test::chainXyz());
  scan::Structure structure = scan::structure_from_atoms(frames.frames.at(0).geometry.getAtoms());
  structure.charge = 0;
  structure.multiplicity = 2;
  return structure;
}

/// H1-H2 from 0.74 to 1.0 in 3 steps (4 points a row), by H2-H3 from 1.5 to 1.8 in 2 (3 rows).
runner::XtbScanOptions chainGrid() {
  runner::XtbScanOptions options;
  options.steps = 3;
  options.grid_steps = 2;
  options.jobs = 2;
  return options;
}

const std::vector<std::string> kChainFirst = {"1-2=1.0"};
const std::vector<std::string> kChainSecond = {"2-3=1.8"};

/// The runs of a grid on the chain, with vorm_test::chainXtbScript standing in for xtb.
class GridXtb : public FakeXtb {
 protected:
  std::string gridFake(const std::string& behaviour = "") {
    const std::string path = scripts_.file("xtb" + std::to_string(++count_));
    writeFile(path, vorm_test::chainXtbScript(behaviour));
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  runner::XtbScan runGrid(const std::string& program,
                          runner::XtbScanOptions options = chainGrid()) {
    options.xtb = program;
    return runner::xtb_scan(chain(), specs(kChainFirst), options, specs(kChainSecond));
  }
};

// The column moves H2-H3 with H1-H2 held at its start; each row moves H1-H2 from that
// column point's relaxed geometry with H2-H3 held there; the points come row by row in
// Gaussian's order, the second row backwards.
TEST_F(GridXtb, RunsTheColumnThenEachRowFromItsPoint) {
  runner::XtbScanOptions options = chainGrid();
  options.keep_directory = scripts_.file("kept");
  std::vector<runner::XtbProgress> seen;
  options.progress = [&seen](const runner::XtbProgress& p) { seen.push_back(p); };
  const runner::XtbScan scan = runGrid(gridFake(), options);
  const runner::XtbJob& job = scan.job;
  EXPECT_EQ(job.input,
            "$chrg 0\n$spin 1\n$constrain\n   force constant=2.0\n"
            "   distance: 1, 2, 0.740000\n   distance: 2, 3, auto\n"
            "$scan\n   mode=concerted\n   2: 1.500000, 1.800000, 3\n$end\n");
  ASSERT_EQ(job.row_inputs.size(), 3u);
  EXPECT_EQ(job.row_inputs[1],
            "$chrg 0\n$spin 1\n$constrain\n   force constant=2.0\n"
            "   distance: 1, 2, auto\n   distance: 2, 3, 1.650000\n"
            "$scan\n   mode=concerted\n   1: 0.740000, 1.000000, 4\n$end\n");
  ASSERT_EQ(scan.points.size(), 12u);
  for (std::size_t p = 0; p < 12; ++p) {
    SCOPED_TRACE(p);
    const runner::XtbScanPoint& point = scan.points[p];
    EXPECT_EQ(point.number, static_cast<int>(p) + 1);
    EXPECT_EQ(point.grid_step, static_cast<int>(p / 4));
    EXPECT_EQ(point.step, static_cast<int>(p / 4 == 1 ? 3 - p % 4 : p % 4));
    EXPECT_FALSE(point.failed);
    EXPECT_TRUE(point.converged);
    EXPECT_NEAR(point.targets[0], 0.74 + 0.26 * point.step / 3.0, 1e-12);
    EXPECT_NEAR(point.targets[1], 1.5 + 0.3 * point.grid_step / 2.0, 1e-12);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_NEAR(point.values[c], point.targets[c], 1e-6);
  }
  EXPECT_TRUE(scan.warnings.empty()) << scan.warnings.front();
  // Each run's files in a folder of its own; each row started where the column left its point.
  EXPECT_EQ(readFile(scripts_.file("kept/column/scan.inp")), job.input);
  for (int l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    const std::string row = scripts_.file("kept/row" + std::to_string(l + 1));
    EXPECT_EQ(readFile(row + "/scan.inp"), job.row_inputs[static_cast<std::size_t>(l)]);
    const auto start = vorm::xyz::parseFile(row + "/structure.xyz", {});
    ASSERT_TRUE(start.is_valid());
    EXPECT_NEAR(start.frames[0].geometry.getAtoms()[2].z, 0.74 + 1.5 + 0.15 * l, 1e-6);
  }
  EXPECT_TRUE(left().empty());
  // The column's points are counted first, then the rows'.
  ASSERT_FALSE(seen.empty());
  for (const runner::XtbProgress& p : seen) {
    EXPECT_EQ(p.points, 12);
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.column_points, 3);
    if (p.column_done < 3) {
      EXPECT_EQ(p.done, 0);
    }
  }
  EXPECT_EQ(seen.back().rows_done, 3);
  EXPECT_EQ(seen.back().done, 12);
}

// A row starts as soon as its point of the column is written, from the geometry the finished
// column gives it, while the column goes on.
TEST_F(GridXtb, RowsStartAsTheirPointsOfTheColumnAppear) {
  const std::string times = scripts_.file("times");
  fs::create_directory(times);
  runner::XtbScanOptions options = chainGrid();
  options.keep_directory = scripts_.file("kept");
  const runner::XtbScan scan = runGrid(gridFake("pause = 0.0 if row else 0.4\n"
                                                "open('" +
                                                times +
                                                "/%s' % ('row%.2f' % held[(2, 3)] if row else "
                                                "'column'), 'w').write(repr(time.time()))\n"),
                                       options);
  ASSERT_EQ(scan.points.size(), 12u);
  EXPECT_TRUE(scan.warnings.empty()) << scan.warnings.front();
  // The column writes a point every 0.4 s: its first row starts long before its end.
  const double column = std::stod(readFile(times + "/column"));
  const double firstRow = std::stod(readFile(times + "/row1.50"));
  EXPECT_LT(firstRow - column, 0.9);
  const auto columnEnd = fs::last_write_time(scripts_.file("kept/column/xtbscan.log"));
  EXPECT_LT(fs::last_write_time(scripts_.file("kept/row1/xtbscan.log")), columnEnd);
  // Started early or late, each row starts from its point of the finished column.
  const auto path = vorm::xyz::parseFile(scripts_.file("kept/column/xtbscan.log"), {});
  ASSERT_TRUE(path.is_valid());
  ASSERT_EQ(path.frames.size(), 3u);
  for (std::size_t l = 0; l < 3; ++l) {
    SCOPED_TRACE(l);
    const auto start = vorm::xyz::parseFile(
        scripts_.file("kept/row" + std::to_string(l + 1) + "/structure.xyz"), {});
    ASSERT_TRUE(start.is_valid());
    const auto& atoms = start.frames[0].geometry.getAtoms();
    const auto& there = path.frames[l].geometry.getAtoms();
    for (std::size_t a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(atoms[a].z, there[a].z);
  }
}

// A row that fails keeps the others, its points marked failed and not compared with their
// neighbours; a failed column or every row failing fails the run.
TEST_F(GridXtb, ARowThatFailsKeepsTheOthers) {
  const runner::XtbScan scan =
      runGrid(gridFake("if row and abs(held[(2, 3)] - 1.65) < 1e-9: fail('row trouble')\n"));
  ASSERT_EQ(scan.points.size(), 12u);
  for (std::size_t p = 0; p < 12; ++p) {
    SCOPED_TRACE(p);
    const bool failed = p / 4 == 1;
    EXPECT_EQ(scan.points[p].failed, failed);
    EXPECT_EQ(scan.points[p].number, static_cast<int>(p) + 1);
    EXPECT_EQ(std::isnan(scan.points[p].frame.energy), failed);
    EXPECT_EQ(std::isnan(scan.points[p].values[0]), failed);
    EXPECT_EQ(scan.points[p].converged, !failed);
    EXPECT_TRUE(scan.points[p].frame.geometry.atoms.empty() == failed);
  }
  ASSERT_EQ(scan.warnings.size(), 1u);
  EXPECT_EQ(withoutLog(scan.warnings[0]),
            "row 2 of 3 (RH2H3=1.65) failed; its 4 points are marked failed: xtb failed: row "
            "trouble; see LOG");
  // Only the failed row's log is left, named in its warning.
  const std::vector<std::string> names = left();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(scan.warnings[0].find(temp_.file(names[0])), std::string::npos);
  fs::remove(temp_.file(names[0]));

  struct Case {
    std::string behaviour;
    std::string message;
    std::size_t logs;  // kept: one for each run that failed
  };
  const Case cases[] = {
      {"if row: fail('row trouble')\n",
       "every row of the grid failed; row 1: xtb failed: row trouble; see LOG", 3},
      {"if not row: fail('column trouble')\n",
       "the grid's column failed: xtb failed: column trouble; see LOG", 1},
      // Rows at work when the column fails after its second point are ended.
      {"if row: pause = 5\n"
       "if not row:\n"
       "    pause = 0.3\n"
       "    def after_frame(p):\n"
       "        if p == 1: fail('late column trouble')\n",
       "the grid's column failed: xtb failed: late column trouble; see LOG", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto started = std::chrono::steady_clock::now();
    try {
      (void)runGrid(gridFake(c.behaviour));
      ADD_FAILURE() << "no failure";
    } catch (const runner::RunError& e) {
      EXPECT_EQ(withoutLog(e.what()), c.message);
      EXPECT_NE(std::string(e.what()).find("; see " + e.log()), std::string::npos);
      EXPECT_TRUE(fs::exists(e.log()));
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              4.0);
    EXPECT_EQ(left().size(), c.logs);
    for (const std::string& name : left()) fs::remove(temp_.file(name));
  }
}

// A frame of a row that does not read costs its point, which keeps its place in the grid.
TEST_F(GridXtb, AFrameOfARowThatDoesNotReadCostsItsPoint) {
  const runner::XtbScan scan = runGrid(
      gridFake("def after_frame(p):\n"
               "    if row and abs(held[(2, 3)] - 1.65) < 1e-9 and p == 2:\n"
               "        text = open('xtbscan.log').read()\n"
               "        at = text.rindex(' energy: ')\n"
               "        open('xtbscan.log', 'w').write(text[:at + 9] + 'x' + text[at + 9:])\n"));
  ASSERT_EQ(scan.points.size(), 12u);
  // The second row runs backwards: its third frame is point 6.
  for (std::size_t p = 0; p < 12; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(scan.points[p].number, static_cast<int>(p) + 1);
    EXPECT_EQ(scan.points[p].failed, p == 5);
    EXPECT_EQ(std::isnan(scan.points[p].frame.energy), p == 5);
  }
  EXPECT_EQ(scan.points[5].step, 2);
  EXPECT_EQ(scan.points[5].grid_step, 1);
  EXPECT_EQ(scan.warnings,
            std::vector<std::string>{"row 2 of 3 (RH2H3=1.65): line 11 of xtbscan.log: frame 3 "
                                     "has no energy; point 6 is marked failed"});
  EXPECT_TRUE(left().empty());
}

// Ctrl-C while rows run: every xtb is ended at once and every directory removed.
TEST_F(GridXtb, CtrlCDuringAGridEndsEveryXtbAndLeavesNothing) {
  const std::string pids = scripts_.file("pids");
  fs::create_directory(pids);
  const std::string xtb = gridFake("if row:\n    open('" + pids +
                                   "/%d' % os.getpid(), 'w').close()\n"
                                   "    os.execv('/bin/sleep', ['sleep', '30'])\n");
  runner::XtbScanOptions options = chainGrid();
  // Once both rows the two jobs took are running at once.
  options.interrupted = [&pids] {
    return std::distance(fs::directory_iterator(pids), fs::directory_iterator{}) >= 2;
  };
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THAT([&] { (void)runGrid(xtb, options); },
              ThrowsMessage<runner::Interrupted>(StrEq("interrupted")));
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(took, 5.0);
  EXPECT_TRUE(left().empty());
  std::vector<std::string> rows;
  for (const auto& entry : fs::directory_iterator(pids)) {
    const int pid = std::stoi(entry.path().filename().string());
    // Ended and reaped: no such process any more.
    EXPECT_EQ(::kill(pid, 0), -1) << pid;
    EXPECT_EQ(errno, ESRCH) << pid;
    rows.push_back(entry.path().filename().string());
  }
  // The third row never started.
  EXPECT_EQ(rows.size(), 2u);

  // While the column runs, before any row.
  int polls = 0;
  options.interrupted = [&polls] { return ++polls > 3; };
  EXPECT_THAT(
      [&] {
        (void)runGrid(gridFake("if not row: os.execv('/bin/sleep', ['sleep', '30'])\n"), options);
      },
      ThrowsMessage<runner::Interrupted>(StrEq("interrupted")));
  EXPECT_TRUE(left().empty());
}

// ---------------------------------------------------------------------------------------
// The checks of a finished path.

runner::XtbScanPoint point(int number, std::vector<vorm::Atom> atoms, double energy,
                           const runner::XtbJob& job) {
  runner::XtbScanPoint p;
  p.number = number;
  p.frame.geometry.atoms = std::move(atoms);
  p.frame.energy = energy;
  p.targets = job.targets[static_cast<std::size_t>(number - 1)];
  for (std::size_t c = 0; c < p.targets.size(); ++c) {
    p.targets[c] = scan::printed_value(job.coordinates[c].spec.kind, p.targets[c]);
  }
  for (const auto& c : job.coordinates) {
    p.values.push_back(scan::coordinate_value(p.frame.geometry.atoms, c.spec));
  }
  return p;
}

TEST(XtbChecks, NameThePointsAndAtomsOfWhatLooksWrong) {
  // C1-O2 scanned from 1.4 to 1.6 in two steps, H3 on C1 and H4 on O2 along for the ride.
  scan::Structure structure = scan::structure_from_atoms(
      {{"C", 0, 0, 0}, {"O", 1.4, 0, 0}, {"H", -0.6, 0.9, 0}, {"H", 1.7, 0.9, 0}});
  structure.charge = 0;
  structure.multiplicity = 1;
  const runner::XtbJob job = runner::prepare_xtb_scan(structure, specs({"1-2=1.6"}), twoSteps());
  const std::vector<runner::XtbScanPoint> good = {
      point(1, {{"C", 0, 0, 0}, {"O", 1.4, 0, 0}, {"H", -0.6, 0.9, 0}, {"H", 1.7, 0.9, 0}}, -10.0,
            job),
      point(2, {{"C", 0, 0, 0}, {"O", 1.5, 0, 0}, {"H", -0.6, 0.9, 0}, {"H", 1.8, 0.9, 0}}, -10.01,
            job),
      point(3, {{"C", 0, 0, 0}, {"O", 1.6, 0, 0}, {"H", -0.6, 0.9, 0}, {"H", 1.9, 0.9, 0}}, -10.02,
            job)};
  EXPECT_TRUE(runner::check_xtb_points(job, good).empty());

  const std::vector<runner::XtbScanPoint> bad = {
      point(1, {{"C", 0, 0, 0}, {"O", 1.4, 0, 0}, {"H", -0.6, 0.9, 0}, {"H", 1.7, 0.9, 0}}, -10.0,
            job),
      // O2 lags by 0.06; H3 leaves C1 for O2; the energy climbs by 25.10 kcal/mol.
      point(2, {{"C", 0, 0, 0}, {"O", 1.44, 0, 0}, {"H", 1.44, -0.95, 0}, {"H", 1.74, 0.9, 0}},
            -9.96, job),
      // H4 comes within 0.45 of O2 and 0.5 of H3, and bonds to it.
      point(3, {{"C", 0, 0, 0}, {"O", 1.6, 0, 0}, {"H", 1.6, -0.95, 0}, {"H", 1.6, -0.45, 0}},
            -9.96 + 25.0 / 627.509474, job)};
  EXPECT_EQ(runner::check_xtb_points(job, bad),
            (std::vector<std::string>{
                "point 2: bond C1-O2 reached 1.440 Angstrom, 0.060 Angstrom from its target 1.500",
                "points 1 to 2: a bond O2-H3 forms (2.193 to 0.950 Angstrom), which the scan does "
                "not ask for",
                "points 1 to 2: the bond C1-H3 breaks (1.082 to 1.725 Angstrom), which the scan "
                "does not ask for",
                "points 2 to 3: a bond H3-H4 forms (1.874 to 0.500 Angstrom), which the scan does "
                "not ask for",
                "point 3: atoms O2 and H4 are 0.450 Angstrom apart",
                "point 3: atoms H3 and H4 are 0.500 Angstrom apart",
                "points 1 to 2: the energy changes by 25.10 kcal/mol",
                "points 2 to 3: the energy changes by 25.00 kcal/mol"}));

  // A dihedral is off by the short way round: -179 reached as -176.5 is 2.5 degrees off, 179
  // as -177.5 3.5, 179 as -179.5 1.5.
  const runner::XtbJob twist = runner::prepare_xtb_scan(scan::read_structure(kHydrogenPeroxide),
                                                        specs({"1-2-3-4=-179"}), twoSteps());
  runner::XtbScanPoint last = point(3, scan::read_structure(kHydrogenPeroxide).atoms, -9.0, twist);
  last.values = {-176.5};
  EXPECT_EQ(runner::check_xtb_points(twist, {last}),
            std::vector<std::string>{
                "point 3: dihedral H1-O2-O3-H4 reached -176.50 degrees, 2.50 degrees from its "
                "target -179.00"});
  last.values = {-177.5};
  last.targets = {179.0};
  EXPECT_EQ(runner::check_xtb_points(twist, {last}).size(), 1u);
  last.values = {-179.5};
  EXPECT_TRUE(runner::check_xtb_points(twist, {last}).empty());
}

// A grid's points are compared with the ones xtb went between: along a row, and from a row's
// first point to the next row's first (points 1, 8 and 9 in Gaussian's order, the second row
// backwards); a failed point with none.
TEST(XtbChecks, CompareAGridsPointsWithTheirNeighbours) {
  runner::XtbScanOptions options = chainGrid();
  const runner::XtbJob job =
      runner::prepare_xtb_scan(chain(), specs(kChainFirst), options, specs(kChainSecond));
  ASSERT_EQ(job.points(), 12);
  std::vector<runner::XtbScanPoint> points;
  for (int p = 0; p < 12; ++p) {
    const std::vector<double>& t = job.targets[static_cast<std::size_t>(p)];
    // The first row low, the others 30 kcal/mol higher: a jump only where the second row
    // starts, not between points 4 and 5, where the first row's end meets the second's.
    const double energy = p < 4 ? -1.5 : -1.5 + 30.0 / 627.509474;
    points.push_back(
        point(p + 1, {{"H", 0, 0, 0}, {"H", 0, 0, t[0]}, {"H", 0, 0, t[0] + t[1]}}, energy, job));
  }
  EXPECT_EQ(runner::check_xtb_points(job, points),
            std::vector<std::string>{"points 1 to 8: the energy changes by 30.00 kcal/mol"});
  // Point 8 failed: nothing compares with it, and the row after starts from nothing known.
  points[7].failed = true;
  EXPECT_TRUE(runner::check_xtb_points(job, points).empty());
}

}  // namespace
