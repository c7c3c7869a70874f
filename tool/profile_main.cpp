// kintrel-profile: the energy profile of a finished Gaussian scan or optimisation.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tool/options.hpp"
#include "tool/profile_cli.hpp"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return kintrel::profile::run_profile(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "kintrel-profile: " << kintrel::error_line(e) << "\n";
    return 1;
  }
}
