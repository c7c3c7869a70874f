// A geometric preview of a scan: one XYZ frame per scan point, with the scanned bonds,
// angles and dihedrals set to the values the GIC block prescribes there (no relaxation).
#ifndef VORM_TOOL_DEBUG_TRAJECTORY_HPP
#define VORM_TOOL_DEBUG_TRAJECTORY_HPP

#include <string>
#include <vector>

#include "tool/bond_scan.hpp"

namespace kintrel {

/// Coordinate values at scan point k (0 to `steps`), one per coordinate in their order: the
/// primary moves in equal steps, every other one covers the same fraction of its way. A
/// dihedral's value is counted along its short way and may lie beyond 180 degrees.
std::vector<double> computeDebugStepValues(const std::vector<BondScanInfo>& bonds, int primary,
                                           int steps, int k);

/// A copy of `atoms` in which each coordinate's first atom is moved to give it its value: a
/// bond's along the a-b axis, an angle's turned about the axis through b perpendicular to
/// the plane a-b-c, a dihedral's turned about the b-c axis. Atoms hanging on the moved atom
/// through the coordinates (each first atom hangs on the second) move with it, and a
/// coordinate is set after those that move its other atoms. So when no atom is the first
/// atom of two coordinates and none waits on itself through the others (for bonds alone:
/// no cycle), every coordinate ends at its value. A coordinate without an axis (two atoms
/// on one spot) leaves its atom where it is.
std::vector<AtomRec> applyDebugStep(const std::vector<AtomRec>& atoms,
                                    const std::vector<BondScanInfo>& bonds,
                                    const std::vector<double>& values);

/// About how many bytes buildDebugXYZ would return, counted from the loaded structure
/// without building any frame (coordinates that gain a digit on the way are not counted).
double debugXYZSize(const std::vector<AtomRec>& atoms, const std::vector<BondScanInfo>& bonds,
                    int steps);

/// The whole multi-frame XYZ text, frames 0 to `steps`.
std::string buildDebugXYZ(const std::vector<AtomRec>& atoms, const std::vector<BondScanInfo>& bonds,
                          int steps, int primary);

}  // namespace kintrel

#endif  // VORM_TOOL_DEBUG_TRAJECTORY_HPP
