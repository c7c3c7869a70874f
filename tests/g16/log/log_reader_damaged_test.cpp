// The output reader on damaged text: each block (an orientation table, an SCF line, a
// convergence table, the parameters table, a block of the scan summary, the coordinates of a
// dynamics step) that does not read is skipped, the step keeps what its other blocks give,
// and a warning says which line cost what; the text of two runs interleaved is told once; a
// text that stops inside a line or a block says where. Short outputs in Gaussian's layout;
// the made-up outputs damaged on purpose are read in tests/profile/profile_damaged_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "support/log_text.hpp"
#include "support/test_support.hpp"

namespace lg = vorm::g16::log;

namespace {

using vorm_test::kLogDashes;
using vorm_test::kLogStart;
using vorm_test::kWaterRows;
using vorm_test::orientation;
using vorm_test::replaced;

using Xyz = std::array<double, 3>;
using Lines = std::vector<std::string>;

// Keeps only each warning's message, in the reader's order, so one EXPECT_EQ checks both the count
// and the exact wording; the line field is checked apart where it matters.
Lines messages(const lg::LogData& data) {
  Lines lines;
  for (const lg::LogWarning& warning : data.warnings) lines.push_back(warning.message);
  return lines;
}

/// Water turned into the standard orientation, as a step prints it after the input's frame.
const Lines kTurnedRows = {
    "      1          8           0        0.000000    0.119262    0.000000",
    "      2          1           0        0.763239   -0.477047    0.000000",
    "      3          1           0       -0.763239   -0.477047    0.000000"};
// The rows of kTurnedRows as numbers: the positions a step must hold when its geometry comes from
// the standard orientation rather than the input one. The exact comparisons rely on the
// six-decimal text reading back as these same doubles.
const std::vector<Xyz> kTurned = {
    {0.0, 0.119262, 0.0}, {0.763239, -0.477047, 0.0}, {-0.763239, -0.477047, 0.0}};

// Both tables are reused by many cases, and the line numbers in the expected warnings are counted
// with their nine-line length.
const std::string kInput = orientation("Input orientation:", kWaterRows);         // 9 lines
const std::string kStandard = orientation("Standard orientation:", kTurnedRows);  // 9 lines
/// The first five lines of an input orientation, to its rows.
const std::string kInputHeading = kInput.substr(0, kInput.find(kWaterRows[0]));
// A line of another kind, used as the foreign line that breaks a table, a list of rows or a block
// of the summary.
const std::string kLeave = " Leave Link  703 at Mon Dec  9 09:00:03 2024, MaxMem=   536870912\n";

// The energy is spliced in as text, so it appears in the output exactly as the double literal the
// test later compares with.
std::string scfLine(const std::string& energy) {
  return " SCF Done:  E(RHF) =  " + energy + "     A.U. after    5 cycles\n";
}

// The line that closes an optimisation step and gives the frame its step number.
std::string stepLine(int step) {
  return " Step number   " + std::to_string(step) + " out of a maximum of   20\n";
}

// The four rows in the order the reader expects; the out-of-order case swaps the first two, and
// the other cases cut or corrupt one of them.
const Lines kConverged = {" Maximum Force            0.000056     0.000450     YES",
                          " RMS     Force            0.000031     0.000300     YES",
                          " Maximum Displacement     0.000912     0.001800     YES",
                          " RMS     Displacement     0.000402     0.001200     YES"};

// The heading, then each row with a newline; the rows are given as a list so a case can drop,
// reorder or replace any of them.
std::string convergence(const Lines& rows) {
  std::string text = "         Item               Value     Threshold  Converged?\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

/// Step 1 of an optimisation in both orientations, lines 2 to 26 of its output.
const std::string kStepOne =
    kInput + kStandard + scfLine("-74.9659011211") + stepLine(1) + convergence(kConverged);

/// The text of each damaged summary line's job: a start line, then the summary from line 2.
std::string summaryJob(const std::string& summary) {
  return std::string(kLogStart) + " Summary of Optimized Potential Surface Scan\n" + summary +
         " Largest change from initial coordinates is atom    5       1.704 Angstoms.\n"
         " GradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n";
}

// Point numbers, energies, then one row per coordinate, three columns for points 1 to 3; kBlockTwo
// has two columns for points 4 and 5.
const char* const kBlockOne =
    "                           1         2         3\n"
    "     Eigenvalues --  -167.20970-167.20943-167.20858\n"
    "           R1           1.40998   1.40692   1.40541\n"
    "           D1          38.32773  46.32779  54.32781\n";
const char* const kBlockTwo =
    "                           4         5\n"
    "     Eigenvalues --  -167.20714-167.20517\n"
    "           R1           1.40556   1.40811\n"
    "           D1          62.32777  70.32786\n";

// The point numbers the first job's summary kept, in order; at(0) makes a missing job fail the
// test instead of reading past the end.
std::vector<int> summaryNumbers(const lg::LogData& data) {
  std::vector<int> numbers;
  for (const auto& point : data.jobs.at(0).scan_summary.points) numbers.push_back(point.number);
  return numbers;
}

}  // namespace

// ---- orientation tables -------------------------------------------------------------------

TEST(LogReaderDamaged, AStepWhoseInputOrientationIsLostTakesItsStandardOne) {
  // Step 2 begins at line 27; its rows at line 32.
  struct Case {
    // Labels the case in SCOPED_TRACE output.
    const char* what;
    std::string input;  // step 2's input orientation, damaged
    // The line the warning must name: where the damaged table stops reading.
    std::size_t damaged;
    // Where step 2's geometry must be taken from, which is also the frame's line.
    std::size_t standard;  // step 2's standard orientation
  };
  const Case cases[] = {
      {"a row cut and continued by a line of the SCF",
       kInputHeading + kWaterRows[0] + "\n" + kWaterRows[1].substr(0, 50) +
           " E= -74.965901123456     Delta-E=       -0.000012341234 Rises=F Damp=F\n",
       33, 34},
      {"a foreign line between rows",
       kInputHeading + kWaterRows[0] + "\n" + kLeave + kWaterRows[1] + "\n" + kWaterRows[2] + "\n" +
           kLogDashes,
       33, 37},
      {"a table cut short, the standard orientation right after it",
       kInputHeading + kWaterRows[0] + "\n", 33, 33},
      {"a heading cut",
       "                          Input orientation:\n" + std::string(kLogDashes) + kLeave, 30, 30},
  };
  // Each case carries the same steps, SCF lines and convergence tables, so only the damaged table
  // differs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string(kLogStart) + kStepOne + c.input + kStandard +
                             scfLine("-74.9659422222") + stepLine(2) + convergence(kConverged);
    // Exactly one warning is allowed: the standard orientation stands in for the lost table, but
    // the loss is still reported.
    const auto data = lg::parse_log_string(text);
    EXPECT_EQ(messages(data),
              Lines{"line " + std::to_string(c.damaged) +
                    ": orientation table cut; step 2 has its geometry from the standard "
                    "orientation at line " +
                    std::to_string(c.standard)});
    // The line in the message and the warning's line field must agree.
    EXPECT_EQ(data.warnings.at(0).line, c.damaged);
    const auto& frames = data.jobs.at(0).frames;
    // The damaged step is still its own frame, not merged with step 1 or dropped.
    ASSERT_EQ(frames.size(), 2u);
    // The turned coordinates prove the geometry came from the standard table and not from the
    // input rows.
    EXPECT_EQ(frames[1].positions, kTurned);
    // The frame's line moves to the table that gave it its geometry.
    EXPECT_EQ(frames[1].line, c.standard);
    EXPECT_EQ(frames[1].scf_energy, -74.9659422222);
    EXPECT_EQ(frames[1].optimization_step, 2);
    ASSERT_TRUE(frames[1].convergence.has_value());
    // The blocks after the damaged table are read as usual.
    EXPECT_EQ(frames[1].convergence->max_force.value, 0.000056);
    // Step 1 is untouched by the damage in step 2.
    EXPECT_EQ(frames[0].scf_energy, -74.9659011211);
    // Both frames count as having a geometry.
    EXPECT_EQ(lg::frame_positions(data).size(), 2u);
    // The copy of the last geometry printed after the optimisation, in the input's frame, is
    // still known for one: the same molecule turned.
    EXPECT_EQ(lg::parse_log_string(text + kInput).jobs.at(0).frames.size(), 2u);
    // The third atom's coordinates differ from the water rows, so this table is a new molecule and
    // must give a frame of its own.
    const std::string moved =
        orientation("Input orientation:",
                    {kWaterRows[0], kWaterRows[1],
                     "      3          1           0        0.000000   -0.763239   -0.5"});
    EXPECT_EQ(lg::parse_log_string(text + moved).jobs.at(0).frames.size(), 3u);
  }
}

TEST(LogReaderDamaged, AStepWithoutAnOrientationThatReadsHasNoGeometryAndKeepsItsEnergy) {
  const std::string cutRows = kInputHeading + kWaterRows[0] + "\n      2          1\n";
  // Each case leaves step 2 with no table that reads, so it has no geometry to fall back on.
  const struct {
    const char* what;
    std::string step2;  // step 2 before its SCF line, from line 27
    const char* warning;
  } cases[] = {
      {"no standard orientation printed", cutRows,
       "line 33: orientation table cut; step 2 has no geometry"},
      {"both orientations cut", cutRows + replaced(cutRows, "Input", "Standard"),
       "line 33: orientation table cut; step 2 has no geometry"},
      {"the first row cut", kInputHeading + "      1          8           0        0.0\n",
       "line 32: orientation table cut; step 2 has no geometry"},
      {"the first atom no element",
       kInputHeading + replaced(kWaterRows[0], "  8  ", "120  ") + "\n",
       "line 32: invalid atomic number '120' in an orientation table; step 2 has no geometry"},
  };
  // Step 2 gets its SCF line and step line but no convergence table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        std::string(kLogStart) + kStepOne + c.step2 + scfLine("-74.9659422222") + stepLine(2);
    const auto data = lg::parse_log_string(text);
    // The warning text names the line where reading stopped: 32 when the first row is already cut
    // or invalid, 33 when the second row is.
    EXPECT_EQ(messages(data), Lines{c.warning});
    const auto& frames = data.jobs.at(0).frames;
    ASSERT_EQ(frames.size(), 2u);
    // With no table read, the frame has no positions at all rather than step 1's.
    EXPECT_TRUE(frames[1].positions.empty());
    EXPECT_EQ(frames[1].line, 27u);
    EXPECT_EQ(frames[1].scf_energy, -74.9659422222);  // its own, not step 1's
    EXPECT_EQ(frames[1].optimization_step, 2);
    EXPECT_EQ(frames[0].scf_energy, -74.9659011211);
    // The step is a point of the job without a geometry, and no geometry of the file.
    const auto points = lg::profile_points(data.jobs[0]);
    ASSERT_EQ(points.size(), 2u);
    // The point refers to frame index 1 even though that frame has no geometry.
    EXPECT_EQ(points[1].frame, 1u);
    EXPECT_EQ(points[1].energy, -74.9659422222);
    // Only step 1 gives a geometry of the file.
    ASSERT_EQ(lg::frame_positions(data).size(), 1u);
    EXPECT_EQ(lg::frame_positions(data)[0].frame, 0u);
  }
}

TEST(LogReaderDamaged, ATableNothingIsTakenFromCostsNothing) {
  // The standard orientation of a step whose input orientation read, cut: nothing is lost,
  // and the SCF line right after the cut is still read as the step's.
  const std::string cutStandard = kStandard.substr(0, kStandard.find(kTurnedRows[1]));
  const std::string text =
      std::string(kLogStart) + kInput + cutStandard + scfLine("-74.9659011211") + stepLine(1);
  const auto data = lg::parse_log_string(text);
  // Step 1's input orientation already gave its geometry, so the cut standard table loses nothing
  // and draws no warning.
  EXPECT_TRUE(data.warnings.empty());
  const auto& frames = data.jobs.at(0).frames;
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].positions.size(), 3u);
  EXPECT_EQ(frames[0].scf_energy, -74.9659011211);
  // A cut table of other atoms (such as an ONIOM model system) is no step of the job.
  const std::string model = kInputHeading +
                            "      1          6           0        0.000000    0.000000    0.0\n"
                            "      2          1\n";
  // Appended after step 1's step line, this model table has a cut second row.
  const auto other = lg::parse_log_string(text + model);
  EXPECT_TRUE(other.warnings.empty());
  // No frame is added for the cut table of other atoms.
  EXPECT_EQ(other.jobs.at(0).frames.size(), 1u);
}

// ---- SCF lines, convergence tables, the parameters table ------------------------------------

TEST(LogReaderDamaged, AnSCFLineThatDoesNotReadLeavesItsStepWithoutEnergy) {
  // Step 2's SCF line is line 22.
  const struct {
    // Written out whole per case, since the damage is inside the line itself.
    std::string line;
    const char* warning;  // none: it reads
  } cases[] = {
      {" SCF Done:  E(RHF) =  -74.96 Leave Link  502 at Mon Dec  9 09:00:03 2024\n",
       "line 22: SCF line cut; step 2 has no SCF energy"},
      {" SCF Done:  E(RHF) =  -74.96x59422222     A.U. after    5 cycles\n",
       "line 22: invalid number '-74.96x59422222' in an SCF line; step 2 has no SCF energy"},
      {" SCF Done:  E(RHF)\n", "line 22: SCF line cut; step 2 has no SCF energy"},
      {" SCF Done:  E(RHF) =  -74.9659422222\n", "line 22: SCF line cut; step 2 has no SCF energy"},
      // As some revisions print it.
      {" SCF Done:  E(UB3LYP) =  -74.9659422222     a.u. after    5 cycles\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Step 2 has the case's SCF line as its only energy.
    const std::string text = std::string(kLogStart) + kInput + scfLine("-74.9659011211") +
                             stepLine(1) + kInput + c.line + stepLine(2);
    const auto data = lg::parse_log_string(text);
    const auto& frames = data.jobs.at(0).frames;
    ASSERT_EQ(frames.size(), 2u);
    // The lowercase a.u. and the UB3LYP method must still read as a normal line.
    if (c.warning == nullptr) {
      EXPECT_TRUE(data.warnings.empty());
      EXPECT_EQ(frames[1].energy, -74.9659422222);
      continue;
    }
    EXPECT_EQ(messages(data), Lines{c.warning});
    // Printed but lost: the step has no energy, and does not pass for one cut off before its
    // SCF ended, whose point step 1 would stand for.
    EXPECT_TRUE(frames[1].energy_printed);
    // NaN stands for the missing value.
    EXPECT_TRUE(std::isnan(frames[1].energy));
    const auto points = lg::profile_points(data.jobs[0]);
    ASSERT_EQ(points.size(), 2u);
    // The point is kept, with NaN as its energy, rather than dropped or filled from step 1.
    EXPECT_TRUE(std::isnan(points[1].energy));
  }
  // An SCF line of the step that reads after one that does not is its energy.
  const std::string again = std::string(kLogStart) + kInput +
                            " SCF Done:  E(RHF) =  -74.96 Leave\n" + scfLine("-74.9659011211");
  const auto read = lg::parse_log_string(again);
  // The later line supplies the value, so nothing was lost and nothing is reported.
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.jobs.at(0).frames.at(0).energy, -74.9659011211);
}

TEST(LogReaderDamaged, AConvergenceTableThatDoesNotReadGivesNoValues) {
  // The table's heading is line 12.
  const struct {
    const char* what;
    Lines rows;
    const char* warning;  // none: it reads
  } cases[] = {
      {"cut after two rows",
       {kConverged[0], kConverged[1], " Predicted change in Energy=-1.234567D-06"},
       "line 15: convergence table cut; step 1 has no convergence values"},
      {"a row cut",
       {kConverged[0], kConverged[1], " Maximum Displacement     0.000912  Leave"},
       "line 15: convergence table cut; step 1 has no convergence values"},
      {"rows out of their order",
       {kConverged[1], kConverged[0], kConverged[2], kConverged[3]},
       "line 13: convergence table cut; step 1 has no convergence values"},
      {"no YES or NO",
       {kConverged[0], kConverged[1], kConverged[2],
        " RMS     Displacement     0.000402     0.001200     Y"},
       "line 16: convergence table cut; step 1 has no convergence values"},
      {"a number that is none",
       {kConverged[0], " RMS     Force            0.00x031     0.000300     YES", kConverged[2],
        kConverged[3]},
       "line 14: invalid number '0.00x031' in a convergence table; step 1 has no convergence "
       "values"},
      // Gaussian prints stars for a value too wide for its field.
      {"stars",
       {" Maximum Force            ********     0.000450     NO ", kConverged[1], kConverged[2],
        kConverged[3]},
       nullptr},
  };
  // The same text for every case except the rows of the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The closing line ends the table, so a short table is judged by its rows and not by the end
    // of the text.
    const std::string text = std::string(kLogStart) + kInput + stepLine(1) + convergence(c.rows) +
                             " GradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n";
    const auto data = lg::parse_log_string(text);
    // at(0) makes the test fail if the step gave no frame.
    const auto& frame = data.jobs.at(0).frames.at(0);
    if (c.warning == nullptr) {
      EXPECT_TRUE(data.warnings.empty());
      ASSERT_TRUE(frame.convergence.has_value());
      // A starred value reads as NaN without a warning, and the table is still kept.
      EXPECT_TRUE(std::isnan(frame.convergence->max_force.value));
      // The rows after the starred one are still read as numbers.
      EXPECT_EQ(frame.convergence->rms_displacement.value, 0.000402);
      continue;
    }
    EXPECT_EQ(messages(data), Lines{c.warning});
    // A damaged table gives no values at all, not some of them.
    EXPECT_FALSE(frame.convergence.has_value());
    // The step number from the step line survives the lost table.
    EXPECT_EQ(frame.optimization_step, 1);
  }
}

TEST(LogReaderDamaged, AParametersTableThatDoesNotReadGivesNoScannedCoordinate) {
  const std::string heading = vorm_test::kParametersHeading;
  // The closing rule of the table; substr(1) drops its leading space when it continues a cut row.
  const std::string rule =
      " --------------------------------------------------------------------------------\n";
  // A row whose action is an estimate, not a scan.
  const std::string r1 =
      " ! R1    R(1,2)                  1.45           estimate D2E/DX2                !\n";
  // The scanned coordinate.
  const std::string d1 =
      " ! D1    D(3,1,2,4)            100.0            Scan                            !\n";
  // The table's first line is line 2, its first row line 8.
  const struct {
    // Labels the case in SCOPED_TRACE output.
    const char* what;
    std::string table;
    const char* warning;
  } cases[] = {
      {"a row cut and continued by the rule", heading + r1 + d1.substr(0, 30) + rule.substr(1),
       "line 9: parameters table cut; the scanned coordinates are not read from it"},
      {"a foreign line among the rows", heading + r1 + kLeave + d1 + rule,
       "line 9: parameters table cut; the scanned coordinates are not read from it"},
      {"a blank line in the heading",
       replaced(heading, "Initial Parameters    !\n", "Initial Parameters    !\n \n") + d1 + rule,
       "line 4: parameters table cut; the scanned coordinates are not read from it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = lg::parse_log_string(std::string(kLogStart) + c.table);
    EXPECT_EQ(messages(data), Lines{c.warning});
    // A damaged table gives no scanned coordinates, not the rows read before the damage.
    EXPECT_TRUE(data.jobs.at(0).scan_coordinates.empty());
    // A later table is read.
    const auto later =
        lg::parse_log_string(std::string(kLogStart) + c.table + " \n" + heading + r1 + d1 + rule);
    // Only D1 counts, because R1's row is an estimate and not a scan.
    ASSERT_EQ(later.jobs.at(0).scan_coordinates.size(), 1u);
    EXPECT_EQ(later.jobs[0].scan_coordinates[0].definition, "D(3,1,2,4)");
  }
}

// ---- the scan summary -------------------------------------------------------------------------

TEST(LogReaderDamaged, ABlockOfTheSummaryThatDoesNotReadCostsThatBlock) {
  // Block one is lines 3 to 6, block two lines 7 to 10.
  const std::string one = kBlockOne;
  const std::string two = kBlockTwo;
  // The R1 row of block one with its third field missing.
  const std::string r1Cut = "           R1           1.40998   1.40692\n";  // a field missing
  // Block one is lost for a damaged number line, energy line or row, and block two likewise. When
  // a block's own number line is gone, its point numbers are unknown, so the warning names the
  // block after point 3 instead of a range of points.
  const struct {
    const char* what;
    std::string summary;
    std::vector<int> numbers;
    Lines warnings;
  } cases[] = {
      {"whole", one + two, {1, 2, 3, 4, 5}, {}},
      {"a row of the first block with a field missing",
       replaced(one, "           R1           1.40998   1.40692   1.40541\n", r1Cut) + two,
       {4, 5},
       {"line 5: scan summary cut; it gives nothing for points 1 to 3"}},
      {"the last row of the first block cut",
       replaced(one, "           D1          38.32773  46.32779  54.32781\n",
                "           D1          38.32773  46.3\n") +
           two,
       {4, 5},
       {"line 6: scan summary cut; it gives nothing for points 1 to 3"}},
      {"a row of a later block with a field missing",
       one + replaced(two, "           R1           1.40556   1.40811\n",
                      "           R1           1.40556\n"),
       {1, 2, 3},
       {"line 9: scan summary cut; it gives nothing for points 4 to 5"}},
      {"a row of a later block missing",
       one + replaced(two, "           R1           1.40556   1.40811\n", ""),
       {1, 2, 3},
       {"line 9: scan summary cut; it gives nothing for points 4 to 5"}},
      {"the energies of a later block missing",
       one + replaced(two, "     Eigenvalues --  -167.20714-167.20517\n", ""),
       {1, 2, 3},
       {"line 8: scan summary cut; it gives nothing for points 4 to 5"}},
      {"a later block cut short",
       one + two.substr(0, two.rfind("           D1")),
       {1, 2, 3},
       {"line 10: scan summary cut; it gives nothing for points 4 to 5"}},
      {"the numbers of a later block lost",
       one + replaced(two, "                           4         5\n", ""),
       {1, 2, 3},
       {"line 7: scan summary cut; it gives nothing for the block after point 3"}},
      {"the numbers of a later block cut",
       one + replaced(two, "                           4         5\n",
                      "                           4    Leave Link  103\n"),
       {1, 2, 3},
       {"line 7: scan summary cut; it gives nothing for the block after point 3"}},
      {"a foreign line inside a block",
       replaced(one, "           R1", kLeave + "           R1") + two,
       {4, 5},
       {"line 5: scan summary cut; it gives nothing for points 1 to 3"}},
      // Between blocks it costs nothing.
      {"a foreign line between blocks", one + kLeave + two, {1, 2, 3, 4, 5}, {}},
  };
  // Every case runs inside the same summaryJob text, so line numbers start at 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the points of the damaged block go missing; the other block stays.
    const auto data = lg::parse_log_string(summaryJob(c.summary));
    EXPECT_EQ(summaryNumbers(data), c.numbers);
    EXPECT_EQ(messages(data), c.warnings);
    // What is kept is read as it stands.
    const double d1[] = {38.32773, 46.32779, 54.32781, 62.32777, 70.32786};
    const lg::ScanSummary& summary = data.jobs.at(0).scan_summary;
    for (const auto& point : summary.points) {
      SCOPED_TRACE(point.number);
      // The value is looked up by point and coordinate name, so a kept point must still hold its
      // own D1 value.
      EXPECT_EQ(summary.value(point, "D1"), d1[point.number - 1]);
    }
  }
}

// ---- text of two runs interleaved -------------------------------------------------------------

TEST(LogReaderDamaged, TellsTextOfTwoRunsInterleavedOnceAtItsFirstLine) {
  // Eleven lines: the nine-line input table, an SCF line and a step line that also names the scan
  // point.
  const auto scanStep = [](int step, int point) {
    return kInput + scfLine("-74.9659011211") + " Step number   " + std::to_string(step) +
           " out of a maximum of   20 on scan point     " + std::to_string(point) +
           " out of     3\n";
  };
  // Its blank last line ends the summary.
  const std::string summary =
      " Summary of Optimized Potential Surface Scan\n"
      "                           1         2         3\n"
      "     Eigenvalues --   -74.96590 -74.96590 -74.96590\n"
      " \n";
  // Each step is 11 lines, from line 2: the third step's number is on line 34.
  const struct {
    // Labels the case in SCOPED_TRACE output.
    const char* what;
    std::string body;
    // The line where the interleaving is first seen: the third step line at 34; the second normal
    // termination at 21; the Entering Link line at 14; and the echoed route line at 15, after its
    // dashes at 14.
    std::size_t line;
    const char* warning;
  } cases[] = {
      {"a step of a point again", scanStep(1, 1) + scanStep(2, 1) + scanStep(1, 1) + summary, 34,
       "(step 1 of point 1 follows step 2); the points are taken from the scan summary at "
       "line 35"},
      {"an earlier point", scanStep(1, 1) + scanStep(1, 2) + scanStep(1, 1) + scanStep(1, 3), 34,
       "(point 1 follows point 2); each point is taken from its last complete optimisation"},
      {"a step of an optimisation again",
       kInput + scfLine("-74.96") + stepLine(1) + kInput + scfLine("-74.97") + stepLine(2) +
           kInput + scfLine("-74.98") + stepLine(1),
       34, "(step 1 follows step 2)"},
      {"a second normal termination",
       kInput + " Normal termination of Gaussian 16 at Mon Dec  9 09:20:00 2024.\n" + kInput +
           " Normal termination of Gaussian 16 at Mon Dec  9 09:21:00 2024.\n",
       21, "(a second Normal termination)"},
      {"a run's first lines inside the job",
       " ----------\n #p opt hf/sto-3g\n ----------\n" + kInput +
           " Entering Link 1 = /opt/g16/l1.exe PID=     12345.\n" + kInput,
       14, "(a run starts again inside the job)"},
      {"a route echoed again",
       " ----------\n #p opt hf/sto-3g\n ----------\n" + kInput +
           " ----------\n #p opt hf/sto-3g\n ----------\n",
       15, "(a run starts again inside the job)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = lg::parse_log_string(std::string(kLogStart) + c.body);
    // Interleaved text stays one job; it is not split in two.
    ASSERT_EQ(data.jobs.size(), 1u);
    // The job records the first line of interleaving itself, so callers need not parse the
    // warning.
    EXPECT_EQ(data.jobs[0].interleaved_line, c.line);
    // Only one warning, however many more lines interleave.
    EXPECT_EQ(messages(data), Lines{"line " + std::to_string(c.line) +
                                    ": the text of two runs is interleaved " + c.warning});
  }
  // Steps and points that count up, and runs one after another, are not.
  const auto plain =
      lg::parse_log_string(std::string(kLogStart) + scanStep(1, 1) + scanStep(2, 1) +
                           scanStep(1, 2) + " Normal termination of Gaussian 16\n" + kLogStart +
                           kInput + stepLine(1) + " Normal termination of Gaussian 16\n");
  ASSERT_EQ(plain.jobs.size(), 2u);
  // Zero stands for no interleaving.
  EXPECT_EQ(plain.jobs[0].interleaved_line, 0u);
  EXPECT_TRUE(plain.warnings.empty());
}

TEST(LogReaderDamaged, TakesEachPointOfInterleavedTextFromItsLastCompleteOptimisation) {
  // done appends the line that marks the optimisation complete.
  const auto step = [](int number, int point, const std::string& energy, bool done) {
    return kInput + scfLine(energy) + " Step number   " + std::to_string(number) +
           " out of a maximum of   20 on scan point     " + std::to_string(point) +
           " out of     2\n" + (done ? " Optimization completed.\n" : "");
  };
  // Point 1 run twice at once, one run's step 2 completing it; then point 2, of which the
  // second run's last step does not complete.
  const std::string text = std::string(kLogStart) + step(1, 1, "-74.91", false) +
                           step(1, 1, "-74.92", false) + step(2, 1, "-74.93", true) +
                           step(2, 1, "-74.94", false) + step(1, 2, "-74.95", true) +
                           step(1, 2, "-74.96", false);
  // Point 1 ends with an incomplete step at -74.94 and point 2 with one at -74.96; the completed
  // steps before them, at -74.93 and -74.95, must win.
  const auto data = lg::parse_log_string(text);
  const auto points = lg::profile_points(data.jobs.at(0));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].number, 1);
  EXPECT_EQ(points[0].energy, -74.93);
  EXPECT_TRUE(points[0].converged);
  EXPECT_EQ(points[1].number, 2);
  EXPECT_EQ(points[1].energy, -74.95);
  EXPECT_TRUE(points[1].converged);
}

// ---- text that stops early --------------------------------------------------------------------

TEST(LogReaderDamaged, SaysWhereATextThatStopsInsideALineOrABlockEnds) {
  const std::string step = std::string(kLogStart) + kStepOne;  // to line 26
  const struct {
    const char* what;
    std::string text;
    const char* warning;  // none: nothing was cut
  } cases[] = {
      {"at a line end between blocks", step, nullptr},
      {"inside a line between blocks", step + " SCF Do",
       "line 26: the file ends inside the next line, which is not read"},
      {"at a line end inside an orientation table", step + kInputHeading + kWaterRows[0] + "\n",
       "line 32: the file ends inside the orientation table at line 27, which is not read"},
      {"inside a line inside an orientation table",
       step + kInputHeading + kWaterRows[0] + "\n" + kWaterRows[1].substr(0, 30),
       "line 32: the file ends inside the next line, in the orientation table at line 27, which "
       "is not read"},
      {"inside a convergence table",
       std::string(kLogStart) + kInput + stepLine(1) +
           "         Item               Value     "
           "Threshold  Converged?\n" +
           kConverged[0] + "\n",
       "line 13: the file ends inside the convergence table at line 12, which is not read"},
      {"inside the parameters table",
       std::string(kLogStart) +
           "                           !    Initial Parameters    !\n"
           " --------------------------------------------------------------------------------\n"
           " ! D1    D(3,1,2,4)            100.0            Scan                            !\n",
       "line 4: the file ends inside the parameters table at line 2, which is not read"},
      {"inside a block of the summary",
       summaryJob("").substr(0, summaryJob("").find(" Largest")) + kBlockOne +
           std::string(kBlockTwo).substr(0, std::string(kBlockTwo).find("           R1")),
       "line 8: the file ends inside the scan summary at line 2; it gives nothing for points 4 "
       "to 5"},
  };
  // parse_log_string on text with no normal termination line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = lg::parse_log_string(c.text);
    // An empty list is expected when the text ends cleanly at a line end between blocks.
    EXPECT_EQ(messages(data), c.warning == nullptr ? Lines{} : Lines{c.warning});
    // No case reaches a normal termination.
    EXPECT_EQ(data.jobs.at(0).termination, lg::Termination::kNone);
  }
  // What came before the block is kept: the summary's whole block, no scanned coordinate.
  const auto summary = lg::parse_log_string(cases[6].text);
  EXPECT_EQ(summaryNumbers(summary), (std::vector<int>{1, 2, 3}));
  // The parameters case cut inside its table gives no scanned coordinate.
  EXPECT_TRUE(lg::parse_log_string(cases[5].text).jobs.at(0).scan_coordinates.empty());
}

TEST(LogReaderDamaged, SaysWhereAFileThatStopsInsideALineEnds) {
  // The temporary directory holds the written file for the length of the test.
  const vorm_test::TempDir dir;
  const std::string path = dir.file("cut.log");
  // The same text as the string case that ends inside a line, written to disk.
  vorm_test::writeFile(path, std::string(kLogStart) + kStepOne + " SCF Do");
  // Read from the file, the warning's message also names the path.
  const auto data = lg::parse_log_file(path);
  EXPECT_EQ(messages(data), Lines{"line 26 of " + path +
                                  ": the file ends inside the next line, which is not read"});
  // The line field stays the bare number, without the path.
  EXPECT_EQ(data.warnings.at(0).line, 26u);
}

// ---- dynamics, and many damaged blocks ---------------------------------------------------------

TEST(LogReaderDamaged, DynamicsStepsWhoseCoordinatesAreCutAreLeftOut) {
  // A whole dynamics run from the fixtures; its line numbers are not fixed here, so the warning's
  // line is read back from the warning itself.
  const std::string text =
      vorm_test::readFile(vorm_test::sourcePath("tests/fixtures/g16_log/water_bomd.log"));
  // Step 4's last coordinate row lost: the velocities come right after its second row.
  const std::string last = " I=    3 X=   0.000000000000D+00 Y=  -1.455000000000D+00";
  const std::size_t at = text.find(last);
  // Stops the test before erase could be called with npos.
  ASSERT_NE(at, std::string::npos);
  std::string cut = text;
  // Removes the row and its newline, so the velocities follow the second row directly.
  cut.erase(at, text.find('\n', at) + 1 - at);
  const auto data = lg::parse_log_string(cut);
  std::vector<int> steps;
  // The dynamics step number of each frame kept.
  for (const auto& frame : data.jobs.at(0).frames) steps.push_back(frame.dynamics_step);
  // Step 4 is dropped whole, not kept with two atoms, while steps 2 and 3 are read as usual.
  EXPECT_EQ(steps, (std::vector<int>{2, 3}));
  ASSERT_EQ(data.warnings.size(), 1u);
  EXPECT_EQ(data.warnings[0].message,
            "line " + std::to_string(data.warnings[0].line) +
                ": the coordinates of dynamics step 4 are cut; the step is left out");
}

TEST(LogReaderDamaged, KeepsTheFirstThousandWarningsAndCountsTheRest) {
  std::string text = kLogStart;
  const std::string bad = kInputHeading + "      1          8\n";
  // 1003 damaged tables, each followed by an SCF line.
  for (int i = 0; i < 1003; ++i) text += bad + scfLine("-74.9659011211");
  const auto data = lg::parse_log_string(text);
  // The kept warnings plus one more line that counts the rest: 1003 minus the kept ones gives the
  // 3 in the last message.
  ASSERT_EQ(data.warnings.size(), lg::kMostLogWarnings + 1);
  // With no step line printed, the warning names the step without a number.
  EXPECT_EQ(data.warnings[0].message, "line 7: orientation table cut; the step has no geometry");
  EXPECT_EQ(data.warnings.back().message, "line " + std::to_string(data.warnings.back().line) +
                                              ": 3 more warnings follow; they are not listed "
                                              "one by one");
  // Each SCF line still makes a frame, so all 1003 steps stay even though only some warnings are
  // listed.
  EXPECT_EQ(data.jobs.at(0).frames.size(), 1003u);
}
