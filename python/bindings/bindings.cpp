// The helpers that every part of the Python module shares.
#include "python/bindings/bindings.hpp"

#include <climits>
#include <cmath>  // for std::isfinite
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "profile/grid.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::python {

namespace {

/// Raises the Python exception `type` with `message` from code that holds the GIL.
[[noreturn]] void raise_python(PyObject* type, const std::string& message) {
  // The exception is set as Python's current error and then thrown as error_already_set, so
  // pybind11 passes that exact exception through to Python.
  PyErr_SetObject(type, message_text(message).ptr());
  throw py::error_already_set();
}

// For example, to_int(1.5, "count") raises "count must be an int, not float".
[[noreturn]] void wrong_type(const py::handle& value, const std::string& name, const char* what) {
  throw py::type_error(name + " must be " + what + ", not " + type_name(value));
}

}  // namespace

py::str message_text(const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<py::ssize_t>(message.size()),
                                        "backslashreplace");
  // backslashreplace handles bad bytes, so failure here comes from Python itself, and that error
  // propagates.
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// This only sets the Python error; the caller must throw error_already_set, as on_file does.
void raise_os_error(const vorm::FileError& error, py::handle filename) {
  const std::error_code reason = error.reason();
  if (!reason) {
    PyErr_SetObject(PyExc_OSError, message_text(error.what()).ptr());
    return;
  }
  // Borrowing from the default empty handle gives a null object, which selects the fall-back
  // below.
  py::object name = py::reinterpret_borrow<py::object>(filename);
  if (!name) {
    // os.fsdecode: the bytes of a name that is no UTF-8 come back as the str they came from.
    const std::string& path = error.path();
    PyObject* decoded =
        PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<py::ssize_t>(path.size()));
    // It returns with the decoding error set, and the caller raises that error instead of an
    // OSError.
    if (decoded == nullptr) return;  // the decoding error stands in its place
    name = py::reinterpret_steal<py::object>(decoded);
  }
  // The system's words, except where the library refused a file the system would open (a
  // FIFO or a device): its errno says too little there.
  const std::string what = error.what();
  const std::string refused = "Not a regular file";
  // For example, a message "Not a regular file: /dev/zero" gives the words "Not a regular file";
  // any other message gives the errno's text.
  const std::string words =
      what.find(refused + ": ") != std::string::npos ? refused : reason.message();
  // A three-item args tuple (errno, strerror, filename) lets Python pick the subclass by errno,
  // for example ENOENT gives FileNotFoundError.
  const py::tuple args = py::make_tuple(reason.value(), words, name);
  PyErr_SetObject(PyExc_OSError, args.ptr());
}

std::string str_of(const py::handle& value) { return py::str(value).cast<std::string>(); }

std::string type_name(const py::handle& value) {
  if (value.is_none()) return "None";
  return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

py::int_ to_integer(const py::handle& value, const std::string& name) {
  // bool is a subclass of int, so True and False pass here as 1 and 0.
  if (PyLong_Check(value.ptr())) return py::reinterpret_borrow<py::int_>(value);
  // operator.index, as Python's own integer arguments take them: a float would lose its
  // fraction without a word.
  if (!PyFloat_Check(value.ptr()) && PyIndex_Check(value.ptr())) {
    if (PyObject* index = PyNumber_Index(value.ptr()))
      return py::reinterpret_steal<py::int_>(index);
    // A failing __index__ has its error cleared so that the named TypeError below replaces it.
    PyErr_Clear();
  }
  wrong_type(value, name, "an int");
}

int to_int(const py::handle& value, const std::string& name) {
  const py::int_ number = to_integer(value, name);
  int overflow = 0;
  // Beyond a long long, overflow is set. Otherwise the range check applies: 2**31 gives
  // 2147483648, which is above INT_MAX, so OverflowError is raised.
  const long long v = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (overflow != 0 || v < INT_MIN || v > INT_MAX) {
    raise_python(PyExc_OverflowError, name + " must be between " + std::to_string(INT_MIN) +
                                          " and " + std::to_string(INT_MAX) + ", got " +
                                          str_of(number));
  }
  return static_cast<int>(v);
}

std::optional<int> to_optional_int(const py::handle& value, const std::string& name) {
  if (value.is_none()) return std::nullopt;
  return to_int(value, name);
}

double to_double(const py::handle& value, const std::string& name) {
  PyObject* object = value.ptr();
  const PyNumberMethods* number = Py_TYPE(object)->tp_as_number;
  // str has no nb_float, so it is refused here. An int, a bool and anything with __index__ or
  // __float__ pass.
  const bool numeric = PyFloat_Check(object) || PyLong_Check(object) || PyIndex_Check(object) ||
                       (number != nullptr && number->nb_float != nullptr);
  if (value.is_none() || !numeric) wrong_type(value, name, "a float");
  const double result = PyFloat_AsDouble(object);
  // -1.0 is also an ordinary value, so only a pending error marks failure. For example 10**400
  // overflows a double, and any such error is replaced by the named OverflowError.
  if (result == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    raise_python(PyExc_OverflowError, name + " must be a float, got " + str_of(value));
  }
  return result;
}

std::optional<double> to_optional_double(const py::handle& value, const std::string& name) {
  if (value.is_none()) return std::nullopt;
  return to_double(value, name);
}

bool to_bool(const py::handle& value, const std::string& name) {
  if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
  // numpy's bool, by name as pybind11 tells it, so that numpy need not be imported.
  const char* type = Py_TYPE(value.ptr())->tp_name;
  // Both type names are accepted for numpy's boolean.
  if (std::strcmp(type, "numpy.bool_") == 0 || std::strcmp(type, "numpy.bool") == 0) {
    return PyObject_IsTrue(value.ptr()) == 1;
  }
  // A non-bool int is a flag by its truth: 2 gives True and 0 gives False. Floats and None are
  // refused.
  if (PyLong_Check(value.ptr()) ||
      (!value.is_none() && !PyFloat_Check(value.ptr()) && PyIndex_Check(value.ptr()))) {
    return py::bool_(to_integer(value, name));
  }
  wrong_type(value, name, "a bool");
}

std::string to_str(const py::handle& value, const std::string& name) {
  PyObject* object = value.ptr();
  if (PyUnicode_Check(object)) {
    py::ssize_t size = 0;
    // This fails for a str with lone surrogates. The UTF-8 data is copied with its length, so
    // embedded NUL characters survive.
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data == nullptr) {
      // Constructing error_already_set fetches and clears the pending UnicodeEncodeError, and its
      // text is quoted in the ValueError.
      const py::error_already_set failure;
      throw py::value_error(
          name + " cannot be encoded as UTF-8: " + py::str(failure.value()).cast<std::string>());
    }
    return std::string(data, static_cast<std::size_t>(size));
  }
  // Bytes and bytearray are taken as they are, as the bindings have always taken them.
  if (PyBytes_Check(object)) {
    // Bytes and bytearray contents are copied byte for byte, with no UTF-8 check.
    return std::string(PyBytes_AS_STRING(object),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
  }
  if (PyByteArray_Check(object)) {
    return std::string(PyByteArray_AS_STRING(object),
                       static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
  }
  wrong_type(value, name, "a str");
}

std::optional<std::string> to_optional_str(const py::handle& value, const std::string& name) {
  if (value.is_none()) return std::nullopt;
  // This check comes first so that the message says "a str or None" rather than to_str's "a str".
  if (!PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr()) &&
      !PyByteArray_Check(value.ptr())) {
    wrong_type(value, name, "a str or None");
  }
  return to_str(value, name);
}

std::vector<std::string> to_str_list(const py::handle& value, const std::string& name) {
  PyObject* object = value.ptr();
  // Text is refused rather than iterated, since "OHH" would otherwise become ["O", "H", "H"].
  const bool text = PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object);
  PyObject* iterator = text || value.is_none() ? nullptr : PyObject_GetIter(object);
  if (iterator == nullptr) {
    PyErr_Clear();
    wrong_type(value, name, "a list of str");
  }
  const py::iterator items = py::reinterpret_steal<py::iterator>(iterator);
  std::vector<std::string> strings;
  for (const py::handle item : items) {
    // Items are named by their position, such as "symbols[2]", taken from the count already
    // converted.
    const std::string item_name = name + "[" + std::to_string(strings.size()) + "]";
    if (!PyUnicode_Check(item.ptr()) && !PyBytes_Check(item.ptr()) &&
        !PyByteArray_Check(item.ptr())) {
      wrong_type(item, item_name, "a str");
    }
    strings.push_back(to_str(item, item_name));
  }
  return strings;
}

bool is_path(const py::handle& value) {
  // __fspath__ is looked up on the type, not the instance, as os.fspath looks it up.
  return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
         PyObject_HasAttrString(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr())), "__fspath__");
}

FilePath to_path(const py::handle& value, const std::string& name) {
  if (!is_path(value)) wrong_type(value, name, "a str, bytes or os.PathLike");
  FilePath path;
  // PyOS_FSPath returns a new reference to a str or bytes, and raises TypeError when __fspath__
  // returns anything else.
  PyObject* given = PyOS_FSPath(value.ptr());
  if (given == nullptr) throw py::error_already_set();
  path.given = py::reinterpret_steal<py::object>(given);
  if (PyBytes_Check(given)) {
    path.native.assign(PyBytes_AS_STRING(given), static_cast<std::size_t>(PyBytes_GET_SIZE(given)));
  } else {
    // os.fsencode: a name read from a directory that is no UTF-8 gets its bytes back.
    PyObject* encoded = PyUnicode_EncodeFSDefault(given);
    if (encoded == nullptr) throw py::error_already_set();
    path.native = py::reinterpret_steal<py::bytes>(encoded).cast<std::string>();
  }
  // The system would read the name up to the NUL byte, which names another file.
  if (path.native.find('\0') != std::string::npos) {
    throw py::value_error(name + " cannot contain a NUL byte");
  }
  return path;
}

void write_file(const std::string& path, const std::string& text) {
  detail::write_text_file_or_throw(path, text);
}

std::vector<Position> positions_from(const py::handle& value, std::size_t expected) {
  using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;
  const char* const no_numbers = "positions must be numbers in an array of shape (N, 3)";
  // numpy would read None as a single nan.
  if (value.is_none()) throw py::type_error(no_numbers);
  // An object numpy cannot turn into float64 yields an empty array handle, which is reported as
  // TypeError.
  const Array array = Array::ensure(value);
  if (!array) throw py::type_error(no_numbers);
  // For example, with 3 atoms a flat array of shape (9,) fails the ndim test and (3, 2) fails the
  // column test.
  if (array.ndim() != 2 || array.shape(1) != 3 ||
      static_cast<std::size_t>(array.shape(0)) != expected) {
    throw py::value_error("positions must have shape (" + std::to_string(expected) + ", 3), got " +
                          py::str(array.attr("shape")).cast<std::string>());
  }
  // The shape has been checked, so element access skips bounds checks.
  const auto in = array.unchecked<2>();
  std::vector<Position> rows(expected);
  for (std::size_t i = 0; i < expected; ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      const double v = in(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k));
      // Written out, "nan" or "inf" would make a file no program reads as a molecule.
      if (!std::isfinite(v)) {
        throw py::value_error("positions must be finite numbers, got " +
                              py::repr(py::float_(v)).cast<std::string>() + " for atom " +
                              std::to_string(i));
      }
      rows[i][k] = v;
    }
  }
  return rows;
}

void check_symbols(const std::vector<std::string>& symbols) {
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const std::string& symbol = symbols[i];
    // The symbol must be non-empty, and every character must be neither NUL nor a space as
    // detail::is_space reads it.
    bool word = !symbol.empty();
    for (const char c : symbol) word = word && c != '\0' && !detail::is_space(c);
    // An empty symbol or one with blanks in it would shift the columns of its atom line.
    if (!word) {
      throw py::value_error("the symbol of atom " + std::to_string(i) +
                            " must be one word without blanks, got " +
                            py::repr(py::str(symbol)).cast<std::string>());
    }
  }
}

std::optional<std::size_t> position_in(const py::int_& index, std::size_t count) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Beyond a long long is beyond any count.
  if (overflow != 0) return std::nullopt;
  const auto n = static_cast<long long>(count);
  // With count 5: -1 resolves to 4, -6 resolves to -1 and gives nothing, and 5 gives nothing.
  const long long resolved = value < 0 ? value + n : value;
  if (resolved < 0 || resolved >= n) return std::nullopt;
  return static_cast<std::size_t>(resolved);
}

std::size_t atom_index(const py::handle& index, std::size_t count, const std::string& name) {
  const py::int_ number = to_integer(index, name);
  if (const std::optional<std::size_t> at = position_in(number, count)) return *at;
  // The message uses the singular for a count of 1, as in "(the job has 1 atom)".
  throw py::index_error("atom index " + str_of(number) + " out of range (the job has " +
                        std::to_string(count) + (count == 1 ? " atom)" : " atoms)"));
}

void check_section_text(const std::string& text, const char* what) {
  if (text.empty()) throw py::value_error(std::string(what) + " cannot be empty");
  // A line of nothing but blanks ends a section, for Gaussian and for our parser alike.
  const std::string_view all(text);
  std::size_t start = 0;
  // Using <= also checks the empty piece after a trailing newline, so "a\n" is refused as ending
  // in a blank line while "a\nb" passes.
  while (start <= all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    // A line holding only spaces or tabs counts as blank once trimmed.
    if (detail::trim(all.substr(start, end - start)).empty()) {
      throw py::value_error(std::string(what) + " cannot contain a blank line");
    }
    start = end + 1;
  }
}

void check_one_line(const std::string& text, const char* what) {
  // Both \r and \n are refused, so a Windows line ending is caught too.
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw py::value_error(std::string(what) + " cannot contain a line break");
  }
}

std::vector<std::string> spec_texts(const py::handle& specs, const std::string& name) {
  std::vector<std::string> texts;
  // A single str is one specification, not a sequence of characters.
  if (py::isinstance<py::str>(specs)) {
    texts.push_back(to_str(specs, name));
    return texts;
  }
  // bytes and None are refused whole, never iterated.
  PyObject* iterator =
      specs.is_none() || py::isinstance<py::bytes>(specs) ? nullptr : PyObject_GetIter(specs.ptr());
  if (iterator == nullptr) {
    PyErr_Clear();
    throw py::type_error(name + " must be a str or a list of str, not " + type_name(specs));
  }
  for (const py::handle spec : py::reinterpret_steal<py::iterator>(iterator)) {
    // Unlike to_str, items here must be str; bytes items are refused.
    if (!py::isinstance<py::str>(spec)) {
      throw py::type_error("a scan specification is a str such as '4-58=1.2', got " +
                           py::repr(spec).cast<std::string>());
    }
    texts.push_back(to_str(spec, name + "[" + std::to_string(texts.size()) + "]"));
  }
  return texts;
}

std::vector<std::string> grid_texts(const py::handle& grid) {
  if (grid.is_none()) return {};
  return spec_texts(grid, "grid");
}

// For example, 1 gives 0, and 0 or any negative value gives -1.
int primary_index(int primary) { return primary >= 1 ? primary - 1 : -1; }

std::pair<std::vector<int>, int> profile_lowest_path(const profile::Profile& shown,
                                                     std::optional<int> from_point,
                                                     std::optional<int> to_point) {
  // The library refuses a profile without a grid and ends that are no points of it.
  const std::optional<profile::GridPath> path = profile::grid_path(shown, from_point, to_point);
  std::pair<std::vector<int>, int> found;
  // When there is no path, the message names the default ends: the first and last numbers of
  // points that have a cell.
  if (!path) {
    int first = 0;
    int last = 0;
    for (const profile::Point& point : shown.points) {
      if (!point.cell) continue;
      if (first == 0) first = point.number;
      last = point.number;
    }
    throw Error("No path from point " + std::to_string(from_point.value_or(first)) + " to point " +
                std::to_string(to_point.value_or(last)) + ": points without an energy part them");
  }
  // The path holds indexes into shown.points; each is turned back into the point's own number, and
  // the saddle likewise.
  for (const std::size_t p : path->points) found.first.push_back(shown.points[p].number);
  found.second = shown.points[path->saddle].number;
  return found;
}

// Everything is copied out of the Python objects here, with the GIL held, so structure_of can run
// without it.
GivenStructure given_structure(const py::handle& structure) {
  GivenStructure given;
  if (py::isinstance<g16::gjf::GJFEditor>(structure)) {
    given.job = structure.cast<const g16::gjf::GJFEditor&>().get_data();
  } else if (py::isinstance<xyz::XyzFrame>(structure)) {
    const xyz::XyzFrame& frame = structure.cast<const xyz::XyzFrame&>();
    given.atoms = frame.geometry.getAtoms();
    given.comment = frame.comment;
  } else if (is_path(structure)) {
    given.path = to_path(structure, "structure");
  } else {
    throw py::type_error(
        "structure must be a path (str, bytes or os.PathLike), a GaussianInput or an XyzFrame, "
        "not " +
        type_name(structure));
  }
  return given;
}

scan::Structure structure_of(GivenStructure& given, std::optional<int> frame,
                             std::optional<int> job) {
  // The job is moved out, leaving given.job in a moved-from state, so a GivenStructure that holds
  // a job feeds one structure_of call.
  if (given.job) return scan::structure_from_job(std::move(*given.job), "memory");
  // frame and job pick the geometry and the job only for files; they do not apply to in-memory
  // objects.
  if (given.path) return scan::read_structure(given.path->native, frame, job);
  scan::Structure atoms = scan::structure_from_atoms(given.atoms);
  // The comment line is the frame's one record of them, as its charge property reads it.
  const xyz::ChargeMultiplicityInfo stated = xyz::parseChargeMultiplicity(given.comment);
  // Only stated values override what structure_from_atoms set; an absent charge or multiplicity
  // keeps its default.
  if (stated.hasCharge) atoms.charge = stated.charge;
  if (stated.hasMultiplicity) atoms.multiplicity = stated.multiplicity;
  return atoms;
}

}  // namespace vorm::python
