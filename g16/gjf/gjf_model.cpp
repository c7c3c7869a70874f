#include "g16/gjf/gjf_model.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"

namespace vorm::g16::gjf {

std::string element_of_label(std::string text) { return vorm::element_of_label(text); }

bool is_ghost_or_dummy(const std::string& element) { return vorm::is_ghost_or_dummy(element); }

Geometry to_geometry(const GJFData& job) {
  const std::vector<AtomCoord>& atoms = job.geometry.atoms;
  Geometry geometry;
  geometry.atoms.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const AtomInfo& info = atoms[i].atom_info;
    // "He-Bq": the parser reads Bq where an MM type would stand.
    const bool ghost = info.atom_type && detail::equals_ignoring_case(*info.atom_type, "Bq");
    geometry.atoms.push_back({ghost ? element_of_atom_label(info.element + "-Bq", i + 1)
                                    : element_of_atom_label(info.element, i + 1),
                              atoms[i].x, atoms[i].y, atoms[i].z});
  }
  geometry.charge = job.geometry.charge;
  if (job.geometry.spin > 0) geometry.multiplicity = job.geometry.spin;
  return geometry;
}

}  // namespace vorm::g16::gjf
