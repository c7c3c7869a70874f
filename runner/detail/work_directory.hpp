// The working directory of an external program's run and the files kept from it. Internal to
// the runner; not installed.
#ifndef VORM_RUNNER_DETAIL_WORK_DIRECTORY_HPP
#define VORM_RUNNER_DETAIL_WORK_DIRECTORY_HPP

#include <string>
#include <string_view>

namespace vorm::runner {

/// A new empty directory under the system's temporary directory (TMPDIR, else /tmp), named
/// `prefix` and six random characters, removed with everything in it when the object goes.
class WorkDirectory {
 public:
  /// Throws vorm::FileError "Cannot create directory: PATH".
  explicit WorkDirectory(const std::string& prefix);
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// The path of a file in the directory.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

/// Writes `text` to a new file at `path` in a working directory. Nothing is synced to the
/// disk: the file lives as long as the run, and a synced write costs more than xtb's own
/// run of a small scan. Throws vorm::FileError "Cannot create file: PATH" or "Cannot write
/// file: PATH".
void write_scratch_file(const std::string& path, std::string_view text);

/// Copies the regular files of directory `from` into directory `to` (made, with its parents,
/// when missing), replacing files of the same names. Throws vorm::FileError.
void copy_files(const std::string& from, const std::string& to);

/// Copies `file` to a new file under the system's temporary directory named `prefix`, six
/// random characters and `suffix`, and returns its path. Throws vorm::FileError.
std::string keep_copy(const std::string& file, const std::string& prefix,
                      const std::string& suffix);

}  // namespace vorm::runner

#endif  // VORM_RUNNER_DETAIL_WORK_DIRECTORY_HPP
