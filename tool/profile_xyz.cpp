#include "tool/profile_xyz.hpp"

#include <cmath>  // for std::isfinite
#include <cstddef>

#include "core/detail/number_text.hpp"
#include "tool/profile_table.hpp"
#include "xyz/xyz_frame_model.hpp"
#include "xyz/xyz_writer.hpp"

namespace kintrel::profile {

namespace {

/// The text of every point, each frame in the model given by `frame_of(point)`.
template <class FrameOf>
std::string path_text(const Profile& profile, FrameOf frame_of) {
  std::string text;
  for (const Point& point : profile.points) {
    const vorm::xyz::XyzFrame xyzFrame = vorm::xyz::to_xyz_frame(frame_of(point));
    // The model leaves an energy that is no number off the line; the path says what it was.
    std::string comment;
    if (std::isfinite(point.energy)) {
      comment = vorm::xyz::frameComment(xyzFrame, false);
    } else {
      comment = "E=";
      vorm::detail::append_shortest(comment, point.energy);
    }
    comment += " point=" + std::to_string(point.number);
    comment += " converged=" + converged_text(point);
    for (std::size_t c = 0; c < profile.columns.size() && c < point.values.size(); ++c) {
      const Column& column = profile.columns[c];
      comment += " " + column.name + "=" + fixed(shown_value(column, point.values[c], 6), 6);
    }
    text += vorm::xyz::toXyzString(xyzFrame.geometry, comment);
  }
  return text;
}

}  // namespace

std::string build_xyz(const vorm::g16::log::LogJob& job, const Profile& profile) {
  return path_text(
      profile, [&job](const Point& point) { return vorm::g16::log::to_frame(job, point.frame); });
}

std::string build_xyz(const std::vector<vorm::Frame>& frames, const Profile& profile) {
  return path_text(profile, [&frames](const Point& point) { return frames.at(point.frame); });
}

}  // namespace kintrel::profile
