// The scan specification parser fails only with a standard runtime error naming
// the fault; what it accepts names two to four different positive atoms, as many as its
// kind needs, and a target within the range of its kind: a finite positive length for a
// bond (or none), an angle strictly between 0 and 180 degrees, a dihedral in (-180, 180].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "scan/coordinates.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vorm::scan::ScanSpec spec;
  try {
    spec = vorm::scan::parse_scan_spec(text);
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).empty()) vorm_fuzz::finding("failure without a message");
    return 0;
  }
  const std::vector<int> atoms = vorm::scan::spec_atoms(spec);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    for (std::size_t j = i + 1; j < atoms.size(); ++j) {
      if (atoms[i] == atoms[j]) vorm_fuzz::finding("accepted a repeated atom", text);
    }
    if (atoms[i] < 1) vorm_fuzz::finding("accepted bad atoms", text);
  }
  using Kind = vorm::scan::CoordinateKind;
  const std::size_t wanted = spec.kind == Kind::kBondLength ? 2 : spec.kind == Kind::kAngle ? 3 : 4;
  if (atoms.size() != wanted) vorm_fuzz::finding("atoms do not match the kind", text);
  if (spec.kind != Kind::kBondLength && !spec.target) {
    vorm_fuzz::finding("accepted an angle or dihedral without target", text);
  }
  if (spec.target) {
    const double t = *spec.target;
    const bool good = spec.kind == Kind::kBondLength ? std::isfinite(t) && t > 0.0
                      : spec.kind == Kind::kAngle    ? t > 0.0 && t < 180.0
                                                     : t > -180.0 && t <= 180.0;
    if (!good) vorm_fuzz::finding("accepted bad target", text);
  }
  return 0;
}
