/*
 * Refuses output paths that name an input or each other, and holds a run's files until they are
 * put in place. Each file is written beside its target when prepared, and commit() then puts every
 * one in place in the order prepared.
 */
#include "tool/outputs.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kintrel {

namespace {

namespace fs = std::filesystem;

/// Whether two paths name one file: the same file on disk, or for a file not yet there the
/// same path once folders and links are resolved.
bool same_file(const std::string& a, const std::string& b) {
  // Every call below reports through `error` instead of throwing, so a path that cannot be
  // resolved makes the answer false rather than failing the check.
  std::error_code error;
  // When both files exist, equivalent() compares the files themselves, so two spellings or a hard
  // link to one file match.
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  // For a file not yet there, weakly_canonical resolves the part that exists and keeps the rest as
  // written: "out/../a.csv" and "a.csv" compare equal.
  const fs::path x = fs::weakly_canonical(fs::absolute(a, error), error);
  const fs::path y = fs::weakly_canonical(fs::absolute(b, error), error);
  return !error && x == y;
}

}  // namespace

void check_output_paths(const std::vector<OutputPath>& outputs,
                        const std::vector<std::string>& inputs) {
  // Each output is compared only with those before it, so each pair is checked once and the
  // message names the earlier flag first.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputPath& output = outputs[i];
    if (output.path.empty()) continue;
    for (const std::string& input : inputs) {
      if (!input.empty() && same_file(output.path, input)) {
        throw std::runtime_error(output.flag + " names the input file: " + output.path);
      }
    }
    for (std::size_t k = 0; k < i; ++k) {
      if (!outputs[k].path.empty() && same_file(outputs[k].path, output.path)) {
        throw std::runtime_error(outputs[k].flag + " and " + output.flag +
                                 " name the same file: " + output.path);
      }
    }
  }
}

void OutputFiles::prepare(const std::string& path, std::string_view text) {
  files_.emplace_back(path, text);
}

void OutputFiles::prepare(const std::string& path, const vorm::detail::TextPieces& text) {
  files_.emplace_back(path, text);
}

void OutputFiles::commit() {
  // The list is cleared after every file is in place, so a second commit() puts nothing in place
  // again.
  for (vorm::detail::PendingFile& file : files_) file.commit();
  files_.clear();
}

}  // namespace kintrel
