// Uses the installed C++ headers and the static or the shared library: edits job 2 of a
// two-job input, reads a line of XYZ text and a small Gaussian output (which brings in zlib on
// the static library), plans a scan and adds it to a job, catches the library's exceptions,
// and (with
// --keyword-path) prints where the library's search finds keyword.yaml for this executable.
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_editor_c.h"
#include "g16/gjf/gjf_multi_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "g16/gjf/keyword_yaml.hpp"
#include "g16/log/log_reader.hpp"
#include "scan/gic_job.hpp"
#include "scan/gic_scan.hpp"
#include "xyz/xyz_reader.hpp"

namespace gjf = vorm::g16::gjf;

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--keyword-path") == 0) {
    std::cout << gjf::resolve_keyword_yaml_path("") << "\n";
    return 0;
  }
  const std::string input =
      "# hf/sto-3g\n\nfirst\n\n0 1\nO 0 0 0\n\n--Link1--\n"
      "# hf/sto-3g\n\nsecond\n\n0 1\nC 0 0 0\nH 0 0 1.09\n";
  gjf::GJFMultiEditor multi(gjf::GJFParser::parse_string_multi(input));
  multi.job(1).set_freeze_by_selector(
      [](const gjf::AtomCoord& atom, std::size_t) { return atom.atom_info.element != "H"; }, -1);
  const std::string text = multi.to_gjf_string();
  if (multi.job(1).count_frozen_atoms() != 1 || text.find("\n--Link1--\n") == std::string::npos) {
    std::cerr << "unexpected result:\n" << text;
    return 1;
  }
  const auto xyz = vorm::xyz::parseString("1\ncomment\nHe 0.0 0.0 0.0\n");
  if (!xyz.is_valid()) {
    std::cerr << "XYZ text not read\n";
    return 1;
  }
  const auto output = vorm::g16::log::parse_log_string(
      " Entering Gaussian System, Link 0=g16\n"
      "                          Input orientation:\n"
      " ---------------------------------------------------------------------\n"
      " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
      " Number     Number       Type             X           Y           Z\n"
      " ---------------------------------------------------------------------\n"
      "      1          2           0        0.000000    0.000000    0.000000\n"
      " ---------------------------------------------------------------------\n");
  if (output.jobs.size() != 1 || output.jobs[0].elements != std::vector<std::string>{"He"}) {
    std::cerr << "Gaussian output not read\n";
    return 1;
  }
  const auto planned = vorm::scan::make_gic_scan({{"O", 0, 0, 0}, {"H", 0, 0, 0.96}},
                                                 vorm::scan::parse_scan_specs({"1-2=1.5"}), 2, 0);
  gjf::GJFEditor job(
      gjf::GJFParser::parse_string("# hf/sto-3g\n\nOH\n\n0 2\nO 0 0 0\nH 0 0 0.96\n"));
  (void)vorm::scan::add_gic_scan(job, vorm::scan::parse_scan_specs({"1-2=1.5"}), 2, 0);
  if (planned.block.rfind("RO1H2(NSteps=2,", 0) != 0 ||
      job.to_gjf_string().find("opt(addgic)") == std::string::npos ||
      job.to_gjf_string().find(planned.block) == std::string::npos) {
    std::cerr << "scan not planned:\n" << planned.block << job.to_gjf_string();
    return 1;
  }
  try {
    (void)vorm::scan::parse_scan_specs({"1-1"});
    std::cerr << "repeated atom accepted\n";
    return 1;
  } catch (const std::runtime_error& e) {
    std::cout << "scan refusal: " << e.what() << "\n";
  }
  // The exceptions' types must be the library's own across the shared library's boundary.
  try {
    (void)vorm::g16::log::parse_log_string("%chk=a.chk\n");
    std::cerr << "Gaussian input read as output\n";
    return 1;
  } catch (const vorm::g16::log::LogParseException& e) {
    if (std::string(e.what()) != "Not Gaussian output") {
      std::cerr << "unexpected message: " << e.what() << "\n";
      return 1;
    }
  }
  try {
    (void)gjf::GJFParser::parse_string("");
    std::cerr << "empty text parsed\n";
    return 1;
  } catch (const gjf::GJFParseException& e) {
    if (std::string(e.what()) != "GJF Parse Error: Empty file or invalid format") {
      std::cerr << "unexpected message: " << e.what() << "\n";
      return 1;
    }
  }
  std::cout << "cxx consumer: " << multi.job_count() << " jobs, last error \""
            << gjf_editor_get_last_error() << "\"\n";
  return 0;
}
