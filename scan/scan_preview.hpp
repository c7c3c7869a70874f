// A geometric preview of a scan: one XYZ frame per scan point, with the scanned bonds,
// angles and dihedrals set to the values the GIC block prescribes there (no relaxation).
// What kintrel --debug-xyz writes.
#ifndef VORM_SCAN_SCAN_PREVIEW_HPP
#define VORM_SCAN_SCAN_PREVIEW_HPP

#include <optional>
#include <string>
#include <vector>

#include "g16/log/geometry.hpp"
#include "scan/gic_scan.hpp"
#include "vorm_export.h"

namespace vorm::scan {

/// Coordinate values at scan point k (0 to `steps`), one per coordinate in their order: the
/// primary moves in equal steps, every other one covers the same fraction of its way. A
/// dihedral's value is counted along its short way and may lie beyond 180 degrees.
VORM_EXPORT std::vector<double> preview_values(const std::vector<ResolvedCoordinate>& coordinates,
                                               int primary, int steps, int k);

/// Coordinate values at point (k, l) of a grid: the first axis's coordinates at point k of
/// their `steps` as preview_values gives them, the second axis's at point l of its steps.
/// Throws RequestError "grid axis out of range" (argument "grid") or "grid_steps must be > 0".
VORM_EXPORT std::vector<double> grid_preview_values(
    const std::vector<ResolvedCoordinate>& coordinates, int primary, int steps,
    const GridAxis& grid, int k, int l);

/// A copy of `atoms` in which each coordinate's first atom is moved to give it its value: a
/// bond's along the a-b axis, an angle's turned about the axis through b perpendicular to
/// the plane a-b-c, a dihedral's turned about the b-c axis. Atoms hanging on the moved atom
/// through the coordinates (each first atom hangs on the second) move with it, and a
/// coordinate is set after those that move its other atoms. So when no atom is the first
/// atom of two coordinates and none waits on itself through the others (for bonds alone:
/// no cycle), every coordinate ends at its value. A coordinate without an axis (two atoms
/// on one spot) leaves its atom where it is. Throws RequestError "The preview trajectory would
/// move or look at atoms more than 10000000 times a frame, ..." when finding and moving the
/// atoms each coordinate carries would take more than that (along a chain of bonds it grows
/// as the square of the chain's length).
VORM_EXPORT std::vector<g16::log::Atom> preview_frame(
    const std::vector<g16::log::Atom>& atoms, const std::vector<ResolvedCoordinate>& coordinates,
    const std::vector<double>& values);

/// About how many bytes preview_trajectory would return, counted from the loaded structure
/// without building any frame (coordinates that gain a digit on the way are not counted).
VORM_EXPORT double preview_size(const std::vector<g16::log::Atom>& atoms,
                                const std::vector<ResolvedCoordinate>& coordinates, int steps,
                                const std::optional<GridAxis>& grid = std::nullopt);

/// Throws std::runtime_error "The preview trajectory would take about X GB (N frames), more
/// than the 1 GB limit; use fewer steps or no preview" when preview_size passes 1e9 bytes:
/// a longer preview is a mistyped step count; else preview_frame's message when its moves
/// would carry too many atoms, or check_atom_numbers' for a coordinate outside `atoms`.
VORM_EXPORT void check_preview_size(const std::vector<g16::log::Atom>& atoms,
                                    const std::vector<ResolvedCoordinate>& coordinates, int steps,
                                    const std::optional<GridAxis>& grid = std::nullopt);

/// The whole multi-frame XYZ text, frames 0 to `steps`; each comment line names the step
/// and every coordinate's value there ("Kintrel debug step=1/10 RC1O2=1.3 mode=direct-gic").
/// A grid's has (steps + 1) x (grid steps + 1) frames in the order Gaussian runs them
/// (grid_place): the first axis's points at the second axis's first point, then back at its
/// next, and so on; each comment line names both ("Kintrel debug step=1/10 grid=0/4 RC1O2=2.39
/// RH3N4=3.498571 mode=direct-gic").
VORM_EXPORT std::string preview_trajectory(const std::vector<g16::log::Atom>& atoms,
                                           const std::vector<ResolvedCoordinate>& coordinates,
                                           int steps, int primary,
                                           const std::optional<GridAxis>& grid = std::nullopt);

/// The atoms of the same frames, in the same order, for what draws them (the page of the
/// planned scan); the same checks and errors as preview_trajectory. Call check_preview_size
/// first.
VORM_EXPORT std::vector<std::vector<g16::log::Atom>> preview_frames(
    const std::vector<g16::log::Atom>& atoms, const std::vector<ResolvedCoordinate>& coordinates,
    int steps, int primary, const std::optional<GridAxis>& grid = std::nullopt);

/// Writes the preview of `scan` to the file at `path`, replacing it, after
/// check_preview_size. Throws its message, or "Cannot create file: PATH" or "Cannot write
/// file: PATH".
VORM_EXPORT void save_preview(const GicScan& scan, const std::string& path);

}  // namespace vorm::scan

#endif  // VORM_SCAN_SCAN_PREVIEW_HPP
