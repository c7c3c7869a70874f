// The pieces of a Gaussian input job below the parser's entry points: the blank-line
// separated sections, the control lines, the charge and multiplicity line, and the atom
// lines of the molecule specification. Not installed: everything here works on views into a
// buffer that the caller keeps alive for the duration of one call.
#ifndef VORM_G16_GJF_DETAIL_GJF_PARSER_SECTIONS_HPP
#define VORM_G16_GJF_DETAIL_GJF_PARSER_SECTIONS_HPP

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/text.hpp"
#include "g16/gjf/gjf_data.hpp"

namespace vorm::g16::gjf::sections {

/// Throws GJFParseException with `message`.
[[noreturn]] void fail(const std::string& message);

/// An offending line as messages quote it: whole up to 1024 bytes, otherwise its first 1024
/// bytes and "...", with each NUL byte shown as the two characters \0.
std::string quoted(std::string_view line);

/// Whether the trimmed, ASCII lower-cased line is "--link1--".
bool is_separator_line(std::string_view line);

/// Calls `fn(piece)` for each piece between delimiters, as a getline loop would produce
/// them: an empty piece at the end of the text is no piece.
template <class Fn>
void for_each_piece(std::string_view text, char delimiter, Fn&& fn) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      fn(text.substr(start));
      return;
    }
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

/// The link 0 fields of a ControlSection, in the order the writer adds a field that no line
/// of the job named.
enum class Link0Field { kOldChk, kCheckpoint, kRwf, kMem, kNProc, kCpu };

/// The field that a trimmed link 0 line fills ("%Chk=a.chk": the checkpoint file) and, in
/// `keyword_length`, the length of its keyword with the "=" ("%Chk="); the keyword is
/// compared without letter case, as Gaussian reads it. Nothing for any other line.
std::optional<Link0Field> link0_field(std::string_view line, std::size_t& keyword_length);

/// Told by a reader where the text it will not read again ends: the parser of a file it
/// holds whole hands back what it has passed (detail::FileText::release_before).
using ReleaseText = std::function<void(const char* before)>;

/// Lines of a byte range, one at a time. A section is such a range: its lines follow each
/// other with no blank line between them.
class TextLines {
 public:
  /// `lines`, where the caller has counted them already, is how many lines the text has.
  explicit TextLines(std::string_view text, const ReleaseText* release = nullptr,
                     std::size_t lines = kUncounted)
      : cursor_(text), release_(release), lines_(lines) {}
  bool next(std::string_view& line) {
    if (!cursor_.next(line)) return false;
    ++taken_;
    return true;
  }
  /// The lines still to come, or one more (for reserving).
  std::size_t remaining() const;
  /// Nothing before `position`, a line of this text, will be read again.
  void passed(const char* position) const {
    if (release_ != nullptr) (*release_)(position);
  }

 private:
  static constexpr std::size_t kUncounted = static_cast<std::size_t>(-1);
  detail::LineCursor cursor_;
  const ReleaseText* release_;
  std::size_t lines_;
  std::size_t taken_ = 0;
};

/// The lines of two sections, one after the other, as though no blank line stood between.
class JoinedLines {
 public:
  JoinedLines(TextLines first, TextLines second) : first_(first), second_(second) {}
  bool next(std::string_view& line) { return first_.next(line) || second_.next(line); }

 private:
  TextLines first_;
  TextLines second_;
};

/// The same over a caller's list of lines.
class ListLines {
 public:
  explicit ListLines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool next(std::string_view& line) {
    if (index_ >= lines_.size()) return false;
    line = lines_[index_++];
    return true;
  }
  std::size_t remaining() const { return lines_.size() - index_; }
  /// The caller's lines are the caller's: nothing is handed back.
  void passed(const char*) const {}

 private:
  const std::vector<std::string>& lines_;
  std::size_t index_ = 0;
};

/// The blank-line separated sections of a text, each as the byte range from the start of
/// its first line to the end of its last line. Joining a section's lines with LF gives
/// exactly these bytes.
struct Sections {
  std::string_view text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [begin, end) into text
  std::vector<std::size_t> line_counts;                     // the lines of each range
  /// Where the text after the two blank lines that ended it starts; npos when no two blank
  /// lines ended it.
  std::size_t after_end = std::string_view::npos;

  std::size_t count() const { return ranges.size(); }
  std::string_view bytes(std::size_t k) const {
    return text.substr(ranges[k].first, ranges[k].second - ranges[k].first);
  }
  /// The lines of section k; with `release`, of a file's text held whole (parse_geometry_lines
  /// hands the lines it has read back).
  TextLines lines(std::size_t k, const ReleaseText* release = nullptr) const {
    return TextLines(bytes(k), release, line_counts[k]);
  }
  std::string_view first_line(std::size_t k) const {
    const std::string_view b = bytes(k);
    return b.substr(0, b.find('\n'));
  }
  bool has_second_line(std::size_t k) const {
    return bytes(k).find('\n') != std::string_view::npos;
  }
};

/// Cuts a text into sections. Two blank lines in a row end the input (before the first
/// section they do not); with `stop_at_separator` so does a "--link1--" line.
Sections split_sections(std::string_view text, bool stop_at_separator);

/// The link 0 lines and the route. Throws "Invalid control line: " with the line.
/// Defined for TextLines, JoinedLines and ListLines.
template <class Lines>
ControlSection parse_control_lines(Lines lines);

/// The charge and multiplicity line and the atom lines. Throws for a section of one line,
/// an unreadable charge and multiplicity line, and an unreadable atom line. Defined for
/// TextLines and ListLines.
template <class Lines>
GeomSection parse_geometry_lines(Lines lines);

/// The charge and multiplicity line as read: the first pair, the integer words after it
/// (further ONIOM levels), and whether the pair was all there was.
struct ChargeSpinLine {
  int charge = 0;
  int spin = 0;
  std::vector<int> further;
  bool whole_line = false;
};

/// Reads a charge and multiplicity line: commas count as blanks, two integers are read as a
/// stream reads them, then the integer words after them up to the first that is not one.
bool read_charge_spin(std::string_view raw, ChargeSpinLine& out);

/// Fills `info`, a fresh record, from an atom label ("C-CT--0.12(fragment=1)").
void parse_atom_label(std::string_view label, AtomInfo& info);

}  // namespace vorm::g16::gjf::sections

#endif  // VORM_G16_GJF_DETAIL_GJF_PARSER_SECTIONS_HPP
