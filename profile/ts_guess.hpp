// A transition-state search started from a finished scan or optimisation: the point of its
// energy profile to start from, and the Gaussian job that starts there. Nothing is read or
// written here; the job is returned as records and as text.
#ifndef VORM_PROFILE_TS_GUESS_HPP
#define VORM_PROFILE_TS_GUESS_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// The point a transition-state search starts from: the converged point of highest energy
/// among those that are higher than the converged points on either side of them (so never
/// the first or the last); the first of equal neighbours at the top. Points without a
/// finite energy are passed over, as if they were not there. Nothing when no point is (nor
/// for the steps of a dynamics trajectory, which are never converged).
VORM_EXPORT std::optional<std::size_t> ts_guess_point(
    const std::vector<g16::log::ProfilePoint>& points);

/// The same point of a profile, a point without a usable_energy (an energy of 0 too) passed
/// over.
VORM_EXPORT std::optional<std::size_t> ts_guess(const std::vector<Point>& points);

/// A transition-state optimisation of geometry `frame` of `job` as a Gaussian job: the job
/// rebuilt from the output (scan::job_from_output) and readied to run anew with
/// scan::ready_output_job (its `checkpoint`, `template_job` and `warnings`: a template's
/// sections and atom labels, the refusals without one, job types that cannot stand beside
/// opt taken out, the finished job's checkpoint read through %oldchk and guess=read), the
/// route turned into a TS search (opt=(ts,calcfc,noeigentest,...) and freq; no scan, no
/// geometry from the checkpoint) and `title`. Throws ready_output_job's RequestErrors, and
/// std::out_of_range for a frame past the job's geometries.
VORM_EXPORT g16::gjf::GJFData ts_guess_job(const g16::log::LogJob& job, std::size_t frame,
                                           const std::string& checkpoint, const std::string& title,
                                           const g16::gjf::GJFData* template_job = nullptr,
                                           std::vector<std::string>* warnings = nullptr);

/// The same from the geometry of `point`.
VORM_EXPORT g16::gjf::GJFData ts_guess_job(const g16::log::LogJob& job,
                                           const g16::log::ProfilePoint& point,
                                           const std::string& checkpoint, const std::string& title,
                                           const g16::gjf::GJFData* template_job = nullptr,
                                           std::vector<std::string>* warnings = nullptr);

/// The job as Gaussian input text, ending with the blank line after which Gaussian stops
/// reading the molecule (or the last section).
VORM_EXPORT std::string gaussian_input_text(const g16::gjf::GJFData& job);

/// The word of the job's route that makes Gaussian read basis sets or pseudopotentials from
/// sections of the input (Gen, GenECP, ExtraBasis, Pseudo=Read, ...), as written; empty
/// without one. A job made from an output alone has no such sections, so they must be added.
VORM_EXPORT std::string basis_from_input_word(const g16::gjf::GJFData& job);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_TS_GUESS_HPP
