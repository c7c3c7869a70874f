// The transition-state search a finished scan leads to: the point it starts from and the
// Gaussian job that starts there, read back by the Gaussian input parser.
#include "profile/ts_guess.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_parser.hpp"
#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "scan/request_error.hpp"
#include "support/test_support.hpp"

namespace {

namespace g16log = vorm::g16::log;
namespace gjf = vorm::g16::gjf;
namespace profile = vorm::profile;
namespace scan = vorm::scan;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

g16log::LogData readFixture(const std::string& relative) {
  return g16log::parse_log_file(vorm_test::sourcePath(relative));
}

const char kSn2[] = "examples/sn2_scan.log";
const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";

/// The argument a RequestError thrown by `fn` lays the fault to.
template <class Fn>
std::string argumentOf(Fn&& fn) {
  try {
    fn();
  } catch (const scan::RequestError& e) {
    return e.argument();
  }
  return "<no RequestError>";
}

}  // namespace

TEST(TsGuess, TakesTheHighestInteriorMaximumOfTheConvergedPoints) {
  struct Case {
    const char* name;
    std::vector<double> energies;
    std::vector<bool> converged;
    std::optional<std::size_t> guess;
  };
  const std::vector<bool> all5(5, true);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"one barrier", {0, 2, 5, 3, 1}, all5, 2},
      {"rising to the end", {0, 1, 2, 3, 4}, all5, std::nullopt},
      {"falling from the start", {4, 3, 2, 1, 0}, all5, std::nullopt},
      {"highest at the end, a barrier before it", {0, 3, 1, 2, 5}, all5, 1},
      {"two barriers, the higher wins", {0, 3, 1, 4, 0}, all5, 3},
      {"flat top: its first point", {0, 3, 3, 1, 0}, all5, 1},
      {"a higher point that did not converge is passed over",
       {0, 2, 9, 3, 1},
       {true, true, false, true, true},
       3},
      {"neighbours that did not converge are skipped",
       {0, 5, 1, 2, 0},
       {true, false, true, true, true},
       3},
      {"an infinite energy is passed over", {0, 2, kInf, 3, 1}, all5, 3},
      {"so is one that is not a number", {0, 5, kNaN, 2, 0}, all5, 1},
      {"two points", {0, 1}, {true, true}, std::nullopt},
      {"no point", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<g16log::ProfilePoint> points(c.energies.size());
    // The profile's points, each energy 100 Hartree lower: 0 is no energy there.
    std::vector<profile::Point> shown(c.energies.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i].energy = c.energies[i];
      points[i].converged = c.converged[i];
      shown[i].energy = c.energies[i] - 100.0;
      shown[i].converged = c.converged[i];
    }
    EXPECT_EQ(profile::ts_guess_point(points), c.guess);
    EXPECT_EQ(profile::ts_guess(shown), c.guess);
  }
}

// An energy of 0 is none that a calculation gives: the profile's guess passes over it as over
// one that is no number, where the reader's points take it for the highest.
TEST(TsGuess, TheProfilesGuessPassesOverAnEnergyOfZero) {
  const std::vector<double> energies = {-100.0, -98.0, 0.0, -97.0, -99.0};
  std::vector<g16log::ProfilePoint> points(energies.size());
  std::vector<profile::Point> shown(energies.size());
  for (std::size_t i = 0; i < energies.size(); ++i) {
    points[i].energy = shown[i].energy = energies[i];
    points[i].converged = shown[i].converged = true;
  }
  EXPECT_EQ(profile::ts_guess_point(points), 2u);
  EXPECT_EQ(profile::ts_guess(shown), 3u);
}

TEST(TsGuess, WritesAJobThatTheParserReadsBack) {
  const auto job = readFixture(kSn2).jobs.at(0);
  const auto points = g16log::profile_points(job);
  const auto guessPoint = profile::ts_guess_point(points);
  ASSERT_EQ(guessPoint, 4u);
  const g16log::ProfilePoint& point = points[*guessPoint];
  const gjf::GJFData guess = profile::ts_guess_job(
      job, point, "sn2_ts.chk", "TS guess from point 5 of sn2_scan.log", nullptr);
  const std::string text = profile::gaussian_input_text(guess);
  // Gaussian reads the molecule up to a blank line.
  EXPECT_THAT(text, ::testing::EndsWith("     \n\n"));
  const gjf::GJFData back = gjf::GJFParser::parse_string(text);
  // Never the scan's checkpoint: that one is read, for the orbitals, and left as it is.
  EXPECT_EQ(back.control.checkpoint_file, "sn2_ts.chk");
  EXPECT_EQ(back.control.oldchk_file, "sn2_reactant.chk");
  EXPECT_EQ(back.control.mem, "4GB");
  EXPECT_EQ(back.control.nproc, 4);
  EXPECT_EQ(back.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/6-31+g(d)", "scrf=(smd,solvent=water)", "nosymm",
                                      "opt=(ts,calcfc,noeigentest)", "guess=read", "freq"}));
  EXPECT_EQ(back.title, "TS guess from point 5 of sn2_scan.log");
  EXPECT_EQ(back.geometry.charge, -1);
  EXPECT_EQ(back.geometry.spin, 1);
  EXPECT_TRUE(back.extra_inputs.empty());
  const auto& positions = job.frames[point.frame].positions;
  ASSERT_EQ(back.geometry.atoms.size(), positions.size());
  const char* const elements[] = {"Cl", "C", "Br", "H", "H", "H"};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.geometry.atoms[i].atom_info.element, elements[i]);
    EXPECT_EQ(back.geometry.atoms[i].x, positions[i][0]);
    EXPECT_EQ(back.geometry.atoms[i].y, positions[i][1]);
    EXPECT_EQ(back.geometry.atoms[i].z, positions[i][2]);
  }
  EXPECT_DOUBLE_EQ(back.geometry.atoms[0].x, -2.5);  // C-Cl 2.5 at point 5
  EXPECT_DOUBLE_EQ(back.geometry.atoms[2].x, 2.65);
  EXPECT_EQ(profile::basis_from_input_word(guess), "");
}

// Basis sets read from the input are not in an output: a job made from one alone lacks them.
TEST(TsGuess, NamesTheRouteWordThatReadsBasisSetsFromTheInput) {
  const struct {
    std::vector<std::string> route;
    const char* word;
  } cases[] = {
      {{"#p", "b3lyp/gen", "opt"}, "b3lyp/gen"},
      {{"#p", "b3lyp/def2svp", "Pseudo=Read", "opt"}, "Pseudo=Read"},
      {{"#p", "b3lyp/6-31g(d)", "opt"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    gjf::GJFData job;
    job.control.route_section = c.route;
    EXPECT_EQ(profile::basis_from_input_word(job), c.word);
  }
}

TEST(TsGuess, TakesLinkZeroRouteAndSectionsFromATemplate) {
  const auto job = readFixture(kH2o2Relaxed).jobs.at(0);
  const auto points = g16log::profile_points(job);
  // The scan's input: a Guess=Read route, a ModRedundant section, then a basis set.
  const gjf::GJFData templateJob = gjf::GJFParser::parse_string(
      "%chk=h2o2_scan.chk\n%mem=3GB\n#p opt=(modredundant,maxcycles=2) mp2/gen nosymm "
      "guess=read\n\nH2O2 torsion\n\n0 1\n"
      "O(Fragment=1) 0.0 0.0 0.0\nO(Fragment=1) 0.0 0.0 1.45\nH(Fragment=1) 0.9 0.0 -0.2\n"
      "H(Fragment=1) -0.2 -0.9 1.6\n\nD 3 1 2 4 S 5 40.0\n\n"
      "O H 0\n6-311+G(d,p)\n****\n\n");
  const g16log::ProfilePoint& point = points.at(2);
  const gjf::GJFData guess = profile::ts_guess_job(
      job, point, "ts.chk", "TS guess from point 3 of h2o2.log", &templateJob);
  const std::string text = profile::gaussian_input_text(guess);
  EXPECT_THAT(text, ::testing::EndsWith("\n****\n\n"));
  const gjf::GJFData back = gjf::GJFParser::parse_string(text);
  EXPECT_EQ(back.control.checkpoint_file, "ts.chk");
  // Guess=Read reads the orbitals of the scan's checkpoint without writing to it.
  EXPECT_EQ(back.control.oldchk_file, "h2o2_scan.chk");
  EXPECT_EQ(back.control.mem, "3GB");
  EXPECT_FALSE(back.control.nproc.has_value());  // the output's %nprocshared is not used
  EXPECT_EQ(back.control.route_section,
            (std::vector<std::string>{"#p", "opt=(ts,calcfc,noeigentest,maxcycles=2)", "mp2/gen",
                                      "nosymm", "guess=read", "freq"}));
  EXPECT_EQ(back.title, "TS guess from point 3 of h2o2.log");
  // The basis set stays, the coordinate modifications go.
  ASSERT_EQ(back.extra_inputs.size(), 1u);
  EXPECT_EQ(back.extra_inputs[0], "O H 0\n6-311+G(d,p)\n****");
  // The template's atom labels with the point's coordinates.
  const auto& positions = job.frames[point.frame].positions;
  ASSERT_EQ(back.geometry.atoms.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.geometry.atoms[i].atom_info.params.at("Fragment"), "1");
    EXPECT_EQ(back.geometry.atoms[i].x, positions[i][0]);
    EXPECT_EQ(back.geometry.atoms[i].y, positions[i][1]);
    EXPECT_EQ(back.geometry.atoms[i].z, positions[i][2]);
  }

  const gjf::GJFData threeAtoms = gjf::GJFParser::parse_string(
      "#p opt=modredundant hf/sto-3g\n\nt\n\n0 1\nO 0 0 0\nO 0 0 1.4\nH 1 0 0\n\n");
  EXPECT_THAT([&] { (void)profile::ts_guess_job(job, point, "ts.chk", "t", &threeAtoms); },
              ThrowsMessage<scan::RequestError>(StrEq("The template has 3 atoms, the output 4")));
  EXPECT_EQ(
      argumentOf([&] { (void)profile::ts_guess_job(job, point, "ts.chk", "t", &threeAtoms); }),
      "template_job");
}

TEST(TsGuess, NeedsTheInputOfAnOniomJob) {
  // Layers are not in the output: without the input the job cannot be written.
  const auto job = readFixture("tests/fixtures/g16_log/methanol_oniom.log").jobs.at(0);
  const auto points = g16log::profile_points(job);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_THAT([&] { (void)profile::ts_guess_job(job, points[0], "ts.chk", "t", nullptr); },
              ThrowsMessage<scan::RequestError>(StrEq(
                  "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which "
                  "its output does not give per atom; give the job's input with template_job")));
  EXPECT_EQ(
      argumentOf([&] { (void)profile::ts_guess_job(job, points[0], "ts.chk", "t", nullptr); }),
      "template_job");
  // A template in bohr with its geometry: the coordinates written are Angstrom, and say so.
  const gjf::GJFData templateJob = gjf::GJFParser::parse_string(
      "#p oniom(b3lyp/6-31g(d):pm6) opt units=bohr\n\nt\n\n0 1 0 1 0 1\n"
      "C 0 0 0 0 H\nO 0 0 0 2.7 H\nH 0 2 0 0 L\nH 0 -1 1.7 0 L\nH 0 -1 -1.7 0 L\n"
      "H 0 0 1.8 3.3 H\n\n");
  const gjf::GJFData guess = profile::ts_guess_job(job, points[0], "ts.chk", "t", &templateJob);
  EXPECT_EQ(guess.control.route_section,
            (std::vector<std::string>{"#p", "oniom(b3lyp/6-31g(d):pm6)",
                                      "opt=(ts,calcfc,noeigentest)", "freq"}));
  EXPECT_EQ(guess.geometry.oniom_charge_spin, (std::vector<int>{0, 1, 0, 1}));
  ASSERT_EQ(guess.geometry.atoms.size(), 6u);
  EXPECT_EQ(guess.geometry.atoms[0].oniom_layer, "H");
  EXPECT_EQ(guess.geometry.atoms[2].oniom_layer, "L");
  EXPECT_EQ(guess.geometry.atoms[1].z, job.frames[0].positions[1][2]);
}
