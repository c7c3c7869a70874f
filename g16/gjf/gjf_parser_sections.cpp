// Sections, control lines, the charge and multiplicity line and atom lines of one job. The
// text is cut into lines and sections once, as views into the caller's buffer; only what
// the records keep is copied.
#include "g16/gjf/detail/gjf_parser_sections.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "g16/gjf/gjf_data.hpp"

namespace vorm::g16::gjf::sections {

namespace {

using detail::is_space;

/// Where an atom word may end: white space, a comma or a parenthesis.
bool is_atom_stop(char c) { return is_space(c) || c == ',' || c == '(' || c == ')'; }

/// A coordinate word: the longest leading number as strtod reads it, with Fortran D
/// exponents read as E exponents.
bool read_coordinate(std::string_view word, double& value) {
  return detail::parse_double_prefix(word, value, true);
}

/// Splits an atom line into words at stream space, and at commas outside parentheses so
/// that "C(fragment=1,iso=13)" keeps its parameter list. The label's list may have blanks
/// ("H(Iso=2, Spin=1)", as Gaussian's manual and ASE write it): in the first word, a
/// parenthesis that closes later on the line groups what stands between.
void split_atom_words(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  bool in_parens = false;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    // A parenthesis left open by one word groups nothing in the next: otherwise a stray
    // "(" in a coordinate would glue later words together, and the same atom written
    // back without it would split differently.
    in_parens = false;
    while (i < n && (is_space(line[i]) || (line[i] == ',' && !in_parens))) ++i;
    if (i >= n) break;
    const std::size_t start = i;
    const bool label = words.empty();
    std::size_t close = std::string_view::npos;
    for (; i < n; ++i) {
      const char c = line[i];
      if (!is_atom_stop(c)) continue;
      if (c == '(') {
        in_parens = true;
        if (label) close = line.find(')', i + 1);
      } else if (c == ')') {
        in_parens = false;
      } else if (c != ',' || !in_parens) {
        if (!(in_parens && close != std::string_view::npos && i < close)) break;
      }
    }
    words.push_back(line.substr(start, i - start));
  }
}

void append_route_words(std::string_view trimmed, std::vector<std::string>& route) {
  // "!" starts a comment that runs to the end of the line; its words are no route words.
  const std::size_t bang = trimmed.find('!');
  std::vector<std::string_view> words;
  detail::split_words(trimmed.substr(0, bang), words);
  for (const std::string_view w : words) route.emplace_back(w);
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

/// Fills `atom`, a fresh record, from one atom line.
void parse_atom_line(std::string_view line, std::vector<std::string_view>& words, AtomCoord& atom) {
  split_atom_words(line, words);
  const std::size_t count = words.size();
  if (count <= 3) fail("Invalid coordinate line: " + quoted(line));
  parse_atom_label(words[0], atom.atom_info);
  if (words[0].find('(') != std::string_view::npos) atom.atom_info.label = std::string(words[0]);
  std::size_t at = 1;
  int freeze = 0;
  // With exactly four words the second is always x, even when it reads as an integer.
  if (count >= 5 && detail::parse_whole_int(words[1], freeze)) {
    atom.freeze = freeze;
    at = 2;
  }
  if (!read_coordinate(words[at], atom.x) || !read_coordinate(words[at + 1], atom.y) ||
      !read_coordinate(words[at + 2], atom.z)) {
    fail("Invalid coordinate values: " + quoted(line));
  }
  at += 3;
  if (at < count) {
    atom.oniom_layer = std::string(words[at]);
    ++at;
  }
  if (at < count) {
    // The ONIOM link atom specification ("H-HC 4"): kept so that writing the job back
    // does not break it.
    std::string link(words[at]);
    for (++at; at < count; ++at) {
      link += ' ';
      link.append(words[at].data(), words[at].size());
    }
    atom.oniom_link = std::move(link);
  }
}

/// A value of a Z-matrix line: a number, or a variable's name, with an optional sign.
bool is_zmatrix_value(std::string_view word) {
  if (detail::is_decimal_number(word, true)) return true;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  return !word.empty() && detail::is_alpha(word[0]);
}

/// Whether the words of an atom line read as a Z-matrix line after `defined` atoms: a label,
/// then one to three pairs of an earlier atom's number and a value (a length, an angle, a
/// dihedral: numbers or variables), the third pair perhaps followed by the 0, 1 or -1 that
/// tells a dihedral from a second angle.
bool is_zmatrix_line(const std::vector<std::string_view>& words, std::size_t defined) {
  const std::size_t n = words.size();
  if (n < 3 || n > 8) return false;
  const std::size_t pairs = (n - 1) / 2;
  if (pairs > defined || (n % 2 == 0 && n != 8)) return false;
  for (std::size_t k = 0; k < pairs; ++k) {
    int atom = 0;
    if (!detail::parse_whole_int(words[1 + 2 * k], atom) || atom < 1 ||
        static_cast<std::size_t>(atom) > defined || !is_zmatrix_value(words[2 + 2 * k])) {
      return false;
    }
  }
  int kind = 0;
  return n != 8 || (detail::parse_whole_int(words[7], kind) && kind >= -1 && kind <= 1);
}

}  // namespace

void fail(const std::string& message) { throw GJFParseException(message); }

/// An offending line as messages quote it: whole up to 1024 bytes, otherwise cut, and a NUL
/// byte as the two characters \0, since a message is a C string that would end there.
std::string quoted(std::string_view line) {
  const std::string shown = detail::excerpt(line, 1024);
  if (shown.find('\0') == std::string::npos) return shown;
  std::string escaped;
  escaped.reserve(shown.size() + 16);
  for (const char c : shown) {
    if (c == '\0') {
      escaped += "\\0";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool is_separator_line(std::string_view line) {
  static constexpr std::string_view kSeparator = "--link1--";
  // Cheap length test first: almost no line is a candidate.
  if (line.size() < kSeparator.size()) return false;
  return detail::equals_ignoring_case(detail::trim(line), kSeparator);
}

std::optional<Link0Field> link0_field(std::string_view line, std::size_t& keyword_length) {
  struct Keyword {
    std::string_view text;
    Link0Field field;
  };
  static constexpr Keyword kKeywords[] = {
      {"%chk=", Link0Field::kCheckpoint}, {"%oldchk=", Link0Field::kOldChk},
      {"%rwf=", Link0Field::kRwf},        {"%mem=", Link0Field::kMem},
      {"%nproc=", Link0Field::kNProc},    {"%nprocshared=", Link0Field::kNProc},
      {"%cpu=", Link0Field::kCpu},
  };
  for (const Keyword& keyword : kKeywords) {
    if (line.size() >= keyword.text.size() &&
        detail::equals_ignoring_case(line.substr(0, keyword.text.size()), keyword.text)) {
      keyword_length = keyword.text.size();
      return keyword.field;
    }
  }
  return std::nullopt;
}

std::size_t TextLines::remaining() const { return detail::count_line_feeds(cursor_.rest()) + 1; }

Sections split_sections(std::string_view text, bool stop_at_separator) {
  Sections out;
  out.text = text;
  detail::LineCursor cursor(text);
  std::size_t blank_run = 0;
  bool open_section = false;
  std::size_t section_begin = 0;
  std::size_t section_end = 0;
  std::string_view line;
  const auto close_section = [&] {
    out.ranges.emplace_back(section_begin, section_end);
    open_section = false;
  };
  while (true) {
    // Runs of empty lines are common (and may be huge); they are blank lines, one per LF.
    for (std::size_t pos = cursor.position(); pos < text.size() && text[pos] == '\n';) {
      cursor.seek(++pos);
      if (++blank_run >= 2 && open_section) {
        close_section();
        out.after_end = cursor.position();
        return out;
      }
    }
    if (!cursor.next(line)) break;
    if (stop_at_separator && is_separator_line(line)) break;
    if (detail::trim(line).empty()) {
      ++blank_run;
      // Two blank lines in a row end the input; before the first line they do not.
      if (blank_run >= 2 && open_section) {
        close_section();
        out.after_end = cursor.position();
        return out;
      }
      continue;
    }
    if (blank_run > 0 && open_section) close_section();
    const auto line_begin = static_cast<std::size_t>(line.data() - text.data());
    if (!open_section) {
      open_section = true;
      section_begin = line_begin;
    }
    section_end = line_begin + line.size();
    blank_run = 0;
  }
  if (open_section) close_section();
  return out;
}

template <class Lines>
ControlSection parse_control_lines(Lines lines) {
  ControlSection control;
  bool route_started = false;
  bool route_ended = false;
  std::string_view line;
  while (lines.next(line)) {
    if (line.empty()) {
      if (route_started && !route_ended) route_ended = true;
      continue;
    }
    const std::string_view t = detail::trim(line);
    const bool in_route = route_started && !route_ended;
    if (!in_route && (t.empty() || (t[0] != '%' && t[0] != '#'))) {
      fail("Invalid control line: " + quoted(line));
    }
    control.raw_lines.emplace_back(line);

    std::size_t keyword_length = 0;
    if (const auto field = link0_field(t, keyword_length)) {
      control.link0_order.emplace_back(t);
      std::string value(t.substr(keyword_length));
      switch (*field) {
        case Link0Field::kCheckpoint:
          control.checkpoint_file = std::move(value);
          break;
        case Link0Field::kOldChk:
          control.oldchk_file = std::move(value);
          break;
        case Link0Field::kRwf:
          control.rwf_file = std::move(value);
          break;
        case Link0Field::kMem:
          control.mem = std::move(value);
          break;
        case Link0Field::kCpu:
          control.cpu = std::move(value);
          break;
        case Link0Field::kNProc: {
          int count = 0;
          std::size_t used = 0;
          // An unreadable count leaves the field as it was; the line is kept as an other
          // link 0 line so that writing the job does not lose it (and a job of nothing else
          // still writes a control section that reads back).
          if (detail::parse_int_prefix(value, count, used)) {
            control.nproc = count;
          } else {
            control.other_link0_lines.emplace_back(t);
          }
          break;
        }
      }
    } else if (starts_with(t, "#") && !route_ended) {
      route_started = true;
      append_route_words(t, control.route_section);
    } else if (in_route) {
      append_route_words(t, control.route_section);
    } else if (starts_with(t, "%")) {
      control.other_link0_lines.emplace_back(t);
      control.link0_order.emplace_back(t);
    }
  }
  return control;
}

template ControlSection parse_control_lines(TextLines lines);
template ControlSection parse_control_lines(JoinedLines lines);
template ControlSection parse_control_lines(ListLines lines);

template <class Lines>
GeomSection parse_geometry_lines(Lines lines) {
  std::string_view first;
  std::string_view line;
  if (!lines.next(first) || !lines.next(line)) {
    fail("Geometry section must have at least 2 lines");
  }
  GeomSection geometry;
  ChargeSpinLine charge_spin;
  if (!read_charge_spin(first, charge_spin)) {
    fail("Invalid charge/spin line: " + quoted(first));
  }
  geometry.charge = charge_spin.charge;
  geometry.spin = charge_spin.spin;
  geometry.oniom_charge_spin = std::move(charge_spin.further);
  geometry.atoms.reserve(lines.remaining() + 1);
  std::vector<std::string_view> words;
  do {
    if (detail::trim(line).empty()) continue;
    // A Z-matrix starts with a lone label; the library reads Cartesian coordinates only.
    if (geometry.atoms.empty()) {
      split_atom_words(line, words);
      if (words.size() == 1 && words[0].find('(') == std::string_view::npos) {
        fail(
            "Z-matrix input is not supported; give the molecule in Cartesian coordinates "
            "(first atom line: " +
            quoted(detail::trim(line)) + ")");
      }
    }
    const std::size_t defined = geometry.atoms.size();
    try {
      parse_atom_line(line, words, geometry.atoms.emplace_back());
    } catch (const GJFParseException&) {
      // Z-matrix lines may follow Cartesian ones (mixed input): said as for a whole Z-matrix.
      if (is_zmatrix_line(words, defined)) {
        fail(
            "Z-matrix input is not supported; give the molecule in Cartesian coordinates "
            "(Z-matrix line: " +
            quoted(detail::trim(line)) + ")");
      }
      throw;
    }
  } while (lines.next(line));
  return geometry;
}

template GeomSection parse_geometry_lines(TextLines lines);
template GeomSection parse_geometry_lines(ListLines lines);

/// Reads the charge and multiplicity line: commas count as blanks (Gaussian's free format),
/// the line is trimmed, two integers are read as a stream reads them, and the integer
/// words after them (further ONIOM levels) are kept up to the first word that is not one.
bool read_charge_spin(std::string_view raw, ChargeSpinLine& out) {
  std::string text(raw);
  for (char& c : text) {
    if (c == ',') c = ' ';
  }
  const std::string_view line = detail::trim(text);
  std::size_t pos = 0;
  if (!detail::stream_read_int(line, pos, out.charge) ||
      !detail::stream_read_int(line, pos, out.spin)) {
    return false;
  }
  out.whole_line = pos == line.size();
  out.further.clear();
  std::vector<std::string_view> words;
  detail::split_words(line.substr(pos), words);
  for (const std::string_view word : words) {
    std::size_t p = 0;
    int v = 0;
    if (!detail::stream_read_int(word, p, v) || p != word.size()) break;
    out.further.push_back(v);
  }
  return true;
}

/// Fills `info`, a fresh record, from an atom label.
void parse_atom_label(std::string_view label, AtomInfo& info) {
  std::string_view base = label;
  const std::size_t open = label.find('(');
  if (open != std::string_view::npos) {
    const std::size_t close = label.find(')', open + 1);
    if (close != std::string_view::npos) {
      base = label.substr(0, open);
      for_each_piece(label.substr(open + 1, close - open - 1), ',', [&info](std::string_view item) {
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return;
        info.params.insert_or_assign(std::string(detail::trim(item.substr(0, eq))),
                                     std::string(detail::trim(item.substr(eq + 1))));
      });
    }
  }
  // Pieces of the base at "-": element, MM type, then the partial charge. The charge is
  // all the text after the second hyphen, so that "O-OW--0.834" keeps its negative charge.
  // A piece exists only when text follows its hyphen (a trailing hyphen adds no piece).
  const std::size_t first = base.find('-');
  info.element = std::string(detail::trim(base.substr(0, first)));
  if (first == std::string_view::npos || first + 1 >= base.size()) return;
  const std::size_t second = base.find('-', first + 1);
  info.atom_type = std::string(detail::trim(base.substr(first + 1, second - first - 1)));
  if (second == std::string_view::npos || second + 1 >= base.size()) return;
  const std::string_view charge_text = detail::trim(base.substr(second + 1));
  double charge = 0.0;
  if (!charge_text.empty() && detail::parse_double_prefix(charge_text, charge)) {
    info.partial_charge = charge;
  }
}

}  // namespace vorm::g16::gjf::sections
