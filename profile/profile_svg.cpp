#include "profile/profile_svg.hpp"

#include <algorithm>  // for std::any_of, std::max, std::max_element, std::min, std::min_element
#include <cmath>
#include <cstddef>
#include <vector>

#include "profile/detail/markup.hpp"
#include "scan/coordinates.hpp"

namespace vorm::profile {

namespace {

using scan::CoordinateKind;

constexpr double kWidth = 720.0;
constexpr double kHeight = 450.0;
/// Where the plot ends on the right, unless the last x tick label needs the room.
constexpr double kRight = 690.0;
constexpr double kBottom = 380.0;
constexpr double kTickFont = 12.0;
constexpr double kLabelFont = 14.0;
constexpr double kTitleFont = 16.0;
/// The baseline of the rotated y-axis title; the tick labels keep clear of it.
constexpr double kYLabelX = 25.0;
/// Space left between a label and whatever is next to it.
constexpr double kGap = 6.0;

// Texts are kept apart by the room they take in the fonts the plot names: each character
// counted 0.65 em wide (as wide as DejaVu Sans's digits and wider than its lower-case letters
// and most capitals; Arial's are narrower), 0.8 em above the baseline and 0.25 em below it.
// tests/tool/profile_svg_check.py measures the plots with the same rule.
constexpr double kCharWidthEm = 0.65;
constexpr double kAscentEm = 0.8;
constexpr double kDescentEm = 0.25;

std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;  // not a UTF-8 continuation byte
  }
  return n;
}

double text_width(const std::string& text, double size) {
  return kCharWidthEm * size * static_cast<double>(characters(text));
}

/// `text`, shortened with "..." at its end to take no more than `width`.
std::string fitted(const std::string& text, double size, double width) {
  if (text_width(text, size) <= width) return text;
  std::string shorter = text;
  while (!shorter.empty() && text_width(shorter + "...", size) > width) {
    std::size_t cut = shorter.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(shorter[cut]) & 0xC0) == 0x80) --cut;
    shorter.erase(cut);
  }
  return shorter + "...";
}

/// `text` with each run of blanks made one space, as SVG shows it (Gaussian pads its
/// messages: "NStep=   3").
std::string single_spaced(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

/// What a column's values are in, for axis labels.
std::string unit_of(const Column& column) {
  return column.spec.kind == CoordinateKind::kBondLength ? "\u00c5" : "degrees";
}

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

/// How an axis steps: by 1, 2 or 5 times a power of ten (by whole numbers at least for
/// point numbers), or for a dihedral by 30, 60 or 90 degrees, or a multiple of 180 for
/// runs of more than two turns.
enum class Steps { kDecimal, kWhole, kAngle };

/// An axis with round ticks: lo and hi are multiples of step and enclose the data.
struct Axis {
  double lo = 0.0;
  double hi = 1.0;
  double step = 1.0;
  int decimals = 0;
  Steps steps = Steps::kDecimal;
};

/// The axis with ticks `step` apart from the multiple of step at or below lo to the one at
/// or above hi.
Axis snapped(double lo, double hi, double step, Steps steps) {
  Axis axis;
  axis.step = step;
  axis.steps = steps;
  // Values a hair past a tick (300.00002 from six-decimal coordinates) end at that tick.
  axis.lo = std::floor(lo / step + 1e-6) * step;
  axis.hi = std::ceil(hi / step - 1e-6) * step;
  if (axis.hi - axis.lo < 0.5 * step) {  // every value on one tick
    axis.lo -= step;
    axis.hi += step;
  }
  axis.decimals = steps == Steps::kDecimal
                      ? std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)))
                      : 0;
  return axis;
}

/// The step after `step` in the order the axis steps by.
double coarser_step(double step, Steps steps) {
  if (steps == Steps::kAngle) return step < 60.0 ? 60.0 : step < 90.0 ? 90.0 : 2.0 * step;
  const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double normalised = step / magnitude;
  return (normalised < 1.5 ? 2.0 : normalised < 3.0 ? 5.0 : 10.0) * magnitude;
}

/// An axis over [lo, hi] in about five steps (at most eight along a dihedral).
Axis round_axis(double lo, double hi, Steps steps) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return Axis{};
  if (steps == Steps::kAngle) {
    double step = 30.0;
    Axis axis = snapped(lo, hi, step, steps);
    while ((axis.hi - axis.lo) / step > 8.0 + 1e-9) {
      step = coarser_step(step, steps);
      axis = snapped(lo, hi, step, steps);
    }
    return axis;
  }
  if (!(hi - lo > 1e-9 * std::max(1.0, std::fabs(lo)))) {
    lo -= 1.0;
    hi += 1.0;
  }
  const double raw = (hi - lo) / 5.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double normalised = raw / magnitude;
  double step = (normalised < 1.5   ? 1.0
                 : normalised < 3.0 ? 2.0
                 : normalised < 7.0 ? 5.0
                                    : 10.0) *
                magnitude;
  if (steps == Steps::kWhole && step < 1.0) step = 1.0;
  return snapped(lo, hi, step, steps);
}

/// Tick values of an axis, from lo to hi.
std::vector<double> ticks(const Axis& axis) {
  std::vector<double> values;
  const int count = static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step));
  for (int i = 0; i <= count; ++i) {
    const double value = axis.lo + i * axis.step;
    values.push_back(std::fabs(value) < axis.step * 1e-9 ? 0.0 : value);
  }
  return values;
}

/// The widest tick label of an axis.
double widest_label(const Axis& axis) {
  double widest = 0.0;
  for (const double value : ticks(axis)) {
    widest = std::max(widest, text_width(fixed(value, axis.decimals), kTickFont));
  }
  return widest;
}

/// The axis over [lo, hi] whose ticks lie at least `room(axis)` pixels apart, over `length`
/// pixels: coarser steps until they do.
template <class Room>
Axis spaced_axis(double lo, double hi, Steps steps, double length, Room room) {
  Axis axis = round_axis(lo, hi, steps);
  for (int tries = 0; tries < 32; ++tries) {
    const double spacing = length * axis.step / (axis.hi - axis.lo);
    if (spacing >= room(axis)) break;
    axis = snapped(lo, hi, coarser_step(axis.step, steps), steps);
  }
  return axis;
}

std::string escape_xml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  detail::append_markup(out, text);
  return out;
}

std::string px(double value) { return fixed(value, 2); }

}  // namespace

std::string build_svg(const Profile& profile, std::optional<std::size_t> tsGuess) {
  const char* const kFont = "font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\"";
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
  const Axis yAxis = spaced_axis(yMin, yMax + 0.1 * (yMax - yMin), Steps::kDecimal, kBottom - top,
                                 [&](const Axis&) { return lineHeight + 2.0; });
  // The tick labels of the y axis stand between the axis title and the axis.
  const double left =
      std::max(90.0, kYLabelX + kDescentEm * kLabelFont + kGap + widest_label(yAxis) + 8.0);
  const Steps xSteps = !byColumn ? Steps::kWhole
                       : profile.columns.front().spec.kind == CoordinateKind::kDihedral
                           ? Steps::kAngle
                           : Steps::kDecimal;
  const auto xRoom = [](const Axis& axis) { return widest_label(axis) + kGap; };
  Axis xAxis = spaced_axis(xMin, xMax, xSteps, kRight - left, xRoom);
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

  // Axis labels.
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
