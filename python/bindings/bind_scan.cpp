// vorm.gic_scan, vorm.ScanBlock and GaussianInput.add_gic_scan over the library's scan engine.
#include "python/bindings/bindings.hpp"

namespace vorm::python {

void bind_scan(py::module_& m) { (void)m; }

}  // namespace vorm::python
