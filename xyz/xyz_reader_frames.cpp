// The frame reader and its line source. Every layout of XYZ text is read here, from a text
// in memory, a file's window or a list of lines alike.
#include "xyz/detail/xyz_reader_frames.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>  // for std::memchr
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "xyz/detail/xyz_reader_atom_line.hpp"
#include "xyz/detail/xyz_reader_metadata.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::xyz {

namespace {

using detail::LineCursor;
using detail::trim;
using g16::log::Atom;

/// A line of a cell vector that programs write after a frame's atoms and outside its count:
/// ASE's extended XYZ "VEC1 0.0 2.715 2.715" (VEC1 to VEC3), Gaussian's translation vector
/// "Tv 0.0 2.715 2.715", with three numbers.
bool is_cell_vector_line(std::string_view line) {
  // Most lines here are count lines: told by their first byte.
  std::size_t i = 0;
  while (i < line.size() && detail::is_space(line[i])) ++i;
  if (i == line.size() || (line[i] != 'T' && line[i] != 't' && line[i] != 'V' && line[i] != 'v')) {
    return false;
  }
  std::vector<std::string_view> words;
  detail::split_words(line, words);
  if (words.size() != 4) return false;
  const std::string_view name = words[0];
  if (!detail::equals_ignoring_case(name, "tv") &&
      !(name.size() == 4 && detail::equals_ignoring_case(name.substr(0, 3), "vec") &&
        name[3] >= '1' && name[3] <= '3')) {
    return false;
  }
  for (std::size_t k = 1; k < 4; ++k) {
    if (!parseScientificNumber(words[k])) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The line source.

std::string_view LineSource::line_at(std::size_t index) const {
  return strings_ != nullptr ? std::string_view(strings_[index]) : lines_[index];
}

bool LineSource::next(std::string_view& line) {
  if (listed_) {
    if (pos_ >= list_size_) return false;
    line = line_at(pos_++);
    return true;
  }
  LineCursor cursor(text_);
  cursor.seek(pos_);
  const bool found = cursor.next(line);
  pos_ = cursor.position();
  return found;
}

bool LineSource::next_non_blank(std::string_view& line) {
  if (listed_) {
    while (pos_ < list_size_ && trim(line_at(pos_)).empty()) ++pos_;
    return next(line);
  }
  if (file_ != nullptr) hold_line_after_blanks();
  LineCursor cursor(text_);
  cursor.seek(pos_);
  const bool found = cursor.next_non_blank(line);
  pos_ = cursor.position();
  return found;
}

bool LineSource::more() {
  if (file_ == nullptr) return false;
  bool grew = false;
  if (file_->view().size() < kBlock) {
    grew = file_->read_more(kBlock);
  } else {
    const std::size_t held = file_->view().size();
    file_->read_all();
    grew = file_->view().size() > held;
  }
  text_ = file_->view();
  return grew;
}

// Reads a file on until, from the position, a line follows any blank lines, or the file ends.
void LineSource::hold_line_after_blanks() {
  std::size_t scan = pos_;
  for (;;) {
    while (scan < text_.size() && detail::is_trim_space(text_[scan])) ++scan;
    if (scan < text_.size() && text_.find('\n', scan) != std::string_view::npos) return;
    if (!more()) return;
  }
}

// Line ends are counted a stretch at a time, so that a frame costs a look at its own bytes
// and not at the rest of the window.
void LineSource::hold_lines(std::size_t count) {
  if (file_ == nullptr) return;
  constexpr std::size_t kStretch = 16384;
  std::size_t counted = pos_;
  std::size_t found = 0;
  for (;;) {
    while (counted < text_.size()) {
      const std::size_t stop = std::min(text_.size(), counted + kStretch);
      found += detail::count_line_feeds(text_.substr(counted, stop - counted));
      counted = stop;
      if (found >= count) return;
    }
    if (!more()) return;
  }
}

void LineSource::release() {
  if (file_ == nullptr) return;
  dropped_ += pos_;
  file_->drop(pos_);
  text_ = file_->view();
  pos_ = 0;
}

std::size_t LineSource::atom_lines_bound(std::size_t count) const {
  if (!listed_) return std::min(count, (text_.size() - std::min(pos_, text_.size()) + 1) / 8);
  const std::size_t end = pos_ + std::min(count, list_size_ - std::min(pos_, list_size_));
  if (next_readable_.empty()) return end - pos_;
  std::size_t readable = 0;
  for (std::size_t i = next_readable_[pos_]; i < end; i = next_readable_[i + 1]) ++readable;
  return readable;
}

// A frame with unreadable atom lines is followed from inside its own atom lines, so later
// frames may walk the same lines again and again (a file of nothing but large integers makes
// every line a count line that walks the rest of the file). With the next readable line of
// every line at hand each frame visits only the atoms it takes, and the atoms taken add up
// to no more than the lines stepped over, so the whole read stays linear.
void LineSource::index_lines(const ParserConfig& config) {
  if (listed_) return;
  if (file_ != nullptr) {
    file_->read_all();
    text_ = file_->view();
    file_ = nullptr;
  }
  const std::string_view rest = text_.substr(std::min(pos_, text_.size()));
  lines_.reserve(detail::count_line_feeds(rest) + 1);
  LineCursor cursor(rest);
  std::string_view line;
  while (cursor.next(line)) lines_.push_back(line);
  const std::size_t n = lines_.size();
  next_readable_.assign(n + 1, n);
  for (std::size_t i = n; i-- > 0;) {
    next_readable_[i] = parse_atom_line(lines_[i], config) ? i : next_readable_[i + 1];
  }
  listed_ = true;
  list_size_ = n;
  pos_ = 0;
}

std::size_t LineSource::offset_of(std::string_view line) const {
  if (strings_ != nullptr) return 0;
  return dropped_ + static_cast<std::size_t>(line.data() - text_.data());
}

std::size_t LineSource::skip_unreadable_lines(std::size_t limit) {
  if (next_readable_.empty() || pos_ >= list_size_) return 0;
  const std::size_t to = std::min(next_readable_[pos_], pos_ + std::min(limit, list_size_ - pos_));
  const std::size_t skipped = to - pos_;
  pos_ = to;
  return skipped;
}

// ---------------------------------------------------------------------------------------
// The frame reader.

FrameReader::FrameReader(LineSource& source, const ParserConfig& config)
    : source_(source), config_(config), default_columns_(is_default_columns(config)) {}

void FrameReader::read_frames(std::vector<XyzFrame>& frames, BetweenFrames& between) {
  std::string_view count_line;
  while (source_.next_non_blank(count_line)) {
    if (!frames.empty() && is_cell_vector_line(count_line)) {
      if (between.cell_lines++ == 0) {
        between.first_cell_offset = source_.offset_of(count_line);
        between.first_cell_line = detail::excerpt(trim(count_line), 80);
      }
      continue;
    }
    const auto count = detail::parse_plain_int(trim(count_line));
    if (!count || *count <= 0) {
      if (!frames.empty()) stop_between_frames(count_line, between);
      return;
    }
    bool had_unreadable_lines = false;
    std::optional<XyzFrame> frame = read_frame(count_line, had_unreadable_lines);
    if (!frame) return;
    frames.push_back(std::move(*frame));
    if (had_unreadable_lines) {
      source_.index_lines(config_);
    } else {
      source_.release();
    }
  }
}

// A line that starts no frame ends the frames quietly when nothing after it does either (a
// note after the last frame); before a later count line it stands between frames, and the
// frames after it would be lost without a word.
void FrameReader::stop_between_frames(std::string_view line, BetweenFrames& between) {
  const std::size_t offset = source_.offset_of(line);
  std::string shown = detail::excerpt(trim(line), 80);
  std::string_view later;
  while (source_.next_non_blank(later)) {
    const auto count = detail::parse_plain_int(trim(later));
    if (count && *count > 0) {
      between.stopped = true;
      between.stop_offset = offset;
      between.stop_line = std::move(shown);
      return;
    }
    source_.release();
  }
}

std::optional<XyzFrame> FrameReader::read_frame_here() {
  std::string_view count_line;
  if (!source_.next(count_line)) return std::nullopt;
  bool had_unreadable_lines = false;
  return read_frame(count_line, had_unreadable_lines);
}

void FrameReader::read_atom_list(std::vector<Atom>& atoms) {
  read_atom_lines(std::numeric_limits<std::size_t>::max(), true, atoms);
}

// The frame leaves the source where the next frame is looked for: as many lines past the
// count line as the frame has atoms plus its comment line. The step counts the atoms read,
// not the count written in the file, so a frame with unreadable atom lines is followed from
// inside its own atom lines.
std::optional<XyzFrame> FrameReader::read_frame(std::string_view count_line,
                                                bool& had_unreadable_lines) {
  had_unreadable_lines = false;
  const auto count = detail::parse_plain_int(trim(count_line));
  if (!count || *count <= 0) return std::nullopt;
  const auto declared = static_cast<std::size_t>(*count);
  // The comment line and every atom line the count asks for, where the file has them; the
  // count line's text may move.
  source_.hold_lines(declared + 1);

  try {
    XyzFrame frame;
    std::string_view line;
    read_comment_line(frame, source_.next(line) ? line : std::string_view());

    std::vector<Atom>& atoms = frame.geometry.atoms;
    // Bounded by what the source holds, so a huge count line costs nothing.
    atoms.reserve(source_.atom_lines_bound(declared));
    detail::advise_huge_pages(atoms.data(), atoms.capacity() * sizeof(Atom));
    const std::size_t atoms_begin = source_.position();
    const std::size_t lines_read = read_atom_lines(declared, false, atoms);
    if (atoms.size() < lines_read) {
      had_unreadable_lines = true;
      atoms.shrink_to_fit();
      source_.seek(atoms_begin);
      for (std::size_t i = 0; i < atoms.size(); ++i) source_.next(line);
    }
    return frame;
  } catch (const std::exception&) {
    // Memory for the frame could not be obtained: this frame is not read.
    return std::nullopt;
  }
}

// Up to `limit` lines, each giving an atom when it reads as one; the count of lines taken.
// Blank lines count unless skipped.
std::size_t FrameReader::read_atom_lines(std::size_t limit, bool skip_blank_lines,
                                         std::vector<Atom>& atoms) {
  if (default_columns_ && source_.holds_text()) {
    return skip_blank_lines ? read_atom_lines_in_place<true>(limit, atoms)
                            : read_atom_lines_in_place<false>(limit, atoms);
  }
  std::size_t taken = 0;
  std::string_view line;
  while (taken < limit) {
    taken += source_.skip_unreadable_lines(limit - taken);
    if (taken == limit) break;
    if (!(skip_blank_lines ? source_.next_non_blank(line) : source_.next(line))) break;
    ++taken;
    if (auto atom = parse_atom_line(line, config_)) atoms.push_back(std::move(*atom));
  }
  return taken;
}

// Atom lines in the default columns are read where they stand in the text, each ending at its
// line feed, so the line feed is looked for once, after the last coordinate.
template <bool kSkipBlankLines>
std::size_t FrameReader::read_atom_lines_in_place(std::size_t limit, std::vector<Atom>& atoms) {
  const std::string_view text = source_.view();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::size_t pos = source_.position();
  std::size_t taken = 0;
  AtomFields fields;
  while (taken < limit) {
    if constexpr (kSkipBlankLines) {
      while (pos < text.size() && detail::is_trim_space(text[pos])) ++pos;
    }
    if (pos >= text.size()) break;
    ++taken;
    const char* p = begin + pos;
    if (read_default_atom_line<true>(p, end, fields)) atoms.push_back(make_atom(fields));
    if (p < end && *p != '\n') {
      const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      p = lf != nullptr ? static_cast<const char*>(lf) : end;
    }
    pos = p < end ? static_cast<std::size_t>(p - begin) + 1 : text.size();
  }
  source_.seek(pos);
  return taken;
}

}  // namespace vorm::xyz
