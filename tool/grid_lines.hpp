// What kintrel-profile and kintrel-preview print about a grid beside its table, and the
// lines that refuse or warn of a path: the same words from both programs.
#ifndef VORM_TOOL_GRID_LINES_HPP
#define VORM_TOOL_GRID_LINES_HPP

#include <optional>
#include <string>

#include "profile/grid.hpp"
#include "profile/profile.hpp"

namespace kintrel {

/// "grid: D1 (46 values) x D5 (46 values)", the line before a grid's table.
std::string grid_line(const vorm::profile::Grid& grid);

/// A point of a grid as the path and the saddle name it: "point 13 (3, 3)".
std::string grid_point(const vorm::profile::Point& point);

/// "No path from point 1 to point 25: points without an energy part them", for the refusal
/// of a file that needs the path; the ends as `from` and `to` give them, else the grid's first
/// and last point.
std::string no_path(const vorm::profile::Profile& profile, std::optional<int> from,
                    std::optional<int> to);

/// The lines after a grid's table: "path: 1 -> 9 -> 13 (2 moves)" and "saddle: point 13 (3,
/// 3), E Eh, X kcal/mol above point 1", or "path: none from point 1 to point 25 (points without
/// an energy part them)".
std::string path_lines(const vorm::profile::Profile& profile,
                       const std::optional<vorm::profile::GridPath>& path, std::optional<int> from,
                       std::optional<int> to);

/// The warning for the points an XYZ file leaves out, having no geometry in `file`: "points
/// 4, 5 and 9 have no geometry in PATH; the XYZ file leaves them out" (of a grid's path: "the
/// path's points ... the XYZ path leaves them out"; the first ten named, then how many more);
/// empty when every point has one.
std::string left_out(const vorm::profile::Profile& written, const std::string& file, bool grid);

}  // namespace kintrel

#endif  // VORM_TOOL_GRID_LINES_HPP
