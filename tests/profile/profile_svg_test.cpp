// The plot of a profile: its points, axes and the ringed TS guess.
#include "profile/profile_svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "profile/ts_guess.hpp"
#include "support/profile_support.hpp"

namespace {

namespace profile = vorm::profile;
using vorm_test::profileOf;
using vorm_test::readLogFixture;

const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";

/// A profile along one dihedral with the given values (as measured, in (-180, 180]) and
/// relative energies.
profile::Profile dihedralProfile(const std::vector<double>& values,
                                 std::vector<double> relative = {}) {
  profile::Profile p;
  p.name = "scan.log";
  p.columns.push_back({"D1", vorm::scan::parse_coordinate_spec("1-2-3-4"), true});
  if (relative.empty()) relative.assign(values.size(), 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    profile::Point point;
    point.number = static_cast<int>(i) + 1;
    point.energy = -1.0;
    point.converged = true;
    point.values = {values[i]};
    p.points.push_back(point);
  }
  p.relative = relative;
  for (std::size_t i = 0; i < p.relative.size(); ++i) p.relative[i] += static_cast<double>(i);
  return p;
}

/// The texts of the x axis's tick labels, in order.
std::vector<std::string> xTicks(const std::string& svg) {
  const auto begin = svg.find("<g class=\"x-axis\"");
  const auto end = svg.find("</g>", begin);
  const std::string axis = svg.substr(begin, end - begin);
  const std::regex label(">([^<]*)</text>");
  std::vector<std::string> labels;
  for (auto it = std::sregex_iterator(axis.begin(), axis.end(), label);
       it != std::sregex_iterator(); ++it) {
    labels.push_back((*it)[1]);
  }
  return labels;
}

/// The x pixel of every vertex of the profile's line, in order.
std::vector<double> lineXs(const std::string& svg) {
  const auto at = svg.find("points=\"", svg.find("<polyline class=\"profile\""));
  const std::string points = svg.substr(at + 8, svg.find('"', at + 8) - at - 8);
  std::vector<double> xs;
  const std::regex vertex("(-?[0-9.]+),(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(points.begin(), points.end(), vertex);
       it != std::sregex_iterator(); ++it) {
    xs.push_back(std::stod((*it)[1]));
  }
  return xs;
}

}  // namespace

TEST(ProfileSvg, DrawsEveryPointAndMarksTheGuess) {
  const auto job = readLogFixture(kH2o2Relaxed).jobs.at(0);
  const auto p = profileOf(job, {"1-3"});
  const std::string svg = profile::build_svg(p, profile::ts_guess(p.points));
  const auto count = [&svg](const std::string& what) {
    std::size_t n = 0;
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<circle class=\"point converged\""), 5u);
  EXPECT_EQ(count("<circle class=\"point not-converged\""), 1u);
  EXPECT_EQ(count("<circle class=\"ts-guess\""), 1u);
  EXPECT_EQ(count("TS guess (point 3)"), 1u);
  EXPECT_EQ(count("RO1H3 (\u00c5)"), 1u);
  EXPECT_EQ(count("<svg "), 1u);
  EXPECT_EQ(count("</svg>"), 1u);
  // Along the dihedral the scan runs from 100 through 180 on to 300, not back to -140.
  const auto dihedral = profileOf(job, {});
  const std::string alongDihedral = profile::build_svg(dihedral, std::nullopt);
  EXPECT_NE(alongDihedral.find("text-anchor=\"middle\">300</text>"), std::string::npos);
  EXPECT_EQ(alongDihedral.find("text-anchor=\"middle\">-150</text>"), std::string::npos);
  // The axis names the dihedral by its atoms, not by Gaussian's name for it (D1).
  EXPECT_NE(alongDihedral.find(">D(3,1,2,4) (degrees)</text>"), std::string::npos);
  // Without columns the points go along their numbers; without a guess nothing is ringed.
  auto plain = p;
  plain.columns.clear();
  const std::string byNumber = profile::build_svg(plain, std::nullopt);
  EXPECT_NE(byNumber.find(">point</text>"), std::string::npos);
  EXPECT_EQ(byNumber.find("ts-guess"), std::string::npos);
}

TEST(ProfileSvg, DihedralAxesTickEvery30Or60Or90DegreesAndSpanThePoints) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<std::string> ticks;
    int direction;  // of the line in point order: 1 to the right, -1 to the left
  };
  const Case cases[] = {
      {"through 180 from 100",
       {100, 140, 180, -140, -100, -60},
       {"90", "120", "150", "180", "210", "240", "270", "300"},
       1},
      {"once round from -180",
       {180, -150, -120, -90, -60, -30, 0, 30, 60, 90, 120, 150, 180},
       {"-180", "-120", "-60", "0", "60", "120", "180"},
       1},
      {"up across 180", {150, 170, -170, -150}, {"150", "180", "210"}, 1},
      {"down across -180", {-150, -170, 170, 150}, {"-210", "-180", "-150"}, -1},
      {"twice round",
       {0, 90, 180, -90, 0, 90, 180, -90, 0},
       {"-360", "-270", "-180", "-90", "0", "90", "180", "270", "360"},
       1},
      {"a few degrees", {100.0, 100.5, 101.0}, {"90", "120"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string svg = profile::build_svg(dihedralProfile(c.values), std::nullopt);
    EXPECT_EQ(xTicks(svg), c.ticks);
    // Drawn in the order of the points, without a jump: each step of the line is the change
    // of the dihedral the short way round, on the scale of the axis (600 pixels wide).
    const auto xs = lineXs(svg);
    ASSERT_EQ(xs.size(), c.values.size());
    const double perDegree = 600.0 / (std::stod(c.ticks.back()) - std::stod(c.ticks.front()));
    for (std::size_t i = 1; i < xs.size(); ++i) {
      const double turn = std::remainder(c.values[i] - c.values[i - 1], 360.0);
      EXPECT_GT(c.direction * turn, 0.0) << i;
      EXPECT_NEAR(xs[i] - xs[i - 1], turn * perDegree, 0.011) << i;
    }
  }
}

TEST(ProfileSvg, NoNumberReadsMinusZero) {
  // A point a hair below the first and a dihedral a hair below 0, on both axes and in the
  // points' titles.
  auto p = dihedralProfile({-1e-5, 30.0, 60.0}, {0.0, -1e-7, 0.0});
  p.relative = {0.0, -1e-7, 2.0};
  const std::string svg = profile::build_svg(p, std::nullopt);
  EXPECT_FALSE(std::regex_search(svg, std::regex("-0(\\.0*)?[^0-9.]"))) << svg;
  EXPECT_NE(svg.find(", D1 0.000: 0.00 kcal/mol</title>"), std::string::npos);
}

TEST(ProfileSvg, SaysUnderItsTitleThatTheJobDidNotEndNormally) {
  auto p = dihedralProfile({100, 140, 180});
  p.warning = "the job ended with an error: a <b> & c";
  const std::string svg = profile::build_svg(p, std::nullopt);
  EXPECT_NE(svg.find(">the job ended with an error: a &lt;b&gt; &amp; c</text>"),
            std::string::npos);
  // The plot moves down to make room for the line: its frame starts below it.
  EXPECT_NE(svg.find("<rect class=\"frame\" x=\"90.00\" y=\"88.00\""), std::string::npos);
  p.warning.clear();
  const std::string plain = profile::build_svg(p, std::nullopt);
  EXPECT_EQ(plain.find("class=\"warning\""), std::string::npos);
  EXPECT_NE(plain.find("<rect class=\"frame\" x=\"90.00\" y=\"70.00\""), std::string::npos);
}

TEST(ProfileSvg, TitleOfAFileNamedInLatin1IsStillUtf8) {
  // A file name is bytes: one in Latin-1 would make the plot no XML that a reader accepts.
  auto p = dihedralProfile({100, 140, 180});
  p.name = "caf\xe9 'x'.log";
  const std::string svg = profile::build_svg(p, std::nullopt);
  EXPECT_NE(svg.find("<title>caf\xef\xbf\xbd &#39;x&#39;.log</title>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find('\xe9'), std::string::npos);
}

TEST(ProfileSvg, DrawsTheStepsOfATrajectoryAsPointsOfTheirOwn) {
  auto p = dihedralProfile({100, 140, 180});
  for (auto& point : p.points) {
    point.converged = false;
    point.trajectory_step = true;
  }
  const std::string svg = profile::build_svg(p, std::nullopt);
  EXPECT_NE(svg.find("<circle class=\"point trajectory-step\""), std::string::npos);
  EXPECT_EQ(svg.find("not-converged"), std::string::npos);
  EXPECT_EQ(svg.find("not converged"), std::string::npos);
  EXPECT_EQ(svg.find("class=\"legend\""), std::string::npos);
}

TEST(ProfileSvg, KeepsItsLabelsOffTheAxesAndEachOther) {
  // Widths as the plot reckons them: 0.65 em a character, the tick labels in 12 px.
  const auto width = [](const std::string& text) {
    return 0.65 * 12.0 * static_cast<double>(text.size());
  };
  const std::regex text(
      "<text( class=\"([^\"]*)\")? x=\"([0-9.]+)\" y=\"([0-9.]+)\"[^>]*>([^<]*)<");
  // A nearly flat profile has long tick labels ("-0.00012"): they push the plot to the right
  // instead of running into the axis title, whose glyphs reach 28.5 px from the left.
  auto flat = dihedralProfile({100, 140, 180});
  flat.relative = {0.0, -0.00012, -0.00005};
  const std::string svg = profile::build_svg(flat, std::nullopt);
  const auto frameAt = svg.find("<rect class=\"frame\" x=\"");
  ASSERT_NE(frameAt, std::string::npos);
  const double frameLeft = std::stod(svg.substr(frameAt + 23));
  EXPECT_GT(frameLeft, 90.0);
  const auto begin = svg.find("<g class=\"y-axis\"");
  const std::string yAxis = svg.substr(begin, svg.find("</g>", begin) - begin);
  std::size_t labels = 0;
  for (auto it = std::sregex_iterator(yAxis.begin(), yAxis.end(), text);
       it != std::sregex_iterator(); ++it, ++labels) {
    const double right = std::stod((*it)[3]);
    SCOPED_TRACE((*it)[5].str());
    EXPECT_GE(right - width((*it)[5]), 28.5 + 6.0);
    EXPECT_LT(right, frameLeft - 5.0);  // left of the axis and its ticks
  }
  EXPECT_GE(labels, 3u);
  EXPECT_NE(svg.find("-0.00012</text>"), std::string::npos);
  // The transition-state guess next to an axis: its label stays inside the plot.
  profile::Profile many;
  many.name = "scan.log";
  for (int n = 10; n <= 50; ++n) {
    profile::Point point;
    point.number = n;
    point.energy = -1.0;
    point.converged = true;
    many.points.push_back(point);
    many.relative.push_back(n == 11 ? 5.0 : n == 50 ? 4.0 : 0.0);
  }
  for (const std::size_t ts : {std::size_t{1}, std::size_t{39}}) {
    SCOPED_TRACE(ts);
    const std::string plot = profile::build_svg(many, ts);
    std::smatch label;
    const auto at = plot.find("<text class=\"ts-label\"");
    ASSERT_NE(at, std::string::npos);
    const std::string rest = plot.substr(at);
    ASSERT_TRUE(std::regex_search(rest, label, text));
    const double x = std::stod(label[3]);
    const double y = std::stod(label[4]);
    const double half = width(label[5]) / 2.0;
    EXPECT_GT(x - half, 90.0);
    EXPECT_LT(x + half, 690.0);
    EXPECT_GT(y - 0.8 * 12.0, 70.0);  // below the top of the plot
  }
  // Long x tick labels: the last, centred on the end of the axis, stays in the picture.
  for (auto& point : many.points) point.number += 1000000;
  const std::string wide = profile::build_svg(many, std::nullopt);
  const auto ticks = xTicks(wide);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.back(), "1000050");
  const auto last = wide.rfind("text-anchor=\"middle\">" + ticks.back() + "</text>");
  const auto xAt = wide.rfind("<text x=\"", last);
  ASSERT_NE(xAt, std::string::npos);
  EXPECT_LE(std::stod(wide.substr(xAt + 9)) + width(ticks.back()) / 2.0, 720.0 - 6.0);
}
