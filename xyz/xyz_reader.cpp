// The reader's entries: a file, a text, a frame of a list of lines, and its one rule for
// numbers. Which layout a text has is told by xyz_reader_detect.cpp; every layout but point
// charges is read by the frame reader of xyz_reader_frames.cpp.
#include "xyz/xyz_reader.hpp"

#include <algorithm>  // for std::count
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "core/error.hpp"
#include "xyz/detail/xyz_reader_detect.hpp"
#include "xyz/detail/xyz_reader_frames.hpp"

namespace vorm::xyz {

namespace {

// Whether the first line that is not blank is a count line: standard frames follow.
bool starts_with_count_line(LineSource& source) {
  std::string_view first;
  return source.next_non_blank(first) && detail::is_plain_integer(detail::trim(first));
}

// What stood between the frames, in the result: a warning for the cell vector lines skipped,
// and a refusal of the text for any other line. `where(offset)` numbers the line at that
// offset of the text.
template <class Where>
void settle_between_frames(ParseResult& result, const BetweenFrames& between, Where&& where) {
  if (between.stopped) {
    result.errorMessage = "Line " + where(between.stop_offset) + ", after frame " +
                          std::to_string(result.frames.size()) +
                          ", is no atom count that starts a next frame: '" + between.stop_line +
                          "'";
    result.frames.clear();
    return;
  }
  if (between.cell_lines == 0) return;
  const std::string first =
      "line " + where(between.first_cell_offset) + ": '" + between.first_cell_line + "'";
  const std::size_t more = between.cell_lines - 1;
  result.warnings.push_back(
      more == 0 ? first + ", a cell vector after the atoms of a frame, is skipped"
                : first + " and " + std::to_string(more) +
                      (more == 1 ? " more cell vector line" : " more cell vector lines") +
                      " after the atoms of frames are skipped");
}

// A read that gave no frame with atoms fails with the generic message.
void settle_validity(ParseResult& result) {
  result.valid = !result.frames.empty() && result.frames[0].geometry.getAtomCount() > 0;
  if (!result.valid && result.errorMessage.empty()) {
    result.errorMessage = "Failed to parse any valid frames";
  }
}

// Reads `path` through `file` as parseFile reads it; nothing when it cannot be opened or
// read to its end (file.failure() and file.error() tell why). A file that is no regular file
// or no text gives a result that says so.
std::optional<ParseResult> read_file(const std::string& path, const ParserConfig& config,
                                     detail::FileText& file) {
  const auto refused = [&path, &file]() -> std::optional<ParseResult> {
    ParseResult result;
    if (file.failure() == detail::FileText::Failure::kNotRegular) {
      result.errorMessage = "Not a regular file: " + path;
    } else if (file.failure() == detail::FileText::Failure::kNulByte) {
      result.errorMessage = "Not a text file: " + path + " (a NUL byte in line " +
                            std::to_string(detail::line_of_offset(path, file.nul_offset())) + ")";
    } else {
      return std::nullopt;
    }
    return result;
  };
  if (!file.open(path)) return refused();
  file.refuse_nul_bytes();
  // Binary data, or a first megabyte without a line end, is refused from that block.
  file.read_more(detail::kFirstBlock);
  if (const std::string reason = detail::not_text_reason(file.view(), file.at_end());
      !reason.empty()) {
    ParseResult result;
    result.errorMessage = "Not a text file: " + path + " (" + reason + ")";
    return result;
  }
  // Standard frames are read a block at a time. The layout is decided on the first lines,
  // which are read whole first, and on the whole first frame when those lines look like
  // point charges; the other layouts read the whole file.
  LineSource source(file);
  for (;;) {
    bool decided = false;
    probe_chg(source.view(), decided);
    const bool first_line_ends = source.view().find('\n') != std::string_view::npos;
    if ((decided && first_line_ends) || !source.more()) break;
  }
  // The first line that is not blank is whole by now (or the file ended), so looking for it
  // reads nothing more.
  std::string_view first;
  const bool counted =
      source.next_non_blank(first) && detail::is_plain_integer(detail::trim(first));
  bool decided = false;
  if (counted && probe_chg(source.view(), decided)) {
    if (const auto count = detail::parse_plain_int(detail::trim(first)); count && *count > 0) {
      source.hold_lines(static_cast<std::size_t>(*count) + 1);
    }
  }
  if (file.failed()) return refused();
  if (!counted || isChgFormat(source.view())) {
    file.read_all();
    if (file.failed()) return refused();
    return parseString(file.view(), config);
  }
  ParseResult result;
  result.config = config;
  source.seek(0);
  BetweenFrames between;
  FrameReader(source, config).read_frames(result.frames, between);
  // The frames may end before the file does; the rest is still read, and dropped, so that a
  // file that cannot be read to its end fails as it does when read whole.
  while (file.read_more(LineSource::kBlock)) file.drop(file.view().size());
  if (file.failed()) return refused();
  settle_between_frames(result, between, [&path](std::size_t offset) {
    return std::to_string(detail::line_of_offset(path, offset));
  });
  settle_validity(result);
  return result;
}

}  // namespace

std::optional<double> parseScientificNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  if (detail::parse_plain_decimal(text, value)) return value;
  // A NUL inside the text stops strtod early, which the length check catches.
  const detail::DoubleScan scan = detail::scan_double(text, true);
  if (scan.range_error || scan.consumed != text.size()) return std::nullopt;
  return scan.value;
}

std::optional<XyzFrame> parseXyzFrame(const std::vector<std::string>& lines, std::size_t startIndex,
                                      const ParserConfig& config) {
  LineSource source(lines, startIndex);
  return FrameReader(source, config).read_frame_here();
}

ParseResult parseMultiXyz(std::string_view content, const ParserConfig& config) {
  ParseResult result;
  result.config = config;
  if (content.empty()) {
    result.errorMessage = "Empty content";
    return result;
  }
  LineSource source(content);
  const bool counted = starts_with_count_line(source);
  source.seek(0);
  FrameReader reader(source, config);
  if (counted) {
    BetweenFrames between;
    reader.read_frames(result.frames, between);
    settle_between_frames(result, between, [content](std::size_t offset) {
      const auto before = content.substr(0, offset);
      return std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
    });
  } else {
    XyzFrame frame;
    reader.read_atom_list(frame.geometry.atoms);
    if (!frame.geometry.atoms.empty()) {
      frame.comment = "Simplified XYZ format";
      result.frames.push_back(std::move(frame));
    }
  }
  settle_validity(result);
  return result;
}

ParseResult parseString(std::string_view content, const ParserConfig& config) {
  if (const std::size_t at = content.find('\0'); at != std::string_view::npos) {
    ParseResult result;
    result.errorMessage =
        "A NUL byte in line " +
        std::to_string(
            std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(at), '\n') +
            1) +
        ": no XYZ text holds one";
    return result;
  }
  if (isChgFormat(content)) return parseChg(content);
  return parseMultiXyz(content, config);
}

std::string fileFailureMessage(const ParseResult& result, const std::string& path) {
  if (result.is_valid()) return std::string();
  const std::string& message = result.errorMessage;
  if (message.rfind("Not a text file: ", 0) == 0) return message;
  if (message.rfind("Line ", 0) == 0) {
    // Inside the parentheses the sentence goes on in lower case.
    return "Not an XYZ file: " + path + " (line" + message.substr(4) + ")";
  }
  return std::string();
}

ParseResult parseFile(const std::string& path, const ParserConfig& config) {
  detail::FileText file;
  if (std::optional<ParseResult> result = read_file(path, config, file)) return *std::move(result);
  // A path that opens but cannot be read (a directory, an I/O error) is no more usable
  // than one that does not open.
  ParseResult failure;
  failure.errorMessage = "Failed to open file: " + path;
  return failure;
}

ParseResult parseFileOrThrow(const std::string& path, const ParserConfig& config) {
  detail::FileText file;
  if (std::optional<ParseResult> result = read_file(path, config, file)) {
    // A FIFO or a device is a file that cannot be used, as one that does not open.
    if (file.failure() == detail::FileText::Failure::kNotRegular) {
      throw FileError(result->errorMessage, path, file.error());
    }
    return *std::move(result);
  }
  const bool opened = file.failure() == detail::FileText::Failure::kCannotRead;
  throw FileError((opened ? "Cannot read file: " : "Cannot open file: ") + path, path,
                  file.error());
}

}  // namespace vorm::xyz
