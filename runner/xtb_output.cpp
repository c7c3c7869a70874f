#include "runner/detail/xtb_output.hpp"

#include <algorithm>  // for std::all_of, std::any_of, std::count
#include <cmath>      // for std::isfinite

#include "core/detail/number_text.hpp"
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

namespace {

/// A number as xtb writes it, finite.
bool read_number(std::string_view word, double& value) {
  bool range_error = false;
  return detail::parse_whole_double(word, value, range_error) && !range_error &&
         std::isfinite(value);
}

/// The count of a count line: a whole line of digits.
bool read_count(std::string_view line, std::size_t& count) {
  line = detail::trim(line);
  if (line.empty() || line.size() > 9 ||
      !std::all_of(line.begin(), line.end(), [](char c) { return detail::is_digit(c); })) {
    return false;
  }
  count = 0;
  for (const char c : line) count = count * 10 + static_cast<std::size_t>(c - '0');
  return true;
}

/// " energy: -12.655648450876 gnorm: ..." gives -12.655648450876.
bool read_energy(std::string_view comment, double& energy) {
  const std::size_t at = comment.find("energy:");
  if (at == std::string_view::npos) return false;
  std::string_view word;
  return detail::split_blank_words(comment.substr(at + 7), &word, 1) >= 1 &&
         read_number(word, energy);
}

/// "H  0.0 0.0 0.74".
bool read_atom(std::string_view line, Atom& atom) {
  std::string_view w[4];
  if (detail::split_blank_words(detail::trim(line), w, 4) != 4) return false;
  atom.symbol.assign(w[0]);
  return read_number(w[1], atom.x) && read_number(w[2], atom.y) && read_number(w[3], atom.z);
}

}  // namespace

std::vector<XtbFrame> xtb_trajectory(std::string_view text, std::size_t atoms) {
  std::vector<std::string_view> lines;
  detail::LineCursor cursor(text);
  for (std::string_view line; cursor.next(line);) lines.push_back(line);
  std::vector<XtbFrame> frames;
  std::size_t i = 0;
  while (i < lines.size()) {
    std::size_t count = 0;
    if (!read_count(lines[i], count)) {
      ++i;  // no frame begins here
      continue;
    }
    XtbFrame frame;
    frame.line = i + 1;
    std::size_t next = i + 1;  // where the next frame may begin
    if (count != atoms) {
      frame.damage =
          "has " + std::to_string(count) + " atoms, the structure " + std::to_string(atoms);
      // A frame of its own count, if the lines are there: xtb wrote what it said.
      if (count <= lines.size() - i - 1) next = i + 2 + count;
    } else if (i + 1 + atoms >= lines.size()) {
      frame.damage = "is cut short";
      next = lines.size();
    } else {
      if (!read_energy(lines[i + 1], frame.energy)) frame.damage = "has no energy";
      next = i + 2;
      for (std::size_t k = 0; k < atoms; ++k, ++next) {
        Atom atom;
        if (next >= lines.size() || !read_atom(lines[next], atom)) {
          if (frame.damage.empty())
            frame.damage = "has its atom line " + std::to_string(k + 1) + " cut";
          break;
        }
        frame.atoms.push_back(std::move(atom));
      }
    }
    if (!frame.damage.empty()) {
      // Go on at the next count line: a line lost or run into another shifts the frames.
      while (next < lines.size() && !read_count(lines[next], count)) ++next;
      frame.atoms.clear();
    }
    frames.push_back(std::move(frame));
    i = next;
  }
  return frames;
}

}  // namespace vorm::runner
