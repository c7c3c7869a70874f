#include "xyz/xyz_frame_model.hpp"

#include <cmath>  // for std::isfinite, std::isnan
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "xyz/xyz_writer.hpp"

namespace vorm::xyz {

namespace {

/// The record keeps -1.0 for a convergence value that is absent; the model not a number.
double model_value(double value) {
  return value < 0.0 ? std::numeric_limits<double>::quiet_NaN() : value;
}

double record_value(double value) { return std::isnan(value) ? -1.0 : value; }

}  // namespace

Frame to_frame(const XyzFrame& frame) {
  Frame out;
  out.geometry = frame.geometry;
  std::vector<Atom>& atoms = out.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].symbol = element_of_atom_label(atoms[i].symbol, i + 1);
  }
  if (frame.hasChargeMultiplicity) {
    out.geometry.charge = frame.charge;
    out.geometry.multiplicity = frame.multiplicity;
  }
  const OptimizationInfo& info = frame.optInfo;
  if (info.hasData) {
    out.energy = info.energy;
    out.convergence.max_force = model_value(info.maxForce);
    out.convergence.rms_force = model_value(info.rmsForce);
    out.convergence.max_displacement = model_value(info.maxDisplacement);
    out.convergence.rms_displacement = model_value(info.rmsDisplacement);
  }
  return out;
}

XyzFrame to_xyz_frame(const Frame& frame) {
  XyzFrame out;
  out.geometry = frame.geometry;
  if (frame.geometry.charge && frame.geometry.multiplicity) {
    out.charge = *frame.geometry.charge;
    out.multiplicity = *frame.geometry.multiplicity;
    out.hasChargeMultiplicity = true;
  }
  if (std::isfinite(frame.energy)) {
    OptimizationInfo& info = out.optInfo;
    info.hasData = true;
    info.energy = frame.energy;
    info.maxForce = record_value(frame.convergence.max_force);
    info.rmsForce = record_value(frame.convergence.rms_force);
    info.maxDisplacement = record_value(frame.convergence.max_displacement);
    info.rmsDisplacement = record_value(frame.convergence.rms_displacement);
    out.comment = frameComment(out, false);
  }
  return out;
}

}  // namespace vorm::xyz
