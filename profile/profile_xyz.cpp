#include "profile/profile_xyz.hpp"

#include <cmath>  // for std::isfinite
#include <cstddef>

#include "core/detail/number_text.hpp"
#include "profile/profile_table.hpp"
#include "xyz/xyz_frame_model.hpp"
#include "xyz/xyz_writer.hpp"

namespace vorm::profile {

namespace {

/// The text of every point with a geometry, each frame in the model given by
/// `frame_of(index)`.
template <class FrameOf>
std::string path_text(const Profile& profile, FrameOf frame_of) {
  std::string text;
  for (const Point& point : profile.points) {
    if (!point.frame) continue;
    const xyz::XyzFrame xyzFrame = xyz::to_xyz_frame(frame_of(*point.frame));
    // The model leaves an energy that is no number off the line; the path says what it was.
    std::string comment;
    if (std::isfinite(point.energy)) {
      comment = xyz::frameComment(xyzFrame, false);
    } else {
      comment = "E=";
      detail::append_shortest(comment, point.energy);
    }
    comment += " point=" + std::to_string(point.number);
    comment += " converged=" + converged_text(point);
    for (std::size_t c = 0; c < profile.columns.size() && c < point.values.size(); ++c) {
      const Column& column = profile.columns[c];
      comment += " " + column.name + "=" + fixed(shown_value(column, point.values[c], 6), 6);
    }
    text += xyz::toXyzString(xyzFrame.geometry, comment);
  }
  return text;
}

}  // namespace

std::string build_xyz(const g16::log::LogJob& job, const Profile& profile) {
  return path_text(profile, [&job](std::size_t frame) { return g16::log::to_frame(job, frame); });
}

std::string build_xyz(const std::vector<Frame>& frames, const Profile& profile) {
  return path_text(profile, [&frames](std::size_t frame) { return frames.at(frame); });
}

}  // namespace vorm::profile
