// Pieces every part of the Python module shares: the error type raised as vorm.Error, the
// arguments the bindings convert themselves, paths, work done without the GIL, atom positions
// as numpy arrays, and the functions that add each part to the module.
#ifndef VORM_PYTHON_BINDINGS_BINDINGS_HPP
#define VORM_PYTHON_BINDINGS_BINDINGS_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "profile/profile.hpp"
#include "profile/profile_html.hpp"
#include "scan/coordinates.hpp"
#include "scan/structure.hpp"

namespace vorm::python {

namespace py = pybind11;

/// A failure the library or the scan engine reports, raised in Python as vorm.Error (a
/// ValueError) with the message unchanged.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A message of the library as a Python str: UTF-8, with any byte that is not (a line quoted
/// from a binary file) shown as \xNN, so that the message is never lost.
py::str message_text(const std::string& message);

/// Sets the Python error for a file the library could not use: OSError(errno, the system's
/// reason, filename), which Python makes a FileNotFoundError or PermissionError by its errno
/// ("[Errno 2] No such file or directory: 'x.log'"); a plain OSError with the library's
/// message when the system gave no reason. `filename` is the path as the caller gave it; by
/// default the library's path as os.fsdecode gives it.
void raise_os_error(const vorm::FileError& error, py::handle filename = py::handle());

/// An argument the bindings convert themselves, so that a wrong one raises TypeError,
/// OverflowError or ValueError naming it, never pybind11's "incompatible function arguments".
/// `Kind::name` is the type the signature shows.
template <class Kind>
struct Given {
  py::object object;
};

namespace kind {
struct Int {
  static constexpr auto name = py::detail::const_name("int");
};
struct OptionalInt {
  static constexpr auto name = py::detail::const_name("Optional[int]");
};
struct Bool {
  static constexpr auto name = py::detail::const_name("bool");
};
struct Float {
  static constexpr auto name = py::detail::const_name("float");
};
struct OptionalFloat {
  static constexpr auto name = py::detail::const_name("Optional[float]");
};
struct Str {
  static constexpr auto name = py::detail::const_name("str");
};
struct OptionalStr {
  static constexpr auto name = py::detail::const_name("Optional[str]");
};
struct StrList {
  static constexpr auto name = py::detail::const_name("List[str]");
};
struct Path {
  static constexpr auto name = py::detail::const_name("os.PathLike");
};
}  // namespace kind

/// str(value), as Python prints it.
std::string str_of(const py::handle& value);

/// "None" for None, else the name of the value's type, as Python's own messages name it.
std::string type_name(const py::handle& value);

/// The integer of an int, a bool or anything with __index__ (numpy integers), never of a
/// float. TypeError "NAME must be an int, not float" otherwise.
py::int_ to_integer(const py::handle& value, const std::string& name);

/// The value as a C int. TypeError as to_integer; OverflowError "NAME must be between
/// -2147483648 and 2147483647, got N" for an int beyond it.
int to_int(const py::handle& value, const std::string& name);

/// to_int, and nothing for None.
std::optional<int> to_optional_int(const py::handle& value, const std::string& name);

/// The value of a float, an int or anything with __float__ or __index__ (numpy numbers), never
/// of a str. TypeError "NAME must be a float, not T"; OverflowError "NAME must be a float,
/// got N" for an int beyond a double.
double to_double(const py::handle& value, const std::string& name);

/// to_double, and nothing for None.
std::optional<double> to_optional_double(const py::handle& value, const std::string& name);

/// True or False, numpy.bool_, or an int as a flag. TypeError "NAME must be a bool, not T"
/// otherwise.
bool to_bool(const py::handle& value, const std::string& name);

/// The UTF-8 bytes of a str (bytes are taken as they are). TypeError "NAME must be a str,
/// not T"; ValueError "NAME cannot be encoded as UTF-8: ..." for a str with lone surrogates.
std::string to_str(const py::handle& value, const std::string& name);

/// to_str, and nothing for None; TypeError "NAME must be a str or None, not T".
std::optional<std::string> to_optional_str(const py::handle& value, const std::string& name);

/// Every item of an iterable of str (a list, a tuple, ...) as to_str gives it. A str, which
/// would give its characters, is refused: TypeError "NAME must be a list of str, not str";
/// an item as "NAME[I] must be a str, not T".
std::vector<std::string> to_str_list(const py::handle& value, const std::string& name);

/// A file path as given and as the system takes it.
struct FilePath {
  std::string native;  ///< the bytes os.fsencode gives (surrogate escapes undone)
  py::object given;    ///< os.fspath of the argument: str or bytes, as OSError names it
};

/// A str, bytes or os.PathLike as a path. TypeError "NAME must be a str, bytes or
/// os.PathLike, not T"; ValueError "NAME cannot contain a NUL byte", which would name another
/// file; a str that the file system encoding cannot hold raises its UnicodeEncodeError.
FilePath to_path(const py::handle& value, const std::string& name);

/// Whether the value is a path to_path takes (str, bytes or os.PathLike).
bool is_path(const py::handle& value);

/// Calls `work` with the GIL released, so that other Python threads run while a file is
/// read, parsed or written or a scan is planned. `work` must touch no Python object: its
/// arguments are converted before and its result is built after.
template <class Work>
auto without_gil(Work&& work) -> decltype(work()) {
  py::gil_scoped_release released;
  return std::forward<Work>(work)();
}

/// without_gil for work on the file at `path`: a FileError about it raises OSError with the
/// path as given (bytes for bytes), as Python's own file functions raise it.
template <class Work>
auto on_file(const FilePath& path, Work&& work) -> decltype(work()) {
  try {
    return without_gil(std::forward<Work>(work));
  } catch (const vorm::FileError& error) {
    if (error.path() != path.native) throw;
    raise_os_error(error, path.given);
    throw py::error_already_set();
  }
}

/// Replaces the file at `path` with `text` through the library's safe writer; raises
/// OSError "Cannot create file" or "Cannot write file" with the path (a vorm::FileError).
void write_file(const std::string& path, const std::string& text);

/// One atom's x, y and z in Angstrom.
using Position = std::array<double, 3>;

/// A float64 array of shape (n, 3), filled by `row(i)` for i < n. It is a copy, and read-only
/// so that writing into it fails loudly instead of changing nothing.
template <class Row>
py::array_t<double> positions_array(std::size_t n, Row row) {
  py::array_t<double> array({static_cast<py::ssize_t>(n), py::ssize_t{3}});
  auto out = array.mutable_unchecked<2>();
  for (std::size_t i = 0; i < n; ++i) {
    const Position p = row(i);
    for (py::ssize_t k = 0; k < 3; ++k) {
      out(static_cast<py::ssize_t>(i), k) = p[static_cast<std::size_t>(k)];
    }
  }
  array.attr("flags").attr("writeable") = false;
  return array;
}

/// The grid of a scan of two coordinates at once, as kintrel-profile reads it (of an output) or
/// kintrel-preview runs it (with xtb): the profile's points, each at its place.
struct ScanGrid {
  profile::Profile profile;
};

/// The lowest path across the profile's grid between two point numbers (by default the first
/// and the last), as (the point numbers along it, the number of its saddle). Raises the
/// library's refusals (no grid, ends that are no points of it) and vorm.Error "No path from
/// point 1 to point 3: points without an energy part them".
std::pair<std::vector<int>, int> profile_lowest_path(const profile::Profile& profile,
                                                     std::optional<int> from_point,
                                                     std::optional<int> to_point);

/// An array of shape (rows, columns) of `T` filled by `value(row, column)`, read-only.
template <class T, class Value>
py::array_t<T> table_array(std::size_t rows, std::size_t columns, Value value) {
  py::array_t<T> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
  auto out = array.template mutable_unchecked<2>();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      out(static_cast<py::ssize_t>(r), static_cast<py::ssize_t>(c)) = value(r, c);
    }
  }
  array.attr("flags").attr("writeable") = false;
  return array;
}

/// The rows of an array-like of shape (expected, 3) as float64. Raises ValueError naming the
/// shape found when it has another shape or a value is not finite; TypeError when it holds
/// no numbers.
std::vector<Position> positions_from(const py::handle& value, std::size_t expected);

/// Raises ValueError unless every symbol is one word (not empty, no blanks): anything else
/// would shift the columns of its atom line.
void check_symbols(const std::vector<std::string>& symbols);

/// The position `index` names among `count` items, counted from the end when negative, as
/// Python indexes lists; nothing outside them, however large the int.
std::optional<std::size_t> position_in(const py::int_& index, std::size_t count);

/// The atom `index` names among `count`, as position_in counts. Raises TypeError "NAME must
/// be an int, not T", and IndexError "atom index I out of range (the job has N atoms)"
/// outside the atoms.
std::size_t atom_index(const py::handle& index, std::size_t count, const std::string& name);

/// Raises ValueError "WHAT cannot contain a blank line" for text that would end its section
/// early, and "WHAT cannot be empty" for empty text.
void check_section_text(const std::string& text, const char* what);

/// Raises ValueError "WHAT cannot contain a line break" for text meant to stay on one line.
void check_one_line(const std::string& text, const char* what);

/// Specifications in kintrel's syntax: one str or a list of them, as their texts.
/// TypeError "NAME must be a str or a list of str, not T" (NAME: "specs" unless given), and "a
/// scan specification is a str such as '4-58=1.2', got R" for an item that is none.
std::vector<std::string> spec_texts(const py::handle& specs, const std::string& name = "specs");

/// A grid's specifications as spec_texts reads them (named "grid"); none for None.
std::vector<std::string> grid_texts(const py::handle& grid);

/// kintrel's --primary counts from 1, the library from 0; anything below 1 is out of range.
int primary_index(int primary);

/// The structure a scan starts from as given: a file kintrel reads, or a copy of a
/// GaussianInput's job or of an XyzFrame's atoms and comment line, taken with the GIL so that
/// the structure is made and the scan planned without it.
struct GivenStructure {
  std::optional<FilePath> path;
  std::optional<g16::gjf::GJFData> job;
  std::vector<g16::log::Atom> atoms;
  std::string comment;
};

/// TypeError "structure must be a path (str, bytes or os.PathLike), a GaussianInput or an
/// XyzFrame, not T" for anything else; to_path's errors for a path.
GivenStructure given_structure(const py::handle& structure);

/// The structure: geometry `frame` of a file kintrel reads (of an output or an XYZ file), job
/// `job` of a Gaussian input or an output, the job of a GaussianInput, or the atoms of an
/// XyzFrame with the charge and multiplicity of its comment line. Touches no Python object.
scan::Structure structure_of(GivenStructure& given, std::optional<int> frame,
                             std::optional<int> job = std::nullopt);

/// A notebook's view of a scan (_repr_html_): the page `page()` writes, inside an iframe
/// (vorm::profile::html_frame); None where the object has no profile to show (page() throws
/// vorm::Error: no energies, no geometry), so that the notebook shows its repr instead.
template <class Page>
py::object notebook_page(Page&& page) {
  std::string frame;
  try {
    frame = without_gil([&page] { return profile::html_frame(page()); });
  } catch (const vorm::Error&) {
    return py::none();
  }
  return py::str(frame);
}

void bind_xyz(py::module_& m);
void bind_gaussian_input(py::module_& m);
void bind_gaussian_output(py::module_& m);
void bind_scan(py::module_& m);
void bind_preview(py::module_& m);

}  // namespace vorm::python

namespace pybind11::detail {

/// Any Python object is taken as it is; the binding converts it, naming the argument.
template <class Kind>
struct type_caster<vorm::python::Given<Kind>> {
  PYBIND11_TYPE_CASTER(vorm::python::Given<Kind>, Kind::name);
  bool load(handle source, bool /*convert*/) {
    value.object = reinterpret_borrow<object>(source);
    return true;
  }
};

}  // namespace pybind11::detail

#endif  // VORM_PYTHON_BINDINGS_BINDINGS_HPP
