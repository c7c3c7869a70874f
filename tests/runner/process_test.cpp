// Running an external program: started directly with the environment and directory given,
// its output in the log, its end told as it happened, ended on time or on request.
#include "runner/process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "runner/run_error.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace runner = vorm::runner;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using vorm_test::readFile;
using vorm_test::TempDir;
using vorm_test::writeFile;

/// A shell script made executable, standing in for a program.
std::string script(const TempDir& dir, const std::string& name, const std::string& body) {
  // The name may hold a subdirectory, such as "b/tool", which must already exist.
  const std::string path = dir.file(name);
  writeFile(path, "#!/bin/sh\n" + body);
  // owner_all replaces the file's permissions with read, write and execute for the owner. Without
  // the execute bit, run_process reports Permission denied, as the plain file shows.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

/// Whether the process runs: it exists and is no zombie.
bool runs(const std::string& pid) {
  // The process is gone once its stat file cannot be read, and getline then fails.
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The command name sits in parentheses and may itself hold spaces or ')'. The state letter is
  // found two characters after the last ')'; in "12 (sh) Z 1", close+2 is the Z.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Each test starts from this Process and overrides only what it checks.
runner::Process process(const TempDir& dir, const std::string& program) {
  runner::Process p;
  p.program = program;
  p.directory = dir.path().string();
  p.log = dir.file("run.log");
  // The run tests show that nothing of the test's own environment, such as HOME, reaches the
  // program.
  p.environment = {"PATH=/usr/bin:/bin"};
  return p;
}

TEST(RunProcess, StartsTheProgramDirectlyWithWhatItIsGiven) {
  TempDir dir;
  fs::create_directory(dir.path() / "work");
  // Arguments reach it as they are: no shell splits, expands or redirects them.
  const std::string program =
      script(dir, "show",
             "for a in \"$@\"; do echo \"arg [$a]\"; done\n"
             "echo \"cwd $(pwd)\"\nenv | sort\necho to-stderr >&2\n"
             "if read line; then echo \"stdin [$line]\"; else echo stdin-empty; fi\nexit 3\n");
  runner::Process p = process(dir, program);
  // Each argument must arrive as one, unchanged: "two words" stays one argument, "*" is not
  // globbed, and the empty string is still passed.
  p.arguments = {"two words", "$HOME", "*", "; rm -rf x", ""};
  p.environment = {"OMP_NUM_THREADS=1", "ONLY=this"};
  p.directory = (dir.path() / "work").string();
  const runner::ProcessResult result = runner::run_process(p);
  EXPECT_EQ(result.ending, runner::Ending::kExited);
  // With kExited, status is the program's exit code.
  EXPECT_EQ(result.status, 3);
  EXPECT_GT(result.seconds, 0.0);
  const std::string log = readFile(p.log);
  EXPECT_NE(log.find("arg [two words]\narg [$HOME]\narg [*]\narg [; rm -rf x]\narg []\n"),
            std::string::npos)
      << log;
  // canonical resolves links in the temporary path, so the comparison matches the resolved path
  // the shell prints.
  EXPECT_NE(log.find("cwd " + fs::canonical(dir.path() / "work").string() + "\n"),
            std::string::npos)
      << log;
  // The environment given and what the shell adds itself (PWD, SHLVL), nothing inherited.
  EXPECT_NE(log.find("ONLY=this\n"), std::string::npos) << log;
  EXPECT_NE(log.find("OMP_NUM_THREADS=1\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("HOME="), std::string::npos) << log;
  // Standard error goes to the same log as standard output.
  EXPECT_NE(log.find("to-stderr\n"), std::string::npos) << log;
  // Standard input gives no line, so read fails at once instead of waiting.
  EXPECT_NE(log.find("stdin-empty\n"), std::string::npos) << log;
}

TEST(RunProcess, TellsHowTheProgramEnded) {
  TempDir dir;
  const auto run = [&](const std::string& body) {
    return runner::run_process(process(dir, script(dir, "p", body)));
  };
  const runner::ProcessResult ok = run("exit 0\n");
  EXPECT_EQ(ok.ending, runner::Ending::kExited);
  EXPECT_EQ(ok.status, 0);
  // The shell signals itself, so it ends by the signal and status holds the signal number, not an
  // exit code.
  const runner::ProcessResult killed = run("kill -SEGV $$\n");
  EXPECT_EQ(killed.ending, runner::Ending::kSignaled);
  EXPECT_EQ(killed.status, SIGSEGV);
  EXPECT_EQ(runner::signal_name(killed.status), "SIGSEGV");
  EXPECT_EQ(runner::signal_name(SIGKILL), "SIGKILL");
  // A number with no name falls back to "signal N".
  EXPECT_EQ(runner::signal_name(64), "signal 64");
}

TEST(RunProcess, EndsAProgramThatRunsTooLongWithItsWholeGroup) {
  TempDir dir;
  // The program leaves a child behind in its group; both must go.
  runner::Process p =
      process(dir, script(dir, "hang", "sleep 30 &\necho $! > \"$0.child\"\nwait\n"));
  p.timeout_seconds = 0.3;
  const auto start = std::chrono::steady_clock::now();
  const runner::ProcessResult result = runner::run_process(p);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result.ending, runner::Ending::kTimedOut);
  // The script ends on the request to end, so the run finishes before the grace period runs out
  // and no kill is needed.
  EXPECT_GE(took, 0.3);
  EXPECT_LT(took, 0.3 + runner::kTerminateGraceSeconds);
  std::string child = readFile(dir.file("hang.child"));
  // The trailing newline from echo is removed, so the pid forms a valid /proc path.
  child.erase(child.find_last_not_of("\n") + 1);
  // Ended, it is gone or a zombie waiting for whoever adopted it; give it a moment.
  for (int i = 0; i < 100 && runs(child); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(runs(child)) << "the program's child outlived it";
}

TEST(RunProcess, KillsAProgramThatIgnoresTheRequestToEnd) {
  TempDir dir;
  runner::Process p =
      process(dir, script(dir, "stubborn", "trap '' TERM\nwhile :; do sleep 0.05; done\n"));
  p.timeout_seconds = 0.2;
  const runner::ProcessResult result = runner::run_process(p);
  EXPECT_EQ(result.ending, runner::Ending::kTimedOut);
  EXPECT_GE(result.seconds, 0.2 + runner::kTerminateGraceSeconds);
}

TEST(RunProcess, PollsWhileTheProgramRunsAndEndsItWhenToldTo) {
  TempDir dir;
  // exec replaces the shell with sleep, so the process waited on is sleep itself.
  runner::Process p = process(dir, script(dir, "slow", "exec sleep 30\n"));
  p.poll_seconds = 0.02;
  int calls = 0;
  p.poll = [&calls](double seconds) {
    EXPECT_GE(seconds, 0.0);
    // The fifth call returns false, which stops the program; calls staying at 5 shows that no poll
    // follows.
    return ++calls < 5;
  };
  const runner::ProcessResult result = runner::run_process(p);
  EXPECT_EQ(result.ending, runner::Ending::kStopped);
  EXPECT_EQ(calls, 5);
  // This is far below the 30 seconds the sleep would take.
  EXPECT_LT(result.seconds, 5.0);

  // An exception from the poll ends the program too, and passes on.
  p.poll = [](double) -> bool { throw std::runtime_error("poll failed"); };
  // The same p is reused; the poll's exception passes out of run_process unchanged.
  EXPECT_THAT([&] { (void)runner::run_process(p); },
              ThrowsMessage<std::runtime_error>(StrEq("poll failed")));
}

TEST(RunProcess, SaysWhyAProgramCannotStart) {
  TempDir dir;
  writeFile(dir.file("plain"), "not executable\n");
  runner::Process missing = process(dir, dir.file("missing"));
  EXPECT_THAT([&] { (void)runner::run_process(missing); },
              ThrowsMessage<runner::RunError>(
                  StrEq("cannot start " + dir.file("missing") + ": No such file or directory")));
  runner::Process plain = process(dir, dir.file("plain"));
  EXPECT_THAT([&] { (void)runner::run_process(plain); },
              ThrowsMessage<runner::RunError>(
                  StrEq("cannot start " + dir.file("plain") + ": Permission denied")));
  runner::Process nowhere = process(dir, script(dir, "ok", "exit 0\n"));
  nowhere.directory = dir.file("no-such-directory");
  EXPECT_THAT([&] { (void)runner::run_process(nowhere); },
              ThrowsMessage<runner::RunError>(
                  StrEq("cannot start " + dir.file("ok") + ": No such file or directory")));
  runner::Process unwritable = process(dir, dir.file("ok"));
  unwritable.log = dir.file("no-such-directory/run.log");
  // A log that cannot be created raises FileError, not RunError.
  EXPECT_THAT([&] { (void)runner::run_process(unwritable); },
              ThrowsMessage<vorm::FileError>(
                  StrEq("Cannot create file: " + dir.file("no-such-directory/run.log"))));
}

TEST(FindProgram, LooksAsAShellDoes) {
  TempDir dir;
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  writeFile(dir.file("a/tool"), "not executable\n");
  const std::string inB = script(dir, "b/tool", "exit 0\n");
  fs::create_directory(dir.path() / "a/dir");
  const std::string a = dir.file("a");
  const std::string b = dir.file("b");
  EXPECT_EQ(runner::find_program("tool", a + ":" + b), inB);
  // a/tool is not executable, so it is skipped whichever directory comes first.
  EXPECT_EQ(runner::find_program("tool", b + ":" + a), inB);
  EXPECT_EQ(runner::find_program("tool", a), std::nullopt);
  // A directory is never taken for a program.
  EXPECT_EQ(runner::find_program("dir", a), std::nullopt);
  // An empty search path finds nothing.
  EXPECT_EQ(runner::find_program("tool", ""), std::nullopt);
  EXPECT_EQ(runner::find_program("", a + ":" + b), std::nullopt);
  // A name with a slash is itself.
  EXPECT_EQ(runner::find_program(inB, ""), inB);
  // A name with a slash that is not executable is not searched for in the path.
  EXPECT_EQ(runner::find_program(dir.file("a/tool"), a + ":" + b), std::nullopt);
  // An empty entry is the working directory.
  vorm_test::CwdGuard cwd;
  cwd.change(dir.path() / "b");
  // The empty entries after a stand for the working directory, b here, and the result keeps that
  // relative form.
  EXPECT_EQ(runner::find_program("tool", a + "::"), "./tool");
}

}  // namespace
