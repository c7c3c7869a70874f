// The checks of a finished preview: what xtb's path does that the scan did not ask for.
#include <algorithm>  // for std::sort, std::max
#include <cmath>
#include <cstddef>
#include <numeric>  // for std::iota
#include <set>
#include <utility>

#include "core/detail/number_text.hpp"
#include "runner/xtb_scan.hpp"
#include "scan/gic_scan.hpp"

namespace vorm::runner {

namespace {

using scan::CoordinateKind;

/// Warnings of one kind past this many are counted, not listed: a structure that falls apart
/// would give one per atom pair and point.
constexpr std::size_t kListedPerKind = 20;

std::string fixed(double value, int decimals) {
  std::string text;
  detail::append_fixed(text, value, decimals);
  return text;
}

std::string atom_label(const std::vector<g16::log::Atom>& atoms, std::size_t index) {
  return atoms[index].symbol + std::to_string(index + 1);
}

/// "C1-F6", "H1-O2-O3": elements and numbers as written in the scan specification.
std::string coordinate_label(const std::vector<g16::log::Atom>& atoms, const scan::ScanSpec& spec) {
  std::string label;
  for (const int atom : scan::spec_atoms(spec)) {
    if (!label.empty()) label += "-";
    label += atom_label(atoms, static_cast<std::size_t>(atom - 1));
  }
  return label;
}

/// Warnings of one kind, the ones past kListedPerKind counted in a last line.
class Listing {
 public:
  explicit Listing(std::string what) : what_(std::move(what)) {}
  void add(std::string warning) {
    if (lines_.size() < kListedPerKind) {
      lines_.push_back(std::move(warning));
    } else {
      ++more_;
    }
  }
  void append_to(std::vector<std::string>& warnings) const {
    warnings.insert(warnings.end(), lines_.begin(), lines_.end());
    if (more_ > 0) warnings.push_back(std::to_string(more_) + " more " + what_ + " not listed");
  }

 private:
  std::string what_;
  std::vector<std::string> lines_;
  std::size_t more_ = 0;
};

using AtomPair = std::pair<std::size_t, std::size_t>;

double covalent_radius(const std::string& symbol) {
  const auto& radii = scan::covalent_radii();
  const auto found = radii.find(symbol);
  return found == radii.end() ? 0.0 : found->second;
}

/// Every pair of atoms closer than `reach` (Angstrom), with the distance: the atoms swept in
/// order of x, so only neighbours along x are measured.
std::vector<std::pair<AtomPair, double>> close_pairs(const std::vector<g16::log::Atom>& atoms,
                                                     double reach) {
  std::vector<std::size_t> order(atoms.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&atoms](std::size_t a, std::size_t b) { return atoms[a].x < atoms[b].x; });
  std::vector<std::pair<AtomPair, double>> pairs;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const g16::log::Atom& a = atoms[order[i]];
    for (std::size_t j = i + 1; j < order.size() && atoms[order[j]].x - a.x < reach; ++j) {
      const double d = scan::distance(a, atoms[order[j]]);
      if (d < reach) {
        pairs.push_back({{std::min(order[i], order[j]), std::max(order[i], order[j])}, d});
      }
    }
  }
  // In the order of the atoms, whatever the sweep's order.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

std::vector<std::string> check_xtb_points(const XtbJob& job,
                                          const std::vector<XtbScanPoint>& points) {
  const auto& atoms = job.atoms;
  Listing offTarget("coordinates off their targets");
  Listing bonds("bond changes");
  Listing contacts("close contacts");
  Listing jumps("energy jumps");

  // The pairs the scan itself joins or parts.
  std::set<AtomPair> scanned;
  for (const scan::ResolvedCoordinate& c : job.coordinates) {
    if (c.spec.kind != CoordinateKind::kBondLength) continue;
    const auto a = static_cast<std::size_t>(c.spec.atom_a - 1);
    const auto b = static_cast<std::size_t>(c.spec.atom_b - 1);
    scanned.insert({std::min(a, b), std::max(a, b)});
  }
  double largest = 0.0;
  for (const auto& atom : atoms) largest = std::max(largest, covalent_radius(atom.symbol));
  const double reach = std::max(kBondFactor * 2.0 * largest, kClosestApproach);
  const auto bonded = [&atoms](const AtomPair& pair, double d) {
    const double ra = covalent_radius(atoms[pair.first].symbol);
    const double rb = covalent_radius(atoms[pair.second].symbol);
    return ra > 0.0 && rb > 0.0 && d <= kBondFactor * (ra + rb);
  };

  // The point each one is compared with is the one xtb came from: the one before it on its
  // row, and for a row's first point the previous row's first, whose relaxed geometry the
  // row started from. The points are taken in that order, row by row (a grid's points are in
  // Gaussian's order, every other row backwards), keeping the bonds of the point before and
  // of the latest row's first.
  const std::size_t rowPoints = static_cast<std::size_t>(job.row_points());
  const auto position = [&](std::size_t k, std::size_t l) -> std::size_t {
    if (!job.grid) return k;
    return static_cast<std::size_t>(
        scan::grid_index({static_cast<int>(k), static_cast<int>(l)}, job.steps));
  };
  std::set<AtomPair> before;
  std::set<AtomPair> rowStart;
  for (std::size_t visit = 0; visit < points.size(); ++visit) {
    const std::size_t k = job.grid ? visit % rowPoints : visit;
    const std::size_t l = job.grid ? visit / rowPoints : 0;
    const std::size_t p = position(k, l);
    if (p >= points.size()) continue;
    const XtbScanPoint& point = points[p];
    if (point.failed) continue;
    const auto& geometry = point.frame.geometry.atoms;
    const std::string at = "point " + std::to_string(point.number) + ": ";
    const bool firstOfRow = job.grid && k == 0;
    const bool comparable = visit > 0 && (!firstOfRow || l > 0);
    const std::size_t previousAt = !comparable  ? 0
                                   : firstOfRow ? position(0, l - 1)
                                                : position(k - 1, l);
    const std::set<AtomPair>& bondsBefore = firstOfRow ? rowStart : before;

    for (std::size_t c = 0; c < job.coordinates.size() && c < point.values.size(); ++c) {
      const scan::ScanSpec& spec = job.coordinates[c].spec;
      const bool length = spec.kind == CoordinateKind::kBondLength;
      const double off = scan::coordinate_change(spec.kind, point.targets[c], point.values[c]);
      if (std::fabs(off) <= (length ? kLengthTolerance : kAngleTolerance)) continue;
      const int decimals = length ? 3 : 2;
      const std::string unit = length ? " Angstrom" : " degrees";
      offTarget.add(at + scan::kind_name(spec.kind) + " " + coordinate_label(atoms, spec) +
                    " reached " + fixed(point.values[c], decimals) + unit + ", " +
                    fixed(std::fabs(off), decimals) + unit + " from its target " +
                    fixed(point.targets[c], decimals));
    }

    std::set<AtomPair> now;
    std::vector<std::pair<AtomPair, double>> pairs = close_pairs(geometry, reach);
    for (const auto& [pair, d] : pairs) {
      if (d < kClosestApproach) {
        contacts.add(at + "atoms " + atom_label(atoms, pair.first) + " and " +
                     atom_label(atoms, pair.second) + " are " + fixed(d, 3) + " Angstrom apart");
      }
      if (bonded(pair, d) && scanned.count(pair) == 0) now.insert(pair);
    }
    if (comparable && previousAt < points.size() && !points[previousAt].failed) {
      const XtbScanPoint& last = points[previousAt];
      const auto& previous = last.frame.geometry.atoms;
      const std::string between =
          "points " + std::to_string(last.number) + " to " + std::to_string(point.number) + ": ";
      const auto lengths = [&](const AtomPair& pair) {
        return fixed(scan::distance(previous[pair.first], previous[pair.second]), 3) + " to " +
               fixed(scan::distance(geometry[pair.first], geometry[pair.second]), 3) + " Angstrom";
      };
      for (const AtomPair& pair : now) {
        if (bondsBefore.count(pair) == 0) {
          bonds.add(between + "a bond " + atom_label(atoms, pair.first) + "-" +
                    atom_label(atoms, pair.second) + " forms (" + lengths(pair) +
                    "), which the scan does not ask for");
        }
      }
      for (const AtomPair& pair : bondsBefore) {
        if (now.count(pair) == 0) {
          bonds.add(between + "the bond " + atom_label(atoms, pair.first) + "-" +
                    atom_label(atoms, pair.second) + " breaks (" + lengths(pair) +
                    "), which the scan does not ask for");
        }
      }
      const double change = (point.frame.energy - last.frame.energy) * kHartreeInKcalPerMol;
      if (std::fabs(change) > kEnergyJump) {
        jumps.add(between + "the energy changes by " + fixed(change, 2) + " kcal/mol");
      }
    }
    if (firstOfRow || visit == 0) rowStart = now;
    before = std::move(now);
  }

  std::vector<std::string> warnings;
  offTarget.append_to(warnings);
  bonds.append_to(warnings);
  contacts.append_to(warnings);
  jumps.append_to(warnings);
  return warnings;
}

}  // namespace vorm::runner
