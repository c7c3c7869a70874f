#include "runner/detail/xtb_output.hpp"

#include <algorithm>  // for std::all_of, std::any_of, std::count

#include "core/detail/text.hpp"

namespace vorm::runner {

namespace {

bool is_rule(std::string_view line) {
  line = detail::trim(line);
  return line.size() >= 72 &&
         std::all_of(line.begin(), line.end(), [](char c) { return c == '#'; });
}

/// The number of a cause line ("-1- scf: ..." gives 1), or 0 for any other line.
int cause_number(std::string_view line, std::string_view& text) {
  line = detail::trim(line);
  if (line.size() < 3 || line[0] != '-') return 0;
  std::size_t i = 1;
  int number = 0;
  while (i < line.size() && detail::is_digit(line[i]) && number < 1000) {
    number = number * 10 + (line[i] - '0');
    ++i;
  }
  if (i == 1 || i >= line.size() || line[i] != '-') return 0;
  text = detail::trim(line.substr(i + 1));
  return number;
}

}  // namespace

std::vector<XtbBlock> xtb_blocks(std::string_view output) {
  std::vector<XtbBlock> blocks;
  detail::LineCursor cursor(output);
  std::string_view line;
  bool inside = false;
  while (cursor.next(line)) {
    if (is_rule(line)) {
      if (inside) {
        inside = false;
      } else {
        inside = true;
        blocks.emplace_back();
      }
      continue;
    }
    if (!inside) continue;
    const std::string_view text = detail::trim(line);
    if (blocks.back().heading.empty()) {
      blocks.back().heading = std::string(text);
    } else {
      blocks.back().lines.emplace_back(text);
    }
  }
  return blocks;
}

bool is_recovered(const XtbBlock& block) {
  return detail::starts_with(block.heading, "[WARNING] Runtime exception occurred");
}

bool is_failed_optimisation(const XtbBlock& block) {
  return is_recovered(block) &&
         std::any_of(block.lines.begin(), block.lines.end(), [](const std::string& line) {
           return line.find("Trying to recover from failed geometry optimization") !=
                  std::string::npos;
         });
}

bool is_new_topology_note(const XtbBlock& block) {
  return is_recovered(block) && block.lines.size() == 1 &&
         block.lines.front().find("gfnff_setup: Could not read topology file") != std::string::npos;
}

std::string xtb_cause(const XtbBlock& block) {
  std::string last;
  for (const std::string& line : block.lines) {
    std::string_view text;
    const int number = cause_number(line, text);
    if (number == 1) return std::string(text);
    if (number > 0) last = std::string(text);
  }
  if (!last.empty()) return last;
  std::string_view heading = block.heading;
  if (!heading.empty() && heading[0] == '[') {
    const std::size_t close = heading.find(']');
    if (close != std::string_view::npos) heading = detail::trim(heading.substr(close + 1));
  }
  return std::string(heading);
}

std::vector<bool> xtb_optimisations(std::string_view output) {
  std::vector<bool> converged;
  bool seen = false;
  detail::LineCursor cursor(output);
  std::string_view line;
  while (cursor.next(line)) {
    if (line.find("GEOMETRY OPTIMIZATION CONVERGED") != std::string_view::npos) {
      seen = true;
    } else if (detail::trim(line) == "final structure:") {
      converged.push_back(seen);
      seen = false;
    }
  }
  return converged;
}

std::string last_line(std::string_view output) {
  // From the end: a verbose run's output runs to megabytes.
  std::size_t end = output.size();
  while (end > 0) {
    const std::size_t newline = output.rfind('\n', end - 1);
    const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
    const std::string_view text = detail::trim(output.substr(begin, end - begin));
    if (!text.empty()) return std::string(text);
    if (newline == std::string_view::npos) break;
    end = newline;
  }
  return {};
}

std::size_t whole_frames(std::string_view text, std::size_t atoms) {
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return lines / (atoms + 2);
}

}  // namespace vorm::runner
