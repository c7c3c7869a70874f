// vorm.XyzFrame, vorm.read_xyz and vorm.write_xyz over the XYZ reader and writer.
#include <pybind11/stl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model.hpp"
#include "g16/log/geometry.hpp"
#include "profile/profile_html.hpp"
#include "profile/profile_sources.hpp"
#include "profile/ts_guess.hpp"
#include "python/bindings/bindings.hpp"
#include "xyz/xyz_reader.hpp"
#include "xyz/xyz_writer.hpp"

namespace vorm::python {

namespace {

using xyz::XyzFrame;

// Writes the atoms' coordinates in place. positions_from checks the whole array against the
// current atom count before the loop runs, so an array it refuses leaves every atom as it was.
// make_frame also uses this, and so does the setter of the positions property.
void set_positions(XyzFrame& frame, const py::handle& value) {
  auto& atoms = frame.geometry.getAtoms();
  const std::vector<Position> rows = positions_from(value, atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].x = rows[i][0];
    atoms[i].y = rows[i][1];
    atoms[i].z = rows[i][2];
  }
}

// The comment is the one record of energy, charge and multiplicity: they are read from it
// whenever they are asked for, as the reader reads them, so that a frame written and read
// back tells the same.
void set_comment(XyzFrame& frame, const Given<kind::Str>& value) {
  std::string comment = to_str(value.object, "comment");
  check_one_line(comment, "an XYZ comment");
  frame.comment = std::move(comment);
}

// Order matters: the symbols are checked first, then the atom list is sized to them, and only then
// are the positions checked against that size. For example, symbols ["O", "H", "H"] need positions
// of shape (3, 3).
XyzFrame make_frame(const Given<kind::StrList>& symbols, const py::handle& positions,
                    const Given<kind::Str>& comment) {
  const std::vector<std::string> names = to_str_list(symbols.object, "symbols");
  check_symbols(names);
  XyzFrame frame;
  auto& atoms = frame.geometry.getAtoms();
  // The atom list is resized before set_positions runs, because set_positions takes its expected
  // row count from atoms.size().
  atoms.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) atoms[i].symbol = names[i];
  set_positions(frame, positions);
  set_comment(frame, comment);
  return frame;
}

// Parsing runs without the GIL through on_file, so a FileError about this path surfaces as OSError
// naming the path as the caller gave it.
std::vector<XyzFrame> read_xyz(const Given<kind::Path>& given) {
  const FilePath path = to_path(given.object, "path");
  // The lambda touches only path.native, never a Python object, as without_gil requires.
  xyz::ParseResult result = on_file(path, [&path] { return xyz::parseFileOrThrow(path.native); });
  // The check runs after the GIL is held again: a reader refusal becomes vorm.Error carrying the
  // reader's own message.
  if (!result.is_valid()) throw Error(result.errorMessage);
  // Lines read past without being taken (cell vectors between frames), as Python warns.
  for (const std::string& warning : result.warnings) {
    const py::str text = message_text(warning);
    // PyErr_WarnEx returns nonzero when a warnings filter turns the warning into an error. That
    // error is already set, so it is rethrown as it stands and the frames are not returned.
    if (PyErr_WarnEx(PyExc_UserWarning, text.cast<std::string>().c_str(), 1) != 0) {
      throw py::error_already_set();
    }
  }
  return std::move(result.frames);
}

// Every frame is checked and copied before the file is touched, so a TypeError for any item leaves
// the file as it was.
void write_xyz(const Given<kind::Path>& given, const py::object& frames) {
  const FilePath path = to_path(given.object, "path");
  // Copies, so that the text is made without the GIL while other threads may change the
  // frames.
  std::vector<XyzFrame> copies;
  const auto take = [&copies](const py::handle& item) {
    if (!py::isinstance<XyzFrame>(item)) {
      throw py::type_error("write_xyz takes XyzFrame objects, got " + type_name(item));
    }
    copies.push_back(item.cast<const XyzFrame&>());
  };
  // A lone XyzFrame is taken as a list of one frame.
  if (py::isinstance<XyzFrame>(frames)) {
    take(frames);
  } else {
    // None is refused without asking for an iterator. PyErr_Clear drops Python's "not iterable"
    // error so that the TypeError below takes its place.
    PyObject* iterator = frames.is_none() ? nullptr : PyObject_GetIter(frames.ptr());
    if (iterator == nullptr) {
      PyErr_Clear();
      throw py::type_error("frames must be an XyzFrame or a list of XyzFrame, not " +
                           type_name(frames));
    }
    // reinterpret_steal takes ownership of the new reference PyObject_GetIter returned. An
    // exception raised by the iterator itself propagates out of the loop.
    for (const py::handle item : py::reinterpret_steal<py::iterator>(iterator)) take(item);
  }
  // The whole text is built in memory and written once, without the GIL. An empty list gives empty
  // text, which still replaces the file.
  on_file(path, [&path, &copies] {
    std::string text;
    // Frames follow one another with nothing between them beyond what toXyzString produces for
    // each.
    for (const XyzFrame& frame : copies) text += xyz::toXyzString(frame.geometry, frame.comment);
    write_file(path.native, text);
  });
}

}  // namespace

void bind_xyz(py::module_& m) {
  py::class_<XyzFrame>(
      m, "XyzFrame",
      R"doc(One frame of an XYZ file: element symbols, positions in Angstrom and the comment line.

Energy, charge and multiplicity are read from the comment line, as the XYZ reader reads
them ("E=-76.02 MaxF=0.0012", "0 1", "charge=-1 mult=2"); set the comment to change them.)doc")
      .def(py::init(&make_frame), py::arg("symbols"), py::arg("positions"), py::arg("comment") = "",
           "A frame of the given atoms; positions has shape (len(symbols), 3).")
      .def_property_readonly(
          "symbols",
          [](const XyzFrame& f) {
            // Only the symbols are copied, so changing the returned list does not change the
            // frame.
            std::vector<std::string> symbols;
            symbols.reserve(f.geometry.getAtomCount());
            for (const auto& atom : f.geometry.getAtoms()) symbols.push_back(atom.symbol);
            return symbols;
          },
          "Element symbols, one per atom, as in the file.")
      .def_property(
          "positions",
          [](const XyzFrame& f) {
            // Each read builds a fresh read-only copy, so f.positions[0] = ... fails instead of
            // silently leaving the atoms unchanged.
            const auto& atoms = f.geometry.getAtoms();
            return positions_array(atoms.size(), [&atoms](std::size_t i) {
              return Position{atoms[i].x, atoms[i].y, atoms[i].z};
            });
          },
          &set_positions,
          "Positions in Angstrom, a read-only float64 array of shape (n, 3); assign a whole "
          "array of that shape to change them.")
      .def_property(
          "comment", [](const XyzFrame& f) { return f.comment; }, &set_comment,
          "The comment line (the second line of the frame): as read, without the spaces, tabs "
          "and line end at either end; as assigned, unchanged (one line).")
      .def_property_readonly(
          "energy",
          [](const XyzFrame& f) -> std::optional<double> {
            // Energy is parsed from the comment on every read and never cached, so assigning a new
            // comment changes it at once.
            const xyz::OptimizationInfo info = xyz::parseOptimizationInfo(f.comment);
            if (!info.hasData) return std::nullopt;
            return info.energy;
          },
          "The energy the comment line gives (E=...), in the units written there; None when "
          "it gives none.")
      .def_property_readonly(
          "charge",
          [](const XyzFrame& f) -> std::optional<int> {
            // Charge and multiplicity are looked up separately, so a comment may give one of them
            // and not the other.
            const xyz::ChargeMultiplicityInfo info = xyz::parseChargeMultiplicity(f.comment);
            if (!info.hasCharge) return std::nullopt;
            return info.charge;
          },
          "The charge the comment line gives; None when it gives none.")
      .def_property_readonly(
          "multiplicity",
          [](const XyzFrame& f) -> std::optional<int> {
            const xyz::ChargeMultiplicityInfo info = xyz::parseChargeMultiplicity(f.comment);
            if (!info.hasMultiplicity) return std::nullopt;
            return info.multiplicity;
          },
          "The spin multiplicity the comment line gives; None when it gives none.")
      .def("__len__", [](const XyzFrame& f) { return f.geometry.getAtomCount(); })
      .def("__repr__", [](const XyzFrame& f) {
        // py::repr quotes and escapes the comment; a three-atom frame commented "water" gives
        // XyzFrame(3 atoms, comment='water').
        return "XyzFrame(" + std::to_string(f.geometry.getAtomCount()) +
               " atoms, comment=" + py::repr(py::str(f.comment)).cast<std::string>() + ")";
      });

  m.def(
      "read_xyz", &read_xyz, py::arg("path"),
      R"doc(Every frame of an XYZ file (also a bare list of atom lines, or element, x, y, z, charge lines).

Raises OSError (FileNotFoundError, IsADirectoryError, PermissionError, ...) with the path
when the file cannot be opened or read, and vorm.Error with the reader's message for text that
is no XYZ ("Empty content", "Failed to parse any valid frames", "Line 4, after frame 1, is no
atom count that starts a next frame: 'END'"). Lines of cell vectors after the atoms of frames
(VEC1 to VEC3, Tv) are skipped with a UserWarning.)doc");
  m.def(
      "write_xyz", &write_xyz, py::arg("path"), py::arg("frames"),
      R"doc(Writes frames (a list of XyzFrame, or one) to path as XYZ: the atom count, the comment line as it stands, and one line per atom with six decimals.

Raises OSError (FileNotFoundError, PermissionError, ...) with the path when the file cannot be
created or written; an existing file is kept as it was when writing fails. TypeError for
frames that are not XyzFrame objects.)doc");
  // The element of each label, read as kintrel reads labels, for vorm.to_ase.
  m.def("_elements_of_labels", &elements_of_labels, py::arg("labels"));
  // The page of a trajectory's frames and a notebook's frame around it, for the list
  // vorm.read_xyz returns (XyzTrajectory.to_html, _repr_html_). Raises vorm.Error as
  // kintrel-profile refuses a trajectory: no energy in a frame, frames of different sizes.
  m.def(
      "_trajectory_page",
      [](const std::vector<XyzFrame>& frames, const std::string& path,
         const std::vector<std::string>& coordinates) {
        // The frames have already been converted into C++ copies when the lambda runs, so the
        // whole page is built without touching Python objects.
        return without_gil([&] {
          // An empty list is refused before trajectory_profile runs, with a FormatError naming the
          // path.
          if (frames.empty()) throw FormatError("No frames in " + path, path);
          const profile::TrajectoryProfile source =
              profile::trajectory_profile(frames, path, coordinates, profile::Reference::kFirst);
          // The saddle-point guess is computed from the same profile points that the page plots.
          return profile::build_html(source.frames, source.profile,
                                     profile::ts_guess(source.profile.points));
        });
      },
      py::arg("frames"), py::arg("path"), py::arg("coordinates"));
  m.def("_html_frame", &profile::html_frame, py::arg("page"));
}

}  // namespace vorm::python
