#include "g16/gjf/gjf_model.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"

namespace vorm::g16::gjf {

namespace {

/// The elements of the labels read last. A molecule of many atoms has few distinct labels,
/// so each is read by Gaussian's rules once in a while rather than once per atom; a label
/// that names no element is never kept, and fails each time with its own atom number.
class RecentLabels {
 public:
  const std::string* find(std::string_view label) const {
    for (std::size_t i = 0; i < used_; ++i) {
      if (entries_[i].label == label) return &entries_[i].element;
    }
    return nullptr;
  }
  void keep(std::string_view label, const std::string& element) {
    Entry& entry = entries_[next_];
    entry.label.assign(label);
    entry.element = element;
    next_ = (next_ + 1) % kSize;
    if (used_ < kSize) ++used_;
  }

 private:
  static constexpr std::size_t kSize = 8;
  struct Entry {
    std::string label;
    std::string element;
  };
  std::array<Entry, kSize> entries_;
  std::size_t next_ = 0;
  std::size_t used_ = 0;
};

}  // namespace

std::string element_of_label(std::string text) { return vorm::element_of_label(text); }

bool is_ghost_or_dummy(const std::string& element) { return vorm::is_ghost_or_dummy(element); }

Geometry to_geometry(const GJFData& job) {
  const std::vector<AtomCoord>& atoms = job.geometry.atoms;
  Geometry geometry;
  geometry.atoms.reserve(atoms.size());
  RecentLabels recent;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const AtomInfo& info = atoms[i].atom_info;
    // "He-Bq": the parser reads Bq where an MM type would stand.
    const bool ghost = info.atom_type && detail::equals_ignoring_case(*info.atom_type, "Bq");
    if (ghost) {
      geometry.atoms.push_back(
          {element_of_atom_label(info.element + "-Bq", i + 1), atoms[i].x, atoms[i].y, atoms[i].z});
      continue;
    }
    const std::string* known = recent.find(info.element);
    if (known == nullptr) {
      recent.keep(info.element, element_of_atom_label(info.element, i + 1));
      known = recent.find(info.element);
    }
    geometry.atoms.push_back({*known, atoms[i].x, atoms[i].y, atoms[i].z});
  }
  geometry.charge = job.geometry.charge;
  if (job.geometry.spin > 0) geometry.multiplicity = job.geometry.spin;
  return geometry;
}

}  // namespace vorm::g16::gjf
