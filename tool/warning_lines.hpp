// The warnings a program prints on standard error. A run may have thousands (a follower that
// barely moves, for each of thousands of coordinates); past the first few they hide the rest
// of what the run says, so every program shows the same number and counts the others.
#ifndef VORM_TOOL_WARNING_LINES_HPP
#define VORM_TOOL_WARNING_LINES_HPP

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kintrel {

/// How many warnings a run shows before it only counts them.
constexpr std::size_t kShownWarnings = 20;

/// The warnings of one run: "PROGRAM: warning: ..." one line each for the first
/// kShownWarnings, then, at finish(), one line that counts the others ("kintrel: warning: ...
/// and 37 more warnings").
class WarningLines {
 public:
  WarningLines(std::string program, std::ostream& err) : program_(std::move(program)), err_(err) {}

  /// Shows or counts each warning, in order.
  void print(const std::vector<std::string>& warnings);
  /// The line counting the warnings not shown, if there were any; then flushes.
  void finish();

 private:
  std::string program_;
  std::ostream& err_;
  std::size_t shown_ = 0;
  std::size_t hidden_ = 0;
};

/// One run's warnings at once: WarningLines' print and finish.
void print_warnings(const std::string& program, const std::vector<std::string>& warnings,
                    std::ostream& err);

}  // namespace kintrel

#endif  // VORM_TOOL_WARNING_LINES_HPP
