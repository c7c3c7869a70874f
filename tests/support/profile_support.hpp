// The profile kintrel-profile builds for a job of one of the test outputs, for the tests of
// the profile and of what is written from it.
#ifndef VORM_TESTS_SUPPORT_PROFILE_SUPPORT_HPP
#define VORM_TESTS_SUPPORT_PROFILE_SUPPORT_HPP

#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/profile.hpp"
#include "support/test_support.hpp"

namespace vorm_test {

inline vorm::g16::log::LogData readLogFixture(const std::string& relative) {
  return vorm::g16::log::parse_log_file(sourcePath(relative));
}

/// The profile kintrel-profile prints for a job, as its driver builds it.
inline vorm::profile::Profile profileOf(
    const vorm::g16::log::LogJob& job, const std::vector<std::string>& specs,
    vorm::profile::Reference reference = vorm::profile::Reference::kFirst) {
  namespace profile = vorm::profile;
  profile::Profile p;
  p.name = "scan.log";
  p.points = profile::select_points(job);
  p.columns = specs.empty() ? profile::scan_columns(job) : profile::spec_columns(specs, job);
  profile::measure(job, p.columns, p.points);
  p.relative = profile::relative_energies(p.points, reference);
  return p;
}

}  // namespace vorm_test

#endif  // VORM_TESTS_SUPPORT_PROFILE_SUPPORT_HPP
