// The profile of damaged outputs: the made-up scan of tests/fixtures/profile/damaged/, clean
// and damaged in each way real outputs are (see its README), and the real output whose two
// runs run into each other at /tmp/arc/TS_scan.out when it is there (a public Gaussian 16
// output kept out of the project; skipped without it). A damaged block costs what it held:
// each warning is checked word for word, and every point the damage did not touch has the
// clean file's energy and geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/profile.hpp"
#include "support/test_support.hpp"

namespace {

namespace profile = vorm::profile;
namespace g16log = vorm::g16::log;
using Lines = std::vector<std::string>;

std::string damaged(const std::string& name) {
  return vorm_test::sourcePath("tests/fixtures/profile/damaged/" + name);
}

Lines messages(const g16log::LogData& data) {
  Lines lines;
  for (const g16log::LogWarning& warning : data.warnings) lines.push_back(warning.message);
  return lines;
}

std::vector<int> numbers(const std::vector<profile::Point>& points) {
  std::vector<int> list;
  for (const profile::Point& point : points) list.push_back(point.number);
  return list;
}

}  // namespace

TEST(ProfileDamaged, ADamagedBlockCostsWhatItHeldAndNothingElse) {
  const g16log::LogData cleanData = g16log::parse_log_file(damaged("peroxide_scan.log"));
  ASSERT_TRUE(cleanData.warnings.empty());
  const g16log::LogJob& cleanJob = cleanData.jobs.at(0);
  const std::vector<profile::Point> clean = profile::select_points(cleanJob);
  ASSERT_EQ(numbers(clean), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  const double nan = std::nan("");
  struct Case {
    const char* file;
    Lines warnings;  // of the reader, after "line N of PATH: "
    Lines summary;   // summary_warnings
    std::vector<int> numbers;
    std::set<int> without_geometry;
    std::map<int, double> energies;  // the points whose energy the damage touched
    bool turned = false;             // the geometry of point 4 is its standard orientation
  };
  const Case cases[] = {
      {"cut_atom_line.log",
       {"line 543 of @: orientation table cut; point 5 step 2 has no geometry"},
       {},
       {1, 2, 3, 4, 5, 6},
       {5},
       {}},
      {"foreign_line.log",
       {"line 438 of @: orientation table cut; point 4 step 2 has its geometry from the standard "
        "orientation at line 443"},
       {},
       {1, 2, 3, 4, 5, 6},
       {},
       {},
       true},
      {"table_cut_short.log",
       {"line 650 of @: orientation table cut; point 6 step 2 has no geometry"},
       {},
       {1, 2, 3, 4, 5, 6},
       {6},
       {}},
      {"scf_line_cut.log",
       {"line 252 of @: SCF line cut; point 2 step 2 has no SCF energy"},
       {},
       {1, 2, 3, 4, 5, 6},
       {},
       {{2, nan}}},
      {"convergence_cut.log",
       {"line 319 of @: convergence table cut; point 3 step 1 has no convergence values"},
       {},
       {1, 2, 3, 4, 5, 6},
       {},
       {}},
      {"parameters_cut.log",
       {"line 55 of @: parameters table cut; the scanned coordinates are not read from it"},
       {},
       {1, 2, 3, 4, 5, 6},
       {},
       {}},
      // Points 1 to 5 come from their optimisations, all of which the output holds.
      {"missing_column.log",
       {"line 699 of @: scan summary cut; it gives nothing for points 1 to 5"},
       {},
       {1, 2, 3, 4, 5, 6},
       {},
       {}},
      {"interleaved.log",
       {"line 472 of @: the text of two runs is interleaved (step 1 of point 4 follows step 1); "
        "the points are taken from the scan summary at line 802"},
       {"point 4: its geometry's energy (-151.53927478 Eh) and the scan summary's (-151.53929000 "
        "Eh) differ by more than 1e-5 Eh; in the interleaved text the point is shown from the "
        "scan summary, without a geometry"},
       {1, 2, 3, 4, 5, 6},
       {4},
       {{4, -151.53929}}},
      {"cut_mid_line.log",
       {"line 597 of @: the file ends inside the next line, in the orientation table at line "
        "591, which is not read"},
       {},
       {1, 2, 3, 4, 5},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = damaged(c.file);
    const g16log::LogData data = g16log::parse_log_file(path);
    Lines want;
    for (const std::string& warning : c.warnings) {
      want.push_back(warning.substr(0, warning.find('@')) + path +
                     warning.substr(warning.find('@') + 1));
    }
    EXPECT_EQ(messages(data), want);
    const g16log::LogJob& job = data.jobs.at(0);
    EXPECT_EQ(profile::summary_warnings(job), c.summary);
    const std::vector<profile::Point> points = profile::select_points(job);
    ASSERT_EQ(numbers(points), c.numbers);
    for (const profile::Point& point : points) {
      SCOPED_TRACE("point " + std::to_string(point.number));
      const profile::Point& before = clean[static_cast<std::size_t>(point.number - 1)];
      EXPECT_EQ(point.frame.has_value(), c.without_geometry.count(point.number) == 0);
      const auto touched = c.energies.find(point.number);
      if (touched == c.energies.end()) {
        EXPECT_EQ(point.energy, before.energy);
        EXPECT_EQ(point.converged, before.converged);
      } else if (std::isnan(touched->second)) {
        EXPECT_TRUE(std::isnan(point.energy));
      } else {
        EXPECT_EQ(point.energy, touched->second);
      }
      if (!point.frame) continue;
      const auto atoms = g16log::to_geometry(job, *point.frame).atoms;
      const auto cleanAtoms = g16log::to_geometry(cleanJob, *before.frame).atoms;
      ASSERT_EQ(atoms.size(), cleanAtoms.size());
      // The standard orientation is the same molecule turned: its O-O bond along y.
      const bool turned = c.turned && point.number == 4;
      EXPECT_EQ(atoms[1].y - atoms[0].y, turned ? 1.45 : 0.0);
      if (!turned) {
        for (std::size_t a = 0; a < atoms.size(); ++a) {
          EXPECT_EQ(atoms[a].x, cleanAtoms[a].x);
          EXPECT_EQ(atoms[a].z, cleanAtoms[a].z);
        }
      }
    }
  }
}

TEST(ProfileDamaged, ReadsTheRealScanWhoseTwoRunsRunIntoEachOther) {
  const std::string path = "/tmp/arc/TS_scan.out";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
  const g16log::LogData data = g16log::parse_log_file(path);
  EXPECT_EQ(
      messages(data),
      (Lines{
          "line 8085 of " + path + ": orientation table cut; point 18 step 1 has no geometry",
          "line 8660 of " + path +
              ": the text of two runs is interleaved (step 1 of point 18 follows step 4); the "
              "points are taken from the scan summary at line 34081",
          "line 26653 of " + path + ": orientation table cut; point 36 step 4 has no geometry",
          "line 27501 of " + path + ": orientation table cut; point 36 step 3 has no geometry"}));
  ASSERT_EQ(data.jobs.size(), 1u);
  const g16log::LogJob& job = data.jobs[0];
  EXPECT_EQ(job.interleaved_line, 8660u);
  EXPECT_EQ(profile::summary_warnings(job),
            (Lines{"point 20: its optimisation does not complete in the interleaved text; the "
                   "point is shown from the scan summary, without a geometry",
                   "point 37: the geometry the output gives it has D1 = -25.664, the scan summary "
                   "D1 = -17.664; the point is shown without a geometry",
                   "point 46: the geometry the output gives it has D1 = -17.665, the scan summary "
                   "D1 = 54.336; the point is shown without a geometry"}));
  const std::vector<profile::Point> points = profile::select_points(job);
  ASSERT_EQ(points.size(), 46u);
  std::vector<int> withGeometry;
  for (std::size_t k = 0; k < points.size(); ++k) {
    EXPECT_EQ(points[k].number, static_cast<int>(k) + 1);
    if (points[k].frame) withGeometry.push_back(points[k].number);
  }
  // Point 36's last complete optimisation ends at a step whose geometry is lost.
  EXPECT_EQ(withGeometry, (std::vector<int>{1, 2, 18, 19}));
  EXPECT_EQ(points[35].energy, -512.930893121);
  EXPECT_TRUE(points[35].converged);
  // The summary's energies, its offset added, where the output holds no geometry.
  EXPECT_EQ(points[2].energy, -512.0 + -0.93264);
  EXPECT_EQ(points[45].energy, -512.0 + -0.93312);
  EXPECT_EQ(points[0].energy, -512.933115501);
}
