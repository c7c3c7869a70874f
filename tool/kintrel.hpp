// The command line of kintrel: its page of options, then the scan engine of the library
// (scan/) and the outputs in their fixed order.
#ifndef VORM_TOOL_KINTREL_HPP
#define VORM_TOOL_KINTREL_HPP

#include <ostream>
#include <string>
#include <vector>

#include "tool/options.hpp"

namespace kintrel {

/// kintrel's options and help.
const Page& kintrel_page();

/// Runs the tool on the arguments after the program name, writing the usage text, the
/// table and the block to `out` and warnings ("kintrel: warning: ...", before the table; past
/// the first 20 only counted) to `err`. Returns the exit status for runs that end normally (1 only
/// for an empty argument list); every failure is thrown, with its message.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kintrel

#endif  // VORM_TOOL_KINTREL_HPP
