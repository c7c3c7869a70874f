#include "g16/gjf/keyword_parser.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "core/detail/text.hpp"

namespace vorm::g16::gjf {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The two word shapes below are matched by hand rather than with std::regex: the library's
// matcher recurses once per character and overflows the stack on a long route word. Every
// group is a run that excludes its own delimiters, so the match is unique and the scans give
// exactly the regular expressions' answers.

struct SlashParts {
  std::string_view method;
  std::string_view basis;
  std::optional<std::pair<std::string_view, std::string_view>> geometry;
};

/// Full match of ^([^/]+)/([^/]+)(?://([^/]+)/([^/]+))?$.
std::optional<SlashParts> match_slash_word(std::string_view word) {
  std::size_t slashes[5];
  std::size_t count = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '/') continue;
    if (count == 4) return std::nullopt;
    slashes[count++] = i;
  }
  auto piece = [&](std::size_t from, std::size_t to) { return word.substr(from, to - from); };
  SlashParts parts;
  if (count == 1) {
    parts.method = piece(0, slashes[0]);
    parts.basis = piece(slashes[0] + 1, word.size());
    if (parts.method.empty() || parts.basis.empty()) return std::nullopt;
    return parts;
  }
  if (count == 4 && slashes[2] == slashes[1] + 1) {
    parts.method = piece(0, slashes[0]);
    parts.basis = piece(slashes[0] + 1, slashes[1]);
    const std::string_view geometry_method = piece(slashes[2] + 1, slashes[3]);
    const std::string_view geometry_basis = piece(slashes[3] + 1, word.size());
    if (parts.method.empty() || parts.basis.empty() || geometry_method.empty() ||
        geometry_basis.empty()) {
      return std::nullopt;
    }
    parts.geometry.emplace(geometry_method, geometry_basis);
    return parts;
  }
  return std::nullopt;
}

struct ParenParts {
  std::string_view name;
  std::string_view inside;
};

/// Full match of ^([^=()]+)(?:=([^()]*))?\(([^)]+)\)$; the text between '=' and '(' is not
/// needed by any caller.
std::optional<ParenParts> match_parentheses_word(std::string_view word) {
  const std::size_t stop = word.find_first_of("=()");
  if (stop == std::string_view::npos || stop == 0) return std::nullopt;
  std::size_t open = stop;
  if (word[stop] == '=') {
    open = word.find_first_of("()", stop + 1);
    if (open == std::string_view::npos) return std::nullopt;
  }
  if (word[open] != '(') return std::nullopt;
  // One or more characters other than ')' and then the final ')'.
  if (word.size() < open + 3 || word.back() != ')') return std::nullopt;
  const std::string_view inside = word.substr(open + 1, word.size() - open - 2);
  if (inside.find(')') != std::string_view::npos) return std::nullopt;
  return ParenParts{word.substr(0, stop), inside};
}

/// "name=6-31g..." or "name=6-311g..." in any letter case.
bool is_basis_set_word(std::string_view word) {
  const std::size_t eq = word.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string value = detail::to_lower(word.substr(eq + 1, 6));
  return starts_with(value, "6-31g") || starts_with(value, "6-311g");
}

/// Every ')' closes an earlier '(' and none is left open.
bool parentheses_balanced(std::string_view word) {
  std::size_t depth = 0;
  for (char c : word) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return false;
      --depth;
    }
  }
  return depth == 0;
}

/// A '/' inside the first pair of parentheses, as in "iop(3/33=1)", is an option. A word
/// whose parentheses do not balance is a piece of a longer option list that a blank split
/// ("IOp(4/69=2," and "6/7=3)" from "IOp(4/69=2, 6/7=3)"); taking it for a method/basis
/// word would replace the route's real method and basis set with these pieces.
bool is_slash_word(std::string_view word) {
  const std::size_t slash = word.find('/');
  if (slash == std::string_view::npos) return false;
  const std::size_t open = word.find('(');
  const std::size_t close = word.find(')');
  const bool slash_in_parentheses = open != std::string_view::npos &&
                                    close != std::string_view::npos && open < slash &&
                                    slash < close;
  return !slash_in_parentheses && parentheses_balanced(word);
}

/// Opening minus closing parentheses of a word.
int parentheses_depth(std::string_view word) {
  int depth = 0;
  for (char c : word) depth += c == '(' ? 1 : (c == ')' ? -1 : 0);
  return depth;
}

std::vector<std::string_view> split_view(std::string_view text, char delimiter) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = detail::trim(text.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(piece);
    start = end + 1;
  }
  return pieces;
}

}  // namespace

bool G16KeywordParser::load_config(const std::string& path) {
  config_loaded = yaml_parser.load_from_file(path);
  return config_loaded;
}

void G16KeywordParser::parse(const std::string& route) {
  std::string_view text = detail::trim(route);
  if (!text.empty() && text.front() == '#') {
    // Only the lower-case letters are print levels; "#P" leaves a keyword P.
    if (starts_with(text, "#n#p")) {
      output_mode = "n#p";
      text.remove_prefix(4);
    } else if (text.size() >= 2 && text[1] == 'n') {
      output_mode = "n";
      text.remove_prefix(2);
    } else if (text.size() >= 2 && text[1] == 'p') {
      output_mode = "p";
      text.remove_prefix(2);
    } else {
      text.remove_prefix(1);
    }
  }
  // A keyword whose parentheses are still open at a blank ("Opt(Tight MaxCyc=100)",
  // "IOp(1/2, 2/3)") goes on in the next words; read together they are one keyword.
  std::string joined;
  int depth = 0;
  std::vector<std::string_view> pending;
  for (std::string_view word : split_view(detail::trim(text), ' ')) {
    if (pending.empty() && parentheses_depth(word) <= 0) {
      process_word(word);
      continue;
    }
    pending.push_back(word);
    depth += parentheses_depth(word);
    if (depth > 0) continue;
    joined.clear();
    for (std::string_view piece : pending) {
      if (!joined.empty()) joined += ' ';
      joined.append(piece.data(), piece.size());
    }
    process_word(joined);
    pending.clear();
    depth = 0;
  }
  // Parentheses that never close join nothing: each word is read alone.
  for (std::string_view word : pending) process_word(word);
  classify_keywords();
}

void G16KeywordParser::process_word(std::string_view word) {
  if (is_slash_word(word)) {
    process_slash_pattern(word);
  } else if (is_basis_set_word(word)) {
    basis_set = std::string(word.substr(word.find('=') + 1));
  } else if (word.find('(') != std::string_view::npos && word.find(')') != std::string_view::npos) {
    process_parentheses_pattern(word);
  } else if (word.find('=') != std::string_view::npos) {
    process_equal_pattern(word);
  } else {
    process_simple_keyword(word);
  }
}

void G16KeywordParser::process_slash_pattern(std::string_view token) {
  const auto parts = match_slash_word(token);
  if (!parts) return;  // "a/b/c" or "/b": not a method/basis pair, and nothing else either
  method = std::string(parts->method);
  basis_set = std::string(parts->basis);
  if (parts->geometry) {
    geometry_method = std::string(parts->geometry->first);
    geometry_basis_set = std::string(parts->geometry->second);
  }
}

void G16KeywordParser::process_parentheses_pattern(std::string_view token) {
  const auto parts = match_parentheses_word(token);
  if (!parts) return;  // "opt(a)(b)", "opt(a)x": no keyword
  KeywordInfo keyword;
  keyword.name = std::string(parts->name);
  // Options are separated by commas, or by blanks in a list a blank split.
  std::vector<std::string_view> pieces;
  for (std::string_view item : split_view(parts->inside, ',')) {
    for (std::string_view piece : split_view(item, ' ')) pieces.push_back(piece);
  }
  for (std::string_view piece : pieces) {
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      keyword.variables[std::string(piece)] = "TRUE";
    } else {
      keyword.variables[std::string(detail::trim(piece.substr(0, eq)))] =
          std::string(detail::trim(piece.substr(eq + 1)));
    }
  }
  keywords.push_back(std::move(keyword));
}

void G16KeywordParser::process_equal_pattern(std::string_view token) {
  const std::size_t eq = token.find('=');
  KeywordInfo keyword;
  keyword.name = std::string(detail::trim(token.substr(0, eq)));
  const std::string_view value = detail::trim(token.substr(eq + 1));
  const std::size_t inner = value.find('=');
  if (inner == std::string_view::npos) {
    keyword.variables[std::string(value)] = "TRUE";
  } else {
    keyword.variables[std::string(detail::trim(value.substr(0, inner)))] =
        std::string(detail::trim(value.substr(inner + 1)));
  }
  keywords.push_back(std::move(keyword));
}

void G16KeywordParser::process_simple_keyword(std::string_view token) {
  KeywordInfo keyword;
  keyword.name = std::string(token);
  keywords.push_back(std::move(keyword));
}

void G16KeywordParser::classify_keywords() {
  if (!config_loaded) return;
  for (auto& keyword : keywords) keyword.category = yaml_parser.classify(keyword.name);
}

ParsedKeywords G16KeywordParser::get_parsed_keywords() const {
  ParsedKeywords parsed;
  parsed.output_mode = output_mode;
  parsed.method = method;
  parsed.basis_set = basis_set;
  parsed.geometry_method = geometry_method;
  parsed.geometry_basis_set = geometry_basis_set;
  parsed.keywords = keywords;
  return parsed;
}

void G16KeywordParser::reset() {
  output_mode.clear();
  method.clear();
  basis_set.clear();
  geometry_method.clear();
  geometry_basis_set.clear();
  keywords.clear();
}

std::string G16KeywordParser::trim(const std::string& text) const {
  return std::string(detail::trim(text));
}

std::string G16KeywordParser::to_lower(const std::string& text) const {
  return detail::to_lower(text);
}

std::vector<std::string> G16KeywordParser::split(const std::string& text, char delimiter) const {
  std::vector<std::string> pieces;
  for (std::string_view piece : split_view(text, delimiter)) pieces.emplace_back(piece);
  return pieces;
}

bool G16KeywordParser::is_basis_set_pattern(const std::string& token) const {
  return is_basis_set_word(token);
}

}  // namespace vorm::g16::gjf
