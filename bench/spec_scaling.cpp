// How the scan engine scales with the number of coordinates: a chain of N+1 carbon atoms 1.6 A
// apart, scanned along its N bonds i-(i+1) (each aims at 1.52 A, its covalent radii sum), for
// N = 10, 1000 and 100,000. Parsing the scan specifications, planning the scan (make_gic_scan:
// the duplicate check, resolving, the block, the warnings) and adding the block to a section
// that holds the same scan (replacing it, as --replace-scan does) should each grow linearly;
// Google Benchmark fits the growth (the "BigO" lines).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/text.hpp"
#include "g16/log/geometry.hpp"
#include "scan/coordinates.hpp"
#include "scan/gic_scan.hpp"
#include "scan/gic_section.hpp"

namespace {

namespace scan = vorm::scan;

std::vector<vorm::g16::log::Atom> chain(std::size_t bonds) {
  std::vector<vorm::g16::log::Atom> atoms;
  atoms.reserve(bonds + 1);
  for (std::size_t i = 0; i <= bonds; ++i) {
    atoms.push_back({"C", 1.6 * static_cast<double>(i), 0.0, 0.0});
  }
  return atoms;
}

std::vector<std::string> chain_specs(std::size_t bonds) {
  std::vector<std::string> texts;
  texts.reserve(bonds);
  for (std::size_t i = 1; i <= bonds; ++i) {
    texts.push_back(std::to_string(i) + "-" + std::to_string(i + 1));
  }
  return texts;
}

void BM_ParseScanSpecs(benchmark::State& state) {
  const std::vector<std::string> texts = chain_specs(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scan::parse_scan_specs(texts));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseScanSpecs)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_MakeGicScan(benchmark::State& state) {
  const auto bonds = static_cast<std::size_t>(state.range(0));
  const std::vector<vorm::g16::log::Atom> atoms = chain(bonds);
  const std::vector<scan::ScanSpec> specs = scan::parse_scan_specs(chain_specs(bonds));
  for (auto _ : state) benchmark::DoNotOptimize(scan::make_gic_scan(atoms, specs, 10, 0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MakeGicScan)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The section of a job that kintrel wrote for the scan, rescanned from its last bond.
void BM_ReplaceScanInSection(benchmark::State& state) {
  const auto bonds = static_cast<std::size_t>(state.range(0));
  const std::vector<vorm::g16::log::Atom> atoms = chain(bonds);
  const std::vector<scan::ScanSpec> specs = scan::parse_scan_specs(chain_specs(bonds));
  std::vector<std::string> section;
  const std::string written = scan::make_gic_scan(atoms, specs, 10, 0).block;
  vorm::detail::LineCursor lines(written);
  for (std::string_view line; lines.next(line);) section.emplace_back(line);
  const std::string block =
      scan::make_gic_scan(atoms, specs, 10, static_cast<int>(bonds) - 1).block;
  for (auto _ : state) benchmark::DoNotOptimize(scan::add_block_to_section(section, block, true));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceScanInSection)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
