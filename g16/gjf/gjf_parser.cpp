// The parser's entry points and the reading of whole jobs: one job, files of several jobs
// joined by "--Link1--" lines, and the public pieces of a job (sections, control and
// geometry sections, atom labels, the small text helpers).
#include "g16/gjf/gjf_parser.hpp"

#include <algorithm>  // for std::count
#include <cstddef>
#include <new>  // for std::bad_alloc
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "g16/gjf/detail/gjf_parser_sections.hpp"
#include "g16/gjf/gjf_data.hpp"

namespace vorm::g16::gjf {

namespace {

using sections::fail;

/// The text that follows the two blank lines that ended a job, up to a separator line: its
/// lines from the first that is not blank to the last, and the line where it starts.
void keep_text_after_end(std::string_view text, std::size_t after_end, GJFData& data) {
  if (after_end == std::string_view::npos) return;
  detail::LineCursor cursor(text);
  cursor.seek(after_end);
  std::size_t begin = std::string_view::npos;
  std::size_t end = after_end;
  std::size_t line_number = 0;
  std::string_view line;
  for (std::size_t at = after_end; cursor.next(line); at = cursor.position()) {
    if (sections::is_separator_line(line)) break;
    ++line_number;
    if (detail::trim(line).empty()) continue;
    if (begin == std::string_view::npos) {
      begin = at;
      data.text_after_end_line = line_number;
    }
    end = cursor.position();
  }
  if (begin == std::string_view::npos) return;
  data.text_after_end = std::string(text.substr(begin, end - begin));
  // Counted from the start of the text: the lines before the end of the job.
  std::size_t before = 0;
  const auto newlines =
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(after_end), '\n');
  before = static_cast<std::size_t>(newlines);
  data.text_after_end_line += before;
}

/// Parses the text of one job (no separator lines are expected; reading stops at the first
/// one if present). With `release`, the text is a file's held whole, and the atom lines read
/// are handed back as the records grow.
GJFData parse_job(std::string_view text, const sections::ReleaseText* release = nullptr) {
  const sections::Sections parts = sections::split_sections(text, true);
  if (parts.count() == 0) fail("Empty file or invalid format");

  GJFData data;
  keep_text_after_end(text, parts.after_end, data);
  data.control = sections::parse_control_lines(parts.lines(0));
  std::size_t next = 1;
  // Gaussian ends the link 0 lines at the first line that starts with "#", not at a blank
  // line, and job generators write one before the route. Read as sections, the route would
  // be taken for the title and the title for the molecule.
  if (data.control.route_section.empty() && next < parts.count() &&
      detail::starts_with(detail::trim(parts.first_line(next)), "#")) {
    data.control =
        sections::parse_control_lines(sections::JoinedLines(parts.lines(0), parts.lines(next)));
    ++next;
  }
  const bool allchk = GJFParser::is_geom_allchk(data.control);
  const bool check = GJFParser::is_geom_check(data.control);
  const bool restart = GJFParser::is_restart(data.control);

  const auto take_rest = [&] {
    data.extra_inputs.reserve(parts.count() - next);
    for (; next < parts.count(); ++next) data.extra_inputs.emplace_back(parts.bytes(next));
  };

  if (allchk || (restart && next >= parts.count())) {
    // Title, charge, multiplicity and atoms all come from the checkpoint file.
    data.geometry.charge = 0;
    data.geometry.spin = 0;
    data.geometry.atoms.clear();
    take_rest();
    return data;
  }

  bool has_title = true;
  if (next < parts.count()) {
    // A molecule specification straight after the route means the title was left out.
    sections::ChargeSpinLine probe;
    if ((check || restart || parts.has_second_line(next)) &&
        sections::read_charge_spin(parts.first_line(next), probe) && probe.whole_line) {
      has_title = false;
    }
  }
  if (has_title) {
    if (next >= parts.count()) fail("Missing title section");
    data.title = std::string(parts.bytes(next));
    ++next;
  }

  if (restart && next >= parts.count()) {
    // A title alone; the rest comes from the checkpoint file.
    data.geometry.spin = 0;
    return data;
  }
  if (next >= parts.count()) fail("Missing geometry section");
  const std::size_t molecule = next++;
  if (check || (restart && !parts.has_second_line(molecule))) {
    sections::ChargeSpinLine first;
    const std::string_view line = parts.first_line(molecule);
    if (!sections::read_charge_spin(line, first)) {
      fail("Invalid charge/spin line for geom=check: " + sections::quoted(line));
    }
    data.geometry.charge = first.charge;
    data.geometry.spin = first.spin;
    data.geometry.oniom_charge_spin = std::move(first.further);
  } else {
    data.geometry = sections::parse_geometry_lines(parts.lines(molecule, release));
  }
  take_rest();
  return data;
}

/// Reads a whole file. Throws GJFFileError "Cannot open file: " + name (or "Not a regular
/// file: "), and GJFParseException "Not a text file: NAME (...)" for a file whose first block
/// shows no text (decided before the rest is read) or that holds a NUL byte further on.
detail::FileText read_whole_file(const std::string& filename) {
  detail::FileText text;
  if (!text.open(filename)) {
    throw GJFFileError(text.open_failure_message(filename), filename, text.error());
  }
  text.refuse_nul_bytes();
  text.read_more(detail::kFirstBlock);
  const auto not_text = [&filename](const std::string& reason) {
    return GJFParseException("Not a text file: " + filename + " (" + reason + ")");
  };
  const std::string reason = detail::not_text_reason(text.view(), text.at_end());
  if (!reason.empty()) throw not_text(reason);
  try {
    text.read_all();
  } catch (const std::bad_alloc&) {
    detail::fail_out_of_memory(filename);
  }
  if (text.failure() == detail::FileText::Failure::kNulByte) {
    const std::string_view all = text.view();
    const auto before =
        std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(text.nul_offset()), '\n');
    throw not_text("a NUL byte in line " + std::to_string(before + 1));
  }
  if (text.failed()) throw GJFFileError("Cannot open file: " + filename, filename, text.error());
  return text;
}

/// Calls `piece(text, number, lines_before, more)` for each piece between separator lines,
/// numbered from 1 (empty pieces included: two separators in a row or a separator on the first
/// line), with the count of line feeds before it and whether another piece follows. A piece
/// is the bytes of its lines including their LF ends.
template <class Fn>
void for_each_link1_piece(std::string_view text, Fn&& piece) {
  detail::LineCursor cursor(text);
  std::size_t piece_start = 0;
  std::size_t piece_lines = 0;
  std::size_t number = 0;
  std::size_t lines = 0;  // line feeds before the cursor
  std::string_view line;
  while (true) {
    // Empty lines separate nothing.
    std::size_t pos = cursor.position();
    while (pos < text.size() && text[pos] == '\n') ++pos;
    lines += pos - cursor.position();
    cursor.seek(pos);
    const std::size_t line_start = pos;
    if (!cursor.next(line)) break;
    if (cursor.position() > line_start + line.size()) ++lines;
    if (sections::is_separator_line(line)) {
      const bool more = cursor.position() < text.size();
      piece(text.substr(piece_start, line_start - piece_start), ++number, piece_lines, more);
      piece_start = cursor.position();
      piece_lines = lines;
    }
  }
  if (piece_start < text.size()) piece(text.substr(piece_start), ++number, piece_lines, false);
}

/// `numbered`: a failing job's message names it ("Job 2: GJF Parse Error: ..."), and a text
/// without jobs is "No valid jobs found in input"; otherwise a file of one job fails as
/// parse_file fails, with the job's own message. The text is walked once: each job is read
/// as its separator line is found. `release` as for parse_job.
GJFMultiData parse_jobs(std::string_view content, bool numbered = true,
                        const sections::ReleaseText* release = nullptr) {
  GJFMultiData multi;
  for_each_link1_piece(content, [&](std::string_view piece, std::size_t number,
                                    std::size_t lines_before, bool more) {
    if (detail::trim(piece).empty()) return;
    try {
      GJFData job = parse_job(piece, release);
      // The line of text after the end counts in the file, not in the job's piece.
      if (job.text_after_end_line > 0) job.text_after_end_line += lines_before;
      multi.jobs.push_back(std::move(job));
    } catch (const GJFParseException& e) {
      if (!numbered && number == 1 && !more) throw;
      // The job's own message keeps its prefix, so the prefix stands twice on purpose.
      throw GJFParseException("Job " + std::to_string(number) + ": " + e.what());
    }
  });
  if (multi.jobs.empty()) {
    if (!numbered) (void)parse_job(content);  // throws what parse_file throws
    throw GJFParseException("No valid jobs found in input");
  }
  return multi;
}

/// The text of a file held whole, handed back as its reader passes it.
class ReleasedText {
 public:
  explicit ReleasedText(detail::FileText& text)
      : text_(text), start_(text.view().data()), release_([this](const char* before) {
          text_.release_before(static_cast<std::size_t>(before - start_));
        }) {}
  std::string_view view() const { return text_.view(); }
  const sections::ReleaseText* release() const { return &release_; }

 private:
  detail::FileText& text_;
  const char* start_;
  sections::ReleaseText release_;
};

/// Text handed over in memory is refused for a NUL byte as a file is: Gaussian never reads
/// one, and a job written back with it would not be what the caller sees.
void refuse_nul_bytes(std::string_view content) {
  const std::size_t nul = content.find('\0');
  if (nul == std::string_view::npos) return;
  const auto before =
      std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
  throw GJFParseException("A NUL byte in line " + std::to_string(before + 1) +
                          ": no Gaussian input holds one");
}

}  // namespace

GJFData GJFParser::parse_file(const std::string& filename) {
  detail::FileText text = read_whole_file(filename);
  const ReleasedText held(text);
  return parse_job(held.view(), held.release());
}

GJFMultiData GJFParser::parse_file_jobs(const std::string& filename) {
  detail::FileText text = read_whole_file(filename);
  const ReleasedText held(text);
  return parse_jobs(held.view(), false, held.release());
}

GJFData GJFParser::parse_string(const std::string& content) {
  refuse_nul_bytes(content);
  // Only the first job counts: reading stops at the first separator line.
  return parse_job(content);
}

std::vector<std::string> GJFParser::split_by_link1(const std::string& content) {
  std::vector<std::string> pieces;
  for_each_link1_piece(content, [&pieces](std::string_view piece, std::size_t, std::size_t, bool) {
    std::string text(piece);
    // Every line of a piece ends with LF, also the last line of the text.
    if (!text.empty() && text.back() != '\n') text += '\n';
    pieces.push_back(std::move(text));
  });
  return pieces;
}

std::vector<std::vector<std::string>> GJFParser::split_by_empty_lines(const std::string& content) {
  const sections::Sections parts = sections::split_sections(content, false);
  std::vector<std::vector<std::string>> out(parts.count());
  for (std::size_t k = 0; k < parts.count(); ++k) {
    sections::TextLines lines = parts.lines(k);
    std::string_view line;
    while (lines.next(line)) out[k].emplace_back(line);
  }
  return out;
}

ControlSection GJFParser::parse_control_section(const std::vector<std::string>& lines) {
  return sections::parse_control_lines(sections::ListLines(lines));
}

GeomSection GJFParser::parse_geometry_section(const std::vector<std::string>& lines) {
  return sections::parse_geometry_lines(sections::ListLines(lines));
}

AtomInfo GJFParser::parse_atom_info(const std::string& atom_str) {
  AtomInfo info;
  sections::parse_atom_label(atom_str, info);
  return info;
}

bool GJFParser::is_valid_control_line(const std::string& line) {
  const std::string_view t = detail::trim(line);
  return !t.empty() && (t[0] == '%' || t[0] == '#');
}

bool GJFParser::is_valid_geometry_first_line(const std::string& line) {
  sections::ChargeSpinLine parsed;
  return sections::read_charge_spin(line, parsed) && parsed.whole_line;
}

std::string GJFParser::trim(const std::string& str) { return std::string(detail::trim(str)); }

std::vector<std::string> GJFParser::split_string(const std::string& str, char delimiter) {
  std::vector<std::string> pieces;
  sections::for_each_piece(str, delimiter,
                           [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

bool GJFParser::is_integer(const std::string& str) {
  int value = 0;
  return detail::parse_whole_int(str, value);
}

bool GJFParser::is_number(const std::string& str) {
  double value = 0.0;
  bool range_error = false;
  return detail::parse_whole_double(str, value, range_error);
}

GJFMultiData GJFParser::parse_file_multi(const std::string& filename) {
  detail::FileText text = read_whole_file(filename);
  const ReleasedText held(text);
  return parse_jobs(held.view(), true, held.release());
}

GJFMultiData GJFParser::parse_string_multi(const std::string& content) {
  refuse_nul_bytes(content);
  return parse_jobs(content);
}

}  // namespace vorm::g16::gjf
