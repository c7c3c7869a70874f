// The parts both SVG writers of a profile draw with: the room a text takes in the fonts they
// name, axes with round ticks, the XML escapes, and numbers as people write them (which the
// grid's messages use too). Internal to the profile layer.
#ifndef VORM_PROFILE_DETAIL_SVG_PARTS_HPP
#define VORM_PROFILE_DETAIL_SVG_PARTS_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "profile/profile.hpp"

namespace vorm::profile::svg {

constexpr double kTickFont = 12.0;
constexpr double kLabelFont = 14.0;
constexpr double kTitleFont = 16.0;
/// Space left between a label and whatever is next to it.
constexpr double kGap = 6.0;

// Texts are kept apart by the room they take in the fonts the plot names: each character
// counted 0.65 em wide (as wide as DejaVu Sans's digits and wider than its lower-case letters
// and most capitals; Arial's are narrower), 0.8 em above the baseline and 0.25 em below it.
// tests/tool/profile_svg_check.py measures the plots with the same rule.
constexpr double kCharWidthEm = 0.65;
constexpr double kAscentEm = 0.8;
constexpr double kDescentEm = 0.25;

/// The fonts both writers name, as an attribute.
constexpr const char* kFont = "font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\"";

/// How many characters `text` shows (UTF-8).
std::size_t characters(const std::string& text);

/// The width of `text` at font size `size`, by the rule above.
double text_width(const std::string& text, double size);

/// `text`, shortened with "..." at its end to take no more than `width`.
std::string fitted(const std::string& text, double size, double width);

/// `text` with each run of blanks made one space, as SVG shows it (Gaussian pads its
/// messages: "NStep=   3").
std::string single_spaced(const std::string& text);

/// What a column's values are in, for axis labels: "\u00c5" or "degrees".
std::string unit_of(const Column& column);

/// How an axis steps: by 1, 2 or 5 times a power of ten (by whole numbers at least for
/// point numbers), or for a dihedral by 30, 60 or 90 degrees, or a multiple of 180 for
/// runs of more than two turns.
enum class Steps { kDecimal, kWhole, kAngle };

/// An axis with round ticks: lo and hi are multiples of step and enclose the data.
struct PlotAxis {
  double lo = 0.0;
  double hi = 1.0;
  double step = 1.0;
  int decimals = 0;
  Steps steps = Steps::kDecimal;
};

/// The axis with ticks `step` apart from the multiple of step at or below lo to the one at
/// or above hi.
PlotAxis snapped(double lo, double hi, double step, Steps steps);

/// The step after `step` in the order the axis steps by.
double coarser_step(double step, Steps steps);

/// An axis over [lo, hi] in about five steps (at most eight along a dihedral).
PlotAxis round_axis(double lo, double hi, Steps steps);

/// Tick values of an axis, from lo to hi.
std::vector<double> ticks(const PlotAxis& axis);

/// The widest tick label of an axis.
double widest_label(const PlotAxis& axis);

/// The axis over [lo, hi] whose ticks lie at least `room(axis)` pixels apart, over `length`
/// pixels: coarser steps until they do.
template <class Room>
PlotAxis spaced_axis(double lo, double hi, Steps steps, double length, Room room) {
  PlotAxis axis = round_axis(lo, hi, steps);
  for (int tries = 0; tries < 32; ++tries) {
    const double spacing = length * axis.step / (axis.hi - axis.lo);
    if (spacing >= room(axis)) break;
    axis = snapped(lo, hi, coarser_step(axis.step, steps), steps);
  }
  return axis;
}

/// `text` with the characters XML reserves escaped and those it cannot hold left out, as the
/// page escapes it (detail::append_markup): always valid UTF-8, whatever a file name holds.
std::string escape_xml(const std::string& text);

/// A pixel position with two decimals.
std::string px(double value);

/// A step or an interval as people write it: at most four decimals, none that are zeros at
/// the end ("0.35", "8", "2.5").
std::string short_decimal(double value);

}  // namespace vorm::profile::svg

#endif  // VORM_PROFILE_DETAIL_SVG_PARTS_HPP
