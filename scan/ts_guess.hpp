// The transition-state guess of a finished scan is the profile's (profile/ts_guess.hpp); its
// names stay reachable here, where programs written before it moved include them.
#ifndef VORM_SCAN_TS_GUESS_HPP
#define VORM_SCAN_TS_GUESS_HPP

#include "profile/ts_guess.hpp"

namespace vorm::scan {

using profile::basis_from_input_word;
using profile::gaussian_input_text;
using profile::ts_guess_job;
using profile::ts_guess_point;

}  // namespace vorm::scan

#endif  // VORM_SCAN_TS_GUESS_HPP
