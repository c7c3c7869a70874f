#include "profile/profile_svg.hpp"

#include <algorithm>  // for std::any_of, std::max, std::max_element, std::min, std::min_element
#include <cmath>
#include <cstddef>
#include <vector>

#include "profile/detail/svg_parts.hpp"
#include "scan/coordinates.hpp"

namespace vorm::profile {

namespace {

using namespace svg;
using scan::CoordinateKind;

constexpr double kWidth = 720.0;
constexpr double kHeight = 450.0;
/// Where the plot ends on the right, unless the last x tick label needs the room.
constexpr double kRight = 690.0;
constexpr double kBottom = 380.0;
/// The baseline of the rotated y-axis title; the tick labels keep clear of it.
constexpr double kYLabelX = 25.0;

/// The x values of the plot along the first column. A dihedral jumps by 360 degrees where it
/// passes 180; each value is taken the short way from the one before, so the line runs on,
/// and the run is then shifted by the whole turn that leaves the most points at the value
/// the table shows (the first point's value when no turn does better): a scan from 180 once
/// round goes from -180 to 180, one from 100 to 300 stays there.
std::vector<double> plot_values(const std::vector<Point>& points, const Column& column) {
  std::vector<double> xs;
  xs.reserve(points.size());
  for (const Point& point : points) {
    const double value = point.values.front();
    if (column.spec.kind == CoordinateKind::kDihedral) {
      xs.push_back(xs.empty() ? scan::wrap_degrees(value)
                              : xs.back() + std::remainder(value - xs.back(), 360.0));
    } else {
      xs.push_back(value);
    }
  }
  if (column.spec.kind != CoordinateKind::kDihedral) return xs;
  double best = 0.0;
  std::size_t bestCount = 0;
  for (const double turns : {0.0, -1.0, 1.0, -2.0, 2.0}) {
    std::size_t count = 0;
    for (const double x : xs) {
      const double shifted = x + 360.0 * turns;
      if (std::fabs(shifted - scan::wrap_degrees(shifted)) < 1e-9) ++count;
    }
    if (count > bestCount) {
      bestCount = count;
      best = 360.0 * turns;
    }
  }
  for (double& x : xs) x += best;
  return xs;
}

}  // namespace

std::string build_svg(const Profile& profile, std::optional<std::size_t> tsGuess) {
  const double lineHeight = (kAscentEm + kDescentEm) * kTickFont;
  // A warning line under the title pushes the legend and the plot down.
  const double top = profile.warning.empty() ? 70.0 : 88.0;

  const auto& points = profile.points;
  const bool byColumn = !profile.columns.empty();
  std::vector<double> xs;
  if (byColumn) {
    xs = plot_values(points, profile.columns.front());
  } else {
    for (const Point& point : points) xs.push_back(static_cast<double>(point.number));
  }
  // A point without a usable energy has no place on the energy axis; the x axis still spans
  // every point, as the table does.
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (usable_energy(points[i].energy)) drawn.push_back(i);
  }
  double xMin = 0.0;
  double xMax = 1.0;
  double yMin = 0.0;
  double yMax = 1.0;
  if (!points.empty()) {
    xMin = *std::min_element(xs.begin(), xs.end());
    xMax = *std::max_element(xs.begin(), xs.end());
  }
  if (!drawn.empty()) {
    yMin = yMax = profile.relative[drawn.front()];
    for (const std::size_t i : drawn) {
      yMin = std::min(yMin, profile.relative[i]);
      yMax = std::max(yMax, profile.relative[i]);
    }
  }
  // Room above the highest point for the transition-state mark and its label.
  const PlotAxis yAxis =
      spaced_axis(yMin, yMax + 0.1 * (yMax - yMin), Steps::kDecimal, kBottom - top,
                  [&](const PlotAxis&) { return lineHeight + 2.0; });
  // The tick labels of the y axis stand between the axis title and the axis.
  const double left =
      std::max(90.0, kYLabelX + kDescentEm * kLabelFont + kGap + widest_label(yAxis) + 8.0);
  const Steps xSteps = !byColumn ? Steps::kWhole
                       : profile.columns.front().spec.kind == CoordinateKind::kDihedral
                           ? Steps::kAngle
                           : Steps::kDecimal;
  const auto xRoom = [](const PlotAxis& axis) { return widest_label(axis) + kGap; };
  PlotAxis xAxis = spaced_axis(xMin, xMax, xSteps, kRight - left, xRoom);
  // The label of the last x tick is centred on the end of the axis, inside the picture.
  const double right = std::min(
      kRight, kWidth - kGap - text_width(fixed(xAxis.hi, xAxis.decimals), kTickFont) / 2.0);
  if (right < kRight) xAxis = spaced_axis(xMin, xMax, xSteps, right - left, xRoom);
  const auto xPixel = [&](double x) {
    return left + (x - xAxis.lo) / (xAxis.hi - xAxis.lo) * (right - left);
  };
  const auto yPixel = [&](double y) {
    return kBottom - (y - yAxis.lo) / (yAxis.hi - yAxis.lo) * (kBottom - top);
  };

  std::string svg;
  svg.reserve(4096 + points.size() * 256);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"720\" height=\"450\" "
      "viewBox=\"0 0 720 450\">\n";
  svg += "<title>" + escape_xml(profile.name) + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + px(kWidth) + "\" height=\"" + px(kHeight) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text class=\"title\" x=\"360.00\" y=\"30.00\" text-anchor=\"middle\" font-size=\"16\" " +
         std::string(kFont) + ">" +
         escape_xml(fitted(profile.name, kTitleFont, kWidth - 2.0 * kGap)) + "</text>\n";
  if (!profile.warning.empty()) {
    svg +=
        "<text class=\"warning\" x=\"360.00\" y=\"52.00\" text-anchor=\"middle\" font-size=\"12\" "
        "fill=\"#d62728\" " +
        std::string(kFont) + ">" +
        escape_xml(fitted(single_spaced(profile.warning), kTickFont, kWidth - 2.0 * kGap)) +
        "</text>\n";
  }

  // Grid, ticks and tick labels.
  svg += "<g class=\"x-axis\" " + std::string(kFont) + " font-size=\"12\">\n";
  for (const double x : ticks(xAxis)) {
    const std::string at = px(xPixel(x));
    svg += "<line x1=\"" + at + "\" y1=\"" + px(top) + "\" x2=\"" + at + "\" y2=\"" + px(kBottom) +
           "\" stroke=\"#e0e0e0\" stroke-width=\"1\"/>\n";
    svg += "<line x1=\"" + at + "\" y1=\"" + px(kBottom) + "\" x2=\"" + at + "\" y2=\"" +
           px(kBottom + 5.0) + "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + at + "\" y=\"" + px(kBottom + 20.0) + "\" text-anchor=\"middle\">" +
           fixed(x, xAxis.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<g class=\"y-axis\" " + std::string(kFont) + " font-size=\"12\">\n";
  for (const double y : ticks(yAxis)) {
    const std::string at = px(yPixel(y));
    svg += "<line x1=\"" + px(left) + "\" y1=\"" + at + "\" x2=\"" + px(right) + "\" y2=\"" + at +
           "\" stroke=\"#e0e0e0\" stroke-width=\"1\"/>\n";
    svg += "<line x1=\"" + px(left - 5.0) + "\" y1=\"" + at + "\" x2=\"" + px(left) + "\" y2=\"" +
           at + "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + px(left - 8.0) + "\" y=\"" + px(yPixel(y) + 4.0) +
           "\" text-anchor=\"end\">" + fixed(y, yAxis.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<rect class=\"frame\" x=\"" + px(left) + "\" y=\"" + px(top) + "\" width=\"" +
         px(right - left) + "\" height=\"" + px(kBottom - top) +
         "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";

  // PlotAxis labels.
  const std::string xLabel =
      byColumn ? axis_name(profile.columns.front()) + " (" + unit_of(profile.columns.front()) + ")"
               : std::string("point");
  svg += "<text class=\"x-label\" x=\"" + px((left + right) / 2.0) + "\" y=\"" +
         px(kBottom + 45.0) + "\" text-anchor=\"middle\" font-size=\"14\" " + kFont + ">" +
         escape_xml(fitted(xLabel, kLabelFont, kWidth - 2.0 * kGap)) + "</text>\n";
  const std::string yLabelX = px(kYLabelX);
  const std::string yMiddle = px((top + kBottom) / 2.0);
  svg += "<text class=\"y-label\" x=\"" + yLabelX + "\" y=\"" + yMiddle +
         "\" text-anchor=\"middle\" font-size=\"14\" transform=\"rotate(-90 " + yLabelX + " " +
         yMiddle + ")\" " + kFont + ">Relative energy (kcal/mol)</text>\n";

  // The profile: a line through the points in order, then the points on top of it.
  if (!drawn.empty()) {
    svg +=
        "<polyline class=\"profile\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" "
        "points=\"";
    for (const std::size_t i : drawn) {
      svg += (i != drawn.front() ? " " : "") + px(xPixel(xs[i])) + "," +
             px(yPixel(profile.relative[i]));
    }
    svg += "\"/>\n";
  }
  for (const std::size_t i : drawn) {
    const Point& point = points[i];
    // A step of a trajectory is drawn as a finished point: it is no optimisation that failed.
    const bool open = !point.converged && !point.trajectory_step;
    const char* kind = point.trajectory_step ? "trajectory-step"
                       : point.converged     ? "converged"
                                             : "not-converged";
    svg +=
        "<circle class=\"point " + std::string(kind) + "\" cx=\"" + px(xPixel(xs[i])) + "\" cy=\"" +
        px(yPixel(profile.relative[i])) + "\" r=\"4\" " +
        (open ? "fill=\"#ffffff\" stroke=\"#d62728\" stroke-width=\"1.5\"" : "fill=\"#1f77b4\"") +
        "><title>point " + std::to_string(point.number);
    if (byColumn) {
      const Column& column = profile.columns.front();
      svg +=
          ", " + escape_xml(column.name) + " " + fixed(shown_value(column, point.values[0], 3), 3);
    }
    svg += ": " + fixed(profile.relative[i], 2) + " kcal/mol" + (open ? ", not converged" : "") +
           "</title></circle>\n";
  }
  if (tsGuess && *tsGuess < points.size()) {
    const double cx = xPixel(xs[*tsGuess]);
    const double cy = yPixel(profile.relative[*tsGuess]);
    svg += "<circle class=\"ts-guess\" cx=\"" + px(cx) + "\" cy=\"" + px(cy) +
           "\" r=\"9\" fill=\"none\" stroke=\"#2ca02c\" stroke-width=\"2\"/>\n";
    // Above the ring, or below it when the ring is near the top; never across the axes.
    const std::string label = "TS guess (point " + std::to_string(points[*tsGuess].number) + ")";
    const double half = text_width(label, kTickFont) / 2.0;
    const double x = std::min(std::max(cx, left + half + 3.0), right - half - 3.0);
    double y = cy - 14.0;
    if (y - kAscentEm * kTickFont < top + 3.0) y = cy + 14.0 + kAscentEm * kTickFont;
    svg += "<text class=\"ts-label\" x=\"" + px(x) + "\" y=\"" + px(y) +
           "\" text-anchor=\"middle\" font-size=\"12\" fill=\"#2ca02c\" " + kFont + ">" + label +
           "</text>\n";
  }

  // A legend for the marks that need one, between the title and the plot.
  const bool anyUnconverged = std::any_of(drawn.begin(), drawn.end(), [&points](std::size_t i) {
    return !points[i].converged && !points[i].trajectory_step;
  });
  if (anyUnconverged || tsGuess) {
    svg += "<g class=\"legend\" " + std::string(kFont) + " font-size=\"12\">\n";
    double x = left;
    const std::string y = px(top - 18.0);
    const std::string textY = px(top - 14.0);
    const auto entry = [&](const std::string& mark, double textOffset, const char* text) {
      svg += "<circle cx=\"" + px(x + 5.0) + "\" cy=\"" + y + "\" " + mark + "/>\n";
      svg += "<text x=\"" + px(x + textOffset) + "\" y=\"" + textY + "\">" + text + "</text>\n";
      x += textOffset + text_width(text, kTickFont) + 2.0 * kGap;
    };
    entry("r=\"4\" fill=\"#1f77b4\"", 14.0, "converged");
    if (anyUnconverged) {
      entry("r=\"4\" fill=\"#ffffff\" stroke=\"#d62728\" stroke-width=\"1.5\"", 14.0,
            "not converged");
    }
    if (tsGuess)
      entry("r=\"6\" fill=\"none\" stroke=\"#2ca02c\" stroke-width=\"2\"", 16.0, "TS guess");
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace vorm::profile
