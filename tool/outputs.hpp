// The files a program writes. Every one is prepared (written beside its target) once every
// check has passed and before anything is printed, and put in place after standard output
// is written, so that a run that fails prints its one error line and leaves no file behind.
#ifndef VORM_TOOL_OUTPUTS_HPP
#define VORM_TOOL_OUTPUTS_HPP

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text_file.hpp"

namespace kintrel {

/// An output option as given: its flag and its path (an empty path asks for no file).
struct OutputPath {
  std::string flag;
  std::string path;
};

/// Refuses, before anything is read or written, an output that names an input file (the same
/// file however spelled: "--gjf-out names the input file: PATH") and two outputs that name
/// the same file ("--gjf-out and --debug-xyz name the same file: PATH").
void check_output_paths(const std::vector<OutputPath>& outputs,
                        const std::vector<std::string>& inputs);

/// The files of one run.
class OutputFiles {
 public:
  /// Writes `text` beside `path`; throws vorm::FileError "Cannot create file: PATH" (or
  /// write). Nothing is in place before commit().
  void prepare(const std::string& path, std::string_view text);
  /// The same for a text made in pieces, which is never whole in memory.
  void prepare(const std::string& path, const vorm::detail::TextPieces& text);
  /// Puts every prepared file in place, in the order prepared.
  void commit();

 private:
  std::vector<vorm::detail::PendingFile> files_;
};

}  // namespace kintrel

#endif  // VORM_TOOL_OUTPUTS_HPP
