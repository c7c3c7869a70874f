#include "profile/detail/svg_parts.hpp"

#include <algorithm>  // for std::max
#include <cmath>

#include "profile/detail/markup.hpp"
#include "scan/coordinates.hpp"

namespace vorm::profile::svg {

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
  return column.spec.kind == scan::CoordinateKind::kBondLength ? "\u00c5" : "degrees";
}

/// The axis with ticks `step` apart from the multiple of step at or below lo to the one at
/// or above hi.
PlotAxis snapped(double lo, double hi, double step, Steps steps) {
  PlotAxis axis;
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
PlotAxis round_axis(double lo, double hi, Steps steps) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return PlotAxis{};
  if (steps == Steps::kAngle) {
    double step = 30.0;
    PlotAxis axis = snapped(lo, hi, step, steps);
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
std::vector<double> ticks(const PlotAxis& axis) {
  std::vector<double> values;
  const int count = static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step));
  for (int i = 0; i <= count; ++i) {
    const double value = axis.lo + i * axis.step;
    values.push_back(std::fabs(value) < axis.step * 1e-9 ? 0.0 : value);
  }
  return values;
}

/// The widest tick label of an axis.
double widest_label(const PlotAxis& axis) {
  double widest = 0.0;
  for (const double value : ticks(axis)) {
    widest = std::max(widest, text_width(fixed(value, axis.decimals), kTickFont));
  }
  return widest;
}

std::string escape_xml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  detail::append_markup(out, text);
  return out;
}

std::string px(double value) { return fixed(value, 2); }

std::string short_decimal(double value) {
  std::string text = fixed(value, 4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace vorm::profile::svg
