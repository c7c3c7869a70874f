// The structure a scan starts from, read the way kintrel reads it: an XYZ file (or a point
// charge list), a Gaussian input job or one geometry of a Gaussian output, with every atom's
// element as Gaussian reads its label.
#ifndef VORM_SCAN_STRUCTURE_HPP
#define VORM_SCAN_STRUCTURE_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/log/geometry.hpp"
#include "vorm_export.h"

namespace vorm::scan {

/// What kind of file a structure came from.
enum class StructureSource { kXyz, kGaussianInput, kGaussianOutput };

/// A loaded structure.
struct Structure {
  StructureSource source = StructureSource::kXyz;
  std::vector<g16::log::Atom> atoms;  ///< file order: atom number k is entry k-1
  /// The Gaussian input's job, or the job rebuilt from a Gaussian output around the chosen
  /// geometry (job_from_output); absent for XYZ.
  std::optional<g16::gjf::GJFData> job;
  /// Every job of a Gaussian input of several jobs, as read (the one that gives the
  /// structure too, at job_index), for writing the file again; empty otherwise.
  std::vector<g16::gjf::GJFData> jobs;
  std::size_t job_index = 0;  ///< of the job that gives the structure, 0-based
  /// The charge and multiplicity the source gives: the job's (its first pair), an XYZ
  /// frame's comment line ("-1 1", "charge=-1 mult=1"); none where it gives none.
  std::optional<int> charge;
  std::optional<int> multiplicity;
  /// What the file says that the structure alone does not, one line each, as a program warns
  /// of it (without its prefix): what the output reader could not use of a Gaussian output
  /// (g16::log::LogData::warnings: damaged blocks, text of two runs interleaved, a file cut
  /// short, gzip data cut short), so that its last geometry is the last one it could read.
  std::vector<std::string> warnings;
};

/// The element of an atom label as Gaussian reads it: vorm::element_of_label.
VORM_EXPORT std::string normalize_element(std::string text);

/// Whether the symbol is a ghost (Bq, El-Bq), dummy atom (X) or translation vector (Tv), no
/// atom a bond can join: vorm::is_ghost_or_dummy.
VORM_EXPORT bool is_ghost_or_dummy(const std::string& element);

/// Loads a structure: ".gjf"/".com" in any letter case through the Gaussian input parser,
/// ".xyz"/".chg" as XYZ, ".log"/".out" (also ".log.gz", ".out.gz") as Gaussian output, any
/// other name by its start (Gaussian output when it begins like one or is gzip-compressed,
/// Gaussian input when the first non-blank line starts with "%" or "#", XYZ otherwise).
/// `frame` picks a geometry, 1-based or from the end when negative: of an output over all its
/// jobs (default: the last), of an XYZ file its frames (default: the first); a Gaussian input
/// has one. Throws std::runtime_error "No such file: " + path, "Cannot parse file: " + path
/// for unreadable XYZ, "No geometry in " + path for an output without one, "--frame N out of
/// range: PATH has C frames" (or "geometries"), a line saying why for jobs without usable
/// coordinates (geometry from the checkpoint file or a restart, Z-matrix, Units=Bohr), else
/// the parsers' exceptions. `job` (1-based) picks the job of a Gaussian input of several
/// jobs (default: the first) or of an output (default: all; `frame` then counts that job's
/// geometries); an XYZ file is one job. A job outside the file throws RequestError "job K out
/// of range: PATH has N jobs" (argument "job").
VORM_EXPORT Structure read_structure(const std::string& path,
                                     std::optional<int> frame = std::nullopt,
                                     std::optional<int> job = std::nullopt);

/// The structure of a parsed Gaussian input job, checked as read_structure checks a file's:
/// `name` stands for the file in the message about a geometry taken from the checkpoint file
/// ("The job in NAME takes its geometry from the checkpoint file (Geom=Check); ..."); a
/// route with Units=Bohr is refused too, and so is a label that names no element (the
/// FormatError of vorm::elements_of_labels).
VORM_EXPORT Structure structure_from_job(g16::gjf::GJFData job, const std::string& name);

/// The structure of a list of atoms (an XYZ frame's), each element normalised; a label that
/// names no element fails as vorm::elements_of_labels says.
VORM_EXPORT Structure structure_from_atoms(const std::vector<g16::log::Atom>& atoms);

}  // namespace vorm::scan

#endif  // VORM_SCAN_STRUCTURE_HPP
