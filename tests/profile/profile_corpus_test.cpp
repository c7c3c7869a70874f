// kintrel-profile against what real scans say about themselves: the points and energies of
// the relaxed and the unrelaxed dihedral scan of divinylbenzene equal the summary Gaussian
// prints at the end of each, and the scanned dihedral measured on each point's geometry
// equals the value listed there. Skipped when the shared corpus is absent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/profile.hpp"
#include "support/test_support.hpp"

namespace {

namespace profile = vorm::profile;

/// One row of the scan summary: the energy and the scanned coordinate's value.
struct SummaryPoint {
  double energy = 0.0;
  double coordinate = 0.0;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// "Summary of Optimized Potential Surface Scan (add -382.0 to energies):", then blocks of
/// up to five points: a line of point numbers, "Eigenvalues --" with the energies less the
/// offset, and one row per coordinate; the values sit in fields of ten characters that end
/// at the end of the line (they may touch: "180.00000-150.00008").
std::vector<SummaryPoint> relaxedSummary(const std::string& text, const std::string& name) {
  const auto lines = linesOf(text);
  std::vector<SummaryPoint> points;
  std::size_t i = 0;
  while (i < lines.size() &&
         lines[i].find("Summary of Optimized Potential Surface Scan") == std::string::npos) {
    ++i;
  }
  if (i == lines.size()) return points;
  const auto add = lines[i].find("(add ");
  const double offset = std::strtod(lines[i].c_str() + add + 5, nullptr);
  const auto fields = [](const std::string& line, std::size_t count) {
    std::vector<double> values;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t start = line.size() - (count - k) * 10;
      values.push_back(std::strtod(line.substr(start, 10).c_str(), nullptr));
    }
    return values;
  };
  for (++i; i < lines.size();) {
    std::istringstream header(lines[i]);
    std::size_t count = 0;
    for (int number = 0; header >> number;) ++count;
    if (count == 0 || i + 1 >= lines.size() ||
        lines[i + 1].find("Eigenvalues --") == std::string::npos) {
      break;
    }
    const auto energies = fields(lines[i + 1], count);
    std::vector<double> values;
    for (std::size_t r = i + 2; r < lines.size(); ++r) {
      std::istringstream row(lines[r]);
      std::string label;
      row >> label;
      if (label == name) {
        values = fields(lines[r], count);
        break;
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      points.push_back({energies[k] + offset, values.empty() ? NAN : values[k]});
    }
    i += 2;
    while (i < lines.size() && lines[i].find("Eigenvalues --") == std::string::npos) {
      std::istringstream probe(lines[i]);
      int number = 0;
      if (probe >> number && lines[i].find('.') == std::string::npos) break;
      ++i;
    }
  }
  return points;
}

/// "Summary of the potential surface scan:", a heading, dashes, then "N value energy" rows
/// up to the next dashes.
std::vector<SummaryPoint> unrelaxedSummary(const std::string& text) {
  const auto lines = linesOf(text);
  std::vector<SummaryPoint> points;
  std::size_t i = 0;
  while (i < lines.size() &&
         lines[i].find("Summary of the potential surface scan:") == std::string::npos) {
    ++i;
  }
  for (i += 3; i < lines.size() && lines[i].find("----") == std::string::npos; ++i) {
    std::istringstream row(lines[i]);
    int number = 0;
    SummaryPoint point;
    if (row >> number >> point.coordinate >> point.energy) points.push_back(point);
  }
  return points;
}

/// The difference of two angles in degrees, the short way round.
double angleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

void checkAgainstSummary(const std::string& file, bool relaxed) {
  const std::string dir = vorm_test::corpusDir("g16_log");
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  const std::string path = dir + "/" + file;
  const std::string text = vorm_test::readFile(path);
  const auto data = vorm::g16::log::parse_log_file(path);
  const auto& job = data.jobs.at(profile::select_job(data, std::nullopt, path));
  profile::Profile p;
  p.points = profile::select_points(job);
  p.columns = profile::scan_columns(job);
  ASSERT_EQ(p.columns.size(), 1u);
  profile::measure(job, p.columns, p.points);
  const auto summary = relaxed ? relaxedSummary(text, p.columns[0].name) : unrelaxedSummary(text);
  ASSERT_EQ(summary.size(), 13u);
  ASSERT_EQ(p.points.size(), summary.size());
  for (std::size_t k = 0; k < summary.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k + 1));
    EXPECT_EQ(p.points[k].number, static_cast<int>(k + 1));
    EXPECT_TRUE(p.points[k].converged);
    // The summary rounds energies to 5 decimals.
    EXPECT_NEAR(p.points[k].energy, summary[k].energy, 5e-6 + 1e-9);
    // Its coordinate values carry 4 or 5 decimals; the geometry's 6-decimal coordinates
    // give the dihedral to about 1e-4 degrees.
    EXPECT_NEAR(angleDifference(p.points[k].values.at(0), summary[k].coordinate), 0.0, 1e-3);
  }
}

}  // namespace

TEST(ProfileCorpus, RelaxedScanMatchesItsSummary) {
  checkAgainstSummary("basicGaussian16__dvb_scan_relaxed.log", true);
}

TEST(ProfileCorpus, UnrelaxedScanMatchesItsSummary) {
  checkAgainstSummary("basicGaussian16__dvb_scan_unrelaxed.log", false);
}
