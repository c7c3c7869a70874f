// The Gaussian output reader on arbitrary text. It fails only with its own exception and one
// of its documented messages; what it reads is consistent: every geometry has one position
// per atom of its job, all finite, no negative scan point, geometry lines in printed order;
// the profile points name geometries of their job; and the text cut off anywhere
// still reads (or is no output at all when the cut comes before its first line).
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
    if (message != "Not Gaussian output" && !startsWith(message, "Malformed geometry at line ")) {
      vorm_fuzz::finding("undocumented message", message);
    }
    return false;
  }
}

void checkJob(const g16log::LogJob& job) {
  const std::size_t atoms = job.atomic_numbers.size();
  if (job.elements.size() != atoms) vorm_fuzz::finding("elements and atomic numbers differ");
  std::size_t lastLine = 0;
  for (std::size_t k = 0; k < job.frames.size(); ++k) {
    const g16log::LogFrame& frame = job.frames[k];
    if (frame.positions.size() != atoms) vorm_fuzz::finding("a geometry with other atoms");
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
    if (g16log::to_geometry(job, k).getAtomCount() != atoms) {
      vorm_fuzz::finding("to_geometry lost atoms");
    }
  }
  for (const g16log::ProfilePoint& point : g16log::profile_points(job)) {
    if (point.frame >= job.frames.size()) vorm_fuzz::finding("a profile point past the frames");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  g16log::LogData whole;
  if (!read(text, whole)) return 0;
  for (const g16log::LogJob& job : whole.jobs) checkJob(job);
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
  return 0;
}
