// XYZ frames and the library's model (core/model.hpp): the comment line's charge,
// multiplicity, energy and convergence values on one side; a geometry with charge and
// multiplicity, and a frame with energy and convergence (not a number where absent), on the
// other.
#ifndef VORM_XYZ_XYZ_FRAME_MODEL_HPP
#define VORM_XYZ_XYZ_FRAME_MODEL_HPP

#include "core/model.hpp"
#include "vorm_export.h"
#include "xyz/xyz_reader.hpp"

namespace vorm::xyz {

/// The frame in the model: its atoms (each symbol as vorm::elements_of_labels reads it, "6"
/// and "C12" as "C"; a label that names no element fails with its FormatError), the charge and
/// multiplicity when the comment line gave them, and its energy and convergence values where the
/// comment line gave them. The XYZ record cannot tell a missing energy from 0 when other values
/// were given: the energy is then 0.
VORM_EXPORT Frame to_frame(const XyzFrame& frame);

/// A model frame as an XYZ frame: its atoms, the charge and multiplicity when the geometry has
/// both, and when it has an energy the energy and convergence values with the comment line
/// the writer makes of them ("E=-382.308116734 MaxF=0.0012"); an empty comment otherwise.
VORM_EXPORT XyzFrame to_xyz_frame(const Frame& frame);

}  // namespace vorm::xyz

#endif  // VORM_XYZ_XYZ_FRAME_MODEL_HPP
