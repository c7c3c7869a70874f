#include "profile/ts_guess.hpp"

#include <cmath>  // for std::isfinite
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "scan/gic_job.hpp"

namespace vorm::profile {

namespace {

namespace gjf = g16::gjf;

/// The highest interior maximum among the points `counts(i)` keeps, of energy `energy(i)`.
template <class Counts, class Energy>
std::optional<std::size_t> highest_interior(std::size_t size, Counts counts, Energy energy) {
  // A point that does not count is no neighbour either: it compares with nothing.
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < size; ++i) {
    if (counts(i)) kept.push_back(i);
  }
  std::optional<std::size_t> best;
  for (std::size_t j = 1; j + 1 < kept.size(); ++j) {
    const double e = energy(kept[j]);
    // The first of two equal neighbours at the top counts, so a flat top has a point.
    const bool maximum = e > energy(kept[j - 1]) && e >= energy(kept[j + 1]);
    if (maximum && (!best || e > energy(*best))) best = kept[j];
  }
  return best;
}

}  // namespace

std::optional<std::size_t> ts_guess_point(const std::vector<g16::log::ProfilePoint>& points) {
  return highest_interior(
      points.size(),
      [&points](std::size_t i) { return points[i].converged && std::isfinite(points[i].energy); },
      [&points](std::size_t i) { return points[i].energy; });
}

std::optional<std::size_t> ts_guess(const std::vector<Point>& points) {
  return highest_interior(
      points.size(),
      [&points](std::size_t i) { return points[i].converged && usable_energy(points[i].energy); },
      [&points](std::size_t i) { return points[i].energy; });
}

gjf::GJFData ts_guess_job(const g16::log::LogJob& job, std::size_t frame,
                          const std::string& checkpoint, const std::string& title,
                          const gjf::GJFData* template_job, std::vector<std::string>* warnings) {
  gjf::GJFData guess = scan::job_from_output(job, frame);
  scan::ready_output_job(guess, checkpoint, template_job, warnings);
  guess.control.route_section = scan::ts_search_route(guess.control.route_section);
  guess.title = title;
  return guess;
}

gjf::GJFData ts_guess_job(const g16::log::LogJob& job, const g16::log::ProfilePoint& point,
                          const std::string& checkpoint, const std::string& title,
                          const gjf::GJFData* template_job, std::vector<std::string>* warnings) {
  return ts_guess_job(job, point.frame, checkpoint, title, template_job, warnings);
}

std::string gaussian_input_text(const gjf::GJFData& job) {
  // The writer ends the text with its last line; Gaussian needs the blank line after it.
  std::string text = gjf::GJFEditor(job).to_gjf_string();
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) text += '\n';
  return text;
}

std::string basis_from_input_word(const gjf::GJFData& job) {
  return scan::basis_from_input_word(job.control.route_section);
}

}  // namespace vorm::profile
