// A Gaussian job that runs a relaxed scan: what kintrel --gjf-out writes. The scan block goes
// where Gaussian reads coordinate modifications, and one opt keyword asks for them.
#ifndef VORM_SCAN_GIC_JOB_HPP
#define VORM_SCAN_GIC_JOB_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/log/log_reader.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/gic_section.hpp"
#include "vorm_export.h"

namespace vorm::scan {

/// The index in extra_inputs where Gaussian looks for the coordinate modifications that
/// ModRedundant or opt(addgic) ask for: right after the molecule specification (0), or after
/// the connectivity section (1) when the route says geom=connectivity; basis-set and other
/// sections come later.
VORM_EXPORT std::size_t coordinate_section_index(const g16::gjf::GJFData& job);

/// Why the job of this route cannot run a relaxed scan as it stands, one sentence each, in
/// this order: an IRC job, Gaussian's rigid Scan keyword, Freq without Opt (which the added
/// opt(addgic) would turn into an optimisation). Empty when nothing stands in the way. For a
/// block to paste by hand; add_gic_block takes the first two out of the route itself.
VORM_EXPORT std::vector<std::string> relaxed_scan_problems(const std::vector<std::string>& route);

/// A Gaussian job rebuilt from one job of an output: the echoed link 0 lines, the route
/// made fit for Cartesian coordinates in Angstrom (geometry from the checkpoint file and
/// Units=Bohr left out), the title, every charge and multiplicity pair in printed order, and
/// the atoms of frame `frame` (0-based) as element symbols with coordinates. Layers, fragment
/// tags and other atom labels are not in an output; a job with several charge and
/// multiplicity pairs needs them back. Throws std::out_of_range for a frame past the job's.
VORM_EXPORT g16::gjf::GJFData job_from_output(const g16::log::LogJob& job, std::size_t frame);

/// Readies a job that job_from_output rebuilt to run anew (kintrel --gjf-out from an output,
/// the TS guess of kintrel-profile), in place:
/// - With `template_job` (the finished job's input), its link 0 lines, route, extra sections
///   (without its coordinate-modification section) and connectivity, and its atom lines
///   (labels, layers, freeze codes) with the output's coordinates. RequestError (argument
///   "template_job") "The template has N atoms, the output M" when the molecules differ. A
///   line in `warnings` says that the template's coordinate modifications are left out ("the
///   template's coordinate modifications (1 line) are left out of the new job").
/// - Without one, what the output does not give is refused (RequestError, argument
///   "template_job"): several charge and multiplicity pairs, "The job has N charge and
///   multiplicity pairs (ONIOM layers or fragments), which its output does not give per atom;
///   give the job's input with template_job", and input sections (section_reading_words),
///   "The route reads input sections that its output does not give (Gen, Pseudo=Read); give
///   the job's input with template_job". The finished job's coordinate modifications (its
///   scan), which no output gives as an input section, are left out all the same, which a
///   line in `warnings` says: "the output's coordinate modifications (opt=modredundant) are
///   left out of the new job".
/// - The job optimises: job types that cannot stand beside opt leave the route, which a line
///   in `warnings` (when given) says ("SP cannot stand beside opt and leaves the route").
/// - The finished job's checkpoint file is never written again: a %chk becomes `checkpoint`,
///   the old one %oldchk, and guess=read is added unless the route has a Guess keyword.
///   RequestError "The new job's checkpoint file NAME is the finished job's (%chk=NAME); give
///   the new job another name" when `checkpoint` is the old name.
VORM_EXPORT void ready_output_job(g16::gjf::GJFData& job, const std::string& checkpoint,
                                  const g16::gjf::GJFData* template_job,
                                  std::vector<std::string>* warnings = nullptr);

/// The warning line for job types that left a route (remove_non_optimisation_job_types):
/// "SP and IRC cannot stand beside opt and leave the route"; empty for none.
VORM_EXPORT std::string removed_job_types_warning(const std::vector<std::string>& removed);

/// The job with the block added: the route readied for GICs (one opt keyword with addgic),
/// and the block joined to the job's coordinate-modification section when the route has one
/// (its old-format lines rewritten in GIC form, since Gaussian reads one format per section;
/// then add_block_to_section, which keeps one scanned coordinate and every name defined
/// once), else inserted as that section. Throws std::runtime_error "--gjf-out: the job has no
/// route section (the line that starts with #) to add opt(addgic) to", "--gjf-out: cannot
/// rewrite this coordinate modification line in GIC form: LINE", or add_block_to_section's
/// messages; nothing is written here. What in the job stands against the block
/// (section_contradictions, over the section and the molecule's freeze codes) is refused
/// with its message, or, for atoms only partly held fixed, added to `warnings` when given.
/// Job types that cannot stand beside opt leave the route first (removed_job_types_warning
/// says so in `warnings`), then the route's remaining relaxed_scan_problems are warnings too.
VORM_EXPORT g16::gjf::GJFEditor add_gic_block(g16::gjf::GJFData job, const std::string& block,
                                              bool replace_scan = false,
                                              std::vector<std::string>* warnings = nullptr);

/// Every job of a Gaussian input of several jobs, with the block added to job `index` (as
/// add_gic_block does it) and the others as read. A later job that takes its molecule from the
/// checkpoint file (Geom=Check, AllCheck, or a restart) now starts from where the scan ends:
/// a warning says so ("job 2 takes its geometry from the checkpoint file (geom=check), which
/// the scan now leaves at its last point"). Throws as add_gic_block.
VORM_EXPORT g16::gjf::GJFMultiEditor add_gic_block_to_jobs(
    std::vector<g16::gjf::GJFData> jobs, std::size_t index, const std::string& block,
    bool replace_scan = false, std::vector<std::string>* warnings = nullptr);

/// What kintrel --gjf-out does to a Gaussian input job, on the editor's job in place: the
/// scan of `specs` planned on its atoms (checked as structure_from_job checks a file's, with
/// "memory" for the file name), then add_gic_block (`replace_scan` as there), whose warnings
/// follow the scan's own. Throws the first failing step's message; the job is unchanged then.
VORM_EXPORT GicScan add_gic_scan(g16::gjf::GJFEditor& editor, const std::vector<ScanSpec>& specs,
                                 int steps, int primary, GicForm form = GicForm::kConverted,
                                 bool replace_scan = false);

}  // namespace vorm::scan

#endif  // VORM_SCAN_GIC_JOB_HPP
