// kintrel: prepares Gaussian 16 relaxed bond scans (GIC blocks) from a structure file.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tool/kintrel.hpp"
#include "tool/options.hpp"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return kintrel::run(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "kintrel: " << kintrel::error_line(e) << "\n";
    return 1;
  }
}
