#include "scan/ts_guess.hpp"

#include <cmath>  // for std::isfinite
#include <cstddef>
#include <string>
#include <utility>

#include "g16/gjf/gjf_editor.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "scan/gic_job.hpp"
#include "scan/request_error.hpp"

namespace vorm::scan {

namespace {

namespace gjf = g16::gjf;

}  // namespace

std::optional<std::size_t> ts_guess_point(const std::vector<g16::log::ProfilePoint>& points) {
  // A point without a finite energy is no neighbour either: it compares with nothing.
  std::vector<std::size_t> converged;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].converged && std::isfinite(points[i].energy)) converged.push_back(i);
  }
  std::optional<std::size_t> best;
  for (std::size_t j = 1; j + 1 < converged.size(); ++j) {
    const double energy = points[converged[j]].energy;
    // The first of two equal neighbours at the top counts, so a flat top has a point.
    const bool maximum =
        energy > points[converged[j - 1]].energy && energy >= points[converged[j + 1]].energy;
    if (maximum && (!best || energy > points[*best].energy)) best = converged[j];
  }
  return best;
}

gjf::GJFData ts_guess_job(const g16::log::LogJob& job, const g16::log::ProfilePoint& point,
                          const std::string& checkpoint, const std::string& title,
                          const gjf::GJFData* template_job, std::vector<std::string>* warnings) {
  gjf::GJFData guess = job_from_output(job, point.frame);
  ready_output_job(guess, checkpoint, template_job, warnings);
  guess.control.route_section = ts_search_route(guess.control.route_section);
  guess.title = title;
  return guess;
}

std::string gaussian_input_text(const gjf::GJFData& job) {
  // The writer ends the text with its last line; Gaussian needs the blank line after it.
  std::string text = gjf::GJFEditor(job).to_gjf_string();
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\n\n") != 0) text += '\n';
  return text;
}

std::string basis_from_input_word(const gjf::GJFData& job) {
  return basis_from_input_word(job.control.route_section);
}

}  // namespace vorm::scan
