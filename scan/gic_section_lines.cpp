// The lines of a coordinate-modification section, each read as GIC input or as the old
// (ModRedundant) format and rewritten in GIC form, the one format a section may hold once the
// block joins it.
#include <algorithm>  // for std::all_of, std::any_of, std::min, std::sort, std::unique
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "scan/gic_section.hpp"
#include "scan/request_error.hpp"

namespace vorm::scan {

namespace {

using detail::equals_ignoring_case;

bool is_open(char c) { return c == '(' || c == '[' || c == '{'; }
bool is_close(char c) { return c == ')' || c == ']' || c == '}'; }
bool is_name_start(char c) { return detail::is_alpha(c); }
bool is_name_char(char c) { return detail::is_alpha(c) || detail::is_digit(c) || c == '_'; }

template <std::size_t N>
bool one_of(std::string_view word, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [word](std::string_view name) { return equals_ignoring_case(word, name); });
}

/// Functions of GIC input whose arguments are atom numbers (and the like), not expressions.
constexpr std::array<std::string_view, 22> kStructural = {
    "R",         "B",       "Bond",  "Stretch", "A",          "Angle",  "Bend", "D",
    "Dihedral",  "Torsion", "L",     "Linear",  "LinearBend", "X",      "Y",    "Z",
    "Cartesian", "Cart",    "XCntr", "YCntr",   "ZCntr",      "DotDiff"};
/// Functions whose argument is an expression.
constexpr std::array<std::string_view, 6> kMath = {"SQRT", "EXP", "SIN", "COS", "TAN", "ARCCOS"};

/// Options that stand alone as a word.
constexpr std::array<std::string_view, 14> kFlagOptions = {
    "Active", "Activate", "Add",       "Build",     "Frozen", "Freeze", "Inactive",
    "Remove", "Kill",     "RemoveAll", "PrintOnly", "Modify", "Diff",   "UnFreeze"};
/// Options that take "=value".
constexpr std::array<std::string_view, 8> kValueOptions = {
    "FC", "ForceConstant", "Value", "Val", "StepSize", "NSteps", "Min", "Max"};
/// Single letters that stand for options after an expression.
constexpr std::array<std::string_view, 5> kLetterOptions = {"A", "F", "R", "K", "D"};

/// A recursive-descent reader of GIC expressions: arithmetic over numbers, labels and
/// function calls, brackets of any of the three kinds.
class ExpressionReader {
 public:
  explicit ExpressionReader(std::string_view text) : text_(text) {}

  /// Whether the whole text is one expression.
  bool whole() {
    if (!expression()) return false;
    skip();
    return at_ == text_.size();
  }

 private:
  void skip() {
    while (at_ < text_.size() && detail::is_space(text_[at_])) ++at_;
  }
  bool take(char c) {
    skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool take_power() {
    skip();
    if (text_.compare(at_, 2, "**") == 0) {
      at_ += 2;
      return true;
    }
    return take('^');
  }
  bool number() {
    skip();
    const std::size_t start = at_;
    while (at_ < text_.size() && (detail::is_digit(text_[at_]) || text_[at_] == '.')) ++at_;
    if (at_ == start) return false;
    if (at_ < text_.size() && std::string_view("eEdD").find(text_[at_]) != std::string_view::npos) {
      std::size_t j = at_ + 1;
      if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
      if (j < text_.size() && detail::is_digit(text_[j])) {
        at_ = j;
        while (at_ < text_.size() && detail::is_digit(text_[at_])) ++at_;
      }
    }
    return true;
  }
  bool expression() {
    if (!term()) return false;
    for (;;) {
      skip();
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
        ++at_;
        if (!term()) return false;
      } else {
        return true;
      }
    }
  }
  bool term() {
    if (!factor()) return false;
    for (;;) {
      skip();
      const bool power = text_.compare(at_, 2, "**") == 0;
      if (!power && at_ < text_.size() && (text_[at_] == '*' || text_[at_] == '/')) {
        ++at_;
        if (!factor()) return false;
      } else {
        return true;
      }
    }
  }
  bool factor() {
    if (!unary()) return false;
    if (take_power()) return factor();
    return true;
  }
  bool unary() {
    if (take('-') || take('+')) return unary();
    return primary();
  }
  bool primary() {
    skip();
    if (at_ >= text_.size()) return false;
    if (is_open(text_[at_])) {
      ++at_;
      if (!expression()) return false;
      skip();
      return at_ < text_.size() && is_close(text_[at_++]);
    }
    if (number()) return true;
    if (!is_name_start(text_[at_])) return false;
    const std::size_t start = at_;
    while (at_ < text_.size() && is_name_char(text_[at_])) ++at_;
    const std::string_view name = text_.substr(start, at_ - start);
    skip();
    if (at_ >= text_.size() || !is_open(text_[at_])) return true;  // a label
    ++at_;
    if (one_of(name, kMath)) {
      if (!expression()) return false;
      skip();
      return at_ < text_.size() && is_close(text_[at_++]);
    }
    return one_of(name, kStructural) && arguments();
  }
  /// Atom numbers, wildcards, ranges ("12-15"), negative selectors ("-1") and the axes of
  /// Cartesian(i,X), separated by commas, up to the closing bracket; XCntr() may be empty.
  bool arguments() {
    const std::size_t end = text_.find_first_of(")]}", at_);
    if (end == std::string_view::npos) return false;
    const std::string_view inside = text_.substr(at_, end - at_);
    at_ = end + 1;
    if (detail::trim(inside).empty()) return true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = std::min(inside.find(',', start), inside.size());
      const std::string_view item = detail::trim(inside.substr(start, comma - start));
      const bool axis =
          item.size() == 1 && std::string_view("XYZxyz").find(item[0]) != std::string_view::npos;
      const bool ok = item == "*" ||
                      axis || (!item.empty() && std::all_of(item.begin(), item.end(), [](char c) {
                        return detail::is_digit(c) || c == '-';
                      }) && detail::is_digit(item.back()));
      if (!ok) return false;
      if (comma == inside.size()) return true;
      start = comma + 1;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool is_expression(std::string_view text) { return ExpressionReader(text).whole(); }

/// One option word: a flag ("Freeze"), a valued option ("NSteps=10"), or after an expression
/// a single letter ("F").
bool is_option_word(std::string_view word, bool trailing) {
  const std::size_t eq = word.find('=');
  const std::string_view name = word.substr(0, eq);
  if (eq != std::string_view::npos) {
    return one_of(name, kValueOptions) && eq + 1 < word.size();
  }
  return one_of(name, kFlagOptions) || (trailing && one_of(name, kLetterOptions));
}

/// Options in a label's parentheses ("NSteps=10,StepSize=-0.11", "Frozen") or after an
/// expression ("Freeze", "NSteps=5 StepSize=10.0", "Remove Min=179.8"); a condition after
/// OnlyIf or IfNot is taken as written.
bool are_options(std::string_view text, bool trailing) {
  std::vector<std::string_view> words;
  detail::split_fields(text, words);
  for (std::string_view word : words) {
    if (trailing && (equals_ignoring_case(word, "OnlyIf") || equals_ignoring_case(word, "IfNot"))) {
      return true;
    }
    if (!is_option_word(word, trailing)) return false;
  }
  return true;
}

/// The end of the first word outside brackets.
std::size_t first_word_end(std::string_view text) {
  int depth = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (is_open(text[i])) ++depth;
    if (is_close(text[i]) && depth > 0) --depth;
    if (depth == 0 && detail::is_space(text[i])) break;
  }
  return i;
}

/// Whether a label, its optional options in brackets, spans all of `text`; the options in
/// `options`.
bool is_label(std::string_view text, std::string_view& options) {
  text = detail::trim(text);
  if (text.empty() || !is_name_start(text[0])) return false;
  std::size_t i = 0;
  while (i < text.size() && is_name_char(text[i])) ++i;
  options = {};
  if (i == text.size()) return true;
  if (!is_open(text[i]) || !is_close(text.back())) return false;
  options = text.substr(i + 1, text.size() - i - 2);
  return options.find_first_of("()[]{}") == std::string_view::npos;
}

bool reads_as_gic(std::string_view text) {
  std::vector<std::string_view> words;
  detail::split_fields(text, words);
  // Standalone options, alone on their line.
  if (words.size() == 1 && (equals_ignoring_case(words[0], "FreezeAll") ||
                            equals_ignoring_case(words[0], "UnFreezeAll") ||
                            equals_ignoring_case(words[0], "RemoveAll"))) {
    return true;
  }
  if (!words.empty() && equals_ignoring_case(words[0], "Atom")) {
    static constexpr std::array<std::string_view, 6> kAtomActions = {
        "Active", "Freeze", "UnFreeze", "Remove", "RemoveAll", "XYZOnly"};
    const bool atom = words.size() >= 2 &&
                      (words[1] == "*" || std::all_of(words[1].begin(), words[1].end(),
                                                      [](char c) { return detail::is_digit(c); }));
    return atom && (words.size() == 2 || (words.size() == 3 && one_of(words[2], kAtomActions)));
  }
  // label(options)=expression, with options after the expression too.
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_open(text[i])) ++depth;
    if (is_close(text[i]) && depth > 0) --depth;
    if (depth == 0 && text[i] == '=') {
      // Not a label before it: the "=" of an option after an expression ("NSteps=5").
      std::string_view options;
      if (!is_label(text.substr(0, i), options)) break;
      if (!are_options(options, false)) return false;
      const std::string_view rest = detail::trim(text.substr(i + 1));
      const std::size_t end = first_word_end(rest);
      return is_expression(rest.substr(0, end)) && are_options(rest.substr(end), true);
    }
  }
  // An expression, or a label (with options in brackets), then options after it.
  const std::size_t end = first_word_end(text);
  const std::string_view head = text.substr(0, end);
  const std::string_view tail = text.substr(end);
  std::string_view options;
  if (is_label(head, options)) {
    const bool bare = options.empty() && head.find_first_of("([{") == std::string_view::npos;
    // A label alone names nothing to do; with a function's name in front of its own
    // brackets it is the function.
    if (!bare && are_options(options, false) && are_options(tail, true)) return true;
    if (bare) return !detail::trim(tail).empty() && are_options(tail, true);
  }
  return is_expression(head) && head.find_first_of("([{") != std::string_view::npos &&
         are_options(tail, true);
}

bool is_atom_word(std::string_view word) {
  return word == "*" || (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
           return detail::is_digit(c);
         }) && word.find_first_not_of('0') != std::string_view::npos);
}

bool is_number_word(std::string_view word) { return detail::is_decimal_number(word, true); }

/// A line in the old format, rewritten; `kind` says whether it reads as the old grammar at
/// all and whether it has a GIC form.
SectionLine read_old_line(const std::string& line) {
  SectionLine out;
  out.text = line;
  out.kind = SectionLineKind::kUnreadable;
  const auto bang = line.find('!');
  const std::string comment = bang == std::string::npos
                                  ? ""
                                  : std::string(detail::trim(std::string_view(line).substr(bang)));
  std::vector<std::string_view> words;
  detail::split_fields(std::string_view(line).substr(0, bang), words);
  std::size_t next = 0;
  char type = 0;
  if (!words.empty() && words[0].size() == 1 && detail::is_alpha(words[0][0])) {
    type = detail::to_upper(words[0][0]);
    if (std::string_view("XBADL").find(type) == std::string_view::npos) return out;
    next = 1;
  }
  // A linear bend's fourth "atom" may be -1.
  const std::size_t wanted = type == 'X'   ? 1
                             : type == 'B' ? 2
                             : type == 'A' ? 3
                             : type == 'D' ? 4
                                           : 0;
  std::vector<std::string_view> atoms;
  while (next < words.size() && atoms.size() < 4 &&
         (is_atom_word(words[next]) || (type == 'L' && words[next] == "-1"))) {
    if (wanted != 0 && atoms.size() == wanted) break;
    atoms.push_back(words[next++]);
  }
  if (atoms.empty() || (wanted != 0 && atoms.size() != wanted) ||
      (type == 'L' && atoms.size() < 3)) {
    return out;
  }
  // A value, or an increment ("+=0.1", "+= 0.1"); without a type letter an integer after
  // the atoms would be one more atom, so a value there has a point or an exponent.
  std::string value;
  bool increment = false;
  if (next < words.size()) {
    std::string_view word = words[next];
    if (word.substr(0, 2) == "+=" || word.substr(0, 2) == "-=") {
      increment = true;
      word.remove_prefix(2);
      ++next;
      if (word.empty() && next < words.size()) word = words[next++];
      if (!is_number_word(word)) return out;
    } else {
      if (word.size() > 1 && word[0] == '=') word.remove_prefix(1);
      if (is_number_word(word) && (type != 0 || !is_atom_word(word))) {
        value = std::string(word);
        ++next;
      }
    }
  }
  char action = 0;
  std::vector<std::string_view> parameters;
  if (next < words.size()) {
    const std::string_view letter = words[next++];
    if (letter.size() != 1) return out;
    action = detail::to_upper(letter[0]);
    if (std::string_view("AFBKRDHS").find(action) == std::string_view::npos) return out;
    const std::size_t needed = action == 'H' ? 1 : action == 'S' ? 2 : 0;
    while (next < words.size() && parameters.size() < needed + 2 && is_number_word(words[next])) {
      parameters.push_back(words[next++]);
    }
    if (parameters.size() < needed) return out;
    // After H and S only their own numbers; after the others at most a range [min] max.
    if ((needed > 0 && parameters.size() != needed)) return out;
  }
  if (next != words.size()) return out;

  out.kind = SectionLineKind::kOldWithoutGicForm;
  if (increment) {
    out.reason = "an increment (+=) has none";
    return out;
  }
  if (type == 'L') {
    out.reason = "a linear bend (L) has none";
    return out;
  }
  if (action == 'S') {
    out.reason = "a scan (S) would scan a second coordinate";
    return out;
  }
  if (action == 'B') {
    out.reason = "build-all (B) has none";
    return out;
  }
  std::string gic;
  if (atoms.size() == 1) {
    if (!value.empty()) {
      out.reason = "an atom takes no value";
      return out;
    }
    if (action == 'D' || action == 'H' || !parameters.empty()) {
      out.reason = "an atom takes no such action";
      return out;
    }
    gic = "Atom " + std::string(atoms[0]);
  } else {
    gic = atoms.size() == 2 ? "R(" : atoms.size() == 3 ? "A(" : "D(";
    for (std::size_t i = 0; i < atoms.size(); ++i) gic += (i ? "," : "") + std::string(atoms[i]);
    gic += ")";
  }
  if (!value.empty()) gic += " Value=" + value;
  switch (action) {
    case 'A':
      gic += " Active";
      break;
    case 'F':
      gic += " Freeze";
      break;
    case 'R':
      gic += " Remove";
      break;
    case 'K':
      gic += atoms.size() == 1 ? " RemoveAll" : " Kill";
      break;
    case 'D':
      gic += " Diff";
      break;
    case 'H':
      gic += " FC=" + std::string(parameters[0]);
      parameters.clear();
      break;
    default:
      break;
  }
  // A range limits a line with wildcards: "[min] max".
  if (parameters.size() == 1) gic += " Max=" + std::string(parameters[0]);
  if (parameters.size() == 2) {
    gic += " Min=" + std::string(parameters[0]) + " Max=" + std::string(parameters[1]);
  }
  if (!comment.empty()) gic += " " + comment;
  out.kind = SectionLineKind::kOld;
  out.gic = gic;
  return out;
}

/// A coordinate an expression names alone, as R, A or D with its atoms as written ("*" for
/// a wildcard): "R(1,2)", "Bond[1,2]*0.529177210903", "Torsion(*,2,3,*)".
struct PureCoordinate {
  char kind = 0;
  std::vector<std::string> atoms;
};

std::optional<PureCoordinate> pure_coordinate(std::string_view expression) {
  expression = detail::trim(expression);
  std::size_t i = 0;
  while (i < expression.size() && is_name_char(expression[i])) ++i;
  const std::string_view name = expression.substr(0, i);
  char kind = 0;
  if (one_of(name, std::array<std::string_view, 4>{"R", "B", "Bond", "Stretch"})) kind = 'R';
  if (one_of(name, std::array<std::string_view, 3>{"A", "Angle", "Bend"})) kind = 'A';
  if (one_of(name, std::array<std::string_view, 3>{"D", "Dihedral", "Torsion"})) kind = 'D';
  if (kind == 0 || i >= expression.size() || !is_open(expression[i])) return std::nullopt;
  const std::size_t close = expression.find_first_of(")]}", i);
  if (close == std::string_view::npos) return std::nullopt;
  // Only a constant factor may follow: another coordinate makes a combination.
  const std::string_view rest = detail::trim(expression.substr(close + 1));
  if (!rest.empty() && (rest[0] != '*' || rest.find_first_of("([{") != std::string_view::npos ||
                        std::any_of(rest.begin(), rest.end(), [](char c) {
                          return detail::is_alpha(c) && c != 'e' && c != 'E';
                        }))) {
    return std::nullopt;
  }
  PureCoordinate coordinate;
  coordinate.kind = kind;
  std::vector<std::string_view> atoms;
  detail::split_fields(expression.substr(i + 1, close - i - 1), atoms);
  for (std::string_view atom : atoms) coordinate.atoms.emplace_back(atom);
  const std::size_t wanted = kind == 'R' ? 2 : kind == 'A' ? 3 : 4;
  if (coordinate.atoms.size() != wanted) return std::nullopt;
  return coordinate;
}

/// The words of a line's options, in its label's brackets and after its expression.
std::vector<std::string> option_words(const GicLine& line) {
  std::vector<std::string_view> fields;
  detail::split_fields(line.options, fields);
  std::vector<std::string> words;
  for (std::string_view field : fields)
    words.push_back(detail::to_lower(field.substr(0, field.find('='))));
  return words;
}

/// A coordinate's kind and atoms as one text, each atom behind its length so that no two
/// lists of atoms give the same text.
std::string pattern_key(char kind, const std::vector<std::string>& atoms) {
  std::string key(1, kind);
  for (const std::string& atom : atoms) key += std::to_string(atom.size()) + ':' + atom;
  return key;
}

/// The positions (in `positions`, one list for each distinct pattern) of the patterns that
/// name `coordinate`: it read forwards or backwards, with any of its atoms a wildcard.
std::vector<std::size_t> matching(
    const std::unordered_map<std::string, std::vector<std::size_t>>& positions,
    const PureCoordinate& coordinate) {
  std::vector<std::size_t> found;
  const std::size_t n = coordinate.atoms.size();
  std::vector<std::string> pattern(n);
  for (const bool backwards : {false, true}) {
    for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
      for (std::size_t k = 0; k < n; ++k) {
        pattern[backwards ? n - 1 - k : k] =
            (mask >> k) & 1U ? std::string("*") : coordinate.atoms[k];
      }
      const auto hit = positions.find(pattern_key(coordinate.kind, pattern));
      if (hit != positions.end()) found.insert(found.end(), hit->second.begin(), hit->second.end());
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string coordinate_name(const PureCoordinate& c) {
  std::string text = c.kind == 'R' ? "bond " : c.kind == 'A' ? "angle " : "dihedral ";
  for (std::size_t i = 0; i < c.atoms.size(); ++i) text += (i ? "-" : "") + c.atoms[i];
  return text;
}

}  // namespace

SectionLine read_section_line(const std::string& line) {
  std::string text = line;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const std::string_view code = detail::trim(std::string_view(text).substr(0, text.find('!')));
  if (code.empty()) return {SectionLineKind::kBlank, text, text, {}};
  if (reads_as_gic(code)) return {SectionLineKind::kGic, text, text, {}};
  return read_old_line(text);
}

std::optional<std::string> gic_form_of_modredundant_line(const std::string& line) {
  const SectionLine read = read_old_line(line);
  if (read.kind != SectionLineKind::kOld) return std::nullopt;
  return read.gic;
}

std::vector<SectionLine> read_section(const std::string& section) {
  std::vector<SectionLine> lines;
  detail::LineCursor cursor(section);
  std::string_view line;
  while (cursor.next(line)) lines.push_back(read_section_line(std::string(line)));
  return lines;
}

std::vector<Contradiction> section_contradictions(
    const std::vector<SectionLine>& section, const std::vector<std::optional<int>>& freeze_codes,
    const std::string& block) {
  // What the job does to coordinates and atoms, line by line.
  struct Action {
    bool freeze = false;  // else remove
    std::string line;
  };
  std::vector<Action> actions;
  // Each is looked up once per coordinate of the block: by key, so that a long section and a
  // long block do not meet line by line.
  std::unordered_map<std::string, std::vector<std::size_t>> actionsByPattern;
  std::unordered_map<std::string, PureCoordinate> labels;  // the latest, by lower-case label
  std::string freeze_all;
  std::string remove_all;
  std::vector<std::pair<std::string, std::string>> frozen_atoms;   // atom or "*", line
  std::vector<std::pair<std::string, std::string>> removed_atoms;  // atom or "*", line
  for (const SectionLine& read : section) {
    if (read.kind == SectionLineKind::kBlank) continue;
    const std::string quoted(detail::trim(read.text));
    std::vector<std::string_view> words;
    const std::string code(detail::trim(std::string_view(read.gic).substr(0, read.gic.find('!'))));
    detail::split_fields(code, words);
    if (words.size() == 1 && equals_ignoring_case(words[0], "FreezeAll")) freeze_all = quoted;
    if (words.size() == 1 && equals_ignoring_case(words[0], "UnFreezeAll")) freeze_all.clear();
    if (words.size() == 1 && equals_ignoring_case(words[0], "RemoveAll")) remove_all = quoted;
    if (!words.empty() && equals_ignoring_case(words[0], "Atom") && words.size() == 3) {
      const std::string atom(words[1]);
      if (equals_ignoring_case(words[2], "Freeze")) frozen_atoms.emplace_back(atom, quoted);
      if (equals_ignoring_case(words[2], "Remove") || equals_ignoring_case(words[2], "RemoveAll")) {
        removed_atoms.emplace_back(atom, quoted);
      }
      continue;
    }
    const GicLine line = read_gic_line(read.gic);
    std::optional<PureCoordinate> coordinate = pure_coordinate(line.expression);
    if (!coordinate) {
      // A label that an earlier line defines ("R11 freeze", "R1(freeze)").
      const std::string name = line.name.empty() ? line.expression : line.name;
      const auto defined = labels.find(detail::to_lower(name));
      if (defined != labels.end()) coordinate = defined->second;
    } else if (!line.name.empty()) {
      labels[detail::to_lower(line.name)] = *coordinate;
    }
    if (!coordinate) continue;
    for (const std::string& word : option_words(line)) {
      const bool freeze = word == "frozen" || word == "freeze" || word == "f";
      const bool remove = word == "inactive" || word == "remove" || word == "r" || word == "kill" ||
                          word == "removeall" || word == "k";
      if (!freeze && !remove) continue;
      actionsByPattern[pattern_key(coordinate->kind, coordinate->atoms)].push_back(actions.size());
      actions.push_back({freeze, quoted});
    }
  }
  // The first line that freezes each atom, and every line that removes one, by atom ("*" for
  // all of them).
  std::unordered_map<std::string, std::size_t> firstFrozen;
  for (std::size_t i = 0; i < frozen_atoms.size(); ++i)
    firstFrozen.emplace(frozen_atoms[i].first, i);
  std::unordered_map<std::string, std::vector<std::size_t>> removingLines;
  for (std::size_t i = 0; i < removed_atoms.size(); ++i) {
    removingLines[removed_atoms[i].first].push_back(i);
  }
  // What an atom is found under: its number as written and the wildcard.
  const auto keys_of = [](const std::string& atom) {
    return atom == "*" ? std::vector<std::string>{atom} : std::vector<std::string>{atom, "*"};
  };

  std::vector<Contradiction> found;
  detail::LineCursor cursor(block);
  std::string_view text;
  while (cursor.next(text)) {
    const GicLine line = read_gic_line(std::string(text));
    if (line.frozen) continue;  // the block's own combinations
    const std::optional<PureCoordinate> coordinate = pure_coordinate(line.expression);
    if (!coordinate) continue;
    const std::string what = coordinate_name(*coordinate);
    const auto refuse = [&found](std::string message) {
      found.push_back({true, std::move(message)});
    };
    if (!freeze_all.empty())
      refuse("the job freezes " + what + ", which the scan moves (line: " + freeze_all + ")");
    if (!remove_all.empty())
      refuse("the job removes " + what + ", which the scan needs (line: " + remove_all + ")");
    for (const std::size_t at : matching(actionsByPattern, *coordinate)) {
      const Action& action = actions[at];
      refuse(action.freeze
                 ? "the job freezes " + what + ", which the scan moves (line: " + action.line + ")"
                 : "the job removes " + what + ", which the scan needs (line: " + action.line +
                       ")");
    }
    // Atoms held fixed, by the molecule's freeze codes or by Atom lines.
    std::vector<std::string> held;
    std::vector<std::string> free;
    for (const std::string& atom : coordinate->atoms) {
      std::string why;
      const auto number = detail::parse_plain_int(atom);
      if (number && *number >= 1 && static_cast<std::size_t>(*number) <= freeze_codes.size()) {
        const std::optional<int>& code = freeze_codes[static_cast<std::size_t>(*number - 1)];
        if (code && *code < 0) why = "freeze code " + std::to_string(*code);
      }
      std::size_t firstFreezing = frozen_atoms.size();
      std::vector<std::size_t> removing;
      for (const std::string& key : keys_of(atom)) {
        const auto freezing = firstFrozen.find(key);
        if (freezing != firstFrozen.end())
          firstFreezing = std::min(firstFreezing, freezing->second);
        const auto removes = removingLines.find(key);
        if (removes != removingLines.end()) {
          removing.insert(removing.end(), removes->second.begin(), removes->second.end());
        }
      }
      if (why.empty() && firstFreezing < frozen_atoms.size()) {
        why = "line: " + frozen_atoms[firstFreezing].second;
      }
      std::sort(removing.begin(), removing.end());
      for (const std::size_t at : removing) {
        refuse("the job removes the coordinates of atom " + atom + ", which " + what +
               " needs (line: " + removed_atoms[at].second + ")");
      }
      (why.empty() ? free : held).push_back(why.empty() ? atom : "atom " + atom + ": " + why);
    }
    if (held.empty()) continue;
    std::string list;
    for (std::size_t i = 0; i < held.size(); ++i) list += (i ? "; " : "") + held[i];
    if (free.empty()) {
      refuse("the job holds every atom of " + what + " fixed, so the scan cannot move it (" + list +
             ")");
    } else {
      std::string movers;
      for (std::size_t i = 0; i < free.size(); ++i) movers += (i ? ", " : "") + free[i];
      found.push_back({false, what + " has atoms held fixed (" + list + "); only " +
                                  (free.size() == 1 ? "atom " : "atoms ") + movers + " can move"});
    }
  }
  return found;
}

std::vector<std::string> section_in_gic_form(const std::string& section) {
  std::vector<std::string> out;
  for (const SectionLine& line : read_section(section)) {
    const std::string quoted(detail::trim(line.text));
    switch (line.kind) {
      case SectionLineKind::kUnreadable:
        throw RequestError(
            "cannot read this coordinate modification line as GIC input or in "
            "the old format: " +
            quoted);
      case SectionLineKind::kOldWithoutGicForm:
        throw RequestError("cannot rewrite this coordinate modification line in GIC form, " +
                           line.reason + ": " + quoted);
      default:
        out.push_back(line.gic);
    }
  }
  return out;
}

}  // namespace vorm::scan
