// kintrel-preview: runs the coupled scan kintrel plans with xtb, in seconds, and prints its
// profile. Ctrl-C (or SIGTERM) ends xtb and removes its working directory before exiting.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "runner/run_error.hpp"
#include "tool/options.hpp"
#include "tool/preview_cli.hpp"

namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) { stop_signal = signal; }

/// Ctrl-C and SIGTERM set the flag the run looks at, every time: xtb runs in a process group
/// of its own, which the terminal's Ctrl-C does not reach, so this program must stay to end
/// it (within the runner's grace period). No SA_RESTART: the wait for xtb wakes up at once.
void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  catch_stop_signals();
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    kintrel::preview::Controls controls;
    controls.progress = ::isatty(STDERR_FILENO) == 1;
    controls.interrupted = [] { return stop_signal != 0; };
    return kintrel::preview::run_preview(args, std::cout, std::cerr, controls);
  } catch (const vorm::runner::Interrupted&) {
    std::cout.flush();
    std::cerr << "kintrel-preview: interrupted\n";
    return 128 + (stop_signal != 0 ? static_cast<int>(stop_signal) : SIGINT);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "kintrel-preview: " << kintrel::error_line(e) << "\n";
    return 1;
  }
}
