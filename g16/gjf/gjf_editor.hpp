// In-memory editors of one Gaussian 16 job and of a file of several jobs joined by --Link1--
// lines, and the writer of Gaussian input text.
#ifndef VORM_G16_GJF_GJF_EDITOR_HPP
#define VORM_G16_GJF_GJF_EDITOR_HPP

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "vorm_export.h"

namespace vorm::g16::gjf {

/// Takes the text of a job or file in pieces, in order (write_gjf).
using TextSink = std::function<void(std::string_view)>;

/// Owns one GJFData and edits it in place; every change is visible at once through
/// get_data(). Atom indices are 0-based positions in geometry.atoms. Failures throw
/// GJFParseException before anything changes.
class VORM_EXPORT GJFEditor {
 public:
  /// Chooses the atoms touched by the *_by_selector setters; called once per atom.
  using AtomSelector = std::function<bool(const AtomCoord& atom, std::size_t index)>;
  /// Bonds of a new atom: (partner index, bond order).
  using BondList = std::vector<std::pair<std::size_t, double>>;

  explicit GJFEditor(GJFData data);

  // --- construction and access ---
  const GJFData& get_data() const { return data_; }
  GJFData& get_data() { return data_; }
  std::size_t get_atom_count() const { return data_.geometry.atoms.size(); }
  bool is_valid_atom_index(std::size_t index) const { return index < get_atom_count(); }
  /// Throws "Invalid atom index: N" unless `index` names an atom.
  void validate_atom_index(std::size_t index) const;

  // --- freeze codes ---
  void set_freeze_all(int value);
  void set_freeze_by_element(const std::string& element, int value);
  /// Invalid indices are skipped without error.
  void set_freeze_by_index(const std::vector<std::size_t>& indices, int value);
  void set_freeze_by_selector(const AtomSelector& selector, int value);

  // --- ONIOM layers (all but set_oniom_layer_all end with ensure_oniom_completeness) ---
  void set_oniom_layer_all(const std::string& layer);
  void set_oniom_layer_by_element(const std::string& element, const std::string& layer);
  void set_oniom_layer_by_index(const std::vector<std::size_t>& indices, const std::string& layer);
  void set_oniom_layer_by_selector(const AtomSelector& selector, const std::string& layer);
  /// Once any atom has a non-empty layer, puts every atom without one into "L".
  void ensure_oniom_completeness();

  // --- fragment tags (an empty tag removes the tag) ---
  void set_fragment_all(const std::string& fragment);
  void set_fragment_by_element(const std::string& element, const std::string& fragment);
  void set_fragment_by_index(const std::vector<std::size_t>& indices, const std::string& fragment);
  void set_fragment_by_selector(const AtomSelector& selector, const std::string& fragment);

  // --- geometry transforms (about the origin; invalid indices are skipped) ---
  void translate_atoms(const std::vector<std::size_t>& indices, double dx, double dy, double dz);
  void scale_coordinates(const std::vector<std::size_t>& indices, double factor);
  /// Rotates about x, then y, then z; angles in radians.
  void rotate_atoms(const std::vector<std::size_t>& indices, double angle_x, double angle_y,
                    double angle_z);

  // --- atom list (bonds are not touched; see the *_with_connectivity members) ---
  void add_atom(const AtomCoord& atom);
  void remove_atom(std::size_t index);
  void replace_atom(std::size_t index, const AtomCoord& atom);

  // --- charge and multiplicity ---
  void set_charge_and_spin(int charge, int spin);

  // --- link 0 settings ---
  // A setter changes the value of the line that named the field, where it stands and as its
  // keyword was spelled; a field no line named is written after the lines read. A remover
  // drops the line.
  void set_checkpoint_file(const std::string& path);
  void set_oldchk_file(const std::string& path);
  void remove_oldchk_file();
  std::optional<std::string> get_oldchk_file() const;
  void set_rwf_file(const std::string& path);
  void remove_rwf_file();
  std::optional<std::string> get_rwf_file() const;
  void set_mem(const std::string& mem);
  void remove_mem();
  std::optional<std::string> get_mem() const;
  void set_nproc(int nproc);
  void remove_nproc();
  std::optional<int> get_nproc() const;
  void set_cpu(const std::string& cpu);
  void remove_cpu();
  std::optional<std::string> get_cpu() const;
  /// The link 0 lines as to_gjf_string() writes them, in order ("%NoSave", "%chk=a.chk").
  std::vector<std::string> get_link0_lines() const;

  // --- route words (the classified route is not refreshed) ---
  /// Throws GJFParseException "Invalid route word: a NUL byte" for a word that holds one.
  void set_route_section(const std::vector<std::string>& words);
  /// Throws GJFParseException "Invalid route word: empty, blank or with a line end" (or "a
  /// NUL byte").
  void add_route_keyword(const std::string& word);
  /// Erases every word equal to `word`.
  void remove_route_keyword(const std::string& word);

  // --- title and extra input sections ---
  /// One or more lines joined by "\n". Throws GJFParseException "Invalid title: empty, or
  /// with a blank line that would end it" (or "Invalid title: a NUL byte").
  void set_title(const std::string& title);
  /// The section functions refuse a text with a NUL byte ("Invalid extra input: a NUL byte"):
  /// no Gaussian input holds one, and the parser refuses it.
  void add_extra_input(const std::string& text);
  /// Inserts a section so that it becomes section `index` (the section count appends); a
  /// remembered connectivity section at or after `index` keeps being remembered.
  void insert_extra_input(std::size_t index, const std::string& text);
  /// Removes section `index`; the ones after it move down. Removing the remembered
  /// connectivity section forgets it (the bonds stay, and the next bond change writes them
  /// as a new last section).
  void remove_extra_input(std::size_t index);
  /// Forgets which section held the bonds when that index is past the new list.
  void set_extra_inputs(const std::vector<std::string>& sections);
  /// Also forgets which section held the bonds.
  void clear_extra_inputs();

  // --- queries ---
  std::vector<std::string> get_unique_elements() const;
  std::vector<std::string> get_unique_oniom_layers() const;
  std::vector<int> get_unique_freeze_values() const;
  std::vector<std::string> get_unique_fragments() const;
  std::optional<std::string> get_fragment(std::size_t index) const;
  std::size_t count_atoms_by_element(const std::string& element) const;
  std::size_t count_atoms_by_oniom_layer(const std::string& layer) const;
  std::size_t count_atoms_by_fragment(const std::string& fragment) const;
  /// Atoms whose freeze code is present and not 0.
  std::size_t count_frozen_atoms() const;
  bool is_oniom_enabled() const;
  std::map<std::string, std::size_t> get_oniom_layer_counts() const;
  /// Compact 1-based text of 0-based indices: {4, 0, 1, 2, 6, 7} gives "1-3,5,7,8".
  std::string format_index_ranges(const std::vector<std::size_t>& indices) const;
  std::string get_atoms_by_oniom_layer(const std::string& layer) const;
  std::string get_atoms_by_fragment(const std::string& fragment) const;
  std::string get_frozen_atoms() const;
  std::string get_atoms_by_freeze_value(int value) const;

  // --- Gaussian input text ---
  /// The job as Gaussian input text, every line ended by "\n".
  std::string to_gjf_string() const;
  /// The text of to_gjf_string(), handed to `write` in blocks of about 64 KiB, in order: a
  /// job of a million atoms is written without its text ever being whole in memory.
  void write_gjf(const TextSink& write) const;
  /// Replaces the file at `path` with to_gjf_string().
  void save_to_file(const std::string& path) const;

  // --- classified route keywords ---
  void parse_keywords(const std::string& yaml_path);
  bool has_parsed_keywords() const;
  ParsedKeywords get_parsed_keywords() const;
  std::string get_method() const;
  std::string get_basis_set() const;
  std::string get_output_mode() const;
  bool has_keyword(const std::string& name) const;
  std::vector<KeywordInfo> get_keywords_by_name(const std::string& name) const;
  std::vector<KeywordInfo> get_keywords_by_category(const std::string& category) const;
  std::optional<std::string> get_keyword_variable(const std::string& name,
                                                  const std::string& variable) const;
  void set_method(const std::string& method);
  void set_basis_set(const std::string& basis_set);
  void set_output_mode(const std::string& mode);
  void add_keyword(const std::string& name);
  void add_keyword_with_variables(const std::string& name,
                                  const std::map<std::string, std::string>& variables);
  void remove_keyword_by_name(const std::string& name);
  void set_keyword_variable(const std::string& name, const std::string& variable,
                            const std::string& value);
  void update_route_from_parsed_keywords();

  // --- connectivity-aware atom editing ---
  void parse_connectivity_from_section(int section_index);
  double get_bond_order(std::size_t a, std::size_t b) const;
  std::vector<std::size_t> get_connected_atoms(std::size_t atom) const;
  std::size_t get_bond_count() const;
  std::vector<Bond> get_all_bonds() const;
  void set_bond_order(std::size_t a, std::size_t b, double order);
  void remove_bond(std::size_t a, std::size_t b);
  void clear_connectivity();
  void add_atom_with_connectivity(const AtomCoord& atom, const BondList& bonds);
  void remove_atom_with_connectivity(std::size_t index);
  void move_atom_with_connectivity(std::size_t from, std::size_t to);
  void reorder_atoms_with_connectivity(const std::vector<std::size_t>& new_order);
  void move_atoms_to_end(const std::vector<std::size_t>& indices);
  void move_atoms_to_beginning(const std::vector<std::size_t>& indices);
  void update_connectivity_section();

 private:
  GJFData data_;
};

/// Owns one GJFEditor per job, in file order; a job's 0-based index is its position.
/// A reference from job() stays valid until the job list changes (add, insert, remove).
/// Failures throw GJFParseException and leave the job list unchanged.
class VORM_EXPORT GJFMultiEditor {
 public:
  /// Takes every job of `multi_data`, in order.
  explicit GJFMultiEditor(GJFMultiData multi_data);

  std::size_t job_count() const { return editors_.size(); }
  /// The editor of job `index`; throws "Invalid job index: I (total jobs: N)".
  GJFEditor& job(std::size_t index);
  const GJFEditor& job(std::size_t index) const;

  void add_job(const GJFData& data);
  void add_job(GJFData&& data);
  /// Makes `data` job `index` (the job count appends); later jobs move up by one.
  /// Throws "Invalid job index for insert: I" when `index` is above the job count.
  void insert_job(std::size_t index, const GJFData& data);
  /// Erases job `index`; later jobs move down by one. Throws like job().
  void remove_job(std::size_t index);

  /// Every job's text (each ends with a blank line), with a "--Link1--" line between
  /// consecutive jobs; "" without jobs.
  std::string to_gjf_string() const;
  /// The text of to_gjf_string() in blocks, as GJFEditor::write_gjf hands them.
  void write_gjf(const TextSink& write) const;
  /// Replaces the file at `path` with to_gjf_string(); throws "Cannot create file: " or
  /// "Cannot write file: " followed by the path, leaving any earlier file intact.
  void save_to_file(const std::string& path) const;
  /// Copies of every job's data, in order.
  GJFMultiData get_multi_data() const;
  /// Throws "Invalid job index: I (total jobs: N)" unless `index` is below the job count.
  void validate_job_index(std::size_t index) const;

 private:
  std::vector<GJFEditor> editors_;
};

}  // namespace vorm::g16::gjf

#endif  // VORM_G16_GJF_GJF_EDITOR_HPP
