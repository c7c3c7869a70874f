// vorm.GaussianInput: one Gaussian input job, read, edited and written through the Gaussian
// input parser, editor and writer.
#include <pybind11/stl.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"
#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_model.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "python/bindings/bindings.hpp"

namespace vorm::python {

namespace {

namespace gjf = g16::gjf;
using gjf::GJFEditor;

/// The route as words: a route line ("#p opt b3lyp/6-31g(d)") is split as the parser splits
/// it; a list is taken word for word. Either must start with "#", or the written job would not
/// read back.
std::vector<std::string> route_words(const py::handle& value) {
  std::vector<std::string> words;
  if (py::isinstance<py::str>(value)) {
    const std::string line = to_str(value, "route");
    check_one_line(line, "the route");
    // Anything else would be read as a link 0 line or refused.
    if (detail::trim(line).substr(0, 1) == "#") {
      // A line that does not start with "#" leaves words empty, so the check below refuses it with
      // the same message as an empty list.
      words = gjf::GJFParser::parse_control_section({line}).route_section;
    }
  } else {
    // A bytes object is iterable but refused here, along with None and anything that cannot be
    // iterated.
    if (value.is_none() || py::isinstance<py::bytes>(value) ||
        !py::isinstance<py::iterable>(value)) {
      throw py::type_error("route must be a str or a list of str, not " + type_name(value));
    }
    words = to_str_list(value, "route");
    for (const std::string& word : words) {
      check_one_line(word, "a route word");
      // A word made only of blanks trims to nothing and is refused.
      if (detail::trim(word).empty()) throw py::value_error("a route word cannot be empty");
    }
  }
  // A list is checked on its first word as given, so that word must begin with "#" itself, with no
  // blank before it.
  if (words.empty() || words.front().substr(0, 1) != "#") {
    throw py::value_error("the route must start with '#', got " +
                          py::repr(value).cast<std::string>());
  }
  return words;
}

/// The link 0 lines as the job writes them: in the order and spelling read, changed values
/// in place.
std::vector<std::string> link0_lines(const GJFEditor& job) { return job.get_link0_lines(); }

/// Replaces every link 0 line of the job; the route stays as it is.
void set_link0_lines(GJFEditor& job, const Given<kind::StrList>& value) {
  // The whole list is converted and each line checked before the job is touched, so a refused list
  // leaves the old link 0 lines in place.
  const std::vector<std::string> lines = to_str_list(value.object, "link0");
  for (const std::string& line : lines) {
    check_one_line(line, "a link 0 line");
    if (detail::trim(line).substr(0, 1) != "%") {
      throw py::value_error("a link 0 line must start with '%', got " +
                            py::repr(py::str(line)).cast<std::string>());
    }
  }
  // The new lines are parsed into a fresh control section; an empty list gives one without link 0
  // lines, which removes them all.
  gjf::ControlSection fresh = gjf::GJFParser::parse_control_section(lines);
  gjf::ControlSection& control = job.get_data().control;
  // The route and its parsed keywords are moved over from the old section before it is replaced;
  // without these two lines, assigning link 0 would wipe the route.
  fresh.route_section = std::move(control.route_section);
  fresh.parsed_keywords = std::move(control.parsed_keywords);
  fresh.raw_lines.clear();  // the lines read no longer stand for the job
  control = std::move(fresh);
}

/// The atoms `indices` names: an int (also a numpy integer) or an iterable of them. A str,
/// which iterates as characters, is neither.
std::vector<std::size_t> atom_indices(const GJFEditor& job, const py::handle& indices) {
  std::vector<std::size_t> resolved;
  const std::size_t count = job.get_atom_count();
  PyObject* object = indices.ptr();
  // Text is singled out first because a str iterates as characters and would otherwise be read as
  // a list of one-letter indices.
  const bool text = PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object);
  // None and Python ints never reach PyObject_GetIter; a failed PyObject_GetIter leaves a Python
  // error set, which PyErr_Clear below discards before a C++ exception is thrown.
  PyObject* iterator =
      text || indices.is_none() || PyLong_Check(object) ? nullptr : PyObject_GetIter(object);
  if (iterator == nullptr) {
    PyErr_Clear();
    // A numpy integer, or a numpy array of none dimension, is one index.
    if (!text && !indices.is_none() && !PyFloat_Check(object) && PyIndex_Check(object)) {
      // A plain int also arrives here, since no iterator was asked for, and passes PyIndex_Check
      // as a single index.
      resolved.push_back(atom_index(indices, count, "indices"));
      return resolved;
    }
    throw py::type_error("indices must be an int or a list of int, not " + type_name(indices));
  }
  // reinterpret_steal takes over the new reference PyObject_GetIter returned, so the iterator is
  // released when the loop ends or an index throws.
  for (const py::handle index : py::reinterpret_steal<py::iterator>(iterator)) {
    // The name in an error carries the position, "indices[2]" for the third element.
    resolved.push_back(
        atom_index(index, count, "indices[" + std::to_string(resolved.size()) + "]"));
  }
  return resolved;
}

void set_positions(GJFEditor& job, const py::handle& value) {
  auto& atoms = job.get_data().geometry.atoms;
  // The rows are all obtained before any atom is written, so if positions_from throws, no position
  // has changed.
  const std::vector<Position> rows = positions_from(value, atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].x = rows[i][0];
    atoms[i].y = rows[i][1];
    atoms[i].z = rows[i][2];
  }
}

void set_title(GJFEditor& job, const std::string& title) {
  // The title is checked before set_title, so a refused title leaves the old one.
  check_section_text(title, "the title");
  job.set_title(title);
}

void set_given_title(GJFEditor& job, const Given<kind::Str>& value) {
  set_title(job, to_str(value.object, "title"));
}

// Only values below 1 are refused; nothing here checks the multiplicity against the charge or the
// electron count.
void check_multiplicity(int multiplicity) {
  if (multiplicity < 1) {
    throw py::value_error("the multiplicity must be at least 1, got " +
                          std::to_string(multiplicity));
  }
}

/// The formula in Hill order: C, then H, then the other elements alphabetically; without
/// carbon, every element alphabetically ("C2H6O", "ClH", "H2O").
std::string hill_formula(const std::vector<std::string>& symbols) {
  // std::map keeps the elements sorted, which gives the alphabetical order; for example,
  // {"C","C","H"×6,"O"} counts C 2, H 6, O 1 and yields "C2H6O".
  std::map<std::string, std::size_t> counts;
  for (const std::string& symbol : symbols) ++counts[symbol];
  std::string formula;
  const auto append = [&formula](const std::string& element, std::size_t count) {
    formula += element;
    // A count of 1 writes the element alone, as in "ClH".
    if (count > 1) formula += std::to_string(count);
  };
  const bool carbon = counts.count("C") > 0;
  if (carbon) {
    append("C", counts["C"]);
    counts.erase("C");
    // Hydrogen is lifted out of alphabetical order only when carbon is present; without carbon,
    // {"H","H","O"} stays sorted and gives "H2O".
    if (counts.count("H") > 0) {
      append("H", counts["H"]);
      counts.erase("H");
    }
  }
  for (const auto& [element, count] : counts) append(element, count);
  return formula;
}

GJFEditor make_job(const Given<kind::StrList>& symbol_list, const py::handle& positions,
                   const py::handle& route, const Given<kind::OptionalStr>& given_title,
                   const Given<kind::Int>& given_charge,
                   const Given<kind::Int>& given_multiplicity) {
  // Every argument is converted and checked before any job data is built, so a bad argument throws
  // with nothing made.
  const std::vector<std::string> symbols = to_str_list(symbol_list.object, "symbols");
  const std::optional<std::string> title = to_optional_str(given_title.object, "title");
  const int charge = to_int(given_charge.object, "charge");
  const int multiplicity = to_int(given_multiplicity.object, "multiplicity");
  check_symbols(symbols);
  check_multiplicity(multiplicity);
  gjf::GJFData data;
  // route_words can still throw here, after the symbols and multiplicity have passed.
  data.control.route_section = route_words(route);
  data.geometry.charge = charge;
  // The model keeps the multiplicity (2S+1) in its spin field.
  data.geometry.spin = multiplicity;
  // Atoms are created with only their element; their coordinates come from set_positions once the
  // editor exists.
  data.geometry.atoms.resize(symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    data.geometry.atoms[i].atom_info.element = symbols[i];
  }
  GJFEditor job(std::move(data));
  // set_positions takes its row count from the atoms just made, so positions must have one row per
  // symbol.
  set_positions(job, positions);
  // Only a title of None falls back to the Hill formula; an explicit empty string is kept and
  // checked like any other title.
  set_title(job, title ? *title : hill_formula(symbols));
  return job;
}

/// Removes an atom. When the route asks for geom=connectivity, the bonds are read afresh from
/// the section after the molecule (where Gaussian reads them) and renumbered with the atoms,
/// so the section keeps one line per remaining atom; a section that lists atoms without
/// bonds counts as well.
void remove_atom(GJFEditor& job, const Given<kind::Int>& index) {
  // The index is resolved against the current atom count before anything changes, so an index out
  // of range leaves the job as it was.
  const std::size_t at = atom_index(index.object, job.get_atom_count(), "index");
  gjf::GJFData& data = job.get_data();
  // Only the first extra section is taken as the connectivity section, and only when there is one
  // and the route asks for geom=connectivity; index 0 records where it came from.
  if (!data.extra_inputs.empty() && gjf::GJFParser::has_geom_option(data.control, "connectivity")) {
    gjf::ConnectivitySection bonds;
    bonds.parse_from_lines(gjf::GJFParser::split_string(data.extra_inputs.front(), '\n'));
    data.connectivity = std::move(bonds);
    data.connectivity_section_index = 0;
  }
  job.remove_atom_with_connectivity(at);
}

// The jobs are moved out of the by-value GJFMultiData one by one, so no GJFData is copied.
std::vector<GJFEditor> editors(gjf::GJFMultiData multi) {
  std::vector<GJFEditor> jobs;
  jobs.reserve(multi.jobs.size());
  for (gjf::GJFData& data : multi.jobs) jobs.emplace_back(std::move(data));
  return jobs;
}

void write_all(const Given<kind::Path>& given, const py::object& jobs) {
  const FilePath path = to_path(given.object, "path");
  // A single GaussianInput is iterable by neither Python nor this check, so it is refused
  // explicitly instead of being passed to PyObject_GetIter; a failed PyObject_GetIter leaves an
  // error that PyErr_Clear below discards.
  PyObject* iterator =
      jobs.is_none() || py::isinstance<GJFEditor>(jobs) ? nullptr : PyObject_GetIter(jobs.ptr());
  if (iterator == nullptr) {
    PyErr_Clear();
    throw py::type_error("jobs must be a list of GaussianInput, not " + type_name(jobs));
  }
  // Copies, written without the GIL while other threads may change the jobs.
  gjf::GJFMultiData multi;
  // Every element is checked and copied before on_file runs, so a wrong element anywhere throws
  // before the file is touched.
  for (const py::handle job : py::reinterpret_steal<py::iterator>(iterator)) {
    if (!py::isinstance<GJFEditor>(job)) {
      throw py::type_error("write_all takes GaussianInput objects, got " + type_name(job));
    }
    multi.jobs.push_back(job.cast<const GJFEditor&>().get_data());
  }
  // multi is moved into the multi-job editor inside the callback; path and multi are captured by
  // reference and outlive it, since on_file returns before they go.
  on_file(path,
          [&path, &multi] { gjf::GJFMultiEditor(std::move(multi)).save_to_file(path.native); });
}

}  // namespace

void bind_gaussian_input(py::module_& m) {
  py::class_<GJFEditor>(
      m, "GaussianInput",
      R"doc(One Gaussian input job: link 0 lines, route, title, charge and multiplicity, atoms and the extra input sections after the molecule.

Atom indices are 0-based and may count from the end (-1 is the last atom), as Python
indexes lists. A file that cannot be read or written raises OSError with its path; other
failures of the parser and writer raise vorm.Error with their message.)doc")
      .def(py::init(&make_job), py::arg("symbols"), py::arg("positions"), py::kw_only(),
           py::arg("route") = "#p opt b3lyp/6-31g(d)", py::arg("title") = py::none(),
           py::arg("charge") = 0, py::arg("multiplicity") = 1,
           "A new job of the given atoms (positions in Angstrom, shape (len(symbols), 3)). The "
           "route is a line starting with '#' or a list of its words; the title defaults to "
           "the formula in Hill order (\"C2H6O\").")
      .def_static(
          "read",
          [](const Given<kind::Path>& given) {
            const FilePath path = to_path(given.object, "path");
            // parse_file gives only the first job; read_all below uses parse_file_multi for every
            // job.
            return on_file(path,
                           [&path] { return GJFEditor(gjf::GJFParser::parse_file(path.native)); });
          },
          py::arg("path"),
          "The first job of a Gaussian input file (.gjf, .com). Raises OSError with the path "
          "when the file cannot be read, vorm.Error with the parser's message when it holds no "
          "job (\"GJF Parse Error: Invalid charge/spin line: zero one\", \"GJF Parse Error: Not "
          "a text file: PATH (a NUL byte in line 3)\").")
      .def_static(
          "read_all",
          [](const Given<kind::Path>& given) {
            const FilePath path = to_path(given.object, "path");
            // editors wraps each parsed job in its own GaussianInput, in file order.
            return on_file(
                path, [&path] { return editors(gjf::GJFParser::parse_file_multi(path.native)); });
          },
          py::arg("path"),
          "Every job of a Gaussian input file, in order (jobs joined by --Link1--). Raises as "
          "read does; a job that fails is named (\"Job 2: GJF Parse Error: ...\").")
      .def_static(
          "from_string",
          [](const Given<kind::Str>& given) {
            const std::string text = to_str(given.object, "text");
            // The Python str is converted to a std::string first, so the callback passed to
            // without_gil touches no Python object.
            return without_gil([&text] { return GJFEditor(gjf::GJFParser::parse_string(text)); });
          },
          py::arg("text"),
          "The first job of Gaussian input text. Raises vorm.Error with the parser's message "
          "(\"GJF Parse Error: A NUL byte in line 6: no Gaussian input holds one\").")
      .def_static("write_all", &write_all, py::arg("path"), py::arg("jobs"),
                  "Writes several jobs to one file, joined by --Link1-- lines. Raises OSError "
                  "with the path when the file cannot be written, TypeError for jobs that are "
                  "not GaussianInput objects.")
      .def("to_string", &GJFEditor::to_gjf_string,
           "The job as Gaussian input text, every line ended by a line feed.")
      .def(
          "write",
          [](const GJFEditor& job, const Given<kind::Path>& given) {
            const FilePath path = to_path(given.object, "path");
            // A copy, written without the GIL while other threads may change the job.
            const GJFEditor copy = job;
            // path and copy are captured by reference and live until on_file returns.
            on_file(path, [&path, &copy] { copy.save_to_file(path.native); });
          },
          py::arg("path"),
          "Writes the job to path; an existing file is kept as it was when writing fails. "
          "Raises OSError (FileNotFoundError, PermissionError, ...) with the path when the file "
          "cannot be written.")
      .def_property("link0", &link0_lines, &set_link0_lines,
                    "The link 0 lines (\"%chk=scan.chk\", \"%nproc=8\") in the order the job "
                    "writes them; assigning a list replaces them all.")
      .def_property(
          "route", [](const GJFEditor& job) { return job.get_data().control.route_section; },
          [](GJFEditor& job, const py::handle& value) {
            // route_words throws before set_route_section is called, so a refused route leaves the
            // old one.
            job.set_route_section(route_words(value));
          },
          "The route as a list of words, the first starting with '#'; assign a route line or a "
          "list of words.")
      .def_property(
          "title", [](const GJFEditor& job) { return job.get_data().title; }, &set_given_title,
          "The title section (its lines joined by line feeds).")
      .def_property(
          "charge", [](const GJFEditor& job) { return job.get_data().geometry.charge; },
          [](GJFEditor& job, const Given<kind::Int>& charge) {
            // The current multiplicity is passed back unchanged, so only the charge moves; no
            // range is checked for the charge.
            job.set_charge_and_spin(to_int(charge.object, "charge"), job.get_data().geometry.spin);
          },
          "The total charge.")
      .def_property(
          "multiplicity", [](const GJFEditor& job) { return job.get_data().geometry.spin; },
          [](GJFEditor& job, const Given<kind::Int>& given) {
            const int multiplicity = to_int(given.object, "multiplicity");
            // The multiplicity is checked before set_charge_and_spin, and the current charge is
            // passed back unchanged.
            check_multiplicity(multiplicity);
            job.set_charge_and_spin(job.get_data().geometry.charge, multiplicity);
          },
          "The spin multiplicity (2S+1).")
      .def_property_readonly(
          "symbols",
          [](const GJFEditor& job) {
            std::vector<std::string> symbols;
            symbols.reserve(job.get_atom_count());
            for (const auto& atom : job.get_data().geometry.atoms) {
              // The element comes from atom_info, as written in the label, not from the model
              // built by to_geometry.
              symbols.push_back(atom.atom_info.element);
            }
            return symbols;
          },
          "The element of each atom as written in its label (\"C\" for \"C-CT-0.1\").")
      .def_property(
          "positions",
          [](const GJFEditor& job) {
            const auto& atoms = job.get_data().geometry.atoms;
            // positions_array is given the atom count and a callback that reads atom i's
            // coordinates.
            return positions_array(atoms.size(), [&atoms](std::size_t i) {
              return Position{atoms[i].x, atoms[i].y, atoms[i].z};
            });
          },
          &set_positions,
          "Positions in Angstrom, a read-only float64 array of shape (n, 3); assigning an array "
          "of another shape raises ValueError.")
      .def_property(
          "sections", [](const GJFEditor& job) { return job.get_data().extra_inputs; },
          [](GJFEditor& job, const Given<kind::StrList>& given) {
            // The list is copied into a local vector so that trailing line ends can be trimmed
            // before it is stored.
            std::vector<std::string> sections = to_str_list(given.object, "sections");
            for (std::size_t i = 0; i < sections.size(); ++i) {
              std::string& section = sections[i];
              // Only one trailing line feed is set aside; for example, ["a\n", "b\n"] is stored as
              // ["a", "b\n"].
              const bool line_end = !section.empty() && section.back() == '\n';
              check_section_text(section.substr(0, section.size() - (line_end ? 1 : 0)),
                                 "a section");
              // After the last section a line end gives the blank line that closes the input;
              // before another section it would give two blank lines, and the input would end
              // there.
              if (line_end && i + 1 < sections.size()) section.pop_back();
            }
            // The checked list replaces every extra section of the job.
            job.set_extra_inputs(sections);
          },
          "The extra input sections after the molecule (connectivity, coordinate modifications, "
          "basis sets...), each without the blank line that ends it; the last may end with a "
          "line end, which is dropped from the others.")
      .def_property_readonly(
          "freeze_codes",
          [](const GJFEditor& job) {
            std::vector<std::optional<int>> codes;
            codes.reserve(job.get_atom_count());
            // Each freeze code is copied as it is, empty where the atom line has none.
            for (const auto& atom : job.get_data().geometry.atoms) codes.push_back(atom.freeze);
            return codes;
          },
          "The freeze code of each atom (0 optimised, -1 frozen), None where the atom line has "
          "none.")
      .def_property_readonly(
          "layers",
          [](const GJFEditor& job) {
            std::vector<std::optional<std::string>> layers;
            layers.reserve(job.get_atom_count());
            for (const auto& atom : job.get_data().geometry.atoms) {
              layers.push_back(atom.oniom_layer);
            }
            return layers;
          },
          "The ONIOM layer of each atom ('H', 'M', 'L'), None where the atom line has none.")
      .def(
          "add_route_keyword",
          [](GJFEditor& job, const Given<kind::Str>& given) {
            const std::string word = to_str(given.object, "word");
            // A keyword must be one non-blank line; unlike a route set as a whole, it needs no
            // "#".
            check_one_line(word, "a route keyword");
            if (detail::trim(word).empty())
              throw py::value_error("a route keyword cannot be empty");
            job.add_route_keyword(word);
          },
          py::arg("word"), "Appends a word to the route (\"freq\", \"scrf=(smd,solvent=water)\").")
      .def(
          "freeze",
          [](GJFEditor& job, const py::handle& indices, const Given<kind::Int>& value) {
            // All indices are resolved before set_freeze_by_index, so one bad index leaves every
            // freeze code as it was; the value itself is not range-checked.
            const std::vector<std::size_t> atoms = atom_indices(job, indices);
            job.set_freeze_by_index(atoms, to_int(value.object, "value"));
          },
          py::arg("indices"), py::arg("value") = -1,
          "Sets the freeze code of the atoms at indices (an index or several): -1 holds them "
          "fixed in an optimisation, 0 lets them move.")
      .def(
          "set_layer",
          [](GJFEditor& job, const py::handle& indices, const Given<kind::Str>& given) {
            const std::string layer = to_str(given.object, "layer");
            // Anything not one character long becomes a blank and fails the check; one letter is
            // upper-cased, so "m" is taken as "M", while "HM" is refused.
            const std::string upper(1, layer.size() == 1 ? detail::to_upper(layer[0]) : ' ');
            if (upper != "H" && upper != "M" && upper != "L") {
              throw py::value_error("an ONIOM layer is 'H', 'M' or 'L', got " +
                                    py::repr(py::str(layer)).cast<std::string>());
            }
            // The indices are resolved only after the layer has passed, so a bad layer is reported
            // before a bad index.
            job.set_oniom_layer_by_index(atom_indices(job, indices), upper);
          },
          py::arg("indices"), py::arg("layer"),
          "Puts the atoms at indices (an index or several) into the ONIOM layer 'H', 'M' or 'L'; "
          "every atom without a layer then goes into 'L'.")
      .def("remove_atom", &remove_atom, py::arg("index"),
           "Removes one atom. With geom=connectivity in the route, the bonds of the connectivity "
           "section are renumbered and those of the atom dropped; other sections that name atom "
           "numbers (coordinate modifications) are left as they are.")
      .def(
          "copy", [](const GJFEditor& job) { return GJFEditor(job); }, "An independent copy.")
      .def("__copy__", [](const GJFEditor& job) { return GJFEditor(job); })
      .def(
          "__deepcopy__", [](const GJFEditor& job, const py::handle&) { return GJFEditor(job); },
          py::arg("memo"))
      .def("__len__", &GJFEditor::get_atom_count)
      .def("__repr__", [](const GJFEditor& job) {
        std::string route;
        for (const std::string& word : job.get_data().control.route_section) {
          // The route words are joined by single spaces into one line for the repr.
          route += (route.empty() ? "" : " ") + word;
        }
        // The repr of a Python str supplies the quotes and escapes around the route.
        return "GaussianInput(route=" + py::repr(py::str(route)).cast<std::string>() + ", " +
               std::to_string(job.get_atom_count()) + " atoms)";
      });
  // The model's element of each atom ("He-Bq" for a ghost helium), for vorm.to_ase.
  m.def(
      "_job_elements",
      [](const GJFEditor& job) {
        std::vector<std::string> elements;
        // Unlike the symbols property, this reads each element through to_geometry's model.
        for (const auto& atom : gjf::to_geometry(job.get_data()).atoms) {
          elements.push_back(atom.symbol);
        }
        return elements;
      },
      py::arg("job"));
}

}  // namespace vorm::python
