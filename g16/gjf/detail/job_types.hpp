// Which route keywords ask for which job, as Gaussian reads them: one answer for the input
// parser and the scan engine's route edits, so that a check and an edit never count different
// words. Internal to the library; not installed.
#ifndef VORM_G16_GJF_DETAIL_JOB_TYPES_HPP
#define VORM_G16_GJF_DETAIL_JOB_TYPES_HPP

#include <string_view>

namespace vorm::g16::gjf {

/// Whether a route keyword (its name in lower case) asks for a geometry optimisation: Opt, and
/// FOpt and POpt, Opt with a check that every variable, or only some, are optimised.
inline bool is_optimisation_keyword(std::string_view name) {
  return name == "opt" || name == "fopt" || name == "popt";
}

}  // namespace vorm::g16::gjf

#endif  // VORM_G16_GJF_DETAIL_JOB_TYPES_HPP
