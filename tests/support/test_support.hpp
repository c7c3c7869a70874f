// Small helpers shared by the test executables: temporary directories, whole-file
// reads and writes, and running the kintrel binary with its output captured.
#ifndef VORM_TESTS_SUPPORT_TEST_SUPPORT_HPP
#define VORM_TESTS_SUPPORT_TEST_SUPPORT_HPP

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorm_test {

namespace fs = std::filesystem;

/// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vorm-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

/// Sets or clears an environment variable for one test and restores it afterwards.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) old_ = value;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void unset() { unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// Changes the working directory for one test and restores it afterwards.
class CwdGuard {
 public:
  CwdGuard() : old_(fs::current_path()) {}
  ~CwdGuard() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

  void change(const fs::path& dir) { fs::current_path(dir); }

 private:
  fs::path old_;
};

/// Names of everything in `dir`, sorted.
inline std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

/// The text with the carriage returns before its line ends (and at its end) removed: what
/// the Gaussian input writer makes of a title or section read with CRLF line ends.
inline std::string withLfLineEnds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = i;
    while (end < text.size() && text[end] == '\r') ++end;
    if (end > i && (end == text.size() || text[end] == '\n')) {
      i = end - 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

inline std::string sourcePath(const std::string& relative) {
  return std::string(VORM_SOURCE_DIR) + "/" + relative;
}

/// Where the shared corpus of real inputs lives; empty when it is not present.
inline std::string corpusDir(const std::string& sub) {
  fs::path p = fs::path(VORM_SHARED_DIR) / "corpus" / sub;
  std::error_code ec;
  return fs::is_directory(p, ec) ? p.string() : std::string();
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::size_t peakBytes = 0;  ///< the program's peak resident memory
};

/// Runs a program with the given arguments (no shell involved), in `cwd` when given,
/// capturing standard output and standard error and measuring its peak memory.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd = "") {
  TempDir capture;
  const std::string outPath = capture.file("stdout");
  const std::string errPath = capture.file("stderr");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) {
      _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  RunResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.peakBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

#ifdef KINTREL_PATH
inline RunResult runKintrel(const std::vector<std::string>& args, const std::string& cwd = "") {
  return runProgram(KINTREL_PATH, args, cwd);
}
#endif

#ifdef KINTREL_PROFILE_PATH
inline RunResult runKintrelProfile(const std::vector<std::string>& args,
                                   const std::string& cwd = "") {
  return runProgram(KINTREL_PROFILE_PATH, args, cwd);
}
#endif

}  // namespace vorm_test

#endif  // VORM_TESTS_SUPPORT_TEST_SUPPORT_HPP
