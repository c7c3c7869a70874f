#include "runner/run_error.hpp"

#include <utility>

namespace vorm::runner {

RunError::RunError(const std::string& message, std::string log)
    : Error(message), log_(std::move(log)) {}
RunError::~RunError() = default;

ProgramNotFound::ProgramNotFound(const std::string& message, std::string program)
    : Error(message), RunError(message), program_(std::move(program)) {}
ProgramNotFound::~ProgramNotFound() = default;

Interrupted::Interrupted(const std::string& message) : Error(message), RunError(message) {}
Interrupted::~Interrupted() = default;

}  // namespace vorm::runner
