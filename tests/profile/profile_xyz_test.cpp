// The points of a profile as an XYZ path, read back by the library's reader.
#include "profile/profile_xyz.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/profile_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace profile = vorm::profile;
using vorm_test::profileOf;
using vorm_test::readLogFixture;

const char kH2o2Relaxed[] = "tests/fixtures/profile/h2o2_scan_relaxed.log";

}  // namespace

TEST(ProfileXyz, PathReadsBackWithEnergiesAndGeometries) {
  const auto job = readLogFixture(kH2o2Relaxed).jobs.at(0);
  // The "1-3" coordinate is the one the comments name RO1H3, as the check on the fifth frame
  // shows.
  const auto p = profileOf(job, {"1-3"});
  const std::string text = profile::build_xyz(job, p);
  const auto result = vorm::xyz::parseString(text, {});
  ASSERT_TRUE(result.is_valid());
  // There is one frame per profile point, in the same order, so frame k is checked against point
  // k.
  ASSERT_EQ(result.frames.size(), p.points.size());
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& frame = result.frames[k];
    // Each point keeps the index of the log frame it came from; value() throws if a point has
    // none.
    const auto& logFrame = job.frames[p.points[k].frame.value()];
    ASSERT_TRUE(frame.optInfo.hasData);
    EXPECT_EQ(frame.optInfo.energy, p.points[k].energy);  // exactly, not to 7 digits
    // Force and displacement come from the log frame's convergence data, not from the point, and
    // must survive the text round trip unchanged.
    EXPECT_EQ(frame.optInfo.maxForce, logFrame.convergence->max_force.value);
    EXPECT_EQ(frame.optInfo.rmsDisplacement, logFrame.convergence->rms_displacement.value);
    const auto& atoms = frame.geometry.getAtoms();
    ASSERT_EQ(atoms.size(), 4u);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(atoms[i].symbol, job.elements[i]);
      EXPECT_EQ(atoms[i].x, logFrame.positions[i][0]);
      EXPECT_EQ(atoms[i].y, logFrame.positions[i][1]);
      EXPECT_EQ(atoms[i].z, logFrame.positions[i][2]);
    }
    // The written path carries no charge and multiplicity for the reader to find.
    EXPECT_FALSE(frame.hasChargeMultiplicity);
  }
  // Index 4 is the fifth point, because the comment counts points from 1.
  EXPECT_THAT(result.frames[4].comment,
              ::testing::EndsWith(" point=5 converged=no RO1H3=0.967000"));
  EXPECT_THAT(result.frames[0].comment, ::testing::StartsWith("E=-151.14008500443 MaxF=0.00012 "));
}
