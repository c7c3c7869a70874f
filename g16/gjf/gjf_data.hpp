// Records of a Gaussian 16 input job, a file of several jobs, and the library's error type.
#ifndef VORM_G16_GJF_GJF_DATA_HPP
#define VORM_G16_GJF_GJF_DATA_HPP

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/error.hpp"
#include "g16/gjf/gjf_atom_fields.hpp"
#include "vorm_export.h"

namespace vorm::g16::gjf {

/// Every failure the Gaussian input library detects itself; what() is
/// "GJF Parse Error: " followed by the message.
class VORM_EXPORT GJFParseException : public virtual Error {
 public:
  explicit GJFParseException(const std::string& message);
  ~GJFParseException() override;
};

/// A file the Gaussian input library could not open, create or write ("Cannot open file:
/// PATH", "Cannot create file: PATH", "Cannot write file: PATH"): a GJFParseException with
/// its message, and a FileError with the path and the system's reason.
class VORM_EXPORT GJFFileError : public GJFParseException, public FileError {
 public:
  GJFFileError(const std::string& message, const std::string& path, std::error_code reason);
  ~GJFFileError() override;
};

/// One classified route keyword.
struct KeywordInfo {
  std::string name;
  std::map<std::string, std::string> variables;  ///< option -> value ("TRUE" without a value)
  std::string category = "other";
};

/// A route split into print level, method, basis set and classified keywords.
struct VORM_EXPORT ParsedKeywords {
  std::string output_mode;
  std::string method;
  std::string basis_set;
  std::string geometry_method;
  std::string geometry_basis_set;
  std::vector<KeywordInfo> keywords;

  /// Keywords whose name equals `name` ignoring letter case, as copies.
  std::vector<KeywordInfo> get_keywords_by_name(const std::string& name) const;
  std::vector<KeywordInfo> get_keywords_by_category(const std::string& category) const;
  bool has_keyword(const std::string& name) const;
  std::optional<std::string> get_keyword_variable(const std::string& name,
                                                  const std::string& variable) const;
};

/// Link 0 commands and route of a job. The keywords of the six link 0 fields are read in
/// any letter case ("%Chk=", "%NProcShared="); %nproc and %nprocshared both fill `nproc`.
struct ControlSection {
  std::optional<std::string> checkpoint_file;
  std::optional<std::string> oldchk_file;
  std::optional<std::string> rwf_file;
  std::optional<std::string> mem;
  std::optional<int> nproc;
  std::optional<std::string> cpu;
  std::vector<std::string> other_link0_lines;  ///< other '%' lines, trimmed
  /// Every link 0 line as read, trimmed, in file order: those that fill a field above and
  /// the other ones alike. Gaussian deletes at the end of a run the files named before
  /// %NoSave, so the writer keeps this order and each line's keyword as spelled; the values
  /// come from the fields. A field without a line here is written after these lines.
  std::vector<std::string> link0_order;
  std::vector<std::string> route_section;  ///< route words; the first starts with '#'
  std::vector<std::string> raw_lines;      ///< non-empty control lines as read
  std::optional<ParsedKeywords> parsed_keywords;

  bool has_parsed_keywords() const { return parsed_keywords.has_value(); }
};

/// The parsed atom label: element, MM type and charge, parenthesised parameters. The fields
/// are 8 bytes each (gjf_atom_fields.hpp) and used as the std::string, std::optional and
/// std::map they stand for; the parameter list also keeps how the label wrote it
/// (params.written()), so that "H(Iso=2, Spin=1)" is written back with its blanks while the
/// parameters read the same.
struct AtomInfo {
  AtomText element;
  OptionalAtomText atom_type;
  AtomCharge partial_charge;
  AtomParams params;
};

/// One atom line: 72 bytes, of which an atom without MM type, charge or parameters
/// allocates nothing more. The ONIOM link atom, which few atoms have, is kept beside the
/// atoms (GeomSection::oniom_links).
struct AtomCoord {
  AtomInfo atom_info;
  std::optional<int> freeze;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  OptionalAtomText oniom_layer;
};

/// Charge, multiplicity and atoms.
struct GeomSection {
  int charge = 0;
  int spin = 0;  ///< 0 when not given
  /// Charge/multiplicity integers after the first pair (one pair per further ONIOM level).
  std::vector<int> oniom_charge_spin;
  std::vector<AtomCoord> atoms;
  /// The ONIOM link atom of each atom that has one, by its 0-based index in `atoms`: the words
  /// after its layer column ("H-HC 4"), joined by single blanks. The editor's atom functions
  /// move these with their atoms; code that inserts, erases or reorders `atoms` itself moves
  /// them as well. An entry past the last atom names no atom and is not written.
  std::map<std::size_t, std::string> oniom_links;
};

/// One bond of a connectivity section; 0-based indices with atom1 <= atom2.
struct Bond {
  std::size_t atom1 = 0;
  std::size_t atom2 = 0;
  double order = 1.0;

  Bond() = default;
  Bond(std::size_t a, std::size_t b, double bond_order)
      : atom1(b < a ? b : a), atom2(b < a ? a : b), order(bond_order) {}

  /// Same pair of atoms; the order is not compared.
  bool operator==(const Bond& other) const { return atom1 == other.atom1 && atom2 == other.atom2; }
};

/// The bond list of a connectivity section and its text form.
struct VORM_EXPORT ConnectivitySection {
  std::vector<Bond> bonds;

  std::size_t get_bond_count() const { return bonds.size(); }
  void clear() { bonds.clear(); }

  double get_bond_order(std::size_t a, std::size_t b) const;
  void set_bond_order(std::size_t a, std::size_t b, double order);
  void remove_bond(std::size_t a, std::size_t b);
  std::vector<std::size_t> get_connected_atoms(std::size_t a) const;
  void remove_atom(std::size_t index);
  void insert_atom(std::size_t index);
  void move_atom(std::size_t from, std::size_t to);
  void parse_from_lines(const std::vector<std::string>& lines);
  std::vector<std::string> to_lines() const;
  std::vector<std::string> to_lines_with_atom_count(std::size_t atom_count) const;
};

/// One Gaussian input job.
struct GJFData {
  ControlSection control;
  std::string title;
  GeomSection geometry;
  std::vector<std::string> extra_inputs;
  std::optional<ConnectivitySection> connectivity;
  int connectivity_section_index = -1;
  /// Text after the two blank lines in a row that end the job, where Gaussian stops reading:
  /// its lines from the first that is not blank to the last, as read. The writer puts it
  /// back after the job, behind the same two blank lines; empty when there is none.
  std::string text_after_end;
  /// The line (1-based, in the file or text read) where text_after_end starts; 0 without.
  std::size_t text_after_end_line = 0;

  bool has_connectivity() const { return connectivity.has_value(); }
};

/// The jobs of one input file, in file order.
struct GJFMultiData {
  std::vector<GJFData> jobs;

  std::size_t job_count() const { return jobs.size(); }
};

}  // namespace vorm::g16::gjf

#endif  // VORM_G16_GJF_GJF_DATA_HPP
