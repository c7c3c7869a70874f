// The one frame reader of XYZ text and the lines it reads. Internal to the XYZ reader; not
// installed.
#ifndef VORM_XYZ_DETAIL_XYZ_READER_FRAMES_HPP
#define VORM_XYZ_DETAIL_XYZ_READER_FRAMES_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/text_file.hpp"
#include "g16/log/geometry.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::xyz {

/// Where the frame reader takes its lines from: all of a text in memory, a file held a
/// window at a time, or a list of lines. A file's window is read on until it holds what the
/// reader asks for and dropped behind each frame, so the reader sees the lines the whole text
/// would show while the file is held a megabyte or so at a time.
///
/// A position is a byte offset into the text held, or an index into the list.
class LineSource {
 public:
  /// The window a file is read in. What does not fit (a frame or a first line larger than
  /// that) is read with the rest of the file, as a file of one big frame is.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  explicit LineSource(std::string_view text) : text_(text) {}
  explicit LineSource(detail::FileText& file) : file_(&file), text_(file.view()) {}
  /// The lines of `lines` from index `first` on.
  LineSource(const std::vector<std::string>& lines, std::size_t first)
      : pos_(first), strings_(lines.data()), listed_(true), list_size_(lines.size()) {}

  /// The next line, without its line feed.
  bool next(std::string_view& line);
  /// The next line after any blank lines; a text skips the leading blanks of that line too.
  bool next_non_blank(std::string_view& line);

  std::size_t position() const { return pos_; }
  void seek(std::size_t position) { pos_ = position; }
  /// Whether the lines stand in one text (all of it or a file's window), not in a list.
  bool holds_text() const { return !listed_; }
  /// The text held; empty for a list.
  std::string_view view() const { return text_; }

  /// Reads more of a file: false when nothing more came (the end, a read error, or no file).
  bool more();
  /// Reads a file on until `count` lines end after the position, or the file ends.
  void hold_lines(std::size_t count);
  /// Drops the part of a file's window before the position.
  void release();
  /// The most atoms the next `count` lines can give, for reserving room: a text's shortest
  /// atom line takes 8 bytes, a list's a line, and of the lines index_lines cut only those
  /// that read count.
  std::size_t atom_lines_bound(std::size_t count) const;

  /// Cuts the rest of the text (the rest of a file read whole) into a list of lines and notes
  /// which of them read as atoms in `config`, for skip_unreadable_lines.
  void index_lines(const ParserConfig& config);
  /// Steps over lines known not to read as atoms, at most `limit`; how many it stepped over.
  /// Only lines cut by index_lines are known.
  std::size_t skip_unreadable_lines(std::size_t limit);

  /// The offset in the whole text (of a file, from its first byte) of a line the source gave
  /// and has not moved since (it read no more of a file); 0 for a caller's list of lines.
  std::size_t offset_of(std::string_view line) const;

 private:
  std::string_view line_at(std::size_t index) const;
  void hold_line_after_blanks();

  detail::FileText* file_ = nullptr;  ///< set while a file is read a window at a time
  std::string_view text_;
  std::size_t dropped_ = 0;  ///< bytes of a file dropped before text_
  std::size_t pos_ = 0;
  const std::string* strings_ = nullptr;  ///< a caller's list of lines
  std::vector<std::string_view> lines_;   ///< the lines index_lines cut
  std::vector<std::size_t> next_readable_;
  bool listed_ = false;
  std::size_t list_size_ = 0;  ///< lines in the list
};

/// What stands between standard frames besides blank lines: lines of cell vectors that other
/// programs write after a frame's atoms (ASE's "VEC1 0.0 2.715 2.715", Gaussian's "Tv ..."),
/// which are skipped, and a line that is neither, before a later count line, where reading
/// stops.
struct BetweenFrames {
  std::size_t cell_lines = 0;
  std::size_t first_cell_offset = 0;  ///< where the first of them starts in the text
  std::string first_cell_line;        ///< trimmed, cut to 80 bytes
  bool stopped = false;               ///< a line that is neither stopped the frames
  std::size_t stop_offset = 0;
  std::string stop_line;  ///< trimmed, cut to 80 bytes
};

/// Reads frames from a line source: standard frames (a count line, a comment line and as many
/// atom lines as the count says) or, for text without a count line, every atom line.
class FrameReader {
 public:
  FrameReader(LineSource& source, const ParserConfig& config);

  /// Standard frames one after another: blank lines before a count line are skipped, and so
  /// are lines of cell vectors after a frame; reading stops at the first other line that is
  /// no count line, which `between` records when it follows a frame and a count line follows
  /// it (text after the last frame ends the frames quietly).
  void read_frames(std::vector<XyzFrame>& frames, BetweenFrames& between);
  /// The frame whose count line is the next line; nothing when that line is no count line.
  std::optional<XyzFrame> read_frame_here();
  /// The atoms of every line that reads as one.
  void read_atom_list(std::vector<g16::log::Atom>& atoms);

 private:
  std::optional<XyzFrame> read_frame(std::string_view count_line, bool& had_unreadable_lines);
  void stop_between_frames(std::string_view line, BetweenFrames& between);
  std::size_t read_atom_lines(std::size_t limit, bool skip_blank_lines,
                              std::vector<g16::log::Atom>& atoms);
  template <bool kSkipBlankLines>
  std::size_t read_atom_lines_in_place(std::size_t limit, std::vector<g16::log::Atom>& atoms);

  LineSource& source_;
  ParserConfig config_;
  bool default_columns_;
};

}  // namespace vorm::xyz

#endif  // VORM_XYZ_DETAIL_XYZ_READER_FRAMES_HPP
