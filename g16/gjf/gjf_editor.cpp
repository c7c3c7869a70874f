// Editing operations of GJFEditor on one job: atom properties, transforms, atom list,
// link 0 settings, route words, title, extra sections and queries.
#include "g16/gjf/gjf_editor.hpp"

#include <algorithm>
#include <cmath>  // for std::cos, std::sin
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"
#include "g16/gjf/gjf_data.hpp"

namespace vorm::g16::gjf {

namespace {

/// The first non-empty value under a key that reads "fragment" in any letter case.
std::optional<std::string> get_fragment_value(const AtomInfo& info) {
  for (const auto& [key, value] : info.params) {
    if (!value.empty() && detail::equals_ignoring_case(key, "fragment")) return value;
  }
  return std::nullopt;
}

/// Drops every spelling of the fragment key, then stores a non-empty tag as "Fragment".
void set_fragment_value(AtomInfo& info, const std::string& value) {
  for (auto it = info.params.begin(); it != info.params.end();) {
    if (detail::equals_ignoring_case(it->first, "fragment")) {
      it = info.params.erase(it);
    } else {
      ++it;
    }
  }
  if (!value.empty()) info.params["Fragment"] = value;
}

bool has_layer(const AtomCoord& atom, const std::string& layer) {
  return atom.oniom_layer.has_value() && *atom.oniom_layer == layer;
}

bool has_line_end(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

/// No Gaussian input holds a NUL byte, and the parser refuses one; what the editor writes
/// must read back.
void refuse_nul(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos) {
    throw GJFParseException(std::string("Invalid ") + what + ": a NUL byte");
  }
}

/// Whether some line of `text` (lines end at LF) is empty or blank; an empty text is one blank
/// line.
bool has_blank_line(std::string_view text) {
  while (true) {
    const std::size_t end = text.find('\n');
    if (detail::trim(text.substr(0, end)).empty()) return true;
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

GJFEditor::GJFEditor(GJFData data) : data_(std::move(data)) {}

void GJFEditor::validate_atom_index(std::size_t index) const {
  if (!is_valid_atom_index(index)) {
    throw GJFParseException("Invalid atom index: " + std::to_string(index));
  }
}

// --- freeze codes ---

void GJFEditor::set_freeze_all(int value) {
  for (AtomCoord& atom : data_.geometry.atoms) atom.freeze = value;
}

void GJFEditor::set_freeze_by_element(const std::string& element, int value) {
  for (AtomCoord& atom : data_.geometry.atoms) {
    if (atom.atom_info.element == element) atom.freeze = value;
  }
}

void GJFEditor::set_freeze_by_index(const std::vector<std::size_t>& indices, int value) {
  for (std::size_t index : indices) {
    if (is_valid_atom_index(index)) data_.geometry.atoms[index].freeze = value;
  }
}

void GJFEditor::set_freeze_by_selector(const AtomSelector& selector, int value) {
  auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (selector(atoms[i], i)) atoms[i].freeze = value;
  }
}

// --- ONIOM layers ---

void GJFEditor::set_oniom_layer_all(const std::string& layer) {
  for (AtomCoord& atom : data_.geometry.atoms) atom.oniom_layer = layer;
}

void GJFEditor::set_oniom_layer_by_element(const std::string& element, const std::string& layer) {
  for (AtomCoord& atom : data_.geometry.atoms) {
    if (atom.atom_info.element == element) atom.oniom_layer = layer;
  }
  ensure_oniom_completeness();
}

void GJFEditor::set_oniom_layer_by_index(const std::vector<std::size_t>& indices,
                                         const std::string& layer) {
  for (std::size_t index : indices) {
    if (is_valid_atom_index(index)) data_.geometry.atoms[index].oniom_layer = layer;
  }
  ensure_oniom_completeness();
}

void GJFEditor::set_oniom_layer_by_selector(const AtomSelector& selector,
                                            const std::string& layer) {
  auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (selector(atoms[i], i)) atoms[i].oniom_layer = layer;
  }
  ensure_oniom_completeness();
}

void GJFEditor::ensure_oniom_completeness() {
  if (!is_oniom_enabled()) return;
  for (AtomCoord& atom : data_.geometry.atoms) {
    if (!atom.oniom_layer.has_value() || atom.oniom_layer->empty()) atom.oniom_layer = "L";
  }
}

// --- fragment tags ---

void GJFEditor::set_fragment_all(const std::string& fragment) {
  for (AtomCoord& atom : data_.geometry.atoms) set_fragment_value(atom.atom_info, fragment);
}

void GJFEditor::set_fragment_by_element(const std::string& element, const std::string& fragment) {
  for (AtomCoord& atom : data_.geometry.atoms) {
    if (atom.atom_info.element == element) set_fragment_value(atom.atom_info, fragment);
  }
}

void GJFEditor::set_fragment_by_index(const std::vector<std::size_t>& indices,
                                      const std::string& fragment) {
  for (std::size_t index : indices) {
    if (is_valid_atom_index(index)) {
      set_fragment_value(data_.geometry.atoms[index].atom_info, fragment);
    }
  }
}

void GJFEditor::set_fragment_by_selector(const AtomSelector& selector,
                                         const std::string& fragment) {
  auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (selector(atoms[i], i)) set_fragment_value(atoms[i].atom_info, fragment);
  }
}

// --- geometry transforms ---

void GJFEditor::translate_atoms(const std::vector<std::size_t>& indices, double dx, double dy,
                                double dz) {
  for (std::size_t index : indices) {
    if (!is_valid_atom_index(index)) continue;
    AtomCoord& atom = data_.geometry.atoms[index];
    atom.x += dx;
    atom.y += dy;
    atom.z += dz;
  }
}

void GJFEditor::scale_coordinates(const std::vector<std::size_t>& indices, double factor) {
  for (std::size_t index : indices) {
    if (!is_valid_atom_index(index)) continue;
    AtomCoord& atom = data_.geometry.atoms[index];
    atom.x *= factor;
    atom.y *= factor;
    atom.z *= factor;
  }
}

void GJFEditor::rotate_atoms(const std::vector<std::size_t>& indices, double angle_x,
                             double angle_y, double angle_z) {
  const double cx = std::cos(angle_x);
  const double sx = std::sin(angle_x);
  const double cy = std::cos(angle_y);
  const double sy = std::sin(angle_y);
  const double cz = std::cos(angle_z);
  const double sz = std::sin(angle_z);
  for (std::size_t index : indices) {
    if (!is_valid_atom_index(index)) continue;
    AtomCoord& atom = data_.geometry.atoms[index];
    const double y1 = atom.y * cx - atom.z * sx;
    const double z1 = atom.y * sx + atom.z * cx;
    const double x2 = atom.x * cy + z1 * sy;
    const double z2 = -atom.x * sy + z1 * cy;
    const double x3 = x2 * cz - y1 * sz;
    const double y3 = x2 * sz + y1 * cz;
    atom.x = x3;
    atom.y = y3;
    atom.z = z2;
  }
}

// --- atom list ---

void GJFEditor::add_atom(const AtomCoord& atom) { data_.geometry.atoms.push_back(atom); }

void GJFEditor::remove_atom(std::size_t index) {
  validate_atom_index(index);
  auto& atoms = data_.geometry.atoms;
  atoms.erase(atoms.begin() + static_cast<std::ptrdiff_t>(index));
  // The link atoms of the atoms after it move down with them.
  std::map<std::size_t, std::string>& links = data_.geometry.oniom_links;
  links.erase(index);
  std::map<std::size_t, std::string> moved;
  for (auto it = links.upper_bound(index); it != links.end();) {
    auto node = links.extract(it++);
    --node.key();
    moved.insert(std::move(node));
  }
  links.merge(moved);
}

void GJFEditor::replace_atom(std::size_t index, const AtomCoord& atom) {
  validate_atom_index(index);
  data_.geometry.atoms[index] = atom;
  // The atom put in its place has no link atom, as a record does not carry one.
  data_.geometry.oniom_links.erase(index);
}

void GJFEditor::set_charge_and_spin(int charge, int spin) {
  data_.geometry.charge = charge;
  data_.geometry.spin = spin;
}

// --- link 0 settings ---

void GJFEditor::set_checkpoint_file(const std::string& path) {
  data_.control.checkpoint_file = path;
}
void GJFEditor::set_oldchk_file(const std::string& path) { data_.control.oldchk_file = path; }
void GJFEditor::remove_oldchk_file() { data_.control.oldchk_file.reset(); }
std::optional<std::string> GJFEditor::get_oldchk_file() const { return data_.control.oldchk_file; }
void GJFEditor::set_rwf_file(const std::string& path) { data_.control.rwf_file = path; }
void GJFEditor::remove_rwf_file() { data_.control.rwf_file.reset(); }
std::optional<std::string> GJFEditor::get_rwf_file() const { return data_.control.rwf_file; }
void GJFEditor::set_mem(const std::string& mem) { data_.control.mem = mem; }
void GJFEditor::remove_mem() { data_.control.mem.reset(); }
std::optional<std::string> GJFEditor::get_mem() const { return data_.control.mem; }
void GJFEditor::set_nproc(int nproc) { data_.control.nproc = nproc; }
void GJFEditor::remove_nproc() { data_.control.nproc.reset(); }
std::optional<int> GJFEditor::get_nproc() const { return data_.control.nproc; }
void GJFEditor::set_cpu(const std::string& cpu) { data_.control.cpu = cpu; }
void GJFEditor::remove_cpu() { data_.control.cpu.reset(); }
std::optional<std::string> GJFEditor::get_cpu() const { return data_.control.cpu; }

// --- route words ---

void GJFEditor::set_route_section(const std::vector<std::string>& words) {
  for (const std::string& word : words) refuse_nul(word, "route word");
  data_.control.route_section = words;
}

void GJFEditor::add_route_keyword(const std::string& word) {
  // A blank line ends the route; a word on a line of its own would be read after it.
  if (detail::trim(word).empty() || has_line_end(word)) {
    throw GJFParseException("Invalid route word: empty, blank or with a line end");
  }
  refuse_nul(word, "route word");
  data_.control.route_section.push_back(word);
}

void GJFEditor::remove_route_keyword(const std::string& word) {
  auto& words = data_.control.route_section;
  words.erase(std::remove(words.begin(), words.end(), word), words.end());
}

// --- title and extra input sections ---

void GJFEditor::set_title(const std::string& title) {
  // Gaussian ends the title at the first blank line and would read the rest as the charge
  // and the molecule; an empty title leaves no title section at all.
  if (has_blank_line(title)) {
    throw GJFParseException("Invalid title: empty, or with a blank line that would end it");
  }
  refuse_nul(title, "title");
  data_.title = title;
}

void GJFEditor::add_extra_input(const std::string& text) {
  refuse_nul(text, "extra input");
  data_.extra_inputs.push_back(text);
}

void GJFEditor::insert_extra_input(std::size_t index, const std::string& text) {
  auto& sections = data_.extra_inputs;
  if (index > sections.size()) {
    throw GJFParseException("Invalid extra input index: " + std::to_string(index));
  }
  refuse_nul(text, "extra input");
  sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(index), text);
  // The remembered bond section moved up with every section behind the new one.
  const int remembered = data_.connectivity_section_index;
  if (remembered >= 0 && static_cast<std::size_t>(remembered) >= index) {
    data_.connectivity_section_index = remembered + 1;
  }
}

void GJFEditor::remove_extra_input(std::size_t index) {
  auto& sections = data_.extra_inputs;
  if (index >= sections.size()) {
    throw GJFParseException("Invalid extra input index: " + std::to_string(index));
  }
  sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(index));
  const int remembered = data_.connectivity_section_index;
  if (remembered >= 0 && static_cast<std::size_t>(remembered) == index) {
    data_.connectivity_section_index = -1;
  } else if (remembered >= 0 && static_cast<std::size_t>(remembered) > index) {
    data_.connectivity_section_index = remembered - 1;
  }
}

void GJFEditor::set_extra_inputs(const std::vector<std::string>& sections) {
  for (const std::string& section : sections) refuse_nul(section, "extra input");
  data_.extra_inputs = sections;
  // As after clear_extra_inputs: an index past the new list names no section, and keeping it
  // would let the next bond change overwrite a section the caller adds later. An index that
  // still names a section stays, since the caller may have kept the bond section in place.
  const int remembered = data_.connectivity_section_index;
  if (remembered >= 0 && static_cast<std::size_t>(remembered) >= sections.size()) {
    data_.connectivity_section_index = -1;
  }
}

void GJFEditor::clear_extra_inputs() {
  data_.extra_inputs.clear();
  // The remembered index named a section that is gone; keeping it would let the next bond
  // change overwrite whatever section the caller adds later.
  data_.connectivity_section_index = -1;
}

// --- queries ---

std::vector<std::string> GJFEditor::get_unique_elements() const {
  std::set<std::string> unique;
  for (const AtomCoord& atom : data_.geometry.atoms) unique.insert(atom.atom_info.element);
  return {unique.begin(), unique.end()};
}

std::vector<std::string> GJFEditor::get_unique_oniom_layers() const {
  std::set<std::string> unique;
  for (const AtomCoord& atom : data_.geometry.atoms) {
    if (atom.oniom_layer.has_value()) unique.insert(*atom.oniom_layer);
  }
  return {unique.begin(), unique.end()};
}

std::vector<int> GJFEditor::get_unique_freeze_values() const {
  std::set<int> unique;
  for (const AtomCoord& atom : data_.geometry.atoms) {
    if (atom.freeze.has_value()) unique.insert(*atom.freeze);
  }
  return {unique.begin(), unique.end()};
}

std::vector<std::string> GJFEditor::get_unique_fragments() const {
  std::set<std::string> unique;
  for (const AtomCoord& atom : data_.geometry.atoms) {
    if (auto tag = get_fragment_value(atom.atom_info)) unique.insert(std::move(*tag));
  }
  return {unique.begin(), unique.end()};
}

std::optional<std::string> GJFEditor::get_fragment(std::size_t index) const {
  validate_atom_index(index);
  return get_fragment_value(data_.geometry.atoms[index].atom_info);
}

std::size_t GJFEditor::count_atoms_by_element(const std::string& element) const {
  const auto& atoms = data_.geometry.atoms;
  return static_cast<std::size_t>(
      std::count_if(atoms.begin(), atoms.end(),
                    [&](const AtomCoord& atom) { return atom.atom_info.element == element; }));
}

std::size_t GJFEditor::count_atoms_by_oniom_layer(const std::string& layer) const {
  const auto& atoms = data_.geometry.atoms;
  return static_cast<std::size_t>(std::count_if(
      atoms.begin(), atoms.end(), [&](const AtomCoord& atom) { return has_layer(atom, layer); }));
}

std::size_t GJFEditor::count_atoms_by_fragment(const std::string& fragment) const {
  const auto& atoms = data_.geometry.atoms;
  return static_cast<std::size_t>(
      std::count_if(atoms.begin(), atoms.end(), [&](const AtomCoord& atom) {
        const auto tag = get_fragment_value(atom.atom_info);
        return tag.has_value() && *tag == fragment;
      }));
}

std::size_t GJFEditor::count_frozen_atoms() const {
  const auto& atoms = data_.geometry.atoms;
  return static_cast<std::size_t>(std::count_if(
      atoms.begin(), atoms.end(),
      [](const AtomCoord& atom) { return atom.freeze.has_value() && *atom.freeze != 0; }));
}

bool GJFEditor::is_oniom_enabled() const {
  const auto& atoms = data_.geometry.atoms;
  return std::any_of(atoms.begin(), atoms.end(), [](const AtomCoord& atom) {
    return atom.oniom_layer.has_value() && !atom.oniom_layer->empty();
  });
}

std::map<std::string, std::size_t> GJFEditor::get_oniom_layer_counts() const {
  std::map<std::string, std::size_t> counts;
  for (const AtomCoord& atom : data_.geometry.atoms) {
    if (atom.oniom_layer.has_value() && !atom.oniom_layer->empty()) ++counts[*atom.oniom_layer];
  }
  return counts;
}

std::string GJFEditor::format_index_ranges(const std::vector<std::size_t>& indices) const {
  if (indices.empty()) return {};
  std::vector<std::size_t> sorted = indices;
  std::sort(sorted.begin(), sorted.end());

  std::string text;
  auto write_run = [&text](std::size_t first, std::size_t last) {
    if (!text.empty()) text += ',';
    text += std::to_string(first + 1);
    if (last == first + 1) {
      text += ',';
      text += std::to_string(last + 1);
    } else if (last > first + 1) {
      text += '-';
      text += std::to_string(last + 1);
    }
  };
  std::size_t first = sorted[0];
  std::size_t last = sorted[0];
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // A repeated value closes the run, so "3,3" keeps both copies visible.
    if (sorted[i] == last + 1) {
      last = sorted[i];
    } else {
      write_run(first, last);
      first = last = sorted[i];
    }
  }
  write_run(first, last);
  return text;
}

std::string GJFEditor::get_atoms_by_oniom_layer(const std::string& layer) const {
  std::vector<std::size_t> indices;
  const auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (has_layer(atoms[i], layer)) indices.push_back(i);
  }
  return format_index_ranges(indices);
}

std::string GJFEditor::get_atoms_by_fragment(const std::string& fragment) const {
  std::vector<std::size_t> indices;
  const auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const auto tag = get_fragment_value(atoms[i].atom_info);
    if (tag.has_value() && *tag == fragment) indices.push_back(i);
  }
  return format_index_ranges(indices);
}

std::string GJFEditor::get_frozen_atoms() const {
  std::vector<std::size_t> indices;
  const auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (atoms[i].freeze.has_value() && *atoms[i].freeze != 0) indices.push_back(i);
  }
  return format_index_ranges(indices);
}

std::string GJFEditor::get_atoms_by_freeze_value(int value) const {
  std::vector<std::size_t> indices;
  const auto& atoms = data_.geometry.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (atoms[i].freeze.has_value() && *atoms[i].freeze == value) indices.push_back(i);
  }
  return format_index_ranges(indices);
}

}  // namespace vorm::g16::gjf
