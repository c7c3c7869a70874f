// The command line of kintrel-profile: its page of options, reading the output, and writing
// the table and the files in their fixed order. The profile, what is written from it and the
// TS guess are the library's (profile/).
#ifndef VORM_TOOL_PROFILE_CLI_HPP
#define VORM_TOOL_PROFILE_CLI_HPP

#include <ostream>
#include <string>
#include <vector>

#include "tool/options.hpp"

namespace kintrel::profile {

/// kintrel-profile's options and help.
const Page& profile_page();

/// Runs kintrel-profile on the arguments after the program name: the usage text or the
/// table go to `out`, warnings (one line each, "kintrel-profile: warning: ...") to `err`.
/// Returns the exit status of a run that ends normally (1 only for an empty argument list);
/// every failure is thrown with its message, before anything is written when it can be
/// known in advance.
int run_profile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kintrel::profile

#endif  // VORM_TOOL_PROFILE_CLI_HPP
