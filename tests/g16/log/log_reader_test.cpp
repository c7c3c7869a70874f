// The Gaussian output reader on the fixtures of tests/fixtures/g16_log (see its README) and on
// short inline outputs.
#include "g16/log/log_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "g16/log/profile_points.hpp"
#include "support/test_support.hpp"

namespace lg = vorm::g16::log;

namespace {

using ::testing::ElementsAre;

// Turns a fixture name into its path under tests/fixtures/g16_log through vorm_test::sourcePath,
// so the tests work from any build directory. Tests that pass a path to parse_log_file exercise
// the file reader: its plain, CRLF and gzip paths and the messages that name the file.
std::string fixture(const std::string& name) {
  return vorm_test::sourcePath("tests/fixtures/g16_log/" + name);
}

// The fixture's whole text. Tests use it when they need to cut, edit or count lines of an output
// before handing it to parse_log_string, or when they must compare with what parse_log_file reads.
std::string fixtureText(const std::string& name) { return vorm_test::readFile(fixture(name)); }

/// The what() of the LogParseException that `fn` throws; any other exception passes through.
template <class Fn>
std::string logMessage(Fn&& fn) {
  // Only LogParseException is caught. A std::out_of_range or any other exception escapes, so gtest
  // reports it as an unexpected throw and does not compare it with a message.
  try {
    fn();
  } catch (const lg::LogParseException& e) {
    return e.what();
  }
  // A call that returns normally yields this marker. The EXPECT_EQ against the expected message
  // then fails and prints both strings, and the test keeps running.
  return "<no exception>";
}

// NaN never compares equal to itself, so two NaNs count as the same here. One NaN against a number
// fails and prints both values. Otherwise the comparison is exact ==, so the reader must produce
// the very same double whether the text came from a file, a gzip stream or a string.
void expectSameNumber(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << a << " vs " << b;
  } else {
    EXPECT_EQ(a, b);
  }
}

// Compares one row of a convergence table: the printed value, its threshold and the YES/NO flag.
// Value and threshold may both be NaN, for instance where a table was not read.
void expectSameCriterion(const lg::ConvergenceCriterion& a, const lg::ConvergenceCriterion& b) {
  expectSameNumber(a.value, b.value);
  expectSameNumber(a.threshold, b.threshold);
  EXPECT_EQ(a.converged, b.converged);
}

// Compares every frame field that the cut-off and re-read tests care about, including the 1-based
// line of its heading. Positions use exact equality on the std::array triples.
void expectSameFrame(const lg::LogFrame& a, const lg::LogFrame& b) {
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.positions, b.positions);
  expectSameNumber(a.scf_energy, b.scf_energy);
  expectSameNumber(a.energy, b.energy);
  // The ASSERT returns from this helper only, not from the calling test. It keeps the convergence
  // dereferences below from running when only one frame has a table.
  ASSERT_EQ(a.convergence.has_value(), b.convergence.has_value());
  if (a.convergence) {
    expectSameCriterion(a.convergence->max_force, b.convergence->max_force);
    expectSameCriterion(a.convergence->rms_force, b.convergence->rms_force);
    expectSameCriterion(a.convergence->max_displacement, b.convergence->max_displacement);
    expectSameCriterion(a.convergence->rms_displacement, b.convergence->rms_displacement);
  }
  EXPECT_EQ(a.optimization_completed, b.optimization_completed);
  EXPECT_EQ(a.optimization_step, b.optimization_step);
  EXPECT_EQ(a.scan_point, b.scan_point);
  EXPECT_EQ(a.scan_point_count, b.scan_point_count);
  EXPECT_EQ(a.dynamics_step, b.dynamics_step);
}

// A field-by-field comparison of two jobs, so a failure names the differing field instead of
// dumping the whole struct. It uses NaN-aware comparison for the numbers a job may lack, such as
// start_value, step_size and point energies.
void expectSameJob(const lg::LogJob& a, const lg::LogJob& b) {
  EXPECT_EQ(a.link0, b.link0);
  EXPECT_EQ(a.route, b.route);
  EXPECT_EQ(a.title, b.title);
  ASSERT_EQ(a.charge_multiplicity.size(), b.charge_multiplicity.size());
  for (std::size_t i = 0; i < a.charge_multiplicity.size(); ++i) {
    EXPECT_EQ(a.charge_multiplicity[i].charge, b.charge_multiplicity[i].charge);
    EXPECT_EQ(a.charge_multiplicity[i].multiplicity, b.charge_multiplicity[i].multiplicity);
    EXPECT_EQ(a.charge_multiplicity[i].label, b.charge_multiplicity[i].label);
  }
  EXPECT_EQ(a.atomic_numbers, b.atomic_numbers);
  EXPECT_EQ(a.elements, b.elements);
  EXPECT_EQ(a.orientation, b.orientation);
  // ASSERT on the counts first, so that the indexed loops below never read past the shorter
  // vector.
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    expectSameFrame(a.frames[i], b.frames[i]);
  }
  ASSERT_EQ(a.scan_coordinates.size(), b.scan_coordinates.size());
  for (std::size_t i = 0; i < a.scan_coordinates.size(); ++i) {
    EXPECT_EQ(a.scan_coordinates[i].name, b.scan_coordinates[i].name);
    EXPECT_EQ(a.scan_coordinates[i].definition, b.scan_coordinates[i].definition);
    expectSameNumber(a.scan_coordinates[i].start_value, b.scan_coordinates[i].start_value);
    EXPECT_EQ(a.scan_coordinates[i].steps, b.scan_coordinates[i].steps);
    expectSameNumber(a.scan_coordinates[i].step_size, b.scan_coordinates[i].step_size);
  }
  EXPECT_EQ(a.scan_summary.line, b.scan_summary.line);
  EXPECT_EQ(a.scan_summary.names, b.scan_summary.names);
  EXPECT_EQ(a.scan_summary.offset, b.scan_summary.offset);
  ASSERT_EQ(a.scan_summary.points.size(), b.scan_summary.points.size());
  for (std::size_t i = 0; i < a.scan_summary.points.size(); ++i) {
    EXPECT_EQ(a.scan_summary.points[i].number, b.scan_summary.points[i].number);
    expectSameNumber(a.scan_summary.points[i].energy, b.scan_summary.points[i].energy);
    EXPECT_EQ(a.scan_summary.points[i].values, b.scan_summary.points[i].values);
  }
  EXPECT_EQ(a.scan, b.scan);
  EXPECT_EQ(a.dynamics, b.dynamics);
  EXPECT_EQ(a.termination, b.termination);
  EXPECT_EQ(a.error_message, b.error_message);
  EXPECT_EQ(a.termination_line, b.termination_line);
  EXPECT_EQ(a.optimization_stopped, b.optimization_stopped);
}

// The whole parse result, job by job. The SCOPED_TRACE puts the job index on every failure from
// expectSameJob and expectSameFrame.
void expectSameData(const lg::LogData& a, const lg::LogData& b) {
  ASSERT_EQ(a.jobs.size(), b.jobs.size());
  for (std::size_t i = 0; i < a.jobs.size(); ++i) {
    SCOPED_TRACE("job " + std::to_string(i));
    expectSameJob(a.jobs[i], b.jobs[i]);
  }
}

using Xyz = std::array<double, 3>;

// Splits on '\n' only, so a CRLF line keeps its '\r'. A final line end adds no empty entry:
// "a\nb\n" gives {"a", "b"}, while "a\n\nb" gives {"a", "", "b"}. Index k holds the text's line
// k+1, which is why callers read lines[f.line - 1].
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // With end == npos, end - start still reaches past the text, so substr takes the rest of a
    // last line that has no line end.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// ---- short outputs built in the tests ------------------------------------------------------

const char* const kStart = " Entering Gaussian System, Link 0=g16\n";
// The rule printed above and below the column headings and after the last atom row of an
// orientation block.
const char* const kDashes =
    " ---------------------------------------------------------------------\n";

/// An orientation block in Gaussian's layout with the given atom rows.
std::string orientation(const std::string& heading, const std::vector<std::string>& rows,
                        bool with_type_column = true) {
  // The heading sits after 26 spaces, then come the dashes, two heading lines, dashes, the rows
  // and closing dashes. After kStart, the first atom row is therefore the seventh line of the
  // text, which is the line that the malformed-row messages below name.
  std::string text = "                          " + heading + "\n" + kDashes;
  // Without the Atomic Type column a row has five fields. The reader is expected to accept both
  // widths, as ReadsFiveColumnGeometriesAndSpecialCentres checks.
  text += with_type_column ? " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
                             " Number     Number       Type             X           Y           Z\n"
                           : " Center     Atomic              Coordinates (Angstroms)\n"
                             " Number     Number             X           Y           Z\n";
  text += kDashes;
  for (const auto& row : rows) text += row + "\n";
  return text + kDashes;
}

// Water with O first and both hydrogens in the yz plane, in the six-column layout: center, atomic
// number, atomic type, then x y z in Angstroms.
const std::vector<std::string> kWaterRows = {
    "      1          8           0        0.000000    0.000000    0.119262",
    "      2          1           0        0.000000    0.763239   -0.477047",
    "      3          1           0        0.000000   -0.763239   -0.477047"};

// The energy of a geometry is that of the level the job works at: the lines below it are
// printed on the way and must not win. Lines as Gaussian 09 and 16 print them.
TEST(LogReader, EnergyIsThatOfTheJobsLevel) {
  // The Hartree-Fock energy that every correlated case below prints first. A reader that took the
  // first or last number it saw would return this value instead of the method's own energy.
  const std::string scf = " SCF Done:  E(RHF) =  -74.9659011211     A.U. after    5 cycles\n";
  const std::string mp2 = " E2 =    -0.3795333610D-01 EUMP2 =    -0.75002282127454D+02\n";
  const std::string mp3 = " E3=       -0.10518803D-01        EUMP3=      -0.75012800931D+02\n";
  const std::string mp4 =
      " E4(DQ)=   -0.31002164D-02        UMP4(DQ)=   -0.75015901147D+02\n"
      " E4(SDQ)=  -0.32127249D-02        UMP4(SDQ)=  -0.75016013656D+02\n"
      " E4(SDTQ)= -0.32671217D-02        UMP4(SDTQ)= -0.75016068053D+02\n";
  const std::string ccsd =
      " DE(Corr)= -0.52879633E-01 E(CORR)=     -75.017138054     Delta=-1.48D-03\n"
      " DE(Corr)= -0.53354848E-01 E(CORR)=     -75.017683639     Delta=-3.61D-08\n";
  // The excited states, the one followed marked, and the CIS(D) correction of each.
  const auto cisd = [](int followed) {
    // Builds a CIS(D) output in which the followed state is marked. The corrections for both
    // states follow, so the expected energy is the followed state's E(CIS(D)) and not the one
    // printed last.
    std::string text;
    const char* const states[] = {
        " Excited State   1:      Triplet-B1    10.1773 eV  121.82 nm  f=0.0000  <S**2>=2.000\n"
        "       5 ->  6         0.70711\n",
        " Excited State   2:      Singlet-B1    12.2266 eV  101.40 nm  f=0.0034  <S**2>=0.000\n"
        "       5 ->  6         0.70711\n"};
    const char* const totals[] = {" Total Energy, E(CIS) =  -74.5903204989\n",
                                  " Total Energy, E(CIS) =  -74.5172531044\n"};
    // Only the followed state gets the marker line and its E(CIS) total, which gives the reader
    // something to tie the later correction to.
    for (int k = 1; k <= 2; ++k) {
      text += states[k - 1];
      if (k == followed) {
        text += " This state for optimization and/or second-order correction.\n";
        text += totals[k - 1];
      }
    }
    const char* const corrections[] = {
        " CIS(D) Total   : -0.255548935461E-02        E(CIS(D))=  -74.6308293247\n",
        " CIS(D) Total   : -0.441824552416E-01        E(CIS(D))=  -74.5971436271\n"};
    // Both correction blocks are printed in state order. When state 1 is followed, its correction
    // -74.6308293247 comes before state 2's -74.5971436271, which must not replace it.
    for (int k = 1; k <= 2; ++k) {
      text += " *******************************************************************\n";
      text += " CIS(D) Correction to the CiSingles state  " + std::to_string(k) + "\n";
      text += " *******************************************************************\n";
      text += " CIS(D) doubles : -0.211065194010E-01\n";
      text += corrections[k - 1];
    }
    return text;
  };
  // One method: the text that follows the geometry and the energy the frame must end up with.
  struct Case {
    const char* method;
    std::string lines;
    double energy;
  };
  // The texts accumulate as the real program prints them. The MP4(SDQ) case stops mp4 just before
  // its E4(SDTQ) line with rfind, so UMP4(SDQ) is the highest level printed, while the next case
  // with all three lines expects UMP4(SDTQ).
  const Case cases[] = {
      {"HF", scf, -74.9659011211},
      {"MP2", scf + mp2, -75.002282127454},
      {"MP3", scf + mp2 + mp3, -75.012800931},
      {"MP4(SDQ)", scf + mp2 + mp3 + mp4.substr(0, mp4.rfind(" E4(SDTQ)")), -75.016013656},
      {"MP4 is MP4(SDTQ)", scf + mp2 + mp3 + mp4, -75.016068053},
      {"MP5", scf + mp2 + mp3 + mp4 + " DEMP5 =  -0.11048815700D-02 MP5 =  -0.75017172934D+02\n",
       -75.017172934},
      {"CCSD after its MP4 guess", scf + mp2 + mp3 + mp4 + ccsd, -75.017683639},
      {"CCSD in Gaussian 16",
       scf + mp2 + ccsd + " Wavefunction amplitudes converged. E(Corr)=     -75.017683640\n",
       -75.017683640},
      {"CCSD(T)",
       scf + mp2 + mp4 + ccsd + " T5(CCSD)=  0.12081413D-04\n CCSD(T)= -0.75017760423D+02\n",
       -75.017760423},
      {"QCISD(T)", scf + mp2 + ccsd + " QCISD(T)= -0.75017760000D+02\n", -75.01776},
      {"CISD", scf + " DE(CI)=    -.48299990D-01        E(CI)=       -.75009023292D+02\n",
       -75.009023292},
      {"CIS optimisation in Gaussian 16",
       scf + " This state for optimization and/or second-order correction.\n"
             " Total Energy, E(CIS/TDA) =  -74.5903204949\n",
       -74.5903204949},
      {"CIS(D) in Gaussian 09: E(CIS(D)) of the state followed", scf + cisd(1), -74.6308293247},
      {"CIS(D) following the second state", scf + cisd(2), -74.5971436271},
      {"TD-DFT in Gaussian 09",
       " SCF Done:  E(RB3LYP) =  -113.309285620     A.U. after    9 cycles\n"
       " This state for optimization and/or second-order correction.\n"
       " Total Energy, E(TD-HF/TD-KS) =  -113.005398874\n",
       -113.005398874},
      {"EOM-CCSD: the state followed after the ground state's CCSD",
       scf + ccsd + " Wavefunction amplitudes converged. E(Corr)=     -75.017683640\n" +
           " Excited State   1:      Triplet-BU     3.0322 eV  408.89 nm  f=0.0000\n"
           " Total Energy, E(EOM-CCSD) =  -74.906252231\n",
       -74.906252231},
      {"double hybrid",
       " SCF Done:  E(RB2PLYPD3) =  -76.2888601220     A.U. after   10 cycles\n"
       " E2(B2PLYPD3) =    -0.6465105880D-01 E(B2PLYPD3) =    -0.76353361915801D+02\n",
       -76.353361915801},
      {"ONIOM over its layers", scf + mp2 + " ONIOM: extrapolated energy =     -77.049133827538\n",
       -77.049133827538},
  };
  // Each case is one job with one Input orientation and so one frame. The energies are written
  // with a D exponent, and EXPECT_DOUBLE_EQ allows a few units in the last place instead of exact
  // ==.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string text = std::string(kStart) + orientation("Input orientation:", kWaterRows) +
                             c.lines +
                             " Normal termination of Gaussian 16 at Mon Jan  1 00:00:00 2024.\n";
    const lg::LogData data = lg::parse_log_string(text);
    ASSERT_EQ(data.jobs.size(), 1u);
    ASSERT_EQ(data.jobs[0].frames.size(), 1u);
    EXPECT_DOUBLE_EQ(data.jobs[0].frames[0].energy, c.energy);
  }
}

// Every geometry of a file in the model, numbered over all its jobs as --frame numbers them.
TEST(LogReader, FramesInTheModelCountedOverAllJobs) {
  // A fixture of two jobs joined by Link1, so frame numbering must run across a job boundary.
  const lg::LogData data = lg::parse_log_file(fixture("two_jobs.log"));
  // frame_positions flattens the file into (job, frame) pairs. The loop below checks that they are
  // job-major and that each job's frames are in order, so position k is the k-th geometry of the
  // whole file.
  const auto positions = lg::frame_positions(data);
  std::size_t total = 0;
  for (const auto& job : data.jobs) total += job.frames.size();
  ASSERT_EQ(positions.size(), total);
  std::size_t k = 0;
  for (std::size_t j = 0; j < data.jobs.size(); ++j) {
    for (std::size_t f = 0; f < data.jobs[j].frames.size(); ++f, ++k) {
      EXPECT_EQ(positions[k].job, j);
      EXPECT_EQ(positions[k].frame, f);
    }
  }
  // The first geometry with a convergence table.
  const auto at = std::find_if(positions.begin(), positions.end(), [&data](const auto& p) {
    return data.jobs[p.job].frames[p.frame].convergence.has_value();
  });
  ASSERT_NE(at, positions.end());
  const lg::LogJob& job = data.jobs[at->job];
  const lg::LogFrame& printed = job.frames[at->frame];
  // to_frame builds the model frame from the job's elements and first charge/multiplicity pair and
  // from the printed frame's positions, energy and convergence values.
  const vorm::Frame frame = lg::to_frame(job, at->frame);
  ASSERT_EQ(frame.geometry.getAtomCount(), printed.positions.size());
  EXPECT_EQ(frame.geometry.atoms[0].symbol, job.elements[0]);
  EXPECT_EQ(frame.geometry.atoms[0].x, printed.positions[0][0]);
  EXPECT_EQ(frame.geometry.charge, job.charge_multiplicity.at(0).charge);
  EXPECT_EQ(frame.geometry.multiplicity, job.charge_multiplicity.at(0).multiplicity);
  EXPECT_EQ(frame.energy, printed.energy);
  EXPECT_EQ(frame.convergence.max_force, printed.convergence->max_force.value);
  EXPECT_EQ(frame.convergence.rms_displacement, printed.convergence->rms_displacement.value);
  // An index one past the last frame is rejected with std::out_of_range rather than read.
  EXPECT_THROW((void)lg::to_frame(job, job.frames.size()), std::out_of_range);
}

}  // namespace

// ---- the fixtures, field by field -----------------------------------------------------------

TEST(LogReader, ReadsEveryFieldOfAnOptimisation) {
  const auto data = lg::parse_log_file(fixture("water_opt.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  // The Link 0 commands are kept as printed and in their printed order.
  EXPECT_THAT(job.link0, ElementsAre("%chk=water_opt.chk", "%mem=1GB", "%nprocshared=4"));
  // The echo breaks the route inside "scrf"; the two lines join without a gap.
  EXPECT_EQ(job.route,
            "#p opt=(calcfc,maxcycles=50) b3lyp/6-31g(d) empiricaldispersion=gd3bj "
            "scrf=(smd,solvent=water)");
  EXPECT_EQ(job.title, "water optimisation");
  ASSERT_EQ(job.charge_multiplicity.size(), 1u);
  EXPECT_EQ(job.charge_multiplicity[0].charge, 0);
  EXPECT_EQ(job.charge_multiplicity[0].multiplicity, 1);
  EXPECT_EQ(job.charge_multiplicity[0].label, "");
  EXPECT_THAT(job.atomic_numbers, ElementsAre(8, 1, 1));
  EXPECT_THAT(job.elements, ElementsAre("O", "H", "H"));
  EXPECT_EQ(job.orientation, lg::Orientation::kInput);
  EXPECT_EQ(job.scan, lg::ScanKind::kNone);
  EXPECT_TRUE(job.scan_coordinates.empty());  // no coordinate of the table is marked Scan
  EXPECT_EQ(job.termination, lg::Termination::kNormal);
  EXPECT_EQ(job.error_message, "");
  EXPECT_EQ(job.termination_line, "");

  // Four Input orientations are printed; the last repeats the optimised geometry.
  ASSERT_EQ(job.frames.size(), 3u);
  const auto lines = linesOf(fixtureText("water_opt.log"));
  const double scf[] = {-76.4089533147, -76.4095126613, -76.4095288871};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& f = job.frames[i];
    ASSERT_GE(f.line, 1u);
    // f.line is the 1-based line of the frame's heading. In this fixture the heading starts at
    // column 26, so find returns 26.
    EXPECT_EQ(lines[f.line - 1].find("Input orientation:"), 26u);
    EXPECT_EQ(f.scf_energy, scf[i]);
    EXPECT_EQ(f.energy, scf[i]);
    EXPECT_EQ(f.optimization_step, static_cast<int>(i) + 1);
    // Only the last step is followed by "Optimization completed".
    EXPECT_EQ(f.optimization_completed, i == 2);
    EXPECT_EQ(f.scan_point, 0);
    EXPECT_EQ(f.scan_point_count, 0);
    ASSERT_TRUE(f.convergence.has_value());
  }
  // Input orientation, not the turned Standard orientation printed after it.
  EXPECT_THAT(job.frames[0].positions,
              ElementsAre(Xyz{0.0, 0.0, 0.119262}, Xyz{0.0, 0.763239, -0.477047},
                          Xyz{0.0, -0.763239, -0.477047}));
  EXPECT_EQ(job.frames[2].positions[1], (Xyz{0.0, 0.759342, -0.488126}));

  // Step 1's table: every value is above its threshold, so max_force reads NO.
  const auto& first = *job.frames[0].convergence;
  EXPECT_EQ(first.max_force.value, 0.012345);
  EXPECT_EQ(first.max_force.threshold, 0.000450);
  EXPECT_FALSE(first.max_force.converged);
  EXPECT_EQ(first.rms_force.value, 0.008123);
  EXPECT_EQ(first.rms_force.threshold, 0.000300);
  EXPECT_EQ(first.max_displacement.value, 0.034567);
  EXPECT_EQ(first.max_displacement.threshold, 0.001800);
  EXPECT_EQ(first.rms_displacement.value, 0.023456);
  EXPECT_EQ(first.rms_displacement.threshold, 0.001200);
  const auto& last = *job.frames[2].convergence;
  EXPECT_TRUE(last.max_force.converged && last.rms_force.converged &&
              last.max_displacement.converged && last.rms_displacement.converged);
  EXPECT_EQ(last.rms_displacement.value, 0.000051);
}

// The three traces share one scope and stack, so a failure under "gzip" also shows "CRLF". The
// plain parse is the reference for the CRLF file, the gzip file and the same text given as a
// string.
TEST(LogReader, ReadsCrlfAndGzipLikeThePlainText) {
  const auto plain = lg::parse_log_file(fixture("water_opt.log"));
  SCOPED_TRACE("CRLF");
  expectSameData(lg::parse_log_file(fixture("water_opt_crlf.log")), plain);
  SCOPED_TRACE("gzip");
  expectSameData(lg::parse_log_file(fixture("water_opt.log.gz")), plain);
  SCOPED_TRACE("string");
  expectSameData(lg::parse_log_string(fixtureText("water_opt.log")), plain);
}

TEST(LogReader, ReadsARelaxedScanWithAPointThatDidNotConverge) {
  // A ModRedundant scan of one bond with three points and maxcycles=3, where point 2 runs out of
  // steps.
  const auto data = lg::parse_log_file(fixture("water_scan_relaxed.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  EXPECT_THAT(job.link0, ElementsAre("%chk=water_scan.chk"));
  EXPECT_EQ(job.route, "#p opt=(modredundant,maxcycles=3) hf/sto-3g");
  EXPECT_EQ(job.title, "water O-H scan");
  EXPECT_EQ(job.scan, lg::ScanKind::kRelaxed);
  ASSERT_EQ(job.scan_coordinates.size(), 1u);
  EXPECT_EQ(job.scan_coordinates[0].name, "R1");
  EXPECT_EQ(job.scan_coordinates[0].definition, "R(1,2)");
  EXPECT_EQ(job.scan_coordinates[0].start_value, 0.9);
  EXPECT_EQ(job.scan_coordinates[0].steps, 2);
  EXPECT_EQ(job.scan_coordinates[0].step_size, 0.1);
  ASSERT_EQ(job.scan_summary.points.size(), 3u);
  EXPECT_EQ(job.scan_summary.names, std::vector<std::string>{"R1"});
  EXPECT_EQ(job.scan_summary.points[2].energy, -74.0 + -0.94280);

  // Seven geometries printed, the last a copy of point 3's optimised one.
  ASSERT_EQ(job.frames.size(), 6u);
  // Per frame: the scan point, the optimisation step within that point, and whether that step
  // completed. Step numbers restart at 1 for each point. Point 2 takes three steps and never
  // completes, and the closing copy of point 3's geometry adds no seventh frame.
  const int points[] = {1, 1, 2, 2, 2, 3};
  const int steps[] = {1, 2, 1, 2, 3, 1};
  const bool completed[] = {false, true, false, false, false, true};
  const double scf[] = {-74.9659011, -74.9659423, -74.9598011,
                        -74.9607011, -74.9610011, -74.9428011};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& f = job.frames[i];
    EXPECT_EQ(f.scan_point, points[i]);
    EXPECT_EQ(f.scan_point_count, 3);
    EXPECT_EQ(f.optimization_step, steps[i]);
    EXPECT_EQ(f.optimization_completed, completed[i]);
    // Compared within 1e-10 rather than exactly with the seven-decimal literals here.
    EXPECT_NEAR(f.scf_energy, scf[i], 1e-10);
    // For HF the job's energy is the SCF energy itself.
    EXPECT_EQ(f.energy, f.scf_energy);
  }
  // Point 2 stopped at its step limit: its last geometry is not converged.
  const auto& stopped = *job.frames[4].convergence;
  EXPECT_EQ(stopped.max_force.value, 0.0009);
  EXPECT_FALSE(stopped.max_force.converged || stopped.rms_force.converged ||
               stopped.max_displacement.converged || stopped.rms_displacement.converged);
  EXPECT_EQ(job.frames[5].positions[1], (Xyz{0.0, 0.94, -0.53}));

  // The job ends by link 9999 and counts as an error. error_message holds the line read before the
  // termination line, which here is analysis output; SaysWhyAJobDidNotEndNormally shows how
  // termination_error prefers the stop message.
  EXPECT_EQ(job.termination, lg::Termination::kError);
  EXPECT_EQ(job.error_message, "Sum of Mulliken charges =   0.00000");
  EXPECT_EQ(job.termination_line, "Error termination request processed by link 9999.");
}

TEST(LogReader, ReadsAnUnrelaxedZMatrixScan) {
  // A plain `scan` keyword with a Z-matrix: the geometries are Z-Matrix orientations, and there is
  // no optimisation at any point.
  const auto data = lg::parse_log_file(fixture("h2o2_scan_unrelaxed.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  EXPECT_EQ(job.route, "#p hf/sto-3g scan");
  EXPECT_EQ(job.title, "H2O2 torsion scan");
  EXPECT_EQ(job.orientation, lg::Orientation::kZMatrix);
  EXPECT_EQ(job.scan, lg::ScanKind::kUnrelaxed);
  EXPECT_THAT(job.elements, ElementsAre("O", "O", "H", "H"));
  // D1 is the dihedral of the fourth Z-matrix line: H4 O2 O1 H3.
  ASSERT_EQ(job.scan_coordinates.size(), 1u);
  EXPECT_EQ(job.scan_coordinates[0].name, "D1");
  EXPECT_EQ(job.scan_coordinates[0].definition, "D(4,2,1,3)");
  // The starting value of the scanned Z-matrix variable, in degrees.
  EXPECT_EQ(job.scan_coordinates[0].start_value, 120.0);
  ASSERT_EQ(job.frames.size(), 3u);
  const double scf[] = {-148.7650131, -148.7645514, -148.7620398};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(job.frames[i].scan_point, static_cast<int>(i) + 1);
    EXPECT_EQ(job.frames[i].scan_point_count, 3);
    // Without an optimisation a frame has step 0 and no convergence table, yet it still carries
    // its scan point out of 3.
    EXPECT_EQ(job.frames[i].optimization_step, 0);
    EXPECT_FALSE(job.frames[i].convergence.has_value());
    EXPECT_EQ(job.frames[i].scf_energy, scf[i]);
  }
  EXPECT_EQ(job.frames[2].positions[3], (Xyz{-0.955262, 0.0, 1.568438}));
  EXPECT_EQ(job.termination, lg::Termination::kNormal);
}

TEST(LogReader, ReadsAnOniomJob) {
  const auto data = lg::parse_log_file(fixture("methanol_oniom.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  EXPECT_EQ(job.route, "#p oniom(b3lyp/6-31g(d):pm6)");
  ASSERT_EQ(job.charge_multiplicity.size(), 3u);
  // The labels keep the internal spacing of the printed lines.
  EXPECT_EQ(job.charge_multiplicity[0].label, "for low   level calculation on real  system.");
  EXPECT_EQ(job.charge_multiplicity[1].label, "for high  level calculation on model system.");
  EXPECT_EQ(job.charge_multiplicity[2].label, "for low   level calculation on model system.");
  for (const auto& pair : job.charge_multiplicity) {
    EXPECT_EQ(pair.charge, 0);
    EXPECT_EQ(pair.multiplicity, 1);
  }
  EXPECT_THAT(job.elements, ElementsAre("C", "O", "H", "H", "H", "H"));
  ASSERT_EQ(job.frames.size(), 1u);
  // The last SCF is the low level on the real system; the job's energy is the extrapolated one.
  EXPECT_EQ(job.frames[0].scf_energy, -0.0523456789);
  EXPECT_EQ(job.frames[0].energy, -115.6909821819);
  EXPECT_EQ(job.termination, lg::Termination::kNormal);
}

TEST(LogReader, ReadsJobsJoinedByLink1) {
  const auto data = lg::parse_log_file(fixture("two_jobs.log"));
  ASSERT_EQ(data.jobs.size(), 2u);
  const auto& opt = data.jobs[0];
  EXPECT_EQ(opt.route, "#p opt hf/sto-3g");
  EXPECT_EQ(opt.title, "first: optimise");
  ASSERT_EQ(opt.frames.size(), 2u);
  EXPECT_TRUE(opt.frames[1].optimization_completed);
  EXPECT_EQ(opt.termination, lg::Termination::kNormal);

  const auto& mp2 = data.jobs[1];
  EXPECT_THAT(mp2.link0, ElementsAre("%chk=water.chk"));
  EXPECT_EQ(mp2.route, "#p mp2/6-31g(d) geom=check guess=read");
  EXPECT_EQ(mp2.title, "second: MP2 energy");
  ASSERT_EQ(mp2.charge_multiplicity.size(), 1u);
  EXPECT_THAT(mp2.elements, ElementsAre("O", "H", "H"));
  ASSERT_EQ(mp2.frames.size(), 1u);
  EXPECT_EQ(mp2.frames[0].scf_energy, -76.0107465155);
  EXPECT_EQ(mp2.frames[0].energy, -76.2122945691);  // EUMP2, printed with a D exponent
  // The second job reads its geometry from the checkpoint, and its printed orientation equals the
  // first job's optimised geometry.
  EXPECT_EQ(mp2.frames[0].positions, opt.frames[1].positions);
  EXPECT_EQ(mp2.termination, lg::Termination::kNormal);
}

TEST(LogReader, ReadsAnErrorTermination) {
  const auto data = lg::parse_log_file(fixture("hydroxide_error.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  ASSERT_EQ(job.charge_multiplicity.size(), 1u);
  EXPECT_EQ(job.charge_multiplicity[0].charge, -1);
  EXPECT_EQ(job.charge_multiplicity[0].multiplicity, 1);
  ASSERT_EQ(job.frames.size(), 1u);
  // The SCF never converged, so no energy was printed and both energies stay NaN while the
  // geometry is still a frame.
  EXPECT_TRUE(std::isnan(job.frames[0].scf_energy));
  EXPECT_TRUE(std::isnan(job.frames[0].energy));
  EXPECT_EQ(job.termination, lg::Termination::kError);
  EXPECT_EQ(job.error_message, "Convergence failure -- run terminated.");
  EXPECT_EQ(job.termination_line,
            "Error termination via Lnk1e in /opt/g16/l502.exe at Thu Dec  5 10:11:00 2024.");
}

// termination_error gives an empty string for a normal end, the reason for an error end, and a
// fixed sentence for output that stops before any termination line.
TEST(LogReader, SaysWhyAJobDidNotEndNormally) {
  EXPECT_EQ(lg::termination_error(lg::parse_log_file(fixture("hydroxide_error.log")).jobs[0]),
            "Convergence failure -- run terminated.");
  EXPECT_EQ(lg::termination_error(lg::parse_log_file(fixture("water_opt_truncated.log")).jobs[0]),
            "the output stops before the job ended");
  EXPECT_EQ(lg::termination_error(lg::parse_log_file(fixture("water_opt.log")).jobs[0]), "");
  // Link 9999 ends a scan whose point 2 ran out of steps: that is the reason, not the
  // analysis printed last.
  const auto scan = lg::parse_log_file(fixture("water_scan_relaxed.log")).jobs[0];
  EXPECT_EQ(scan.optimization_stopped,
            "Optimization stopped. -- Number of steps exceeded,  NStep=   3");
  EXPECT_EQ(lg::termination_error(scan), scan.optimization_stopped);
  EXPECT_EQ(lg::parse_log_file(fixture("water_opt.log")).jobs[0].optimization_stopped, "");
  // An error termination without a message before it is told by its own line.
  lg::LogJob bare;
  // A default-constructed job with only these fields set, so no parsing is involved. The error's
  // own line becomes the reason because there is no message.
  bare.termination = lg::Termination::kError;
  bare.termination_line = "Error termination via Lnk1e in /opt/g16/l1.exe.";
  EXPECT_EQ(lg::termination_error(bare), "Error termination via Lnk1e in /opt/g16/l1.exe.");
}

// ---- molecular dynamics -------------------------------------------------------------------

/// The steps of water_bomd.log's trajectory in bohr as its summaries print them: step 2, step
/// 3 as reintegrated (the first summary of step 3 is replaced), step 4.
const std::vector<std::vector<Xyz>> kBomdSteps = {
    {{0.0, 0.0, 0.2226}, {0.0, 1.4276, -0.8904}, {0.0, -1.4276, -0.8904}},
    {{0.0, 0.0, 0.2250}, {0.0, 1.4400, -0.8950}, {0.0, -1.4400, -0.8950}},
    {{0.0, 0.0, 0.2280}, {0.0, 1.4600, -0.9020}, {0.0, -1.4550, -0.9010}}};

/// `text` with every `from` replaced by `to`; `from` must occur.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search restarts after the inserted text, so a `to` that contains `from` is not replaced
  // again. The EXPECT only reports a missing `from`; the text then comes back unchanged and the
  // test goes on with it.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  for (; at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

/// `text` up to (not including) line `line`, counted from 1.
std::string firstLines(const std::string& text, std::size_t line) {
  std::size_t at = 0;
  for (std::size_t n = 1; n < line; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

TEST(LogReader, ReadsTheStepsOfADynamicsTrajectory) {
  const auto data = lg::parse_log_file(fixture("water_bomd.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  const auto& job = data.jobs[0];
  // BOMD is told from this fixture's route and its link 118 input heading; the next test removes
  // each of them in turn.
  EXPECT_EQ(job.dynamics, lg::Dynamics::kBomd);
  EXPECT_EQ(job.atomic_numbers, (std::vector<int>{8, 1, 1}));
  EXPECT_EQ(job.termination, lg::Termination::kNormal);
  // One frame per step, from its summary: neither the start point, nor the predicted steps,
  // nor the geometries Gaussian computes energies at are frames.
  ASSERT_EQ(job.frames.size(), 3u);
  const int steps[] = {2, 3, 4};
  const double potential[] = {-74.9659011, -74.9646500, -74.9631200};
  // The 1-based line of each step's summary in the fixture. A frame records where its step's
  // geometry was printed, not where the orientation blocks of the energy calculations are.
  const std::size_t lines[] = {91, 205, 239};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const auto& frame = job.frames[i];
    EXPECT_EQ(frame.dynamics_step, steps[i]);
    EXPECT_EQ(frame.energy, potential[i]);
    EXPECT_TRUE(std::isnan(frame.scf_energy));
    EXPECT_EQ(frame.line, lines[i]);
    EXPECT_FALSE(frame.convergence.has_value());
    EXPECT_EQ(frame.optimization_step, 0);
    ASSERT_EQ(frame.positions.size(), 3u);
    for (std::size_t a = 0; a < 3; ++a) {
      for (std::size_t k = 0; k < 3; ++k) {
        // The summaries print bohr; the reader multiplies by vorm::kBohrInAngstrom, and the exact
        // == expects that very product.
        EXPECT_EQ(frame.positions[a][k], kBomdSteps[i][a][k] * vorm::kBohrInAngstrom);
      }
    }
  }
}

TEST(LogReader, TellsDynamicsJobsByTheirRouteOrTheirLink) {
  const std::string text = fixtureText("water_bomd.log");
  const std::string route = "#p hf/sto-3g BOMD=(MaxPoints=3,RTemp=300)";
  // ADMP prints its kinetic energy parts on a line of their own and aligns its "=".
  std::string admp = replaced(text, route, "#p hf/sto-3g ADMP(MaxPoints=3)");
  admp = replaced(admp, "INPUT DATA FOR L118", "INPUT DATA FOR L121");
  admp = replaced(admp, " EKin =       0.0041000; EPot =     -74.9659011;",
                  " EKinC      =       0.0041000; EKinPA =       0.0000000; EKinPB =       "
                  "0.0000000\n EKin       =       0.0041000; EPot   =     -74.9659011;");
  struct Case {
    const char* what;
    std::string text;
    lg::Dynamics dynamics;
  };
  // Either sign is enough: the route keyword alone, or the link 118 heading alone, still gives a
  // BOMD job with three steps.
  const Case cases[] = {
      {"ADMP", admp, lg::Dynamics::kAdmp},
      {"link 118 alone", replaced(text, route, "#p hf/sto-3g"), lg::Dynamics::kBomd},
      {"route alone",
       replaced(replaced(text, route, "#p hf/sto-3g bomd"), "INPUT DATA FOR L118", "INPUT DATA"),
       lg::Dynamics::kBomd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = lg::parse_log_string(c.text);
    ASSERT_EQ(data.jobs.size(), 1u);
    EXPECT_EQ(data.jobs[0].dynamics, c.dynamics);
    ASSERT_EQ(data.jobs[0].frames.size(), 3u);
    EXPECT_EQ(data.jobs[0].frames[0].energy, -74.9659011);
    EXPECT_EQ(data.jobs[0].frames[2].dynamics_step, 4);
  }
  // Without either, the same text is a job of single points at the geometries computed.
  const auto plain = lg::parse_log_string(
      replaced(replaced(text, route, "#p hf/sto-3g"), "INPUT DATA FOR L118", "INPUT DATA"));
  EXPECT_EQ(plain.jobs[0].dynamics, lg::Dynamics::kNone);
  ASSERT_EQ(plain.jobs[0].frames.size(), 3u);
  EXPECT_EQ(plain.jobs[0].frames[0].scf_energy, -74.9659011170);
  EXPECT_EQ(plain.jobs[0].frames[0].dynamics_step, 0);
}

TEST(LogReader, ReadsADynamicsTrajectoryCutOffUpToItsLastWholeStep) {
  const std::string text = fixtureText("water_bomd.log");
  struct Case {
    std::size_t line;  // the first line cut off
    std::vector<int> steps;
    double last_energy;
  };
  // Cut at 160, step 3 has only its first summary, so its energy is that summary's -74.9647000.
  // Cut at 250, the reintegrated summary has replaced it (-74.9646500), but step 4's rows are
  // incomplete and it is left out.
  const Case cases[] = {
      {160, {2, 3}, -74.9647000},     // after step 3's first summary, before its velocities
      {250, {2, 3}, -74.9646500},     // in the rows of step 4
      {251, {2, 3, 4}, -74.9631200},  // after the last row of step 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto job = lg::parse_log_string(firstLines(text, c.line)).jobs.at(0);
    // A cut text has no termination line, so the job reads as unfinished rather than failed.
    EXPECT_EQ(job.termination, lg::Termination::kNone);
    std::vector<int> steps;
    for (const auto& frame : job.frames) steps.push_back(frame.dynamics_step);
    EXPECT_EQ(steps, c.steps);
    ASSERT_FALSE(job.frames.empty());
    EXPECT_EQ(job.frames.back().energy, c.last_energy);
  }
  // A number no reader can read is a malformed geometry, as in an orientation.
  const std::string bad = replaced(
      text, " I=    2 X=   0.000000000000D+00 Y=   1.450000000000D+00 Z=  -9.000000000000D-01",
      " I=    2 X=   0.000000000000D+00 Y=   1.4500*0000000D+00 Z=  -9.000000000000D-01");
  EXPECT_EQ(logMessage([&] { lg::parse_log_string(bad); }),
            "Malformed geometry at line 158: invalid number '1.4500*0000000D+00'");
}

TEST(LogReader, ReadsATruncatedFileUpToTheCut) {
  const auto cut = lg::parse_log_file(fixture("water_opt_truncated.log"));
  const auto full = lg::parse_log_file(fixture("water_opt.log"));
  ASSERT_EQ(cut.jobs.size(), 1u);
  const auto& job = cut.jobs[0];
  EXPECT_EQ(job.termination, lg::Termination::kNone);
  // The third geometry's rows are cut, so it is not a frame at all. The two complete ones must
  // match the full file field by field, including their line numbers.
  ASSERT_EQ(job.frames.size(), 2u);  // the third geometry is cut in its rows
  expectSameFrame(job.frames[0], full.jobs[0].frames[0]);
  expectSameFrame(job.frames[1], full.jobs[0].frames[1]);
}

// ---- cut-off text -----------------------------------------------------------------------------

TEST(LogReader, TextCutAnywhereGivesWhatWasCompleteBeforeTheCut) {
  // Three fixtures that cover a scan, two jobs and ONIOM. Each is parsed again for every line
  // start and for 30 characters into each line.
  for (const char* name : {"water_scan_relaxed.log", "two_jobs.log", "methanol_oniom.log"}) {
    SCOPED_TRACE(name);
    const std::string text = fixtureText(name);
    const auto full = lg::parse_log_string(text);
    const std::size_t first_line_end = text.find('\n');
    // Starting after the first line keeps kStart whole, since without it the text would be
    // rejected as not Gaussian output.
    for (std::size_t line_start = first_line_end + 1; line_start < text.size();
         line_start = text.find('\n', line_start) + 1) {
      // At a line start, and inside the line (cut numbers must not be read).
      for (std::size_t cut : {line_start, line_start + 30}) {
        // A short last line can end before line_start + 30.
        if (cut > text.size()) continue;
        const auto part = lg::parse_log_string(std::string_view(text).substr(0, cut));
        ASSERT_LE(part.jobs.size(), full.jobs.size()) << cut;
        // Every job before the last must already equal the full parse. In the last job, every
        // frame but the last must equal too, because later text can still add an energy or a table
        // to its last frame.
        for (std::size_t j = 0; j + 1 < part.jobs.size(); ++j) {
          expectSameJob(part.jobs[j], full.jobs[j]);
        }
        const auto& job = part.jobs.back();
        const auto& whole = full.jobs[part.jobs.size() - 1];
        ASSERT_LE(job.frames.size(), whole.frames.size()) << cut;
        for (std::size_t i = 0; i + 1 < job.frames.size(); ++i) {
          expectSameFrame(job.frames[i], whole.frames[i]);
        }
        // The last geometry may still gain energies and tables after the cut.
        if (!job.frames.empty()) {
          EXPECT_EQ(job.frames.back().positions, whole.frames[job.frames.size() - 1].positions)
              << cut;
        }
        // A termination, route or title read from a cut text must equal the final one; being
        // absent is allowed.
        if (job.termination != lg::Termination::kNone) {
          EXPECT_EQ(job.termination, whole.termination) << cut;
        }
        if (!job.route.empty()) {
          EXPECT_EQ(job.route, whole.route) << cut;
        }
        if (!job.title.empty()) {
          EXPECT_EQ(job.title, whole.title) << cut;
        }
      }
    }
  }
}

TEST(LogReader, KeepsTheGeometryOfAScanPointWhoseEnergyIsNotYetPrinted) {
  // Cut right after point 2's first geometry: a new geometry, not a copy of the last one.
  const std::string text = fixtureText("water_scan_relaxed.log");
  const auto full = lg::parse_log_string(text);
  // The line of point 2's first orientation heading in the full parse.
  const std::size_t heading = full.jobs[0].frames[2].line;
  std::size_t at = 0;
  // Each pass moves `at` to the start of the next line, so the text keeps everything up to heading
  // + 8. For a three-atom block in the layout that orientation() builds, that is the heading, the
  // dashes, two heading lines, dashes, three rows and the closing dashes.
  for (std::size_t line = 1; line < heading + 9; ++line) at = text.find('\n', at) + 1;
  const auto part = lg::parse_log_string(std::string_view(text).substr(0, at));
  ASSERT_EQ(part.jobs[0].frames.size(), 3u);
  EXPECT_EQ(part.jobs[0].frames[2].positions, full.jobs[0].frames[2].positions);
  EXPECT_TRUE(std::isnan(part.jobs[0].frames[2].scf_energy));
  // energy_printed separates "no energy yet" from a printed energy that is not a finite number,
  // which the next test relies on.
  EXPECT_FALSE(part.jobs[0].frames[2].energy_printed);
}

TEST(LogReader, KeepsAPrintedEnergyThatIsNoNumberAndItsPoint) {
  // A damaged or edited output: point 2's last energy replaced. The geometry keeps what was
  // printed, and scan point 2 its geometry, rather than passing for one of which no energy
  // was printed.
  const std::string text = fixtureText("water_scan_relaxed.log");
  const std::string energy = "-74.9610011000";
  const std::size_t at = text.find(energy);
  // The energy must occur exactly once, so the replacement below hits only point 2's last
  // geometry, frame 4.
  ASSERT_EQ(text.find(energy, at + 1), std::string::npos);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* printed;
    double value;  // NaN: not a number
  } cases[] = {
      {"1e999", inf},
      {"-1D+999", -inf},
      {"NaN", std::nan("")},
      {"0.0", 0.0},
  };
  // Overflowing values, with either exponent letter, NaN and zero are each kept as printed. The
  // frame is still marked as having an energy, and profile_points still gives point 2 at frame 4
  // among three points.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    std::string damaged = text;
    damaged.replace(at, energy.size(), c.printed);
    const auto data = lg::parse_log_string(damaged);
    const auto& frame = data.jobs.at(0).frames.at(4);
    EXPECT_TRUE(frame.energy_printed);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(frame.energy));
    } else {
      EXPECT_EQ(frame.energy, c.value);
    }
    const auto points = lg::profile_points(data.jobs[0]);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].number, 2);
    EXPECT_EQ(points[1].frame, 4u);
  }
  // A step of a trajectory whose potential energy is no number stays a step.
  const std::string bomd = fixtureText("water_bomd.log");
  const std::string epot = "EPot =     -74.9670529;";
  ASSERT_NE(bomd.find(epot), std::string::npos);
  std::string damaged = bomd;
  // A NaN potential energy in one BOMD step: the number of frames and of profile points must stay
  // the same as for the intact trajectory.
  damaged.replace(damaged.find(epot), epot.size(), "EPot =     nan;");
  const auto whole = lg::parse_log_string(bomd).jobs.at(0);
  const auto steps = lg::parse_log_string(damaged).jobs.at(0);
  ASSERT_EQ(steps.frames.size(), whole.frames.size());
  EXPECT_EQ(lg::profile_points(steps).size(), lg::profile_points(whole).size());
}

TEST(LogReader, DoesNotReadALastLineWithoutLineEnd) {
  // The file may still be written: "-76.40" could be the start of "-76.4089533147".
  const std::string text = std::string(kStart) + orientation("Input orientation:", kWaterRows) +
                           " SCF Done:  E(RB3LYP) =  -76.40";
  // The last line has no line end, so it is not read: the frame exists but its SCF energy is NaN.
  const auto data = lg::parse_log_string(text);
  ASSERT_EQ(data.jobs[0].frames.size(), 1u);
  EXPECT_TRUE(std::isnan(data.jobs[0].frames[0].scf_energy));
  // Once the rest of the line and its end arrive, the full value is read.
  EXPECT_EQ(lg::parse_log_string(text + "89533147     A.U. after   10 cycles\n")
                .jobs[0]
                .frames[0]
                .scf_energy,
            -76.4089533147);
}

TEST(LogReader, ReadsACutOffGzipFileUpToTheCut) {
  const vorm_test::TempDir dir;
  const std::string gz = vorm_test::readFile(fixture("water_opt.log.gz"));
  const std::string path = dir.file("cut.log.gz");
  // Two thirds of the compressed bytes: the inflated text ends somewhere in the output, so there
  // are one or two frames and never the third.
  vorm_test::writeFile(path, gz.substr(0, gz.size() * 2 / 3));
  const auto part = lg::parse_log_file(path);
  const auto full = lg::parse_log_file(fixture("water_opt.log"));
  ASSERT_EQ(part.jobs.size(), 1u);
  EXPECT_EQ(part.jobs[0].termination, lg::Termination::kNone);
  const auto& frames = part.jobs[0].frames;
  ASSERT_LT(frames.size(), 3u);
  ASSERT_GE(frames.size(), 1u);
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    expectSameFrame(frames[i], full.jobs[0].frames[i]);
  }
  EXPECT_EQ(frames.back().positions, full.jobs[0].frames[frames.size() - 1].positions);
}

TEST(LogReader, RecordsACompressedStreamCutShortAndTheTextItGave) {
  // Only gzip data tells that it was cut: a plain file that stops early may be one that
  // Gaussian is still writing, and reads as that.
  const vorm_test::TempDir dir;
  const std::string gz = vorm_test::readFile(fixture("water_opt.log.gz"));
  const std::string plain = fixtureText("water_opt.log");
  // 60% of the gzip data, and half of the plain text.
  vorm_test::writeFile(dir.file("cut.log.gz"), gz.substr(0, gz.size() * 6 / 10));
  vorm_test::writeFile(dir.file("cut.log"), plain.substr(0, plain.size() / 2));
  const struct {
    std::string path;
    bool cut;
    // The plain file cut in half gives exactly half the bytes. The cut gzip gives some prefix
    // whose length depends on where inflating stops, so it is only bounded.
    std::size_t text_bytes;  // 0: fewer than the whole text
  } cases[] = {
      {fixture("water_opt.log.gz"), false, plain.size()},
      {fixture("water_opt.log"), false, plain.size()},
      {dir.file("cut.log.gz"), true, 0},
      {dir.file("cut.log"), false, plain.size() / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto data = lg::parse_log_file(c.path);
    EXPECT_EQ(data.compressed_stream_cut, c.cut);
    // text_bytes counts the text handed to the parser, after inflating and before any line is
    // dropped.
    if (c.text_bytes != 0) {
      EXPECT_EQ(data.text_bytes, c.text_bytes);
    } else {
      EXPECT_GT(data.text_bytes, 0u);
      EXPECT_LT(data.text_bytes, plain.size());
    }
  }
  // A string never counts as a cut compressed stream.
  const auto text = lg::parse_log_string(plain);
  EXPECT_FALSE(text.compressed_stream_cut);
  EXPECT_EQ(text.text_bytes, plain.size());
}

// ---- reading in blocks --------------------------------------------------------------------------

TEST(LogReader, ReadsAFileLargerThanItsBlockLikeTheSameText) {
  // 120 runs appended to one file (about 1.5 MB, more than one block), with a 2.5 MB line in
  // the middle that only its start is looked at; plain and gzip-compressed.
  const std::string one = fixtureText("water_scan_relaxed.log");
  std::string text;
  // The long line goes in after the 61st copy, so jobs on both sides of it, and across block ends,
  // must read like the single copy.
  for (int i = 0; i < 120; ++i) {
    text += one;
    if (i == 60) text += " " + std::string(2500000, 'x') + "\n";
  }
  const vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("many.log"), text);
  // Written with zlib's gz interface in one gzwrite, whose length is unsigned and whose return
  // value is the count written as an int.
  gzFile out = gzopen(dir.file("many.log.gz").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  ASSERT_EQ(gzclose(out), Z_OK);

  const auto expected = lg::parse_log_string(text);
  ASSERT_EQ(expected.jobs.size(), 120u);
  // The first of the 120 jobs must equal a parse of one copy alone, so appending runs changes
  // nothing in a job.
  expectSameJob(expected.jobs[0], lg::parse_log_string(one).jobs[0]);
  EXPECT_EQ(expected.jobs[119].frames.size(), 6u);
  SCOPED_TRACE("plain");
  // File reads, plain and gzip, must equal the in-memory parse of the same text.
  expectSameData(lg::parse_log_file(dir.file("many.log")), expected);
  SCOPED_TRACE("gzip");
  expectSameData(lg::parse_log_file(dir.file("many.log.gz")), expected);
}

TEST(LogReader, ReadsTheLineAfterAnOverlongLineWhole) {
  // A 1.5 MB line is read by its first block; the 0.6 MB line after it runs past the end of
  // the next block and must still be read whole: here it is the message of the error.
  const std::string message = std::string(600000, 'm') + " -- run terminated.";
  // Layout: the start line, one orientation, a 1.5 MB line of x, the long message and an error
  // termination.
  const std::string text = std::string(kStart) + orientation("Input orientation:", kWaterRows) +
                           " " + std::string(1500000, 'x') + "\n " + message +
                           "\n Error termination via Lnk1e in /opt/g16/l502.exe.\n";
  const vorm_test::TempDir dir;
  vorm_test::writeFile(dir.file("long.log"), text);
  const auto data = lg::parse_log_file(dir.file("long.log"));
  ASSERT_EQ(data.jobs.size(), 1u);
  EXPECT_EQ(data.jobs[0].termination, lg::Termination::kError);
  // Compared without printing the 600 KB on failure.
  EXPECT_EQ(data.jobs[0].error_message.size(), message.size());
  EXPECT_TRUE(data.jobs[0].error_message == message);
}

// ---- choices within a job -------------------------------------------------------------------

TEST(LogReader, ReadsOneGeometryPerStepInTheKindsTheStepPrints) {
  // Each step prints its geometry in the input's frame (Input or Z-Matrix orientation) and
  // turned (Standard orientation); a job or a step that prints only standard orientations is
  // read from them. An energy belongs to the step it is printed in.
  const std::vector<std::string> turned = {
      "      1          8           0        0.000000    0.000000    0.119262",
      "      2          1           0        0.763239    0.000000   -0.477047",
      "      3          1           0       -0.763239    0.000000   -0.477047"};
  // A standard orientation with the hydrogens moved, standing in for a trial orientation that a
  // later one replaces.
  const std::vector<std::string> tried = {
      "      1          8           0        0.000000    0.000000    0.119262",
      "      2          1           0        0.000000    0.000000   -0.477047",
      "      3          1           0       -0.763239    0.763239   -0.477047"};
  const std::string scf1 = " SCF Done:  E(RHF) =  -74.9659011211     A.U. after    5 cycles\n";
  const std::string scf2 = " SCF Done:  E(RHF) =  -74.9659422222     A.U. after    4 cycles\n";
  const std::string input = orientation("Input orientation:", kWaterRows);
  const std::string zmatrix = orientation("Z-Matrix orientation:", kWaterRows);
  const std::string standard = orientation("Standard orientation:", turned);
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> energies;
    std::vector<Xyz> second_atoms;  // the second atom of each geometry
    lg::Orientation first_kind;
  };
  // The second atom in the input's frame, and in the turned one.
  const Xyz in_frame{0.0, 0.763239, -0.477047};
  const Xyz turned_frame{0.763239, 0.0, -0.477047};
  // first_kind is the kind of the job's first geometry. "standard only, then input" shows that the
  // kind may change between steps and that each step still yields one frame.
  const Case cases[] = {
      {"input and standard",
       input + standard + scf1 + input + standard + scf2,
       {-74.9659011211, -74.9659422222},
       {in_frame, in_frame},
       lg::Orientation::kInput},
      {"Z-matrix first, then input",
       zmatrix + standard + scf1 + input + standard + scf2,
       {-74.9659011211, -74.9659422222},
       {in_frame, in_frame},
       lg::Orientation::kZMatrix},
      {"standard only",
       standard + scf1 + standard + scf2,
       {-74.9659011211, -74.9659422222},
       {turned_frame, turned_frame},
       lg::Orientation::kStandard},
      // The standard orientation Gaussian settles on after the one it tried first.
      {"standard tried, then settled",
       orientation("Standard orientation:", tried) + standard + scf1,
       {-74.9659011211},
       {turned_frame},
       lg::Orientation::kStandard},
      {"a trial standard orientation after the input's",
       input + standard + orientation("Standard orientation:", tried) + scf1,
       {-74.9659011211},
       {in_frame},
       lg::Orientation::kInput},
      {"standard only, then input",
       standard + scf1 + input + standard + scf2,
       {-74.9659011211, -74.9659422222},
       {turned_frame, in_frame},
       lg::Orientation::kStandard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with kStart so the text is taken as Gaussian output.
    const auto data = lg::parse_log_string(std::string(kStart) + c.text);
    ASSERT_EQ(data.jobs.size(), 1u);
    const auto& job = data.jobs[0];
    EXPECT_EQ(job.orientation, c.first_kind);
    ASSERT_EQ(job.frames.size(), c.energies.size());
    for (std::size_t i = 0; i < job.frames.size(); ++i) {
      EXPECT_EQ(job.frames[i].energy, c.energies[i]);
      // Comparing the second atom tells which orientation a frame was read from: in_frame has it
      // on y, turned_frame on x.
      EXPECT_EQ(job.frames[i].positions[1], c.second_atoms[i]);
    }
  }
}

TEST(LogReader, PairsEachEnergyWithItsStepAcrossOrientationKinds) {
  // The first job prints its first geometry as a Z-Matrix orientation and the later ones as
  // Input orientations, with symm=follow's standard orientations (tried, and printed again
  // where the symmetry tried first fails) between them; a second job follows.
  const auto data = lg::parse_log_file(fixture("sulfur_trioxide_opt.log"));
  ASSERT_EQ(data.jobs.size(), 2u);
  EXPECT_EQ(lg::frame_positions(data).size(), 5u);
  const auto& opt = data.jobs[0];
  EXPECT_EQ(opt.orientation, lg::Orientation::kZMatrix);
  EXPECT_THAT(opt.elements, ElementsAre("O", "S", "O", "O"));
  // Four steps; the optimised geometry printed once more after them is no fifth.
  ASSERT_EQ(opt.frames.size(), 4u);
  const auto lines = linesOf(fixtureText("sulfur_trioxide_opt.log"));
  const char* const headings[] = {
      "Z-Matrix orientation:", "Input orientation:", "Input orientation:", "Input orientation:"};
  const double energies[] = {-623.923611204, -623.924208731, -623.924310562, -623.924310718};
  const double oxygen_y[] = {1.426, 1.434812, 1.439672, 1.43967};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& f = opt.frames[i];
    ASSERT_GE(f.line, 1u);
    // The first frame comes from the Z-Matrix heading and later ones from Input headings, so the
    // kind may change inside a job.
    EXPECT_NE(lines[f.line - 1].find(headings[i]), std::string::npos);
    EXPECT_EQ(f.scf_energy, energies[i]);
    EXPECT_EQ(f.energy, energies[i]);
    EXPECT_EQ(f.optimization_step, static_cast<int>(i) + 1);
    EXPECT_EQ(f.optimization_completed, i == 3);
    ASSERT_TRUE(f.convergence.has_value());
    EXPECT_EQ(f.positions[0][1], oxygen_y[i]);
  }
  // In the input's frame, not the standard orientation tried or the one settled on.
  EXPECT_EQ(opt.frames[2].positions[3], (Xyz{-1.246766, -0.719862, 0.0}));
  const auto& freq = data.jobs[1];
  EXPECT_EQ(freq.orientation, lg::Orientation::kInput);
  ASSERT_EQ(freq.frames.size(), 1u);
  // The second job has one geometry and energy of its own.
  EXPECT_EQ(freq.frames[0].energy, -623.924310721);
}

TEST(LogReader, SkipsGeometriesOfAnotherSetOfAtoms) {
  // Such as the model system of an ONIOM job: not a geometry of the job.
  const std::string text =
      std::string(kStart) + orientation("Input orientation:", kWaterRows) +
      orientation("Input orientation:", {"      1          8           0        0.0  0.0  0.0",
                                         "      2          1           0        0.0  0.0  0.96"}) +
      orientation("Input orientation:", kWaterRows);
  // The two-atom block between the water geometries is skipped: two frames, and the atoms stay
  // those of the first block.
  const auto data = lg::parse_log_string(text);
  EXPECT_EQ(data.jobs[0].frames.size(), 2u);
  EXPECT_THAT(data.jobs[0].atomic_numbers, ElementsAre(8, 1, 1));
}

TEST(LogReader, ReadsFiveColumnGeometriesAndSpecialCentres) {
  // Older versions print no Atomic Type column; 0 is a ghost atom, -1 a dummy atom.
  const std::string text =
      std::string(kStart) +
      orientation("Z-Matrix orientation:",
                  {"    1          6           0.000000    0.000000    0.000000",
                   "    2         -1           0.000000    0.000000    1.000000",
                   "    3          0           1.000000    0.000000    0.000000"},
                  false);
  const auto data = lg::parse_log_string(text);
  // With no type column, -1 is read as the dummy symbol X and 0 as the ghost symbol Bq.
  EXPECT_THAT(data.jobs[0].elements, ElementsAre("C", "X", "Bq"));
  EXPECT_EQ(data.jobs[0].frames[0].positions[1], (Xyz{0.0, 0.0, 1.0}));
}

TEST(LogReader, KeepsTheFinalGeometryWhenItIsNoCopy) {
  // After the optimisation a changed geometry (a new job step cut off before its energy)
  // stays; only an exact repeat of the last step is Gaussian's closing copy.
  const std::vector<std::string> moved = {
      "      1          8           0        0.000000    0.000000    0.120000",
      "      2          1           0        0.000000    0.763239   -0.477047",
      "      3          1           0        0.000000   -0.763239   -0.477047"};
  // A step that reports completion, so a following orientation is tested as a possible closing
  // copy.
  const std::string step = " Step number   1 out of a maximum of   20\n Optimization completed.\n";
  const std::string scf = " SCF Done:  E(RHF) =  -74.9659011234     A.U. after    5 cycles\n";
  const std::string base =
      std::string(kStart) + orientation("Input orientation:", kWaterRows) + scf + step;
  // An exact repeat after completion adds nothing: one frame.
  EXPECT_EQ(lg::parse_log_string(base + orientation("Input orientation:", kWaterRows))
                .jobs[0]
                .frames.size(),
            1u);
  // A changed geometry after completion is a new frame even without an energy.
  EXPECT_EQ(
      lg::parse_log_string(base + orientation("Input orientation:", moved)).jobs[0].frames.size(),
      2u);
  // The exact repeat followed by an SCF energy also counts, because an energy makes it a new step.
  EXPECT_EQ(lg::parse_log_string(base + orientation("Input orientation:", kWaterRows) + scf)
                .jobs[0]
                .frames.size(),
            2u);
}

TEST(LogReader, StartsANewJobForEveryRunAppendedToTheFile) {
  const std::string run = std::string(kStart) + orientation("Input orientation:", kWaterRows) +
                          " Normal termination of Gaussian 16 at Thu Dec  5 10:00:00 2024.\n";
  // The same run three times in one text: each start line opens a new job with its own frame and
  // termination.
  const auto data = lg::parse_log_string(run + run + run);
  ASSERT_EQ(data.jobs.size(), 3u);
  for (const auto& job : data.jobs) {
    EXPECT_EQ(job.frames.size(), 1u);
    EXPECT_EQ(job.termination, lg::Termination::kNormal);
  }
}

// ---- failures -----------------------------------------------------------------------------------

TEST(LogReader, NamesThePathOfAFileItCannotRead) {
  const vorm_test::TempDir dir;
  const std::string missing = dir.file("missing.log");
  // Every file message ends with the path as passed.
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(missing); }), "Cannot open file: " + missing);
  // A directory is refused with its own message.
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(dir.path().string()); }),
            "Is a directory: " + dir.path().string());
  // Opening succeeds, reading fails (address 0 of the process is not mapped).
  EXPECT_EQ(logMessage([] { lg::parse_log_file("/proc/self/mem"); }),
            "Cannot read file: /proc/self/mem");

  const std::string text = dir.file("notes.txt");
  // A Gaussian input file has no start line in it, so it is not output.
  vorm_test::writeFile(text, "%chk=water.chk\n#p hf/sto-3g\n\nwater\n\n0 1\nO 0 0 0\n");
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(text); }), "Not Gaussian output: " + text);
  const std::string empty = dir.file("empty.log");
  vorm_test::writeFile(empty, "");
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(empty); }), "Not Gaussian output: " + empty);

  // A gzip file whose check sum does not match its data.
  std::string gz = vorm_test::readFile(fixture("water_opt.log.gz"));
  // The last eight bytes of a gzip file are its CRC-32 and its length. Flipping bits in the first
  // byte of the CRC leaves the data inflatable but makes the check fail.
  gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0x55);
  const std::string corrupt = dir.file("corrupt.log.gz");
  vorm_test::writeFile(corrupt, gz);
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(corrupt); }),
            "Invalid gzip data in file: " + corrupt);
}

TEST(LogReader, RejectsTextThatIsNotGaussianOutput) {
  // Strings fail with the same messages as files, without the path.
  EXPECT_EQ(logMessage([] { lg::parse_log_string(""); }), "Not Gaussian output");
  EXPECT_EQ(logMessage([] { lg::parse_log_string("%chk=a.chk\n#p hf/sto-3g\n"); }),
            "Not Gaussian output");
  // The first line of a run must come within the first 64 KiB.
  const std::string filler(1000, 'x');
  // The loop grows the filler until it is longer than kGaussianOutputHeadBytes, so kStart begins
  // past the head.
  std::string late;
  while (late.size() <= lg::kGaussianOutputHeadBytes) late += filler + "\n";
  EXPECT_EQ(logMessage([&] { lg::parse_log_string(late + kStart); }), "Not Gaussian output");
  // The loop stops once another 1001-byte line would reach the head, so kStart begins inside it
  // and the text is accepted.
  std::string early;
  while (early.size() + 1001 < lg::kGaussianOutputHeadBytes) early += filler + "\n";
  EXPECT_EQ(lg::parse_log_string(early + kStart).jobs.size(), 1u);
}

TEST(LogReader, RejectsMalformedGeometryRowsWithTheirLineNumber) {
  struct Case {
    const char* row;
    const char* message;
  };
  const Case cases[] = {
      {"      1          8           0        0.000000    0.000000",
       "Malformed geometry at line 7: expected 6 columns, found 5"},
      {"      1          8           0        0.000000    0.000000    0.1    9",
       "Malformed geometry at line 7: expected 6 columns, found 7"},
      {"", "Malformed geometry at line 7: expected 6 columns, found 0"},
      {"      1          8           0        0.0000x0    0.000000    0.000000",
       "Malformed geometry at line 7: invalid number '0.0000x0'"},
      {"      1          8           0        0.000000    ********    0.000000",
       "Malformed geometry at line 7: invalid number '********'"},
      {"      1          8           0        0.000000         NaN    0.000000",
       "Malformed geometry at line 7: invalid number 'NaN'"},
      {"    1.5          8           0        0.000000    0.000000    0.000000",
       "Malformed geometry at line 7: invalid number '1.5'"},
      {"      1          8           a        0.000000    0.000000    0.000000",
       "Malformed geometry at line 7: invalid number 'a'"},
      {"      1        200           0        0.000000    0.000000    0.000000",
       "Malformed geometry at line 7: invalid atomic number '200'"},
      {"      1         -3           0        0.000000    0.000000    0.000000",
       "Malformed geometry at line 7: invalid atomic number '-3'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string text = std::string(kStart) + orientation("Input orientation:", {c.row});
    EXPECT_EQ(logMessage([&] { lg::parse_log_string(text); }), c.message);
  }
  // From a file, the message names it.
  const vorm_test::TempDir dir;
  const std::string path = dir.file("bad.log");
  // Two rows, so the faulty one is the eighth line of the file. From a file the message adds "of"
  // and the path.
  vorm_test::writeFile(
      path, std::string(kStart) + orientation("Standard orientation:",
                                              {kWaterRows[0], "      2          1           0"}));
  EXPECT_EQ(logMessage([&] { lg::parse_log_file(path); }),
            "Malformed geometry at line 8 of " + path + ": expected 6 columns, found 3");
}

// ---- helpers
// --------------------------------------------------------------------------------------

TEST(LogReader, TellsGaussianOutputFromItsFirstLines) {
  EXPECT_TRUE(lg::is_gaussian_output(kStart));
  // The start may be "Entering Link 1" on the second line after a CRLF line that is not
  // Gaussian's.
  EXPECT_TRUE(lg::is_gaussian_output("job started on node7\r\n Entering Link 1 = /g16/l1.exe\n"));
  EXPECT_TRUE(lg::is_gaussian_output(fixtureText("water_opt_crlf.log")));
  EXPECT_FALSE(lg::is_gaussian_output(""));
  // The marker after other text on its line does not count.
  EXPECT_FALSE(lg::is_gaussian_output("%chk=x.chk\n#p hf/sto-3g\n\nx Entering Gaussian System\n"));
  // Exactly kGaussianOutputHeadBytes characters before the line end, so kStart begins past the
  // head and is not seen.
  std::string late(lg::kGaussianOutputHeadBytes, 'x');
  EXPECT_FALSE(lg::is_gaussian_output(late + "\n" + kStart));
}

TEST(LogReader, GivesTheAtomsOfOneFrame) {
  const auto data = lg::parse_log_file(fixture("water_opt.log"));
  // Index 2 is the third frame, the optimised water; an index of 3, equal to the frame count,
  // throws std::out_of_range.
  const auto geometry = lg::to_geometry(data.jobs[0], 2);
  ASSERT_EQ(geometry.getAtomCount(), 3u);
  EXPECT_EQ(geometry.atoms[1].symbol, "H");
  EXPECT_EQ(geometry.atoms[1].y, 0.759342);
  EXPECT_EQ(geometry.atoms[1].z, -0.488126);
  EXPECT_THROW(lg::to_geometry(data.jobs[0], 3), std::out_of_range);
}
