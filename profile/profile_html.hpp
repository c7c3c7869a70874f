// The page of a profile that kintrel-profile and kintrel-preview write with --html and Python
// shows in a notebook: one HTML file that needs nothing else, with the plot, the molecule of
// the selected point and the table, linked. Its template, style and script are the files of
// profile/html/, built into the library with the vendored viewer.
#ifndef VORM_PROFILE_PROFILE_HTML_HPP
#define VORM_PROFILE_PROFILE_HTML_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "g16/log/log_reader.hpp"
#include "profile/grid.hpp"
#include "profile/profile.hpp"
#include "vorm_export.h"

namespace vorm::profile {

/// The page: the plot build_svg draws, or for a profile with a grid the map build_grid_svg
/// draws with `path` and its saddle (none without a path), each point clickable; no plot when
/// no point has a usable_energy (a planned scan's interpolated geometries), only the table of
/// points and coordinates; the molecule of the selected point in 3D (the vendored 3Dmol.js, or
/// a flat drawing where the browser has no WebGL) with its bonds (scan::kBondFactor times the
/// sum of scan::covalent_radii) and each column drawn as a labelled line between its atoms;
/// the table; arrow keys and a play button; the TS guess or the saddle marked; a button that
/// saves the path as build_xyz writes it (of a grid, the points of `path`). "#point=K" in the
/// address selects point K at load; once the point is drawn, <body> carries data-ready="1"
/// and data-point="K". Every text from the file is escaped, and the page's
/// Content-Security-Policy lets it load nothing and run only its own two scripts.
VORM_EXPORT std::string build_html(const g16::log::LogJob& job, const Profile& profile,
                                   std::optional<std::size_t> tsGuess,
                                   const GridPath* path = nullptr);

/// The same for points whose `frame` is an index into `frames` (an XYZ trajectory, xtb's path).
VORM_EXPORT std::string build_html(const std::vector<Frame>& frames, const Profile& profile,
                                   std::optional<std::size_t> tsGuess,
                                   const GridPath* path = nullptr);

/// The page inside an <iframe> whose srcdoc holds it, for a notebook's output (Jupyter shows
/// it without a server or an extension): the page keeps its policy, and the frame's sandbox
/// lets it run scripts and save its path, but not reach the notebook.
VORM_EXPORT std::string html_frame(const std::string& page);

}  // namespace vorm::profile

#endif  // VORM_PROFILE_PROFILE_HTML_HPP
