// Connectivity-aware atom editing of GJFEditor: bonds follow their atoms through every
// insertion, removal, move and reorder, and the bond text is written back into its extra
// input section after each change.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"

namespace vorm::g16::gjf {

namespace {

[[noreturn]] void fail(const std::string& message) { throw GJFParseException(message); }

/// The section text for `atom_count` atoms: one line per atom, joined by "\n" with no line
/// end after the last line. A job without atoms writes up to its highest bonded atom, and a
/// text naming an absurd atom number is refused there, before the job changes.
std::string section_text(const ConnectivitySection& connectivity, std::size_t atom_count) {
  const std::vector<std::string> lines = connectivity.to_lines_with_atom_count(atom_count);
  std::size_t total = 0;
  for (const std::string& line : lines) total += line.size() + 1;
  std::string text;
  text.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

/// Puts the bond text into the remembered section, or appends it as a new section and
/// remembers that one when the index no longer names a section.
void store_section_text(GJFData& data, std::string text) {
  const int index = data.connectivity_section_index;
  if (index >= 0 && static_cast<std::size_t>(index) < data.extra_inputs.size()) {
    data.extra_inputs[static_cast<std::size_t>(index)] = std::move(text);
    return;
  }
  data.extra_inputs.push_back(std::move(text));
  data.connectivity_section_index = static_cast<int>(data.extra_inputs.size() - 1);
}

/// Makes `next` the job's connectivity together with its text; the text is built first so
/// that a refused text leaves the job as it was.
void commit_connectivity(GJFData& data, ConnectivitySection next, std::size_t atom_count) {
  std::string text = section_text(next, atom_count);
  data.connectivity = std::move(next);
  store_section_text(data, std::move(text));
}

std::vector<std::string> split_section_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

void GJFEditor::parse_connectivity_from_section(int section_index) {
  if (section_index < 0 || static_cast<std::size_t>(section_index) >= data_.extra_inputs.size()) {
    fail("Invalid connectivity section index: " + std::to_string(section_index));
  }
  ConnectivitySection parsed;
  parsed.parse_from_lines(
      split_section_lines(data_.extra_inputs[static_cast<std::size_t>(section_index)]));
  // A section without a single bond is not taken for the connectivity: it may be any
  // other input section, and the remembered one stays.
  if (parsed.get_bond_count() == 0) return;
  data_.connectivity = std::move(parsed);
  data_.connectivity_section_index = section_index;
}

double GJFEditor::get_bond_order(std::size_t a, std::size_t b) const {
  return data_.connectivity ? data_.connectivity->get_bond_order(a, b) : 0.0;
}

std::vector<std::size_t> GJFEditor::get_connected_atoms(std::size_t atom) const {
  return data_.connectivity ? data_.connectivity->get_connected_atoms(atom)
                            : std::vector<std::size_t>();
}

std::size_t GJFEditor::get_bond_count() const {
  return data_.connectivity ? data_.connectivity->get_bond_count() : 0;
}

std::vector<Bond> GJFEditor::get_all_bonds() const {
  return data_.connectivity ? data_.connectivity->bonds : std::vector<Bond>();
}

void GJFEditor::set_bond_order(std::size_t a, std::size_t b, double order) {
  // The first bond of a job creates its connectivity, even for an order that removes
  // nothing, and the bond text then goes into a new section of its own.
  const bool created = !data_.connectivity;
  ConnectivitySection next = created ? ConnectivitySection() : *data_.connectivity;
  next.set_bond_order(a, b, order);
  std::string text = section_text(next, get_atom_count());
  if (created) data_.connectivity_section_index = -1;
  data_.connectivity = std::move(next);
  store_section_text(data_, std::move(text));
}

void GJFEditor::remove_bond(std::size_t a, std::size_t b) {
  if (!data_.connectivity) return;
  ConnectivitySection next = *data_.connectivity;
  next.remove_bond(a, b);
  commit_connectivity(data_, std::move(next), get_atom_count());
}

void GJFEditor::clear_connectivity() {
  if (!data_.connectivity) return;
  commit_connectivity(data_, ConnectivitySection(), get_atom_count());
}

void GJFEditor::add_atom_with_connectivity(const AtomCoord& atom, const BondList& bonds) {
  const std::size_t n = get_atom_count();
  if (!data_.connectivity) {
    add_atom(atom);
    return;
  }
  ConnectivitySection next = *data_.connectivity;
  for (const auto& [partner, order] : bonds) {
    // Only existing atoms can be partners; the new atom comes after all of them, so no
    // existing bond needs renumbering.
    if (partner < n && order > 0.0) next.set_bond_order(partner, n, order);
  }
  std::string text = section_text(next, n + 1);
  add_atom(atom);
  data_.connectivity = std::move(next);
  store_section_text(data_, std::move(text));
}

void GJFEditor::remove_atom_with_connectivity(std::size_t index) {
  validate_atom_index(index);
  if (!data_.connectivity) {
    remove_atom(index);
    return;
  }
  ConnectivitySection next = *data_.connectivity;
  next.remove_atom(index);
  std::string text = section_text(next, get_atom_count() - 1);
  remove_atom(index);
  data_.connectivity = std::move(next);
  store_section_text(data_, std::move(text));
}

void GJFEditor::move_atom_with_connectivity(std::size_t from, std::size_t to) {
  validate_atom_index(from);
  validate_atom_index(to);
  if (from == to) return;
  if (data_.connectivity) {
    ConnectivitySection next = *data_.connectivity;
    next.move_atom(from, to);
    commit_connectivity(data_, std::move(next), get_atom_count());
  }
  // Taking the atom out at `from` and inserting it at `to` of the shortened list is one
  // rotation of the range between the two positions.
  auto& atoms = data_.geometry.atoms;
  const auto f = atoms.begin() + static_cast<std::ptrdiff_t>(from);
  const auto t = atoms.begin() + static_cast<std::ptrdiff_t>(to);
  if (from < to) {
    std::rotate(f, f + 1, t + 1);
  } else {
    std::rotate(t, f, f + 1);
  }
  // The link atoms go with their atoms: the moved one to `to`, those between one step over.
  std::map<std::size_t, std::string>& links = data_.geometry.oniom_links;
  if (links.empty()) return;
  std::map<std::size_t, std::string> moved;
  for (auto it = links.begin(); it != links.end();) {
    auto node = links.extract(it++);
    std::size_t& index = node.key();
    if (index == from) {
      index = to;
    } else if (from < to && index > from && index <= to) {
      --index;
    } else if (to < from && index >= to && index < from) {
      ++index;
    }
    moved.insert(std::move(node));
  }
  links = std::move(moved);
}

void GJFEditor::reorder_atoms_with_connectivity(const std::vector<std::size_t>& new_order) {
  const std::size_t n = get_atom_count();
  if (new_order.size() != n) fail("New order size must match atom count");
  std::vector<bool> seen(n, false);
  for (const std::size_t old_index : new_order) {
    if (old_index >= n || seen[old_index]) fail("Invalid reorder sequence");
    seen[old_index] = true;
  }

  std::vector<std::size_t> old_to_new(n);
  for (std::size_t i = 0; i < n; ++i) old_to_new[new_order[i]] = i;

  // Everything that can fail is built before the job changes.
  std::optional<ConnectivitySection> next = data_.connectivity;
  std::string text;
  if (next) {
    for (Bond& bond : next->bonds) {
      // An index beyond the atom list names no atom that moves; it stays as it is.
      if (bond.atom1 < n) bond.atom1 = old_to_new[bond.atom1];
      if (bond.atom2 < n) bond.atom2 = old_to_new[bond.atom2];
      if (bond.atom2 < bond.atom1) std::swap(bond.atom1, bond.atom2);
    }
    text = section_text(*next, n);
  }
  auto& atoms = data_.geometry.atoms;
  std::vector<AtomCoord> reordered;
  reordered.reserve(n);

  for (const std::size_t old_index : new_order) reordered.push_back(std::move(atoms[old_index]));
  atoms = std::move(reordered);
  std::map<std::size_t, std::string>& links = data_.geometry.oniom_links;
  std::map<std::size_t, std::string> moved;
  for (auto it = links.begin(); it != links.end();) {
    auto node = links.extract(it++);
    // An entry past the atom list names no atom that moves; it stays as it is.
    if (node.key() < n) node.key() = old_to_new[node.key()];
    moved.insert(std::move(node));
  }
  links = std::move(moved);
  if (next) {
    data_.connectivity = std::move(next);
    store_section_text(data_, std::move(text));
  }
}

namespace {

/// Validates `indices` against `n` and marks them; the smallest index out of range is the
/// one reported, whatever order the caller listed them in.
std::vector<bool> mark_indices(const std::vector<std::size_t>& indices, std::size_t n) {
  bool any_invalid = false;
  std::size_t smallest_invalid = 0;
  for (const std::size_t index : indices) {
    if (index >= n && (!any_invalid || index < smallest_invalid)) {
      any_invalid = true;
      smallest_invalid = index;
    }
  }
  if (any_invalid) fail("Invalid atom index: " + std::to_string(smallest_invalid));
  std::vector<bool> marked(n, false);
  for (const std::size_t index : indices) marked[index] = true;
  return marked;
}

/// Old indices in their new order: the unmarked atoms and the marked ones each keep their
/// relative order, with the marked ones first or last.
std::vector<std::size_t> grouped_order(const std::vector<bool>& marked, bool marked_first) {
  const std::size_t n = marked.size();
  std::vector<std::size_t> order;
  order.reserve(n);
  for (int pass = 0; pass < 2; ++pass) {
    const bool take_marked = (pass == 0) == marked_first;
    for (std::size_t i = 0; i < n; ++i) {
      if (marked[i] == take_marked) order.push_back(i);
    }
  }
  return order;
}

}  // namespace

void GJFEditor::move_atoms_to_end(const std::vector<std::size_t>& indices) {
  if (indices.empty()) return;
  const std::vector<bool> marked = mark_indices(indices, get_atom_count());
  reorder_atoms_with_connectivity(grouped_order(marked, false));
}

void GJFEditor::move_atoms_to_beginning(const std::vector<std::size_t>& indices) {
  if (indices.empty()) return;
  const std::vector<bool> marked = mark_indices(indices, get_atom_count());
  reorder_atoms_with_connectivity(grouped_order(marked, true));
}

void GJFEditor::update_connectivity_section() {
  if (!data_.connectivity) return;
  store_section_text(data_, section_text(*data_.connectivity, get_atom_count()));
}

}  // namespace vorm::g16::gjf
