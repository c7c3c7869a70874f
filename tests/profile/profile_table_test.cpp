// The profile as kintrel-profile prints it and writes it as CSV.
#include "profile/profile_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/profile_support.hpp"

namespace {

namespace profile = vorm::profile;
using vorm_test::profileOf;
using vorm_test::readLogFixture;

const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";
const char kUnrelaxed[] = "tests/fixtures/g16_log/h2o2_scan_unrelaxed.log";
const char kWaterOpt[] = "tests/fixtures/g16_log/water_opt.log";
const char kTwoJobs[] = "tests/fixtures/g16_log/two_jobs.log";

}  // namespace

TEST(ProfileTable, PrintsOptimisationsAndSinglePoints) {
  // The lowest energy, the last step's, is the zero here, so point 1 reads (-76.4089533147 +
  // 76.4095288871) × 627.509474 ≈ 0.3612 kcal/mol above it.
  const auto opt = profileOf(readLogFixture(kWaterOpt).jobs.at(0), {}, profile::Reference::kLowest);
  EXPECT_EQ(profile::format_table(opt),
            "point  energy_hartree  relative_kcal_mol  converged\n"
            "    1    -76.40895331               0.36  no\n"
            "    2    -76.40951266               0.01  no\n"
            "    3    -76.40952889               0.00  yes\n");
  // The CSV keeps the energy's digits as read and gives relative energies to six decimals, where
  // the table rounds to eight and two.
  EXPECT_EQ(profile::format_csv(opt),
            "point,energy_hartree,relative_kcal_mol,converged\n"
            "1,-76.4089533147,0.361177,no\n"
            "2,-76.4095126613,0.010182,no\n"
            "3,-76.4095288871,0.000000,yes\n");
  // Job 1 of the two-job output is a single point; "1-2" adds an O1–H2 bond column named from
  // elements and atom numbers, measured on its one geometry.
  const auto single = profileOf(readLogFixture(kTwoJobs).jobs.at(1), {"1-2"});
  EXPECT_EQ(profile::format_table(single),
            "point  RO1H2  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.973    -76.21229457               0.00  yes\n");  // hypot(0.76011, 0.607276)
}

TEST(ProfileTable, PrintsDihedralsAsGaussianDoes) {
  // Energies as printed (EUMP2), the dihedral in (-180, 180] as the summary lists it.
  const auto relaxed = profileOf(readLogFixture(kH2o2Relaxed).jobs.at(0), {});
  // Dihedrals of 140 and -140 give the same energy here, and point 5 reads "no" because its
  // optimisation stopped unconverged.
  EXPECT_EQ(profile::format_table(relaxed),
            "point        D1  energy_hartree  relative_kcal_mol  converged\n"
            "    1   100.000   -151.14008500               0.00  yes\n"
            "    2   140.000   -151.13943163               0.41  yes\n"
            "    3   180.000   -151.13837985               1.07  yes\n"
            "    4  -140.000   -151.13943163               0.41  yes\n"
            "    5  -100.000   -151.13985907               0.14  no\n"
            "    6   -60.000   -151.13691374               1.99  yes\n");
  const auto unrelaxed = profileOf(readLogFixture(kUnrelaxed).jobs.at(0), {});
  // Six decimals in the CSV show the measured dihedral's small departures from the scan's values,
  // such as 120.000005, which the table's three decimals would hide.
  EXPECT_EQ(profile::format_csv(unrelaxed),
            "point,D1,energy_hartree,relative_kcal_mol,converged\n"
            "1,120.000005,-148.7650131,0.000000,yes\n"
            "2,149.999995,-148.7645514,0.289721,yes\n"
            "3,180.000000,-148.7620398,1.865774,yes\n");
  // A dihedral a hair short of -180 reads 180, never "-180.000".
  profile::Profile p;
  p.columns.push_back({"D1", vorm::scan::parse_coordinate_spec("1-2-3-4")});
  profile::Point point;
  point.number = 1;
  point.energy = -1.0;
  point.converged = true;
  // At three or six decimals this rounds to -180, outside (-180, 180], so both formats must print
  // it as 180.
  point.values = {-179.9999999};
  p.points = {point};
  p.relative = {0.0};
  EXPECT_EQ(profile::format_table(p),
            "point       D1  energy_hartree  relative_kcal_mol  converged\n"
            "    1  180.000     -1.00000000               0.00  yes\n");
  // An energy of exactly -1 is written "-1" in the CSV but padded to eight decimals in the table.
  EXPECT_EQ(profile::format_csv(p),
            "point,D1,energy_hartree,relative_kcal_mol,converged\n"
            "1,180.000000,-1,0.000000,yes\n");
}

TEST(ProfileTable, NeverPrintsANegativeZero) {
  // A point a hair below the reference and a dihedral a hair below 0 read as zeros.
  profile::Profile p;
  p.columns.push_back({"D1", vorm::scan::parse_coordinate_spec("1-2-3-4")});
  p.columns.push_back({"R1", vorm::scan::parse_coordinate_spec("1-2")});
  for (const double tiny : {0.0, -1e-7}) {
    profile::Point point;
    point.number = static_cast<int>(p.points.size()) + 1;
    point.energy = -1.0;
    point.converged = true;
    point.values = {tiny, 1.0};
    p.points.push_back(point);
    // Point 2's relative energy of -1e-7 must read 0.00 and 0.000000, never with a minus sign.
    p.relative.push_back(tiny);
  }
  // At three decimals the table rounds -1e-5 to 0.000 without a sign; the CSV's six decimals still
  // show it as -0.000010, a real non-zero value.
  p.points[1].values[0] = -1e-5;
  EXPECT_EQ(profile::format_table(p),
            "point     D1     R1  energy_hartree  relative_kcal_mol  converged\n"
            "    1  0.000  1.000     -1.00000000               0.00  yes\n"
            "    2  0.000  1.000     -1.00000000               0.00  yes\n");
  EXPECT_EQ(profile::format_csv(p),
            "point,D1,R1,energy_hartree,relative_kcal_mol,converged\n"
            "1,0.000000,1.000000,-1,0.000000,yes\n"
            "2,-0.000010,1.000000,-1,0.000000,yes\n");
}

TEST(ProfileTable, QuotesCsvNamesThatNeedIt) {
  profile::Profile p;
  // An empty spec is enough, since only the column names reach the CSV's header.
  p.columns.push_back({"D,1", {}});
  p.columns.push_back({"say \"x\"", {}});
  profile::Point point;
  point.number = 1;
  point.energy = -1.5;
  point.converged = true;
  point.values = {1.0, 2.0};
  p.points.push_back(point);
  p.relative = {0.0};
  // A name holding a comma or a quote is wrapped in quotes, and each quote inside it is doubled.
  EXPECT_EQ(profile::format_csv(p),
            "point,\"D,1\",\"say \"\"x\"\"\",energy_hartree,relative_kcal_mol,converged\n"
            "1,1.000000,2.000000,-1.5,0.000000,yes\n");
}

// A grid's table and CSV give each point its place, counted from 1; a point an output does
// not hold the optimisation of is "-" for converged, and a value it has not is "-" in the
// table and empty in the CSV.
TEST(ProfileTable, GivesEachPointOfAGridItsPlace) {
  profile::Profile p;
  p.columns.push_back({"R1", vorm::scan::parse_coordinate_spec("1-2"), true});
  p.columns.push_back({"R2", vorm::scan::parse_coordinate_spec("2-3"), true});
  // An engaged grid adds the i and j columns after the point number.
  p.grid.emplace();
  const struct {
    int number;
    std::size_t i;
    std::size_t j;
    double r2;
    bool held;
  } rows[] = {{1, 0, 0, 1.1, true}, {2, 1, 0, 1.1, false}, {12, 9, 10, std::nan(""), false}};
  for (const auto& row : rows) {
    profile::Point point;
    point.number = row.number;
    // Cells count from 0 and print from 1, so {9, 10} reads as i 10 and j 11.
    point.cell = profile::Cell{row.i, row.j};
    point.energy = -199.5 - 0.001 * row.number;
    point.converged = true;
    point.convergence_unknown = !row.held;
    // Only a point the output holds has a frame.
    if (row.held) point.frame = 0;
    // R1 is 1.0 + 0.1·i, so i = 9 gives 1.900.
    point.values = {1.0 + 0.1 * static_cast<double>(row.i), row.r2};
    p.points.push_back(point);
    // Relative energies below the reference keep their sign: point 12 gives -0.6 × 12 = -7.20.
    p.relative.push_back(-0.6 * row.number);
  }
  // A missing value reads "-" in the table, and so does the converged column of a point whose
  // convergence is unknown, even with converged set.
  EXPECT_EQ(profile::format_table(p),
            "point   i   j     R1     R2  energy_hartree  relative_kcal_mol  converged\n"
            "    1   1   1  1.000  1.100   -199.50100000              -0.60  yes\n"
            "    2   2   1  1.100  1.100   -199.50200000              -1.20  -\n"
            "   12  10  11  1.900      -   -199.51200000              -7.20  -\n");
  // In the CSV a missing value is an empty field, while unknown convergence is still "-".
  EXPECT_EQ(profile::format_csv(p),
            "point,i,j,R1,R2,energy_hartree,relative_kcal_mol,converged\n"
            "1,1,1,1.000000,1.100000,-199.501,-0.600000,yes\n"
            "2,2,1,1.100000,1.100000,-199.502,-1.200000,-\n"
            "12,10,11,1.900000,,-199.512,-7.200000,-\n");
}
