// A coordinate-modification section in Gaussian's GIC form, line by line: which coordinates
// it names, scans and freezes, and how a scan block joins it so that the job still scans
// one coordinate and defines every name once.
#ifndef VORM_SCAN_GIC_SECTION_HPP
#define VORM_SCAN_GIC_SECTION_HPP

#include <optional>
#include <string>
#include <vector>

#include "vorm_export.h"

namespace vorm::scan {

/// One line of GIC input: "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903",
/// "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571", "R(1,2) Freeze", "FreezeAll".
struct GicLine {
  std::string text;        ///< as written, without its line end
  std::string name;        ///< the label before "=" ("F1"); empty for a line without one
  std::string options;     ///< in the label's parentheses, or the words after the expression
  std::string expression;  ///< after the label's "=", or the first word of a line without label
  bool scanned = false;    ///< NSteps among the options, in any letter case
  bool frozen = false;     ///< Frozen or Freeze among the options
  std::vector<std::string> uses;  ///< names the expression uses (not R, A, D and other functions)
};

/// How a line of a coordinate-modification section reads. Gaussian reads a section in one of
/// two formats, never both: GIC input or the old ModRedundant format.
enum class SectionLineKind {
  kBlank,              ///< blank, or a comment alone
  kGic,                ///< GIC input: a label with options and an expression, an expression
                       ///< with options after it, or FreezeAll, UnFreezeAll, RemoveAll, Atom i
  kOld,                ///< the old format, with a GIC form that says the same
  kOldWithoutGicForm,  ///< the old format, saying what GIC input cannot (`reason`)
  kUnreadable,         ///< neither
};

/// One line of a section as read.
struct SectionLine {
  SectionLineKind kind = SectionLineKind::kBlank;
  std::string text;    ///< as written, without its line end (and a "\r" before it)
  std::string gic;     ///< in GIC form: the text itself, or the old line rewritten
  std::string reason;  ///< for kOldWithoutGicForm: "an increment (+=) has none", ...
};

/// Reads one line. The old format is the documented grammar: an optional type letter (X, B,
/// A, D, L), one to four atom numbers or "*", an optional value, then an action letter with
/// its numbers (H x, S n step) or a range [min] max; blanks or commas between the fields.
/// It is rewritten where GIC options say the same: "B 1 2" gives "R(1,2)", "D 1 2 3 4 F"
/// "D(1,2,3,4) Freeze", "A 1 2 3 120 F" "A(1,2,3) Value=120 Freeze", "X 5 F" "Atom 5
/// Freeze", actions A, F, R, K, D, H x as Active, Freeze, Remove, Kill, Diff, FC=x; "*" stays.
/// Increments (+=), build-all (B), linear bends (L) and scans (S) have no GIC form here.
VORM_EXPORT SectionLine read_section_line(const std::string& line);

/// Every line of a section, in order.
VORM_EXPORT std::vector<SectionLine> read_section(const std::string& section);

/// The section's lines in GIC form. Throws RequestError for the first line that reads as
/// neither format ("cannot read this coordinate modification line as GIC input or in the old
/// format: LINE") or has no GIC form ("cannot rewrite this coordinate modification line in GIC
/// form, a scan (S) would scan a second coordinate: LINE").
VORM_EXPORT std::vector<std::string> section_in_gic_form(const std::string& section);

/// An old-format line in GIC form; empty for a line that is not in the old format or has no
/// GIC form (read_section_line says which and why).
VORM_EXPORT std::optional<std::string> gic_form_of_modredundant_line(const std::string& line);

/// One thing a job does that stands against a scan block.
struct Contradiction {
  bool refused = true;  ///< the scan cannot run as asked; false: a warning
  std::string message;
};

/// What in a job stands against the coordinates a block scans or couples, in the order of the
/// block's lines: a coordinate the section freezes (Freeze, Frozen, F; FreezeAll before the
/// block) or removes (Remove, Inactive, Kill, RemoveAll; wildcards included), an atom whose
/// coordinates it removes (Atom i Remove), and a coordinate whose atoms are all held fixed by
/// the molecule's freeze codes (`freeze_codes`, one per atom, negative: fixed) or by Atom i
/// Freeze lines are refused ("the job freezes bond 1-2, which the scan moves (line: B 1 2
/// F)"); one with only some atoms held fixed is a warning ("bond 1-2 has atoms held fixed
/// (atom 1: freeze code -1); only atom 2 can move"). `section` is the job's section as read.
VORM_EXPORT std::vector<Contradiction> section_contradictions(
    const std::vector<SectionLine>& section, const std::vector<std::optional<int>>& freeze_codes,
    const std::string& block);

/// Reads one line of GIC input; a comment after "!" is ignored. A line that is blank or a
/// comment gives empty fields.
VORM_EXPORT GicLine read_gic_line(const std::string& line);

/// The section's lines in GIC form with a scan block added, as one text without a final
/// line end. An earlier scanned coordinate is refused ("the job already scans NAME (line:
/// LINE); a second scanned coordinate would make a two-dimensional scan; use replace_scan to
/// replace it", or where the job or the block scans two already "...; with the block's it would
/// scan 3 coordinates, a scan of 3 dimensions; ...") unless `replace_scan`: then every scanned
/// line goes
/// (one, or two of an earlier grid), with every frozen line that uses one of their names and
/// each definition only those lines used. A block
/// definition whose name the section defines with another expression or other options is
/// refused, quoting both lines; with the same expression it is not written twice, and a plain
/// definition of the scanned name becomes the scanned line where it stands. The block's
/// frozen combinations are numbered after the highest F<k> of the section.
VORM_EXPORT std::string add_block_to_section(const std::vector<std::string>& section_lines,
                                             const std::string& block, bool replace_scan);

}  // namespace vorm::scan

#endif  // VORM_SCAN_GIC_SECTION_HPP
