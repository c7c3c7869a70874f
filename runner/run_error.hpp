// What goes wrong when the library runs an external program (xtb for the preview of a scan):
// the program cannot be found or started, it fails, it runs out of time, or the run is
// interrupted. Each message says what happened and, where the program wrote one, names the log
// kept for it ("...; see /tmp/vorm-xtb-1a2b3c.log").
#ifndef VORM_RUNNER_RUN_ERROR_HPP
#define VORM_RUNNER_RUN_ERROR_HPP

#include <string>

#include "core/error.hpp"
#include "vorm_export.h"

namespace vorm::runner {

/// A run of an external program that failed.
class VORM_EXPORT RunError : public virtual Error {
 public:
  explicit RunError(const std::string& message, std::string log = {});
  ~RunError() override;

  /// The program's log, kept where the message says; empty when there is none.
  const std::string& log() const { return log_; }

 private:
  std::string log_;
};

/// The program is not installed where it was looked for; `program()` is its name.
class VORM_EXPORT ProgramNotFound : public RunError {
 public:
  ProgramNotFound(const std::string& message, std::string program);
  ~ProgramNotFound() override;

  const std::string& program() const { return program_; }

 private:
  std::string program_;
};

/// The run was stopped on request (Ctrl-C) before it finished; the program was ended and its
/// working directory removed.
class VORM_EXPORT Interrupted : public RunError {
 public:
  explicit Interrupted(const std::string& message);
  ~Interrupted() override;
};

}  // namespace vorm::runner

#endif  // VORM_RUNNER_RUN_ERROR_HPP
