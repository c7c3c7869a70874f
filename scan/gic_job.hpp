// The job that --gjf-out writes: the parsed input with the scan block where Gaussian reads
// coordinate modifications and one opt keyword that asks for them.
#ifndef VORM_TOOL_GJF_OUT_HPP
#define VORM_TOOL_GJF_OUT_HPP

#include <cstddef>
#include <optional>
#include <string>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/log/log_reader.hpp"

namespace kintrel {

/// The index in extra_inputs where Gaussian looks for the coordinate modifications that
/// ModRedundant or opt(addgic) ask for: right after the molecule specification (0), or after
/// the connectivity section (1) when the route says geom=connectivity; basis-set and other
/// sections come later.
std::size_t coordinateSectionIndex(const vorm::g16::gjf::GJFData& job);

/// One line of a coordinate-modification section in the old (ModRedundant) format,
/// rewritten in GIC form: "B 1 2" gives "R(1,2)", "D 1 2 3 4 F" gives "D(1,2,3,4) Freeze",
/// "A 1 2 3 109.5" gives "A(1,2,3) Value=109.5", "X 5 F" gives "Atom 5 Freeze"; a type
/// letter left out follows from the number of atoms, "*" wildcards stay. Empty for a line
/// with no GIC form here (a scan "S", another action or coordinate type, anything else).
std::optional<std::string> gicFormOfModRedundantLine(const std::string& line);

/// A Gaussian job rebuilt from one job of an output: the echoed link 0 lines, the route
/// made fit for Cartesian coordinates in Angstrom (routeForOwnCoordinates), the title, every
/// charge and multiplicity pair in printed order, and the atoms of frame `frame` (0-based)
/// as element symbols with coordinates. Layers, fragment tags and other atom labels are not
/// in an output; a job with several charge and multiplicity pairs needs them back.
vorm::g16::gjf::GJFData jobFromOutput(const vorm::g16::log::LogJob& job, std::size_t frame);

/// The job with the block added: the route readied for GICs (one opt keyword with addgic),
/// and the block appended to the job's coordinate-modification section when the route has
/// one (its old-format lines rewritten in GIC form, since Gaussian reads one format per
/// section), else inserted as that section. Throws std::runtime_error quoting a line that
/// cannot be rewritten; nothing is written here.
vorm::g16::gjf::GJFEditor prepareGjfOut(vorm::g16::gjf::GJFData job, const std::string& block);

}  // namespace kintrel

#endif  // VORM_TOOL_GJF_OUT_HPP
