#include "scan/scan_preview.hpp"

#include <algorithm>  // for std::find, std::max, std::sort, std::unique
#include <cmath>      // for std::sqrt, std::isfinite, std::sin, std::cos, std::fabs
#include <cstddef>
#include <functional>  // for std::greater
#include <queue>
#include <stdexcept>
#include <utility>

#include "core/detail/number_text.hpp"
#include "core/detail/text_file.hpp"
#include "scan/request_error.hpp"

namespace vorm::scan {

namespace {

/// The largest preview trajectory written, in bytes: a longer one is a mistyped step count.
constexpr double kPreviewLimit = 1e9;

/// The most atoms the moves of one preview frame may carry and look at while finding them: a
/// tenth of a second's work or so, and at most 160 MB of plan.
constexpr std::size_t kPreviewMoveLimit = 10000000;

struct Vec {
  double x, y, z;
};

Vec position(const g16::log::Atom& atom) { return {atom.x, atom.y, atom.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(Vec a) { return std::sqrt(dot(a, a)); }

/// Whether a vector has a direction: a length above zero and finite parts.
bool has_direction(Vec a) {
  const double n = norm(a);
  return n > 0.0 && std::isfinite(n) && std::isfinite(a.x / n) && std::isfinite(a.y / n) &&
         std::isfinite(a.z / n);
}

/// One coordinate of the preview and the atoms its move takes along.
struct Placement {
  std::size_t coordinate = 0;
  std::vector<std::size_t> carried;  ///< 0-based; the first atom first
};

std::size_t index(int number) { return static_cast<std::size_t>(number - 1); }

/// The atoms a coordinate measures its first atom from (0-based): b, and c, d if it has them.
std::vector<std::size_t> anchors_of(const ResolvedCoordinate& coordinate) {
  std::vector<std::size_t> anchors;
  const auto numbers = spec_atoms(coordinate.spec);
  for (std::size_t i = 1; i < numbers.size(); ++i) anchors.push_back(index(numbers[i]));
  return anchors;
}

bool contains(const std::vector<std::size_t>& atoms, std::size_t atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

/// The order in which the coordinates of a frame are set, each with the atoms it carries.
/// The first atom of every coordinate hangs on its second atom (the one it is bonded to), so
/// a move takes along every atom hanging on the moved one, directly or through others, but
/// never the coordinate's own anchors. A coordinate is set only after every coordinate whose
/// move would shift one of its anchors, and after the coordinates written before it that
/// place the same atom; so when no atom is the first atom of two coordinates and no
/// coordinate waits on itself, every coordinate keeps the value it was given. Where they do
/// wait on each other, the order written decides. The atoms carried add up to the square of
/// the coordinates along a chain, so past kPreviewMoveLimit the plan is refused.
std::vector<Placement> preview_plan(const std::vector<ResolvedCoordinate>& coordinates) {
  const std::size_t n = coordinates.size();
  std::size_t atomCount = 0;
  for (const auto& g : coordinates) {
    for (const int number : spec_atoms(g.spec)) atomCount = std::max(atomCount, index(number) + 1);
  }
  std::vector<std::vector<std::size_t>> hangingOn(atomCount);  // atom -> first atoms bonded to it
  for (const auto& g : coordinates) {
    hangingOn[index(g.spec.atom_b)].push_back(index(g.spec.atom_a));
  }
  // An atom hangs on another once however many coordinates join them.
  for (auto& hanging : hangingOn) {
    std::sort(hanging.begin(), hanging.end());
    hanging.erase(std::unique(hanging.begin(), hanging.end()), hanging.end());
  }
  std::vector<Placement> moves(n);
  std::vector<std::vector<std::size_t>> carriedBy(atomCount);  // atom -> coordinates moving it
  std::vector<std::size_t> seenBy(atomCount, n);  // the coordinate whose walk last reached it
  std::size_t work = 0;
  for (std::size_t e = 0; e < n; ++e) {
    const auto anchors = anchors_of(coordinates[e]);
    auto& carried = moves[e].carried;
    moves[e].coordinate = e;
    carried.assign(1, index(coordinates[e].spec.atom_a));
    seenBy[carried.front()] = e;
    for (std::size_t k = 0; k < carried.size(); ++k) {
      const auto& hanging = hangingOn[carried[k]];
      work += 1 + hanging.size();
      if (work > kPreviewMoveLimit) {
        throw RequestError("The preview trajectory would move or look at atoms more than " +
                           std::to_string(kPreviewMoveLimit) +
                           " times a frame, the limit: each coordinate moves every atom hanging "
                           "on its first atom; use fewer coordinates or no preview");
      }
      for (const std::size_t a : hanging) {
        if (seenBy[a] == e || contains(anchors, a)) continue;
        seenBy[a] = e;
        carried.push_back(a);
      }
    }
    for (const std::size_t atom : carried) carriedBy[atom].push_back(e);
  }
  // What each coordinate waits on: the atoms among its anchors that other coordinates carry
  // (each settled once all of those are set) and the coordinate written last before it for its
  // first atom. Waiting on an atom rather than on each coordinate carrying it keeps the
  // waits as many as the anchors.
  std::vector<std::vector<std::size_t>> waitingOnAtom(atomCount);
  std::vector<std::size_t> unsettled(atomCount, 0);
  for (std::size_t atom = 0; atom < atomCount; ++atom) unsettled[atom] = carriedBy[atom].size();
  std::vector<std::vector<std::size_t>> waitingOn(n);
  std::vector<std::size_t> waits(n, 0);
  std::vector<std::size_t> lastPlacing(atomCount, n);  // first atom -> latest coordinate for it
  for (std::size_t e = 0; e < n; ++e) {
    // A coordinate never carries its own anchors, so each of these waits is on others.
    for (const std::size_t anchor : anchors_of(coordinates[e])) {
      if (carriedBy[anchor].empty()) continue;
      waitingOnAtom[anchor].push_back(e);
      ++waits[e];
    }
    std::size_t& previous = lastPlacing[index(coordinates[e].spec.atom_a)];
    if (previous != n) {
      waitingOn[previous].push_back(e);
      ++waits[e];
    }
    previous = e;
  }
  // The lowest-numbered coordinate that waits on nothing left goes next; in a ring of waits
  // the lowest-numbered one left breaks it.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t e = 0; e < n; ++e) {
    if (waits[e] == 0) ready.push(e);
  }
  std::vector<bool> done(n, false);
  const auto wait_less = [&](std::size_t e) {
    if (--waits[e] == 0 && !done[e]) ready.push(e);
  };
  std::size_t lowest = 0;
  std::vector<Placement> order;
  order.reserve(n);
  while (order.size() < n) {
    std::size_t next = 0;
    if (!ready.empty()) {
      next = ready.top();
      ready.pop();
      if (done[next]) continue;
    } else {
      while (done[lowest]) ++lowest;
      next = lowest;
    }
    done[next] = true;
    for (const std::size_t e : waitingOn[next]) wait_less(e);
    for (const std::size_t atom : moves[next].carried) {
      if (--unsettled[atom] > 0) continue;
      for (const std::size_t e : waitingOnAtom[atom]) wait_less(e);
    }
    order.push_back(std::move(moves[next]));
  }
  return order;
}

/// Turns the atoms about the axis through `origin` along the unit vector `axis` by `angle`
/// radians (right-handed).
void rotate(std::vector<g16::log::Atom>& frame, const std::vector<std::size_t>& atoms, Vec origin,
            Vec axis, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const std::size_t i : atoms) {
    const Vec v = position(frame[i]) - origin;
    const Vec turned = c * v + s * cross(axis, v) + (dot(axis, v) * (1.0 - c)) * axis;
    const Vec p = origin + turned;
    frame[i].x = p.x;
    frame[i].y = p.y;
    frame[i].z = p.z;
  }
}

/// Moves a bond's first atom along the bond to sit `value` from the second, taking its
/// carried atoms along by the same shift. The axis is the one in the frame; two atoms on one
/// spot fall back on the loaded structure's, and without either the atom stays put.
void set_bond(std::vector<g16::log::Atom>& frame, const std::vector<g16::log::Atom>& loaded,
              const ResolvedCoordinate& bond, const std::vector<std::size_t>& carried,
              double value) {
  const std::size_t ia = index(bond.spec.atom_a);
  const std::size_t ib = index(bond.spec.atom_b);
  Vec axis = position(frame[ib]) - position(frame[ia]);
  if (!has_direction(axis)) axis = position(loaded.at(ib)) - position(loaded.at(ia));
  if (!has_direction(axis)) return;
  const double length = norm(axis);
  const Vec unit = {axis.x / length, axis.y / length, axis.z / length};
  const Vec anchor = position(frame[ib]);
  const Vec placed = {anchor.x - value * unit.x, anchor.y - value * unit.y,
                      anchor.z - value * unit.z};
  const Vec shift = placed - position(frame[ia]);
  for (std::size_t k = 1; k < carried.size(); ++k) {
    frame[carried[k]].x += shift.x;
    frame[carried[k]].y += shift.y;
    frame[carried[k]].z += shift.z;
  }
  frame[ia].x = placed.x;
  frame[ia].y = placed.y;
  frame[ia].z = placed.z;
}

/// Turns an angle's first atom about the axis through b perpendicular to the plane a-b-c,
/// any perpendicular when the three are in line.
void set_angle(std::vector<g16::log::Atom>& frame, const ResolvedCoordinate& angle,
               const std::vector<std::size_t>& carried, double value) {
  const Vec a = position(frame[index(angle.spec.atom_a)]);
  const Vec b = position(frame[index(angle.spec.atom_b)]);
  const Vec c = position(frame[index(angle.spec.atom_c)]);
  const Vec arm = a - b;
  if (!has_direction(arm)) return;
  Vec axis = cross(arm, c - b);
  if (!has_direction(axis) || norm(axis) < 1e-12 * norm(arm) * norm(c - b)) {
    const Vec ax = {std::fabs(arm.x), std::fabs(arm.y), std::fabs(arm.z)};
    const Vec other = (ax.x <= ax.y && ax.x <= ax.z)   ? Vec{1.0, 0.0, 0.0}
                      : (ax.y <= ax.x && ax.y <= ax.z) ? Vec{0.0, 1.0, 0.0}
                                                       : Vec{0.0, 0.0, 1.0};
    axis = cross(arm, other);
  }
  // Turning a about a x (c - b) brings it towards c: a positive turn closes the angle.
  const double now = angle_degrees(frame[index(angle.spec.atom_a)], frame[index(angle.spec.atom_b)],
                                   frame[index(angle.spec.atom_c)]);
  rotate(frame, carried, b, (1.0 / norm(axis)) * axis, (now - value) / kRadianInDegrees);
}

/// Turns a dihedral's first atom about the b-c axis.
void set_dihedral(std::vector<g16::log::Atom>& frame, const ResolvedCoordinate& dihedral,
                  const std::vector<std::size_t>& carried, double value) {
  const g16::log::Atom& a = frame[index(dihedral.spec.atom_a)];
  const g16::log::Atom& b = frame[index(dihedral.spec.atom_b)];
  const g16::log::Atom& c = frame[index(dihedral.spec.atom_c)];
  const g16::log::Atom& d = frame[index(dihedral.spec.atom_d)];
  const Vec axis = position(c) - position(b);
  if (!has_direction(axis)) return;
  // Turning a right-handed about b -> c lowers the dihedral by the same amount.
  const double change = wrap_degrees(value - dihedral_degrees(a, b, c, d));
  rotate(frame, carried, position(b), (1.0 / norm(axis)) * axis, -change / kRadianInDegrees);
}

std::vector<g16::log::Atom> apply_plan(const std::vector<g16::log::Atom>& atoms,
                                       const std::vector<ResolvedCoordinate>& coordinates,
                                       const std::vector<Placement>& plan,
                                       const std::vector<double>& values) {
  std::vector<g16::log::Atom> frame = atoms;
  for (const auto& move : plan) {
    if (move.coordinate >= values.size()) continue;
    const auto& coordinate = coordinates[move.coordinate];
    const double value = values[move.coordinate];
    switch (coordinate.spec.kind) {
      case CoordinateKind::kBondLength:
        set_bond(frame, atoms, coordinate, move.carried, value);
        break;
      case CoordinateKind::kAngle:
        set_angle(frame, coordinate, move.carried, value);
        break;
      case CoordinateKind::kDihedral:
        set_dihedral(frame, coordinate, move.carried, value);
        break;
    }
  }
  return frame;
}

/// "%s %.8f %.8f %.8f\n": one atom line of the preview.
void append_atom_line(std::string& text, const g16::log::Atom& atom) {
  text += atom.symbol;
  for (const double coordinate : {atom.x, atom.y, atom.z}) {
    text += ' ';
    detail::append_fixed(text, coordinate, 8);
  }
  text += '\n';
}

/// Writes the values of the coordinates [begin, end) at point k of their axis into `values`:
/// the one at `scanned` moves in equal steps, every other one covers the same fraction of its
/// way, each counted along its way (a dihedral's end may lie beyond 180 degrees).
void axis_values(const std::vector<ResolvedCoordinate>& bonds, std::size_t scanned,
                 std::size_t begin, std::size_t end, int steps, int k,
                 std::vector<double>& values) {
  const auto& p = bonds.at(scanned);
  const double endP = scan_end(p);
  const double dP = p.current - endP;
  const double step = (endP - p.current) / steps;
  const double vP = static_cast<double>(k) * step + p.current;
  for (std::size_t i = begin; i < end; ++i) {
    if (i == scanned) {
      values[i] = vP;
      continue;
    }
    const auto& f = bonds[i];
    const double endF = scan_end(f);
    const double dF = f.current - endF;
    values[i] = endF + ((vP - endP) * dF) / dP;
  }
}

/// Throws unless `grid` names a second axis after the primary with steps of its own.
void check_grid(const std::vector<ResolvedCoordinate>& bonds, int primary, const GridAxis& grid) {
  if (grid.first <= static_cast<std::size_t>(primary) || grid.first >= bonds.size()) {
    throw RequestError("grid axis out of range", "grid");
  }
  if (grid.steps < 1) throw RequestError("grid_steps must be > 0", "grid_steps");
}

/// Every coordinate's atoms lie within `atoms`, so that frames may index them unchecked.
void check_atoms(const std::vector<g16::log::Atom>& atoms,
                 const std::vector<ResolvedCoordinate>& coordinates) {
  for (const auto& coordinate : coordinates) check_atom_numbers(coordinate.spec, atoms.size());
}

/// Calls `take(k, l, values, frame)` for each frame of the preview after the checks every
/// preview makes: k from 0 to `steps` on the first axis, l on a grid's second (0 without
/// one), in Gaussian's order (grid_place: the first axis's points at each point of the
/// second, forwards and back by turns), with the coordinates' values there and the atoms
/// moved to them.
template <class Take>
void each_preview_frame(const std::vector<g16::log::Atom>& atoms,
                        const std::vector<ResolvedCoordinate>& bonds, int steps, int primary,
                        const std::optional<GridAxis>& grid, Take take) {
  check_scan_request(bonds.size(), steps, primary);
  if (grid) check_grid(bonds, primary, *grid);
  check_atoms(atoms, bonds);
  const auto plan = preview_plan(bonds);
  const std::size_t first = grid ? grid->first : bonds.size();
  const int gridSteps = grid ? grid->steps : 0;
  std::vector<double> values(bonds.size());
  // Counted up to the steps inclusive without ever stepping past INT_MAX.
  for (int l = 0;; ++l) {
    if (grid) axis_values(bonds, first, first, bonds.size(), gridSteps, l, values);
    for (int n = 0;; ++n) {
      const int k = l % 2 == 0 ? n : steps - n;
      axis_values(bonds, static_cast<std::size_t>(primary), 0, first, steps, k, values);
      take(k, l, values, apply_plan(atoms, bonds, plan, values));
      if (n >= steps) break;
    }
    if (l >= gridSteps) break;
  }
}

}  // namespace

std::vector<double> preview_values(const std::vector<ResolvedCoordinate>& bonds, int primary,
                                   int steps, int k) {
  check_scan_request(bonds.size(), steps, primary);
  std::vector<double> values(bonds.size());
  axis_values(bonds, static_cast<std::size_t>(primary), 0, bonds.size(), steps, k, values);
  return values;
}

std::vector<double> grid_preview_values(const std::vector<ResolvedCoordinate>& bonds, int primary,
                                        int steps, const GridAxis& grid, int k, int l) {
  check_scan_request(bonds.size(), steps, primary);
  check_grid(bonds, primary, grid);
  std::vector<double> values(bonds.size());
  axis_values(bonds, static_cast<std::size_t>(primary), 0, grid.first, steps, k, values);
  axis_values(bonds, grid.first, grid.first, bonds.size(), grid.steps, l, values);
  return values;
}

std::vector<g16::log::Atom> preview_frame(const std::vector<g16::log::Atom>& atoms,
                                          const std::vector<ResolvedCoordinate>& bonds,
                                          const std::vector<double>& values) {
  check_atoms(atoms, bonds);
  return apply_plan(atoms, bonds, preview_plan(bonds), values);
}

double preview_size(const std::vector<g16::log::Atom>& atoms,
                    const std::vector<ResolvedCoordinate>& bonds, int steps,
                    const std::optional<GridAxis>& grid) {
  double frame = static_cast<double>(std::to_string(atoms.size()).size() + 1);
  frame += static_cast<double>(std::string("Kintrel debug step=/ mode=direct-gic\n").size() +
                               2 * std::to_string(steps).size());
  if (grid) {
    frame +=
        static_cast<double>(std::string(" grid=/").size() + 2 * std::to_string(grid->steps).size());
  }
  for (const auto& bond : bonds) {
    frame += static_cast<double>(
        bond.var_name.size() + 2 +
        std::max(compact_double(bond.current).size(), compact_double(bond.target).size()));
  }
  std::string line;
  for (const auto& atom : atoms) {
    line.clear();
    append_atom_line(line, atom);
    frame += static_cast<double>(line.size());
  }
  return frame * static_cast<double>(optimisation_count(steps, grid));
}

std::string preview_trajectory(const std::vector<g16::log::Atom>& atoms,
                               const std::vector<ResolvedCoordinate>& bonds, int steps, int primary,
                               const std::optional<GridAxis>& grid) {
  std::string text;
  const std::string count = std::to_string(atoms.size()) + "\n";
  const int gridSteps = grid ? grid->steps : 0;
  each_preview_frame(atoms, bonds, steps, primary, grid,
                     [&](int k, int l, const std::vector<double>& values,
                         const std::vector<g16::log::Atom>& frame) {
                       text += count;
                       text +=
                           "Kintrel debug step=" + std::to_string(k) + "/" + std::to_string(steps);
                       if (grid) {
                         text += " grid=" + std::to_string(l) + "/" + std::to_string(gridSteps);
                       }
                       for (std::size_t i = 0; i < bonds.size(); ++i) {
                         text += " " + bonds[i].var_name + "=" +
                                 compact_double(printed_value(bonds[i].spec.kind, values[i]));
                       }
                       text += " mode=direct-gic\n";
                       for (const auto& atom : frame) append_atom_line(text, atom);
                     });
  return text;
}

std::vector<std::vector<g16::log::Atom>> preview_frames(
    const std::vector<g16::log::Atom>& atoms, const std::vector<ResolvedCoordinate>& coordinates,
    int steps, int primary, const std::optional<GridAxis>& grid) {
  std::vector<std::vector<g16::log::Atom>> frames;
  each_preview_frame(
      atoms, coordinates, steps, primary, grid,
      [&frames](int, int, const std::vector<double>&, std::vector<g16::log::Atom> frame) {
        frames.push_back(std::move(frame));
      });
  return frames;
}

void check_preview_size(const std::vector<g16::log::Atom>& atoms,
                        const std::vector<ResolvedCoordinate>& coordinates, int steps,
                        const std::optional<GridAxis>& grid) {
  const double size = preview_size(atoms, coordinates, steps, grid);
  if (!(size > kPreviewLimit)) {
    check_atoms(atoms, coordinates);
    (void)preview_plan(coordinates);
    return;
  }
  std::string gigabytes;
  detail::append_fixed(gigabytes, size / 1e9, 1);
  throw RequestError("The preview trajectory would take about " + gigabytes + " GB (" +
                         std::to_string(optimisation_count(steps, grid)) +
                         " frames), more than the 1 GB limit; use fewer steps or no preview",
                     "steps");
}

void save_preview(const GicScan& scan, const std::string& path) {
  check_preview_size(scan.atoms, scan.coordinates, scan.steps, scan.grid);
  detail::write_text_file_or_throw(
      path, preview_trajectory(scan.atoms, scan.coordinates, scan.steps, scan.primary, scan.grid));
}

}  // namespace vorm::scan
