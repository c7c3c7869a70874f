// The Gaussian output reader on arbitrary text. It fails only for text that is no Gaussian
// output, with its documented message: a damaged block is a warning. What it reads is
// consistent: every geometry has one position per atom of its job (or none, lost), all
// finite, no negative scan point, geometry lines in printed order; the profile points name
// geometries of their job; the warnings are in line order, each names a line of the text,
// and there are no more than the reader keeps; and the text cut off anywhere still reads
// (or is no output at all when the cut comes before its first line). The same text as a file
// (in memory, no disk) goes through the block-wise file reader, which must read what the
// text reader reads, warnings included, whenever the text is text (no NUL byte, lines under
// the 1 MiB block); seeds over a megabyte exercise the block edges (-max_len, see README.md).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "g16/log/log_reader.hpp"
#include "g16/log/profile_points.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

namespace g16log = vorm::g16::log;

bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

/// Reads `text`; true when it read, false for a documented refusal.
bool read(std::string_view text, g16log::LogData& data) {
  try {
    data = g16log::parse_log_string(text);
    return true;
  } catch (const g16log::LogParseException& e) {
    const std::string message = e.what();
    if (message != "Not Gaussian output") vorm_fuzz::finding("undocumented message", message);
    return false;
  }
}

void checkJob(const g16log::LogJob& job) {
  const std::size_t atoms = job.atomic_numbers.size();
  if (job.elements.size() != atoms) vorm_fuzz::finding("elements and atomic numbers differ");
  std::size_t lastLine = 0;
  for (std::size_t k = 0; k < job.frames.size(); ++k) {
    const g16log::LogFrame& frame = job.frames[k];
    if (!frame.positions.empty() && frame.positions.size() != atoms) {
      vorm_fuzz::finding("a geometry with other atoms");
    }
    for (const auto& position : frame.positions) {
      for (const double value : position) {
        if (!std::isfinite(value)) vorm_fuzz::finding("a coordinate that is no finite number");
      }
    }
    if (frame.line <= lastLine) vorm_fuzz::finding("geometries out of printed order");
    lastLine = frame.line;
    // Numbers as printed: a damaged "scan point 22 out of 9" is read as it stands.
    if (frame.scan_point < 0 || frame.scan_point_count < 0) {
      vorm_fuzz::finding("a negative scan point or count");
    }
    if (g16log::to_geometry(job, k).getAtomCount() != frame.positions.size()) {
      vorm_fuzz::finding("to_geometry lost atoms");
    }
  }
  for (const g16log::ProfilePoint& point : g16log::profile_points(job)) {
    if (point.frame >= job.frames.size()) vorm_fuzz::finding("a profile point past the frames");
  }
}

/// The warnings name lines of the text, in order, and are kept to their bound.
void checkWarnings(const g16log::LogData& data, std::string_view text) {
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (data.warnings.size() > g16log::kMostLogWarnings + 1) vorm_fuzz::finding("warnings unbound");
  std::size_t last = 0;
  for (const g16log::LogWarning& warning : data.warnings) {
    if (warning.line < last) vorm_fuzz::finding("warnings out of line order", warning.message);
    if (warning.line > lines) vorm_fuzz::finding("a warning past the text", warning.message);
    if (!startsWith(warning.message, "line " + std::to_string(warning.line))) {
      vorm_fuzz::finding("a warning that does not name its line", warning.message);
    }
    last = warning.line;
  }
  for (const g16log::FramePosition& at : g16log::frame_positions(data)) {
    if (data.jobs[at.job].frames[at.frame].positions.empty()) {
      vorm_fuzz::finding("a lost geometry counted as one");
    }
  }
}

/// Whether the file reader must read `text` as the text reader does: no NUL byte, nothing
/// its first block refuses, and no line as long as a block.
bool readsAlike(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end - start >= (std::size_t{1} << 20) - 1) return false;
    start = end + 1;
  }
  return true;
}

void checkFileRead(std::string_view text, const g16log::LogData* whole) {
  const int fd = memfd_create("log-input", MFD_CLOEXEC);
  if (fd < 0) vorm_fuzz::finding("memfd_create failed");
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) vorm_fuzz::finding("write to the memory file failed");
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  g16log::LogData data;
  bool read = true;
  try {
    data = g16log::parse_log_file(path);
  } catch (const std::exception& e) {
    const std::string message = e.what();
    read = false;
    if (message != "Not Gaussian output: " + path && !startsWith(message, "Not a text file: ")) {
      vorm_fuzz::finding("undocumented message from the file reader", message);
    }
  }
  close(fd);
  if (read) {
    for (const g16log::LogJob& job : data.jobs) checkJob(job);
  }
  // Control bytes may make the first block refuse what the text reader reads.
  if (!readsAlike(text) || (!read && whole != nullptr)) return;
  if (read != (whole != nullptr))
    vorm_fuzz::finding("the file reader read what the text reader refused");
  if (!read) return;
  if (data.jobs.size() != whole->jobs.size())
    vorm_fuzz::finding("the file reader found other jobs");
  for (std::size_t j = 0; j < data.jobs.size(); ++j) {
    if (data.jobs[j].frames.size() != whole->jobs[j].frames.size()) {
      vorm_fuzz::finding("the file reader found other geometries");
    }
  }
  if (data.warnings.size() != whole->warnings.size()) {
    vorm_fuzz::finding("the file reader found other warnings");
  }
  for (std::size_t w = 0; w < data.warnings.size(); ++w) {
    if (data.warnings[w].line != whole->warnings[w].line) {
      vorm_fuzz::finding("the file reader's warnings name other lines", data.warnings[w].message);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  g16log::LogData whole;
  const bool readWhole = read(text, whole);
  checkFileRead(text, readWhole ? &whole : nullptr);
  if (!readWhole) return 0;
  for (const g16log::LogJob& job : whole.jobs) checkJob(job);
  checkWarnings(whole, text);
  if (const auto chosen = g16log::profile_job(whole); chosen && *chosen >= whole.jobs.size()) {
    vorm_fuzz::finding("profile_job past the jobs");
  }

  // The same text cut off: the last byte of the input decides where.
  const std::size_t cut = size > 0 ? (data[size - 1] * size) / 256 : 0;
  g16log::LogData part;
  try {
    part = g16log::parse_log_string(text.substr(0, cut));
  } catch (const g16log::LogParseException& e) {
    if (std::string(e.what()) != "Not Gaussian output") {
      vorm_fuzz::finding("a cut-off text refused", e.what());
    }
    return 0;
  }
  if (part.jobs.size() > whole.jobs.size()) vorm_fuzz::finding("a cut-off text with more jobs");
  for (const g16log::LogJob& job : part.jobs) checkJob(job);
  checkWarnings(part, text.substr(0, cut));
  return 0;
}
