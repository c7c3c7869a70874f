// What the output reader takes from a relaxed scan beyond its geometries: how many steps each
// scanned coordinate takes (the echoed ModRedundant or GIC section, the Z-matrix variables)
// and the summary Gaussian prints at the end, in all its forms. Short outputs in Gaussian's
// layout, and the real two-dimensional scan at /tmp/arc/scan_2D_N3H5.out when it is there
// (a public Gaussian 09 output kept out of the project; the test is skipped without it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "support/test_support.hpp"

namespace lg = vorm::g16::log;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kStart = " Entering Gaussian System, Link 0=g16\n";

/// The echoed ModRedundant section with `lines`, then the initial parameter table with
/// `rows` ("! D1    D(4,1,2,3)             38.3277         Scan      ... !").
std::string scanHead(const std::vector<std::string>& lines, const std::vector<std::string>& rows) {
  std::string text = kStart;
  text += " The following ModRedundant input section has been read:\n";
  for (const std::string& line : lines) text += " " + line + "\n";
  text += " \n";
  text += " NAtoms=      4 NQM=        4 NQMF=       0 NMMI=      0 NMMIF=      0\n";
  text +=
      "                           ----------------------------\n"
      "                           !    Initial Parameters    !\n"
      "                           ! (Angstroms and Degrees)  !\n"
      " --------------------------                            --------------------------\n"
      " ! Name  Definition              Value          Derivative Info.                !\n"
      " --------------------------------------------------------------------------------\n";
  for (const std::string& row : rows) text += " " + row + "\n";
  text += " --------------------------------------------------------------------------------\n";
  return text;
}

std::string parameterRow(const std::string& name, const std::string& definition, double value,
                         const std::string& info) {
  char row[128];
  std::snprintf(row, sizeof row, "! %-5s %-20s%10.4f         %-31s!", name.c_str(),
                definition.c_str(), value, info.c_str());
  return row;
}

void expectNumber(double got, double want) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

}  // namespace

TEST(LogReaderScan, TakesTheStepsOfEveryScannedCoordinate) {
  const std::string d1 = parameterRow("D1", "D(4,1,2,3)", 38.3277, "Scan");
  const std::string d5 = parameterRow("D5", "D(1,2,3,7)", -38.3277, "Scan");
  const std::string r1 = parameterRow("R1", "R(1,2)", 1.41, "Scan");
  const std::string a1 = parameterRow("A1", "A(2,1,4)", 111.8074, "Scan");
  const std::string r2 = parameterRow("R2", "R(1,4)", 1.0186, "estimate D2E/DX2");
  struct Want {
    const char* name;
    const char* definition;
    int steps;
    double step_size;
  };
  const struct {
    const char* what;
    std::vector<std::string> echoed;
    std::vector<std::string> rows;
    std::vector<Want> want;
  } cases[] = {
      // The echo lists them in another order than the table, as Gaussian does.
      {"two dihedrals",
       {"D       1       2       3       7 S  45 8.0000",
        "D       4       1       2       3 S  45 8.0000"},
       {d1, r2, d5},
       {{"D1", "D(4,1,2,3)", 45, 8.0}, {"D5", "D(1,2,3,7)", 45, 8.0}}},
      // The atoms of a coordinate written from its other end; a bond as B, an angle bare.
      {"written from the other end",
       {"D 3 2 1 4 S 10 -15.0", "B 2 1 S 6 0.1", "4 1 2 S 3 2.5"},
       {d1, r1, a1},
       {{"D1", "D(4,1,2,3)", 10, -15.0}, {"R1", "R(1,2)", 6, 0.1}, {"A1", "A(2,1,4)", 3, 2.5}}},
      // Lines that freeze, add or remove give no steps; a coordinate without steps keeps 0.
      {"lines that scan nothing",
       {"D 4 1 2 3 F", "B 1 2 A", "D 4 1 2 * S 4 10.0", "B 1 2 S 0 0.1", "B 1 2 S 5"},
       {d1, r1},
       {{"D1", "D(4,1,2,3)", 0, kNaN}, {"R1", "R(1,2)", 0, kNaN}}},
      // A generalized internal coordinate echoed with NSteps is scanned, whether or not the
      // table marks it; its constant factor is no part of what it is.
      {"generalized internal coordinates",
       {"RC2Cl1(NSteps=8,StepSize=-0.175)=R(2,1)*0.529177210903",
        "DHOOH(stepsize=30.0,nsteps=11)=D(3,1,2,4)", "F1(Frozen)=(RC2Cl1-1.8)/1.4"},
       {parameterRow("DHOOH", "D(3,1,2,4)", 100.0, "Scan")},
       {{"DHOOH", "D(3,1,2,4)", 11, 30.0}, {"RC2Cl1", "R(2,1)", 8, -0.175}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const lg::LogData data = lg::parse_log_string(scanHead(c.echoed, c.rows));
    ASSERT_EQ(data.jobs.size(), 1u);
    const auto& coordinates = data.jobs[0].scan_coordinates;
    ASSERT_EQ(coordinates.size(), c.want.size());
    for (std::size_t k = 0; k < c.want.size(); ++k) {
      SCOPED_TRACE(c.want[k].name);
      EXPECT_EQ(coordinates[k].name, c.want[k].name);
      EXPECT_EQ(coordinates[k].definition, c.want[k].definition);
      EXPECT_EQ(coordinates[k].steps, c.want[k].steps);
      expectNumber(coordinates[k].step_size, c.want[k].step_size);
    }
  }
}

TEST(LogReaderScan, TakesTheStepsOfZMatrixVariables) {
  const auto data =
      lg::parse_log_file(vorm_test::sourcePath("tests/fixtures/g16_log/h2o2_scan_unrelaxed.log"));
  ASSERT_EQ(data.jobs.at(0).scan_coordinates.size(), 1u);
  const lg::ScanCoordinate& d1 = data.jobs[0].scan_coordinates[0];
  EXPECT_EQ(d1.name, "D1");
  EXPECT_EQ(d1.steps, 2);
  EXPECT_EQ(d1.step_size, 30.0);
}

// Blocks of five points; fields ten characters wide that run together when a number fills
// one; the offset of the heading added to every energy; a field Gaussian could not fill
// ("**********") is no number; the summary ends at the first line that is none of its rows.
TEST(LogReaderScan, ReadsTheSummaryByItsFieldWidths) {
  const std::string text =
      std::string(kStart) +
      " Summary of Optimized Potential Surface Scan (add -512.0 to energies):\n"
      "                           1         2         3         4         5\n"
      "     Eigenvalues --   -0.20970  -0.20943**********  -0.20714  -0.20517\n"
      "           R1           1.40998   1.40692   1.40541   1.40556   1.40811\n"
      "           D8        -158.09957-157.08749-156.13030-155.32017-154.82956\n"
      "                           6\n"
      "     Eigenvalues --   -0.20276\n"
      "           R1           1.41343\n"
      "           D8        -154.76007\n"
      "           D9          12.50000\n"
      " Largest change from initial coordinates is atom    5       1.704 Angstoms.\n";
  const auto data = lg::parse_log_string(text);
  const lg::ScanSummary& summary = data.jobs.at(0).scan_summary;
  EXPECT_EQ(summary.line, 2u);
  EXPECT_EQ(summary.offset, -512.0);
  EXPECT_EQ(summary.names, (std::vector<std::string>{"R1", "D8", "D9"}));
  ASSERT_EQ(summary.points.size(), 6u);
  const double energies[] = {-0.20970, -0.20943, kNaN, -0.20714, -0.20517, -0.20276};
  const double r1[] = {1.40998, 1.40692, 1.40541, 1.40556, 1.40811, 1.41343};
  const double d8[] = {-158.09957, -157.08749, -156.13030, -155.32017, -154.82956, -154.76007};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const lg::ScanSummaryPoint& point = summary.points[k];
    EXPECT_EQ(point.number, static_cast<int>(k) + 1);
    expectNumber(point.energy, -512.0 + energies[k]);
    EXPECT_EQ(summary.value(point, "R1"), r1[k]);
    EXPECT_EQ(summary.value(point, "D8"), d8[k]);
    // A row the last block adds has no value for the points before it.
    expectNumber(summary.value(point, "D9"), k == 5 ? 12.5 : kNaN);
    expectNumber(summary.value(point, "D10"), kNaN);
  }
}

TEST(LogReaderScan, ReadsEveryFormOfTheSummary) {
  const struct {
    const char* what;
    std::string summary;
    std::vector<int> numbers;
    std::vector<double> energies;
  } cases[] = {
      {"older Gaussian's capitals, no offset",
       " Summary of Optimized Potential Surface Scan\n"
       "                           1         2\n"
       "     EIGENVALUES --  -167.20970-167.20943\n"
       "           D1          38.32773  46.32779\n",
       {1, 2},
       {-167.20970, -167.20943}},
      {"an offset with a colon and numbers apart",
       " Summary of Optimized Potential Surface Scan (add -74.0 to energies):\n"
       "                           1         2         3\n"
       "     Eigenvalues --    -0.96594  -0.96100  -0.94280\n"
       "           R1           0.90000   1.00000   1.10000\n",
       {1, 2, 3},
       {-74.0 + -0.96594, -74.0 + -0.96100, -74.0 + -0.94280}},
      {"a line end with a carriage return and trailing blanks",
       " Summary of Optimized Potential Surface Scan\r\n"
       "                           7         8   \r\n"
       "     Eigenvalues --  -167.20970-167.20943   \r\n"
       "           D1          38.32773  46.32779\r\n",
       {7, 8},
       {-167.20970, -167.20943}},
      // A row too short for its block's points ends the summary there.
      {"a block cut short",
       " Summary of Optimized Potential Surface Scan\n"
       "                           1         2\n"
       "     Eigenvalues --  -167.20970-167.20943\n"
       "           D1          38.32773\n"
       "                           3\n"
       "     Eigenvalues --  -167.20858\n",
       {1, 2},
       {-167.20970, -167.20943}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = lg::parse_log_string(std::string(kStart) + c.summary + " \n");
    const lg::ScanSummary& summary = data.jobs.at(0).scan_summary;
    ASSERT_EQ(summary.points.size(), c.numbers.size());
    for (std::size_t k = 0; k < c.numbers.size(); ++k) {
      EXPECT_EQ(summary.points[k].number, c.numbers[k]);
      EXPECT_EQ(summary.points[k].energy, c.energies[k]);
    }
  }
}

TEST(LogReaderScan, KeepsTheLastSummaryOfAJobAndNoneWithoutOne) {
  const std::string first =
      " Summary of Optimized Potential Surface Scan\n"
      "                           1\n"
      "     Eigenvalues --  -167.20970\n"
      " \n";
  const std::string second =
      " Summary of Optimized Potential Surface Scan (add -100.0 to energies):\n"
      "                           1         2\n"
      "     Eigenvalues --    -0.50000  -0.40000\n"
      " \n";
  const auto data = lg::parse_log_string(std::string(kStart) + first + second);
  const lg::ScanSummary& summary = data.jobs.at(0).scan_summary;
  EXPECT_EQ(summary.offset, -100.0);
  ASSERT_EQ(summary.points.size(), 2u);
  EXPECT_EQ(summary.points[1].energy, -100.4);
  EXPECT_TRUE(summary.names.empty());

  const auto plain =
      lg::parse_log_file(vorm_test::sourcePath("tests/fixtures/g16_log/water_opt.log"));
  EXPECT_EQ(plain.jobs.at(0).scan_summary.line, 0u);
  EXPECT_TRUE(plain.jobs.at(0).scan_summary.points.empty());
}

// The real 2116-point scan of two dihedrals whose body keeps only the first 27 optimisations
// and the last: its summary has every point, D1 runs fastest, back and forth.
TEST(LogReaderScan, ReadsARealTwoDimensionalScan) {
  const std::string path = "/tmp/arc/scan_2D_N3H5.out";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
  const lg::LogData data = lg::parse_log_file(path);
  ASSERT_EQ(data.jobs.size(), 1u);
  const lg::LogJob& job = data.jobs[0];
  ASSERT_EQ(job.scan_coordinates.size(), 2u);
  EXPECT_EQ(job.scan_coordinates[0].name, "D1");
  EXPECT_EQ(job.scan_coordinates[0].definition, "D(4,1,2,3)");
  EXPECT_EQ(job.scan_coordinates[0].steps, 45);
  EXPECT_EQ(job.scan_coordinates[1].name, "D5");
  EXPECT_EQ(job.scan_coordinates[1].steps, 45);
  EXPECT_EQ(job.scan_coordinates[1].step_size, 8.0);
  const lg::ScanSummary& summary = job.scan_summary;
  ASSERT_EQ(summary.points.size(), 2116u);
  EXPECT_EQ(summary.names.size(), 24u);
  EXPECT_EQ(summary.points[1].energy, -167.20943);
  EXPECT_EQ(summary.value(summary.points[1], "D1"), 46.32779);
  // Point 47 steps D5 and keeps D1; point 48 takes D1 back down.
  EXPECT_EQ(summary.value(summary.points[46], "D1"), 38.32784);
  EXPECT_EQ(summary.value(summary.points[46], "D5"), -30.3277);
  EXPECT_EQ(summary.value(summary.points[47], "D1"), 30.32774);
  EXPECT_EQ(summary.value(summary.points[0], "D8"), -158.09957);
  EXPECT_EQ(summary.points[2115].number, 2116);
  EXPECT_EQ(summary.points[2115].energy, -167.18526);
}
