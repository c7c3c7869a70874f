#include "runner/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>  // for std::min
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "core/error.hpp"
#include "runner/run_error.hpp"

namespace vorm::runner {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A file descriptor closed on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

/// posix_spawn's attributes and file actions, destroyed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
};

/// A descriptor that becomes readable when the process ends, so that waiting for it with a
/// timeout needs no sleeping; -1 where the kernel has none (the wait then sleeps briefly).
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

/// Waits up to `seconds` for the child to end; true once it has, its status in `status`.
/// Returns early, false, when a signal arrives, so the caller can look at why.
bool wait_for(pid_t pid, int pidfd, double seconds, int& status) {
  const pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done == pid) return true;
  if (done < 0 && errno == ECHILD) {
    // Reaped elsewhere (SIGCHLD ignored): it has ended, how is not known.
    status = 0;
    return true;
  }
  if (seconds <= 0.0) return false;
  if (pidfd >= 0) {
    pollfd ready{pidfd, POLLIN, 0};
    const int milliseconds = static_cast<int>(std::ceil(seconds * 1000.0));
    if (::poll(&ready, 1, milliseconds) > 0) {
      while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
          status = 0;
          break;
        }
      }
      return true;
    }
    return false;
  }
  // Without a process descriptor: short sleeps, short enough not to delay a fast program.
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
  }
  return false;
}

/// Ends the child and its process group: SIGTERM, then SIGKILL when it is still there after
/// the grace period. Returns once it has been reaped.
void terminate(pid_t pid, int pidfd, int& status) {
  ::kill(-pid, SIGTERM);
  const auto start = Clock::now();
  double left = kTerminateGraceSeconds;
  while (left > 0.0) {
    if (wait_for(pid, pidfd, left, status)) return;
    left = kTerminateGraceSeconds - seconds_since(start);
  }
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ProcessResult run_process(const Process& process) {
  const int logFd = ::open(process.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (logFd < 0) {
    throw FileError("Cannot create file: " + process.log, process.log, last_system_error());
  }
  const Descriptor log(logFd);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, log.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, log.get(), STDERR_FILENO);
  if (!process.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, process.directory.c_str());
  }
  // Every signal at its default and none blocked, whatever the caller set for itself (a
  // program that ignores SIGINT would hand that on otherwise).
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(process.program.c_str()));
  for (const std::string& argument : process.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : process.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);

  const auto start = Clock::now();
  pid_t pid = 0;
  const int failure = ::posix_spawn(&pid, process.program.c_str(), &setup.actions,
                                    &setup.attributes, argv.data(), envp.data());
  if (failure != 0) {
    throw RunError("cannot start " + process.program + ": " + std::strerror(failure));
  }
  const Descriptor pidfd(open_pidfd(pid));

  ProcessResult result;
  int status = 0;
  try {
    while (true) {
      double wait = process.poll_seconds > 0.0 ? process.poll_seconds : 0.05;
      if (process.timeout_seconds > 0.0) {
        wait = std::min(wait, process.timeout_seconds - seconds_since(start));
      }
      if (wait_for(pid, pidfd.get(), wait, status)) break;
      const double elapsed = seconds_since(start);
      if (process.timeout_seconds > 0.0 && elapsed >= process.timeout_seconds) {
        terminate(pid, pidfd.get(), status);
        result.ending = Ending::kTimedOut;
        break;
      }
      if (process.poll && !process.poll(elapsed)) {
        terminate(pid, pidfd.get(), status);
        result.ending = Ending::kStopped;
        break;
      }
    }
  } catch (...) {
    terminate(pid, pidfd.get(), status);
    throw;
  }
  result.seconds = seconds_since(start);
  if (result.ending == Ending::kExited) {
    if (WIFSIGNALED(status)) {
      result.ending = Ending::kSignaled;
      result.status = WTERMSIG(status);
    } else {
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
  }
  return result;
}

std::optional<std::string> find_program(const std::string& name, const std::string& path_list) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (is_executable_file(name)) return name;
    return std::nullopt;
  }
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = path_list.find(':', begin);
    const std::string dir =
        path_list.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string::npos) return std::nullopt;
    begin = end + 1;
  }
}

std::string search_path() {
  const char* value = std::getenv("PATH");
  return value ? value : "";
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGKILL:
      return "SIGKILL";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGPIPE:
      return "SIGPIPE";
    case SIGALRM:
      return "SIGALRM";
    case SIGTERM:
      return "SIGTERM";
    case SIGXCPU:
      return "SIGXCPU";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace vorm::runner
