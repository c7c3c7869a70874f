// Running an external program: started directly from its path (no shell reads its
// arguments), with the environment it is given and nothing else, in a working directory of
// the caller's choice, its standard output and standard error in one log file, its standard
// input empty. It runs in a process group of its own, so that ending it ends whatever it
// started, and a terminal's Ctrl-C reaches the caller alone, who decides.
#ifndef VORM_RUNNER_PROCESS_HPP
#define VORM_RUNNER_PROCESS_HPP

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vorm_export.h"

namespace vorm::runner {

/// A program to run and how.
struct Process {
  std::string program;                   ///< its path
  std::vector<std::string> arguments;    ///< after its name
  std::vector<std::string> environment;  ///< "NAME=value": all the environment it gets
  std::string directory;                 ///< its working directory
  std::string log;                       ///< receives standard output and error; made anew
  double timeout_seconds = 0.0;          ///< above 0: ended when it runs longer
  double poll_seconds = 0.05;            ///< how often `poll` is called
  /// Called every poll_seconds while the program runs (and at once when a signal arrives),
  /// with the seconds since it started; returning false ends the program.
  std::function<bool(double seconds)> poll;
};

/// How a program's run ended.
enum class Ending {
  kExited,    ///< it exited; `status` is its exit status
  kSignaled,  ///< a signal ended it; `status` is the signal
  kTimedOut,  ///< it ran past the timeout and was ended
  kStopped,   ///< `poll` returned false and it was ended
};

struct ProcessResult {
  Ending ending = Ending::kExited;
  int status = 0;
  double seconds = 0.0;  ///< wall time from its start to its end
};

/// How long a program that is asked to end (SIGTERM) gets before it is killed (SIGKILL).
constexpr double kTerminateGraceSeconds = 2.0;

/// Runs the program and waits for it. A program that must be ended (timeout, `poll`, or an
/// exception `poll` throws, which is then rethrown) gets SIGTERM, then SIGKILL after
/// kTerminateGraceSeconds, its whole process group with it. Throws vorm::FileError when the
/// log cannot be created and RunError "cannot start PROGRAM: REASON" when the system cannot
/// start it (no such file, not executable, no such directory).
VORM_EXPORT ProcessResult run_process(const Process& process);

/// The program a name stands for, as a shell would find it: a name with a "/" is itself,
/// any other the first executable file of that name in the directories of `path_list`
/// (PATH's syntax: separated by ":", an empty entry the working directory). Nothing when no
/// executable regular file is found.
VORM_EXPORT std::optional<std::string> find_program(const std::string& name,
                                                    const std::string& path_list);

/// The value of PATH in this process's environment; empty when it is not set.
VORM_EXPORT std::string search_path();

/// "SIGKILL" for 9, "SIGTERM" for 15, ...; "signal N" for a number without a name here.
VORM_EXPORT std::string signal_name(int signal);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_PROCESS_HPP
