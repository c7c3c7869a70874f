#include "runner/detail/work_directory.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>  // for mkdtemp, mkstemps
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "core/detail/text_file.hpp"
#include "core/error.hpp"

namespace vorm::runner {

namespace {

namespace fs = std::filesystem;

std::string temporary_root() {
  std::error_code error;
  const fs::path root = fs::temp_directory_path(error);
  return error ? std::string("/tmp") : root.string();
}

}  // namespace

WorkDirectory::WorkDirectory(const std::string& prefix) {
  std::string pattern = (fs::path(temporary_root()) / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw FileError("Cannot create directory: " + pattern, pattern, last_system_error());
  }
  path_ = pattern;
}

WorkDirectory::~WorkDirectory() {
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string WorkDirectory::file(const std::string& name) const {
  return (fs::path(path_) / name).string();
}

void write_scratch_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("Cannot create file: " + path, path, last_system_error());
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::error_code reason = last_system_error();
      ::close(fd);
      throw FileError("Cannot write file: " + path, path, reason);
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) throw FileError("Cannot write file: " + path, path, last_system_error());
}

void copy_files(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::create_directories(to, error);
  if (error || !fs::is_directory(to)) {
    throw FileError("Cannot create directory: " + to, to,
                    error ? error : std::make_error_code(std::errc::not_a_directory));
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
    if (!entry.is_regular_file(error)) continue;
    const fs::path target = fs::path(to) / entry.path().filename();
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
    if (error) throw FileError("Cannot write file: " + target.string(), target.string(), error);
  }
}

std::string keep_copy(const std::string& file, const std::string& prefix,
                      const std::string& suffix) {
  std::string pattern = (fs::path(temporary_root()) / (prefix + "XXXXXX" + suffix)).string();
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw FileError("Cannot create file: " + pattern, pattern, last_system_error());
  ::close(fd);
  std::error_code error;
  fs::copy_file(file, pattern, fs::copy_options::overwrite_existing, error);
  if (error) throw FileError("Cannot write file: " + pattern, pattern, error);
  return pattern;
}

}  // namespace vorm::runner
