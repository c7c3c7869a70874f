// What xtb's standard output tells about a run: its error blocks and whether each
// optimisation of a verbose run converged; and the frames of its scan trajectory, each read
// on its own. Internal to the runner; not installed.
#ifndef VORM_RUNNER_DETAIL_XTB_OUTPUT_HPP
#define VORM_RUNNER_DETAIL_XTB_OUTPUT_HPP

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.hpp"

namespace vorm::runner {

/// One block xtb prints between two rows of 72 "#": a heading ("[ERROR] Program stopped due
/// to fatal error", "[ERROR] Please study the warnings concerning your input carefully",
/// "[WARNING] Runtime exception occurred") and its lines, the causes numbered from the
/// outermost down to "-1-", sometimes followed by a quoted input line.
struct XtbBlock {
  std::string heading;
  std::vector<std::string> lines;
};

/// The blocks of an output, in order.
std::vector<XtbBlock> xtb_blocks(std::string_view output);

/// Whether the block reports a failure xtb recovered from and went on after (an
/// optimisation whose SCF broke down); every other block is a failure of the run.
bool is_recovered(const XtbBlock& block);

/// Whether a recovered block tells of an optimisation that failed (its SCF broke down) and
/// was left where it stood: "Trying to recover from failed geometry optimization".
bool is_failed_optimisation(const XtbBlock& block);

/// Whether a recovered block only says that GFN-FF built its topology anew, as it does in
/// every fresh directory ("gfnff_setup: Could not read topology file.").
bool is_new_topology_note(const XtbBlock& block);

/// The block's most specific cause: its "-1-" line without the number, else its last
/// numbered line, else its heading without the brackets' word.
std::string xtb_cause(const XtbBlock& block);

/// Whether each optimisation of a run with --verbose converged, in order (the optimisation
/// before the scan first): each ends with a "final structure:" line, and converged when
/// "GEOMETRY OPTIMIZATION CONVERGED" came since the one before.
std::vector<bool> xtb_optimisations(std::string_view output);

/// The last line of the output that is not blank, trimmed; empty when there is none.
std::string last_line(std::string_view output);

/// How many whole frames of `atoms` atoms a trajectory text holds so far (a count line, a
/// comment line and the atom lines, each ended by a line feed).
std::size_t whole_frames(std::string_view text, std::size_t atoms);

/// One frame of xtb's scan trajectory (xtbscan.log): a count line, a comment line with the
/// energy (" energy: -12.655648450876 gnorm: 0.000474891431 xtb: 6.6.1 (8d0f1dd)"), one line
/// per atom ("H  0.0 0.0 0.74").
struct XtbFrame {
  std::size_t line = 0;     ///< 1-based line of its count line
  std::vector<Atom> atoms;  ///< the symbols as written, positions in Angstrom
  double energy = std::numeric_limits<double>::quiet_NaN();  ///< Hartree
  /// Why the frame does not read, as "frame K " begins it: "has 1 atoms, the structure 2",
  /// "has no energy", "has its atom line 3 cut" (a line that is no symbol and three finite
  /// numbers); empty for a frame that reads.
  std::string damage;
};

/// The frames of a trajectory of `atoms` atoms, each read on its own: one that does not read
/// is kept with its damage, and reading goes on at the next count line (a line of the count
/// alone), so that a damaged frame costs that frame. Lines outside any frame are passed over.
std::vector<XtbFrame> xtb_trajectory(std::string_view text, std::size_t atoms);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_DETAIL_XTB_OUTPUT_HPP
