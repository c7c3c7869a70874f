// The command line of kintrel-preview: kintrel's structure, specifications and scan options,
// the options of the xtb run, then the run (runner/xtb_scan.hpp) and the profile written as
// kintrel-profile writes one.
#ifndef VORM_TOOL_PREVIEW_CLI_HPP
#define VORM_TOOL_PREVIEW_CLI_HPP

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/options.hpp"

namespace kintrel::preview {

/// kintrel-preview's options and help.
const Page& preview_page();

/// What the program's surroundings give a run: whether to show progress (standard error is a
/// terminal), and whether the user asked it to stop (Ctrl-C).
struct Controls {
  bool progress = false;
  std::function<bool()> interrupted;
};

/// Runs kintrel-preview on the arguments after the program name: the usage text or the table
/// to `out`; warnings ("kintrel-preview: warning: ...", past the first 20 only counted), the line
/// naming the highest interior point and, with `controls.progress`, a progress line rewritten in
/// place to `err`. Returns the exit status of a run that ends normally (1 only for an empty
/// argument list); every failure is thrown with its message, before anything is written where it
/// can be known in advance. An interrupted run throws vorm::runner::Interrupted.
int run_preview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const Controls& controls = {});

}  // namespace kintrel::preview

#endif  // VORM_TOOL_PREVIEW_CLI_HPP
