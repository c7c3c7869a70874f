#include "profile/grid_svg.hpp"

#include <algorithm>  // for std::max, std::min, std::minmax_element
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "profile/detail/svg_parts.hpp"
#include "scan/coordinates.hpp"
#include "scan/gaussian_definition.hpp"

namespace vorm::profile {

namespace {

using namespace svg;
using scan::CoordinateKind;

constexpr double kWidth = 780.0;
constexpr double kHeight = 660.0;
constexpr double kLeft = 110.0;
constexpr double kRight = 620.0;
constexpr double kBarLeft = 645.0;
constexpr double kBarWidth = 18.0;
/// The baseline of the rotated y-axis title; the tick labels keep clear of it.
constexpr double kYLabelX = 25.0;

/// viridis, matplotlib's default colour map (public domain), at ten evenly spaced stops from
/// 0 to 1: lightness rises evenly along it, so equal steps of energy look equal, and it stays
/// readable to colour-blind eyes and in grey.
constexpr std::array<std::array<int, 3>, 10> kViridis = {{{0x44, 0x01, 0x54},
                                                          {0x48, 0x28, 0x78},
                                                          {0x3e, 0x4a, 0x89},
                                                          {0x31, 0x68, 0x8e},
                                                          {0x26, 0x82, 0x8e},
                                                          {0x1f, 0x9e, 0x89},
                                                          {0x35, 0xb7, 0x79},
                                                          {0x6e, 0xce, 0x58},
                                                          {0xb5, 0xde, 0x2b},
                                                          {0xfd, 0xe7, 0x25}}};

std::string hex(const std::array<int, 3>& rgb) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const int c : rgb) {
    text += kDigits[(c >> 4) & 0xf];
    text += kDigits[c & 0xf];
  }
  return text;
}

/// The colour of `t` in [0, 1] along viridis.
std::string colour(double t) {
  t = std::min(1.0, std::max(0.0, t));
  const double at = t * static_cast<double>(kViridis.size() - 1);
  const std::size_t k = std::min(kViridis.size() - 2, static_cast<std::size_t>(at));
  const double f = at - static_cast<double>(k);
  std::array<int, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] =
        static_cast<int>(std::lround(kViridis[k][c] + f * (kViridis[k + 1][c] - kViridis[k][c])));
  }
  return hex(rgb);
}

/// "D1 = D(4,1,2,3) (degrees)".
std::string axis_label(const Axis& axis) {
  return axis.column.name + " = " + scan::gaussian_definition(axis.column.spec) + " (" +
         unit_of(axis.column) + ")";
}

/// The range an axis of the map covers, half a step past its first and its last value so
/// that every cell has its full width, and the size of one step.
struct Span {
  double lo = 0.0;
  double hi = 1.0;
  double step = 1.0;
};

Span span_of(const Axis& axis) {
  const auto [low, high] = std::minmax_element(axis.values.begin(), axis.values.end());
  Span span;
  span.step = axis.values.size() > 1
                  ? (*high - *low) / static_cast<double>(axis.values.size() - 1)
                  : (axis.column.spec.kind == CoordinateKind::kBondLength ? 0.1 : 10.0);
  if (!(span.step > 0.0)) span.step = 1.0;
  span.lo = *low - span.step / 2.0;
  span.hi = *high + span.step / 2.0;
  return span;
}

/// The ticks inside a span: multiples of 60 degrees for a dihedral (of 120 or 180 where they
/// would crowd), else round steps; each far enough from the next for its label over `length`.
PlotAxis tick_axis(const Axis& axis, const Span& span, double length, bool across) {
  const bool dihedral = axis.column.spec.kind == CoordinateKind::kDihedral;
  PlotAxis ticks_of = dihedral ? snapped(span.lo, span.hi, 60.0, Steps::kAngle)
                               : round_axis(span.lo, span.hi, Steps::kDecimal);
  for (int tries = 0; tries < 32; ++tries) {
    const double spacing = length * ticks_of.step / (span.hi - span.lo);
    const double room =
        across ? widest_label(ticks_of) + kGap : (kAscentEm + kDescentEm) * kTickFont + 2.0;
    if (spacing >= room) break;
    const double coarser = dihedral ? (ticks_of.step < 120.0 ? 120.0 : ticks_of.step + 180.0)
                                    : coarser_step(ticks_of.step, Steps::kDecimal);
    ticks_of = snapped(span.lo, span.hi, coarser, dihedral ? Steps::kAngle : Steps::kDecimal);
  }
  return ticks_of;
}

/// A round interval for about eight contour lines across `range`.
double contour_interval(double range) {
  const double raw = range / 8.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double normalised = raw / magnitude;
  return (normalised < 1.5   ? 1.0
          : normalised < 3.5 ? 2.0
          : normalised < 7.5 ? 5.0
                             : 10.0) *
         magnitude;
}

}  // namespace

std::string build_grid_svg(const Profile& profile, const GridPath* path) {
  if (!profile.grid) return std::string();
  const Grid& grid = *profile.grid;
  const std::size_t rows = grid.rows();
  const std::size_t columns = grid.columns();
  // A warning line under the title pushes the plot down.
  const double top = profile.warning.empty() ? 70.0 : 88.0;
  const double bottom = kHeight - 110.0;

  // The relative energy of each cell; NaN where there is none to colour.
  std::vector<double> cell(rows * columns, std::nan(""));
  double low = std::nan("");
  double high = std::nan("");
  std::optional<std::size_t> lowest;
  for (std::size_t c = 0; c < cell.size(); ++c) {
    const std::size_t p = grid.cells[c];
    if (p == kNoPoint || !usable_energy(profile.points[p].energy) ||
        !std::isfinite(profile.relative[p])) {
      continue;
    }
    cell[c] = profile.relative[p];
    if (!lowest || cell[c] < low) {
      low = cell[c];
      lowest = c;
    }
    if (std::isnan(high) || cell[c] > high) high = cell[c];
  }
  const double range = lowest && high > low ? high - low : 0.0;
  const auto shade = [&](double value) { return range > 0.0 ? (value - low) / range : 0.0; };

  const Span xSpan = span_of(grid.axes[0]);
  const Span ySpan = span_of(grid.axes[1]);
  const auto xPixel = [&](double x) {
    return kLeft + (x - xSpan.lo) / (xSpan.hi - xSpan.lo) * (kRight - kLeft);
  };
  const auto yPixel = [&](double y) {
    return bottom - (y - ySpan.lo) / (ySpan.hi - ySpan.lo) * (bottom - top);
  };
  const double cellWidth = (kRight - kLeft) / (xSpan.hi - xSpan.lo) * xSpan.step;
  const double cellHeight = (bottom - top) / (ySpan.hi - ySpan.lo) * ySpan.step;
  const auto centre = [&](Cell at) {
    return std::array<double, 2>{xPixel(grid.axes[0].values[at.i]),
                                 yPixel(grid.axes[1].values[at.j])};
  };

  std::string svg;
  svg.reserve(8192 + cell.size() * 160);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"780\" height=\"660\" "
      "viewBox=\"0 0 780 660\">\n";
  svg += "<title>" + escape_xml(profile.name) + "</title>\n";
  svg +=
      "<defs>\n"
      "<pattern id=\"no-energy\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
      "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
      "<path d=\"M0,6 L6,0\" stroke=\"#9e9e9e\" stroke-width=\"1\"/></pattern>\n"
      "<linearGradient id=\"viridis\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  for (std::size_t k = 0; k < kViridis.size(); ++k) {
    svg += "<stop offset=\"" + fixed(static_cast<double>(k) / 9.0, 4) + "\" stop-color=\"" +
           hex(kViridis[k]) + "\"/>";
  }
  svg += "</linearGradient>\n";
  svg += "<clipPath id=\"plot\"><rect x=\"" + px(kLeft) + "\" y=\"" + px(top) + "\" width=\"" +
         px(kRight - kLeft) + "\" height=\"" + px(bottom - top) + "\"/></clipPath>\n";
  svg += "</defs>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + px(kWidth) + "\" height=\"" + px(kHeight) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text class=\"title\" x=\"390.00\" y=\"30.00\" text-anchor=\"middle\" font-size=\"16\" " +
         std::string(kFont) + ">" +
         escape_xml(fitted(profile.name, kTitleFont, kWidth - 2.0 * kGap)) + "</text>\n";
  if (!profile.warning.empty()) {
    svg +=
        "<text class=\"warning\" x=\"390.00\" y=\"52.00\" text-anchor=\"middle\" font-size=\"12\" "
        "fill=\"#d62728\" " +
        std::string(kFont) + ">" +
        escape_xml(fitted(single_spaced(profile.warning), kTickFont, kWidth - 2.0 * kGap)) +
        "</text>\n";
  }

  // The cells.
  svg += "<g class=\"cells\" shape-rendering=\"crispEdges\">\n";
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      const std::size_t c = i * columns + j;
      const auto [x, y] = centre({i, j});
      const std::size_t p = grid.cells[c];
      svg += "<rect x=\"" + px(x - cellWidth / 2.0) + "\" y=\"" + px(y - cellHeight / 2.0) +
             "\" width=\"" + px(cellWidth) + "\" height=\"" + px(cellHeight) + "\" fill=\"" +
             (std::isnan(cell[c]) ? std::string("url(#no-energy)") : colour(shade(cell[c]))) +
             "\"><title>";
      if (p == kNoPoint) {
        svg += "no point (" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + ")";
      } else {
        svg += "point " + std::to_string(profile.points[p].number) + " (" + std::to_string(i + 1) +
               ", " + std::to_string(j + 1) + "): " +
               (std::isnan(cell[c]) ? std::string("no energy") : fixed(cell[c], 2) + " kcal/mol");
      }
      svg += "</title></rect>\n";
    }
  }
  svg += "</g>\n";

  // Contour lines through the cells' centres, each square of four cells with energies cut
  // where a level passes between them.
  double interval = 0.0;
  bool contoured = false;
  if (range > 0.0) {
    interval = contour_interval(range);
    svg +=
        "<g class=\"contours\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.7\" "
        "stroke-width=\"0.8\">\n";
    // The multiples of the interval strictly between the lowest and the highest energy; a
    // hair off counts as on, as energies printed to a few decimals carry rounding.
    const double margin = 1e-3 * interval;
    const long first_level = static_cast<long>(std::floor((low + margin) / interval)) + 1;
    const long last_level = static_cast<long>(std::ceil((high - margin) / interval)) - 1;
    for (long level_index = first_level; level_index <= last_level; ++level_index) {
      const double level = static_cast<double>(level_index) * interval;
      std::string d;
      for (std::size_t i = 0; i + 1 < rows; ++i) {
        for (std::size_t j = 0; j + 1 < columns; ++j) {
          const Cell corner[4] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
          std::array<double, 4> v{};
          bool whole = true;
          for (std::size_t k = 0; k < 4; ++k) {
            v[k] = cell[corner[k].i * columns + corner[k].j];
            whole = whole && !std::isnan(v[k]);
          }
          if (!whole) continue;
          std::array<std::array<double, 2>, 4> crossing{};
          std::array<bool, 4> crosses{};
          int count = 0;
          for (std::size_t e = 0; e < 4; ++e) {
            const std::size_t f = (e + 1) % 4;
            crosses[e] = (v[e] > level) != (v[f] > level);
            if (!crosses[e]) continue;
            ++count;
            const double t = (level - v[e]) / (v[f] - v[e]);
            const auto a = centre(corner[e]);
            const auto b = centre(corner[f]);
            crossing[e] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
          }
          const auto segment = [&](std::size_t e, std::size_t f) {
            const std::string from = px(crossing[e][0]) + "," + px(crossing[e][1]);
            const std::string to = px(crossing[f][0]) + "," + px(crossing[f][1]);
            if (from != to) d += "M" + from + "L" + to;  // a level through a corner alone
          };
          if (count == 2) {
            std::size_t first = 4;
            for (std::size_t e = 0; e < 4; ++e) {
              if (!crosses[e]) continue;
              if (first == 4) {
                first = e;
              } else {
                segment(first, e);
              }
            }
          } else if (count == 4) {
            // Two opposite corners above: the middle decides which pair the lines cut off.
            const bool middle = (v[0] + v[1] + v[2] + v[3]) / 4.0 > level;
            if (middle == (v[0] > level)) {
              segment(0, 1);
              segment(2, 3);
            } else {
              segment(3, 0);
              segment(1, 2);
            }
          }
        }
      }
      if (!d.empty()) {
        svg += "<path class=\"contour\" d=\"" + d + "\"/>\n";
        contoured = true;
      }
    }
    svg += "</g>\n";
  }

  // Axes: the frame, ticks and labels.
  svg += "<rect class=\"frame\" x=\"" + px(kLeft) + "\" y=\"" + px(top) + "\" width=\"" +
         px(kRight - kLeft) + "\" height=\"" + px(bottom - top) +
         "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  const PlotAxis xTicks = tick_axis(grid.axes[0], xSpan, kRight - kLeft, true);
  const PlotAxis yTicks = tick_axis(grid.axes[1], ySpan, bottom - top, false);
  svg += "<g class=\"x-axis\" " + std::string(kFont) + " font-size=\"12\">\n";
  for (const double x : ticks(xTicks)) {
    if (x < xSpan.lo - 1e-9 || x > xSpan.hi + 1e-9) continue;
    const std::string at = px(xPixel(x));
    svg += "<line x1=\"" + at + "\" y1=\"" + px(bottom) + "\" x2=\"" + at + "\" y2=\"" +
           px(bottom + 5.0) + "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + at + "\" y=\"" + px(bottom + 20.0) + "\" text-anchor=\"middle\">" +
           fixed(x, xTicks.decimals) + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<g class=\"y-axis\" " + std::string(kFont) + " font-size=\"12\">\n";
  double widest = 0.0;
  for (const double y : ticks(yTicks)) {
    if (y < ySpan.lo - 1e-9 || y > ySpan.hi + 1e-9) continue;
    const std::string at = px(yPixel(y));
    const std::string label = fixed(y, yTicks.decimals);
    widest = std::max(widest, text_width(label, kTickFont));
    svg += "<line x1=\"" + px(kLeft - 5.0) + "\" y1=\"" + at + "\" x2=\"" + px(kLeft) + "\" y2=\"" +
           at + "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + px(kLeft - 8.0) + "\" y=\"" + px(yPixel(y) + 4.0) +
           "\" text-anchor=\"end\">" + label + "</text>\n";
  }
  svg += "</g>\n";
  svg += "<text class=\"x-label\" x=\"" + px((kLeft + kRight) / 2.0) + "\" y=\"" +
         px(bottom + 45.0) + "\" text-anchor=\"middle\" font-size=\"14\" " + kFont + ">" +
         escape_xml(fitted(axis_label(grid.axes[0]), kLabelFont, kRight - kLeft + 100.0)) +
         "</text>\n";
  const std::string yLabelX =
      px(std::min(kYLabelX, kLeft - 8.0 - widest - kGap - kDescentEm * kLabelFont));
  const std::string yMiddle = px((top + bottom) / 2.0);
  svg += "<text class=\"y-label\" x=\"" + yLabelX + "\" y=\"" + yMiddle +
         "\" text-anchor=\"middle\" font-size=\"14\" transform=\"rotate(-90 " + yLabelX + " " +
         yMiddle + ")\" " + kFont + ">" +
         escape_xml(fitted(axis_label(grid.axes[1]), kLabelFont, bottom - top)) + "</text>\n";

  // The colour bar in kcal/mol.
  svg += "<g class=\"colour-bar\" " + std::string(kFont) + " font-size=\"12\">\n";
  svg += "<text x=\"" + px(kBarLeft + kBarWidth / 2.0) + "\" y=\"" + px(top - 14.0) +
         "\" text-anchor=\"middle\">kcal/mol</text>\n";
  svg += "<rect x=\"" + px(kBarLeft) + "\" y=\"" + px(top) + "\" width=\"" + px(kBarWidth) +
         "\" height=\"" + px(bottom - top) +
         "\" fill=\"url(#viridis)\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  if (lowest) {
    const double barLow = low;
    const double barHigh = range > 0.0 ? high : low + 1.0;
    const PlotAxis barTicks = spaced_axis(barLow, barHigh, Steps::kDecimal, bottom - top,
                                          [](const PlotAxis&) { return 16.0; });
    for (const double value : ticks(barTicks)) {
      if (value < barLow - 1e-9 || value > barHigh + 1e-9) continue;
      const double y = bottom - (value - barLow) / (barHigh - barLow) * (bottom - top);
      svg += "<line x1=\"" + px(kBarLeft + kBarWidth) + "\" y1=\"" + px(y) + "\" x2=\"" +
             px(kBarLeft + kBarWidth + 4.0) + "\" y2=\"" + px(y) +
             "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
      svg += "<text x=\"" + px(kBarLeft + kBarWidth + 7.0) + "\" y=\"" + px(y + 4.0) + "\">" +
             fixed(value, barTicks.decimals) + "</text>\n";
    }
  }
  svg += "</g>\n";

  // The lowest path. Where it goes round the ends of an axis that wraps, it runs out of the
  // frame towards the next cell as that cell lies a turn away, and back in from the other side.
  std::optional<std::array<double, 2>> saddleAt;
  if (path != nullptr && !path->points.empty()) {
    std::vector<std::string> runs(1);
    const auto add = [&runs](double x, double y) {
      runs.back() += (runs.back().empty() ? "" : " ") + px(x) + "," + px(y);
    };
    std::optional<Cell> before;
    for (const std::size_t p : path->points) {
      const Cell at = *profile.points[p].cell;
      std::array<double, 2> here = {grid.axes[0].values[at.i], grid.axes[1].values[at.j]};
      if (before) {
        std::array<double, 2> there = {grid.axes[0].values[before->i],
                                       grid.axes[1].values[before->j]};
        const std::size_t from[2] = {before->i, before->j};
        const std::size_t to[2] = {at.i, at.j};
        bool round = false;
        std::array<double, 2> ahead = here;
        for (std::size_t a = 0; a < 2; ++a) {
          if (std::max(from[a], to[a]) - std::min(from[a], to[a]) <= 1) continue;
          round = true;
          const double turn = to[a] > from[a] ? -360.0 : 360.0;
          ahead[a] += turn;
          there[a] -= turn;
        }
        if (round) {
          add(xPixel(ahead[0]), yPixel(ahead[1]));
          runs.emplace_back();
          add(xPixel(there[0]), yPixel(there[1]));
        }
      }
      add(xPixel(here[0]), yPixel(here[1]));
      if (p == path->saddle) saddleAt = centre(at);
      before = at;
    }
    svg +=
        "<g class=\"path\" fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\" "
        "clip-path=\"url(#plot)\">\n";
    for (const char* stroke :
         {"stroke=\"#000000\" stroke-width=\"4.5\"", "stroke=\"#ffffff\" stroke-width=\"2.5\""}) {
      for (const std::string& run : runs) {
        svg += "<polyline points=\"" + run + "\" " + stroke + "/>\n";
      }
    }
    svg += "</g>\n";
  }
  if (lowest) {
    const auto [x, y] = centre({*lowest / columns, *lowest % columns});
    svg += "<circle class=\"lowest\" cx=\"" + px(x) + "\" cy=\"" + px(y) +
           "\" r=\"6\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1.5\"><title>lowest: "
           "point " +
           std::to_string(profile.points[grid.cells[*lowest]].number) + "</title></circle>\n";
  }
  if (saddleAt) {
    const auto [x, y] = *saddleAt;
    svg += "<path class=\"saddle\" d=\"M" + px(x) + "," + px(y - 8.0) + "L" + px(x + 8.0) + "," +
           px(y) + "L" + px(x) + "," + px(y + 8.0) + "L" + px(x - 8.0) + "," + px(y) +
           "Z\" fill=\"#d62728\" stroke=\"#ffffff\" stroke-width=\"1.5\"><title>saddle: point " +
           std::to_string(profile.points[path->saddle].number) + "</title></path>\n";
  }

  // The legend under the plot: what the marks are, on as many lines as they take.
  svg += "<g class=\"legend\" " + std::string(kFont) + " font-size=\"12\">\n";
  double x = kLeft;
  double y = kHeight - 40.0;
  const auto entry = [&](auto mark, double textOffset, const std::string& text) {
    const double room = textOffset + text_width(text, kTickFont);
    if (x > kLeft && x + room > kWidth - kGap) {
      x = kLeft;
      y += 18.0;
    }
    svg += mark(x, y) + "\n";
    svg += "<text x=\"" + px(x + textOffset) + "\" y=\"" + px(y + 4.0) + "\">" + escape_xml(text) +
           "</text>\n";
    x += room + 2.0 * kGap;
  };
  if (path != nullptr && !path->points.empty()) {
    entry(
        [](double at, double line) {
          std::string mark;
          for (const char* stroke : {"stroke=\"#000000\" stroke-width=\"4.5\"",
                                     "stroke=\"#ffffff\" stroke-width=\"2.5\""}) {
            mark += "<line x1=\"" + px(at) + "\" y1=\"" + px(line) + "\" x2=\"" + px(at + 22.0) +
                    "\" y2=\"" + px(line) + "\" " + stroke + "/>";
          }
          return mark;
        },
        28.0, "lowest path");
    entry(
        [](double at, double line) {
          return "<path d=\"M" + px(at + 6.0) + "," + px(line - 6.0) + "L" + px(at + 12.0) + "," +
                 px(line) + "L" + px(at + 6.0) + "," + px(line + 6.0) + "L" + px(at) + "," +
                 px(line) + "Z\" fill=\"#d62728\"/>";
        },
        16.0, "saddle (point " + std::to_string(profile.points[path->saddle].number) + ")");
  }
  if (lowest) {
    entry(
        [](double at, double line) {
          return "<circle cx=\"" + px(at + 6.0) + "\" cy=\"" + px(line) +
                 "\" r=\"5\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1.5\"/>";
        },
        16.0, "lowest (point " + std::to_string(profile.points[grid.cells[*lowest]].number) + ")");
  }
  if (std::any_of(cell.begin(), cell.end(), [](double v) { return std::isnan(v); })) {
    entry(
        [](double at, double line) {
          return "<rect x=\"" + px(at) + "\" y=\"" + px(line - 6.0) +
                 "\" width=\"12\" height=\"12\" fill=\"url(#no-energy)\" stroke=\"#000000\" "
                 "stroke-width=\"0.5\"/>";
        },
        18.0, "no energy");
  }
  if (contoured) {
    entry(
        [](double at, double line) {
          return "<line x1=\"" + px(at) + "\" y1=\"" + px(line) + "\" x2=\"" + px(at + 16.0) +
                 "\" y2=\"" + px(line) + "\" stroke=\"#606060\" stroke-width=\"1\"/>";
        },
        22.0, "contours every " + short_decimal(interval) + " kcal/mol");
  }
  svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace vorm::profile
