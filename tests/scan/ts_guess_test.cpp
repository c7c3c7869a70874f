// Programs that include the TS guess from where it was before the profile became the library's
// still find its names there, and they are the profile's.
#include "scan/ts_guess.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace g16log = vorm::g16::log;
namespace gjf = vorm::g16::gjf;

using PointsGuess = std::optional<std::size_t> (*)(const std::vector<g16log::ProfilePoint>&);
using JobFromPoint = gjf::GJFData (*)(const g16log::LogJob&, const g16log::ProfilePoint&,
                                      const std::string&, const std::string&, const gjf::GJFData*,
                                      std::vector<std::string>*);
using JobText = std::string (*)(const gjf::GJFData&);

}  // namespace

TEST(TsGuessHeader, KeepsTheNamesOfTheScanEngine) {
  EXPECT_EQ(static_cast<PointsGuess>(&vorm::scan::ts_guess_point),
            static_cast<PointsGuess>(&vorm::profile::ts_guess_point));
  EXPECT_EQ(static_cast<JobFromPoint>(&vorm::scan::ts_guess_job),
            static_cast<JobFromPoint>(&vorm::profile::ts_guess_job));
  EXPECT_EQ(static_cast<JobText>(&vorm::scan::gaussian_input_text),
            static_cast<JobText>(&vorm::profile::gaussian_input_text));
  EXPECT_EQ(static_cast<JobText>(&vorm::scan::basis_from_input_word),
            static_cast<JobText>(&vorm::profile::basis_from_input_word));
}
