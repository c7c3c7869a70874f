#include "scan/gic_section.hpp"

#include <algorithm>  // for std::any_of, std::all_of, std::max
#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "scan/request_error.hpp"

namespace vorm::scan {

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& argument = {}) {
  throw RequestError(message, argument);
}

bool is_name_start(char c) { return detail::is_alpha(c); }
bool is_name_char(char c) { return detail::is_alpha(c) || detail::is_digit(c) || c == '_'; }

std::size_t skip_space(std::string_view text, std::size_t i) {
  while (i < text.size() && detail::is_space(text[i])) ++i;
  return i;
}

/// The position after the parenthesis that closes the one at `open`; npos when it never
/// closes.
std::size_t after_closing(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

/// The names an expression uses: words that are not numbers and not followed by "(" (R, A,
/// D and the other functions of GIC input are).
std::vector<std::string> names_used(std::string_view expression) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    if (detail::is_digit(c) || c == '.') {
      // A number, its exponent included ("1.5e-3", "2D0").
      while (i < expression.size() && (detail::is_digit(expression[i]) || expression[i] == '.')) {
        ++i;
      }
      if (i < expression.size() &&
          std::string_view("eEdD").find(expression[i]) != std::string_view::npos) {
        std::size_t j = i + 1;
        if (j < expression.size() && (expression[j] == '+' || expression[j] == '-')) ++j;
        if (j < expression.size() && detail::is_digit(expression[j])) {
          i = j;
          while (i < expression.size() && detail::is_digit(expression[i])) ++i;
        }
      }
    } else if (is_name_start(c)) {
      const std::size_t start = i;
      while (i < expression.size() && is_name_char(expression[i])) ++i;
      const std::string name(expression.substr(start, i - start));
      if (skip_space(expression, i) < expression.size() &&
          expression[skip_space(expression, i)] == '(') {
        continue;
      }
      if (seen.insert(name).second) names.push_back(name);
    } else {
      ++i;
    }
  }
  return names;
}

/// Whether a word of the options, split at commas and blanks, matches `test`.
template <class Test>
bool any_option(std::string_view options, Test&& test) {
  std::vector<std::string_view> words;
  detail::split_fields(options, words);
  return std::any_of(words.begin(), words.end(), [&test](std::string_view word) {
    return test(detail::to_lower(word.substr(0, word.find('='))));
  });
}

/// Expressions compare without blanks and letter case ("R(2,3) * 0.529" is "r(2,3)*0.529").
std::string canonical(std::string_view expression) {
  std::string out;
  for (const char c : expression) {
    if (!detail::is_space(c)) out += detail::to_lower(c);
  }
  return out;
}

/// Whether a label reads as F<k>, the name of a frozen combination; its k.
std::optional<long long> frozen_number(const std::string& name) {
  if (name.size() < 2 || detail::to_upper(name[0]) != 'F') return std::nullopt;
  const std::string digits = name.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return detail::is_digit(c); }) ||
      digits.size() > 9) {
    return std::nullopt;
  }
  return std::stoll(digits);
}

}  // namespace

GicLine read_gic_line(const std::string& line) {
  GicLine out;
  out.text = line;
  const std::string_view text = detail::trim(std::string_view(line).substr(0, line.find('!')));
  if (text.empty()) return out;
  // A label is a name, its options in parentheses, then "=" ("F1(Frozen)=..."); "R(1,2)
  // Freeze" names no label, its R is a function.
  std::size_t i = 0;
  if (is_name_start(text[0])) {
    while (i < text.size() && is_name_char(text[i])) ++i;
    const std::string_view name = text.substr(0, i);
    std::size_t j = skip_space(text, i);
    std::string_view options;
    if (j < text.size() && text[j] == '(') {
      const std::size_t close = after_closing(text, j);
      if (close != std::string_view::npos) {
        options = text.substr(j + 1, close - j - 2);
        j = skip_space(text, close);
      } else {
        j = text.size();
      }
    }
    if (j < text.size() && text[j] == '=') {
      out.name = std::string(name);
      out.options = std::string(options);
      out.expression = std::string(detail::trim(text.substr(j + 1)));
    }
  }
  if (out.name.empty()) {
    // An expression, then options after a blank outside parentheses.
    int depth = 0;
    std::size_t end = 0;
    while (end < text.size() && (depth > 0 || !detail::is_space(text[end]))) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && depth > 0) --depth;
      ++end;
    }
    out.expression = std::string(text.substr(0, end));
    out.options = std::string(detail::trim(text.substr(end)));
  }
  out.scanned = any_option(out.options, [](const std::string& o) { return o == "nsteps"; });
  out.frozen =
      any_option(out.options, [](const std::string& o) { return o == "frozen" || o == "freeze"; });
  out.uses = names_used(out.expression);
  return out;
}

std::string add_block_to_section(const std::vector<std::string>& section_lines,
                                 const std::string& block, bool replace_scan) {
  std::vector<GicLine> lines;
  lines.reserve(section_lines.size());
  for (const auto& text : section_lines) lines.push_back(read_gic_line(text));

  std::vector<bool> removed(lines.size(), false);
  std::set<std::string> gone;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].scanned) continue;
    if (!replace_scan) {
      const GicLine& line = lines[i];
      // Every scanned coordinate is an axis of the grid Gaussian would run: a job that scans
      // two already (a grid), or a grid's block, makes more than two.
      std::size_t scans = 0;
      for (const GicLine& other : lines) {
        if (other.scanned) ++scans;
      }
      detail::LineCursor cursor(block);
      std::string_view text;
      while (cursor.next(text)) {
        if (read_gic_line(std::string(text)).scanned) ++scans;
      }
      fail("the job already scans " + (line.name.empty() ? line.expression : line.name) +
               " (line: " + std::string(detail::trim(line.text)) + "); " +
               (scans > 2 ? "with the block's it would scan " + std::to_string(scans) +
                                " coordinates, a scan of " + std::to_string(scans) + " dimensions"
                          : "a second scanned coordinate would make a two-dimensional scan") +
               "; use replace_scan to replace it",
           "replace_scan");
    }
    removed[i] = true;
    if (!lines[i].name.empty()) gone.insert(lines[i].name);
  }
  const auto uses_gone = [&gone](const GicLine& line) {
    return std::any_of(line.uses.begin(), line.uses.end(),
                       [&gone](const std::string& name) { return gone.count(name) > 0; });
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!removed[i] && lines[i].frozen && uses_gone(lines[i])) {
      removed[i] = true;
      if (!lines[i].name.empty()) gone.insert(lines[i].name);
    }
  }
  // A definition goes when every line that used it went; one it used may then go as well.
  // Each name counts the kept lines that use it, so that a line going updates only the names
  // it uses: a section of a scan of many coordinates would otherwise be read once per
  // definition.
  if (replace_scan) {
    struct Use {
      std::size_t kept = 0;  // kept lines that use the name
      bool by_gone = false;  // a removed line uses it
      std::vector<std::size_t> definitions;
    };
    std::unordered_map<std::string, Use> usage;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      for (const std::string& name : lines[i].uses) {
        Use& use = usage[name];
        if (removed[i]) {
          use.by_gone = true;
        } else {
          ++use.kept;
        }
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const GicLine& line = lines[i];
      if (removed[i] || line.name.empty() || line.scanned || line.frozen) continue;
      const auto found = usage.find(line.name);
      if (found != usage.end()) found->second.definitions.push_back(i);
    }
    std::vector<std::string> unused;  // names whose definitions may now go
    for (const auto& [name, use] : usage) {
      if (use.by_gone && use.kept == 0 && !use.definitions.empty()) unused.push_back(name);
    }
    while (!unused.empty()) {
      const std::string name = std::move(unused.back());
      unused.pop_back();
      for (const std::size_t i : usage.at(name).definitions) {
        if (removed[i]) continue;
        removed[i] = true;
        for (const std::string& used : lines[i].uses) {
          Use& use = usage.at(used);
          use.by_gone = true;
          if (--use.kept == 0 && !use.definitions.empty()) unused.push_back(used);
        }
      }
    }
  }

  long long highestFrozen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (removed[i]) continue;
    if (const auto k = frozen_number(lines[i].name)) highestFrozen = std::max(highestFrozen, *k);
  }

  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!removed[i]) kept.push_back(lines[i].text);
  }
  // The block follows the section's last line, not the blank lines after it.
  while (!kept.empty() && detail::trim(kept.back()).empty()) kept.pop_back();
  // Where among the kept lines each name is first defined, its letter case aside.
  std::unordered_map<std::string, std::size_t> definedAt;
  for (std::size_t i = 0, k = 0; i < lines.size(); ++i) {
    if (removed[i]) continue;
    if (!lines[i].name.empty()) definedAt.emplace(detail::to_lower(lines[i].name), k);
    ++k;
  }
  const auto defined_at = [&definedAt](const std::string& name) -> std::optional<std::size_t> {
    if (name.empty()) return std::nullopt;
    const auto found = definedAt.find(detail::to_lower(name));
    if (found == definedAt.end()) return std::nullopt;
    return found->second;
  };

  std::vector<std::string> added;
  detail::LineCursor cursor(block);
  std::string_view text;
  long long frozenCount = 0;
  while (cursor.next(text)) {
    GicLine line = read_gic_line(std::string(text));
    if (line.frozen && frozen_number(line.name)) {
      // Numbered after the section's own, so that no two combinations share a name.
      const std::string name = "F" + std::to_string(highestFrozen + ++frozenCount);
      added.push_back(name + line.text.substr(line.name.size()));
      continue;
    }
    const auto at = defined_at(line.name);
    if (!at) {
      added.push_back(line.text);
      continue;
    }
    const GicLine existing = read_gic_line(kept[*at]);
    const bool sameCoordinate =
        existing.options.empty() && canonical(existing.expression) == canonical(line.expression);
    if (!sameCoordinate) {
      fail("the job already defines " + existing.name + " as '" +
           std::string(detail::trim(existing.text)) + "', and the scan block defines it as '" +
           line.text + "'; rename or remove the job's line");
    }
    // The same coordinate: defined once, and scanned where the job defined it.
    if (line.scanned) kept[*at] = line.text;
  }

  std::string out;
  bool first = true;
  for (const auto* part : {&kept, &added}) {
    for (const auto& line : *part) {
      if (!first) out += '\n';
      out += line;
      first = false;
    }
  }
  return out;
}

}  // namespace vorm::scan
