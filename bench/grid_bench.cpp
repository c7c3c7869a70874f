// Reads an output of a scan of two coordinates at once with the library and times each stage
// of what kintrel-profile does with it, in one process, the median of --runs runs: the reading
// (parse_log_file), the points and their grid (select_points, output_grid, measure,
// relative_energies), the lowest path from the first point to the middle of the grid and its
// saddle (grid_path), and the map (build_grid_svg), whose size it gives. grid.sh runs it
// beside kintrel-profile itself and the peers' readers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "profile/grid.hpp"
#include "profile/grid_svg.hpp"
#include "profile/profile.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--runs")) {
    std::fprintf(stderr, "usage: vorm_grid_bench OUTPUT [--runs N]\n");
    return 2;
  }
  const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 11;
  namespace profile = vorm::profile;
  try {
    std::vector<double> read, grid, path, map, total;
    std::size_t svg_bytes = 0;
    std::size_t points = 0;
    std::size_t moves = 0;
    std::string shape;
    for (int run = 0; run < runs; ++run) {
      const Clock::time_point start = Clock::now();
      const vorm::g16::log::LogData data = vorm::g16::log::parse_log_file(argv[1]);
      const Clock::time_point was_read = Clock::now();
      const vorm::g16::log::LogJob& job =
          data.jobs.at(profile::select_job(data, std::nullopt, argv[1]));
      profile::Profile shown;
      shown.points = profile::select_points(job);
      std::vector<std::string> warnings;
      shown.grid = profile::output_grid(job, shown.points, warnings);
      if (!shown.grid) {
        std::fprintf(stderr, "vorm_grid_bench: no grid in %s\n", argv[1]);
        return 1;
      }
      shown.columns = profile::scan_columns(job);
      profile::measure(job, shown.columns, shown.points);
      shown.relative = profile::relative_energies(shown.points, profile::Reference::kFirst);
      const Clock::time_point mapped = Clock::now();
      const std::size_t middle = shown.grid->cells[shown.grid->cells.size() / 2];
      const std::optional<profile::GridPath> across =
          profile::grid_path(shown, std::nullopt, shown.points.at(middle).number);
      const Clock::time_point found = Clock::now();
      const std::string svg = profile::build_grid_svg(shown, across ? &*across : nullptr);
      const Clock::time_point drawn = Clock::now();
      read.push_back(milliseconds(start, was_read));
      grid.push_back(milliseconds(was_read, mapped));
      path.push_back(milliseconds(mapped, found));
      map.push_back(milliseconds(found, drawn));
      total.push_back(milliseconds(start, drawn));
      svg_bytes = svg.size();
      points = shown.points.size();
      moves = across ? across->points.size() - 1 : 0;
      shape = std::to_string(shown.grid->rows()) + " x " + std::to_string(shown.grid->columns());
    }
    std::printf("grid %s, %zu points, path of %zu moves, map %zu bytes\n", shape.c_str(), points,
                moves, svg_bytes);
    std::printf(
        "median of %d runs (ms): read %.1f, points and grid %.1f, path %.1f, map %.1f, "
        "all %.1f\n",
        runs, median(read), median(grid), median(path), median(map), median(total));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorm_grid_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
