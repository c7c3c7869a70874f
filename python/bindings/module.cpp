// The compiled part of the Python package: vorm._vorm, re-exported by vorm/__init__.py.
#include <pybind11/pybind11.h>

#include <exception>
#include <string>

#include "core/error.hpp"
#include "python/bindings/bindings.hpp"

PYBIND11_MODULE(_vorm, m) {
  namespace py = pybind11;
  namespace vp = vorm::python;
  m.doc() = "Compiled part of the vorm package; import vorm instead.";
  m.attr("__version__") = VORM_VERSION;

  static const py::exception<vp::Error>& error =
      py::register_exception<vp::Error>(m, "Error", PyExc_ValueError);
  error.attr("__module__") = "vorm";
  error.doc() =
      "A failure that vorm reports (invalid input, a scan that cannot be built); str(error) is "
      "its message, word for word. Files that cannot be used raise OSError instead.";
  // A file the library could not use is an OSError, which Python turns into
  // FileNotFoundError or PermissionError by its errno; every other failure is vorm.Error.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const vorm::FileError& e) {
      vp::raise_os_error(e);
    } catch (const vorm::Error& e) {
      // PyErr_SetString would lose a message that is no UTF-8 and raise vorm.Error('').
      PyErr_SetObject(error.ptr(), vp::message_text(e.what()).ptr());
    }
  });

  vp::bind_xyz(m);
  vp::bind_gaussian_input(m);
  vp::bind_gaussian_output(m);
  vp::bind_scan(m);
  vp::bind_preview(m);
}
