#include "scan/structure.hpp"

#include <algorithm>  // for std::find_if, std::remove_if
#include <cstddef>
#include <filesystem>
#include <new>  // for std::bad_alloc
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/detail/text_file.hpp"
#include "core/error.hpp"
#include "g16/gjf/gjf_model.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "g16/log/log_reader.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "scan/gic_job.hpp"
#include "scan/request_error.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::scan {

namespace {

namespace fs = std::filesystem;
namespace gjf = g16::gjf;

[[noreturn]] void fail(const std::string& message, const std::string& argument = {}) {
  throw RequestError(message, argument);
}

/// The bytes that explain_refused_job looks at: the start of a job tells its route and how its
/// molecule is given.
constexpr std::size_t kExplainedBytes = std::size_t{1} << 20;

bool is_gzip(std::string_view head) {
  return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
         static_cast<unsigned char>(head[1]) == 0x8b;
}

/// The 0-based index that --frame N picks among `count` geometries: N from 1, or from the
/// end when negative (-1 the last); `fallback` without --frame. Throws "--frame N out of
/// range: PATH has C frames" (or "geometries") for any other N.
std::size_t pick_frame(std::optional<int> frame, int fallback, std::size_t count,
                       const std::string& path, const char* one, const char* many) {
  const long long n = frame.value_or(fallback);
  const auto total = static_cast<long long>(count);
  if (n >= 1 && n <= total) return static_cast<std::size_t>(n - 1);
  if (n < 0 && -n <= total) return static_cast<std::size_t>(total + n);
  fail("frame " + std::to_string(n) + " out of range: " + path + " has " + std::to_string(count) +
           " " + (count == 1 ? one : many),
       "frame");
}

/// Gaussian input begins with link 0 commands ("%chk=...") or the route ("#p ..."); an XYZ
/// file with a count, a comment and atom lines, or bare atom lines. Reads `file` on past
/// white space, dropping it, until its first other byte tells.
bool looks_like_gaussian_input(detail::FileText& file) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  do {
    const std::string_view text = file.view();
    const auto first =
        std::find_if(text.begin(), text.end(), [](char c) { return !detail::is_space(c); });
    if (first != text.end()) return *first == '%' || *first == '#';
    file.drop(text.size());
  } while (file.read_more(kChunk));
  return false;
}

[[noreturn]] void fail_checkpoint_geometry(const std::string& path, const std::string& word) {
  fail("The job in " + path + " takes its geometry from the checkpoint file (" + word +
       "); kintrel needs coordinates: an XYZ file or a Gaussian output");
}

/// Called when the parser refused the job in `path`: replaces its message by one that says
/// why when the job takes its geometry from the checkpoint file. A Z-matrix keeps the
/// parser's own words, so that kintrel and the library's readers say the same of it. Only the whole
/// lines of the file's first megabyte are looked at, so a huge file is not held again.
void explain_refused_job(const std::string& path) {
  detail::FileText file;
  if (!file.open(path)) return;
  file.read_more(kExplainedBytes);
  std::string_view start = file.view().substr(0, kExplainedBytes);
  if (!file.at_end() || file.view().size() > kExplainedBytes) {
    start = start.substr(0, start.rfind('\n') + 1);  // nothing without a whole line
  }
  const auto jobs = gjf::GJFParser::split_by_link1(std::string(start));
  if (jobs.empty()) return;
  const auto sections = gjf::GJFParser::split_by_empty_lines(jobs.front());
  if (sections.empty()) return;
  try {
    const auto control = gjf::GJFParser::parse_control_section(sections.front());
    const std::string word = checkpoint_geometry_word(control.route_section);
    if (!word.empty()) fail_checkpoint_geometry(path, word);
  } catch (const gjf::GJFParseException&) {
    return;
  }
}

/// The 0-based index of job `job` (1-based; default the first) among `count`. Throws "job K
/// out of range: PATH has N jobs".
std::size_t pick_job(std::optional<int> job, std::size_t count, const std::string& path) {
  const long long k = job.value_or(1);
  if (k >= 1 && k <= static_cast<long long>(count)) return static_cast<std::size_t>(k - 1);
  fail("job " + std::to_string(k) + " out of range: " + path + " has " + std::to_string(count) +
           (count == 1 ? " job" : " jobs"),
       "job");
}

gjf::GJFMultiData parse_gaussian_input(const std::string& path) {
  try {
    return gjf::GJFParser::parse_file_jobs(path);
  } catch (const gjf::GJFParseException&) {
    explain_refused_job(path);
    throw;
  }
}

Structure gaussian_structure(const std::string& path, std::optional<int> frame,
                             std::optional<int> job) {
  // The jobs are parsed before --frame is looked at: a file that is no job says so first.
  gjf::GJFMultiData jobs = parse_gaussian_input(path);
  const std::size_t index = pick_job(job, jobs.jobs.size(), path);
  (void)pick_frame(frame, 1, 1, path, "geometry", "geometries");
  Structure structure = structure_from_job(jobs.jobs[index], path);
  if (jobs.jobs.size() > 1) {
    structure.jobs = std::move(jobs.jobs);
    structure.job_index = index;
  }
  return structure;
}

/// Why a file read as XYZ gave no atoms, in one line: it cannot be opened or read, it holds
/// nothing but blanks, or a line shows it is no XYZ: its first line that is not blank (a
/// column of numbers, a Z-matrix, another program's table), or after a count line the line
/// where the first atom should stand.
[[noreturn]] void fail_xyz(const std::string& path) {
  constexpr std::size_t kHead = 64 * 1024;
  detail::FileText file;
  if (!file.open(path)) throw FileError("Cannot open file: " + path, path, file.error());
  while (!file.at_end() && file.view().size() < kHead) file.read_more(kHead);
  if (file.failed()) throw FileError("Cannot read file: " + path, path, file.error());
  detail::LineCursor cursor(file.view());
  std::string_view first;
  std::size_t line = 0;
  while (first.empty() && cursor.next(first)) {
    ++line;
    first = detail::trim(first);
  }
  if (first.empty()) throw FormatError("No atoms in " + path, path);
  std::string_view shown = first;
  if (first.find('\0') != std::string_view::npos) {
    throw FormatError(
        "Not a text file: " + path + " (a NUL byte in line " + std::to_string(line) + ")", path,
        line);
  }
  // A count line of 0 is a frame with no atoms: an empty file as XYZ writes it.
  const auto count = detail::parse_plain_int(first);
  if (count && *count == 0) throw FormatError("No atoms in " + path, path);
  std::string_view atom_line;
  if (count && *count > 0 && cursor.next(atom_line) && cursor.next(atom_line) &&
      !xyz::isValidCoordinateLine(atom_line)) {
    line += 2;
    shown = detail::trim(atom_line);
  }
  throw FormatError("Not an XYZ file: " + path + " (line " + std::to_string(line) + ": '" +
                        detail::excerpt(shown, 80) + "')",
                    path, line);
}

Structure xyz_structure(const xyz::ParseResult& result, const std::string& path,
                        std::optional<int> frame, std::optional<int> job) {
  // A file that is no text says so itself, with the line of its first NUL byte; so does a
  // line between frames that starts no frame.
  if (const std::string failure = xyz::fileFailureMessage(result, path); !failure.empty()) {
    throw FormatError(failure, path);
  }
  if (!result.is_valid() || result.frames.empty()) fail_xyz(path);
  (void)pick_job(job, 1, path);
  const std::size_t index = pick_frame(frame, 1, result.frames.size(), path, "frame", "frames");
  const xyz::XyzFrame& chosen = result.frames[index];
  const std::vector<g16::log::Atom>& atoms = chosen.geometry.getAtoms();
  if (atoms.empty()) throw FormatError("No atoms in " + path, path);
  Structure structure = structure_from_atoms(atoms);
  if (chosen.hasChargeMultiplicity) {
    structure.charge = chosen.charge;
    structure.multiplicity = chosen.multiplicity;
  }
  for (const std::string& warning : result.warnings) {
    structure.warnings.push_back(path + ", " + warning);
  }
  return structure;
}

/// The charge and multiplicity of the structure's job: its first pair, unless the job gives
/// multiplicity 0 ("not given").
void take_charge_multiplicity(Structure& structure) {
  const g16::gjf::GeomSection& molecule = structure.job->geometry;
  if (molecule.spin < 1) return;
  structure.charge = molecule.charge;
  structure.multiplicity = molecule.spin;
}

/// A geometry of a Gaussian output (by default its last one, counted over all its jobs, or
/// over job `job` alone) and the job it belongs to, rebuilt as a Gaussian job for --gjf-out.
Structure output_structure(const g16::log::LogData& data, const std::string& path,
                           std::optional<int> frame, std::optional<int> job) {
  std::vector<g16::log::FramePosition> geometries = g16::log::frame_positions(data);
  if (job) {
    const std::size_t index = pick_job(job, data.jobs.size(), path);
    geometries.erase(std::remove_if(geometries.begin(), geometries.end(),
                                    [index](const auto& at) { return at.job != index; }),
                     geometries.end());
    if (geometries.empty()) {
      throw FormatError("No geometry in job " + std::to_string(*job) + " of " + path, path);
    }
  }
  if (geometries.empty()) throw FormatError("No geometry in " + path, path);
  const g16::log::FramePosition at =
      geometries[pick_frame(frame, -1, geometries.size(), path, "geometry", "geometries")];
  const g16::log::LogJob& chosen = data.jobs[at.job];
  Structure structure = structure_from_atoms(g16::log::to_geometry(chosen, at.frame).atoms);
  structure.source = StructureSource::kGaussianOutput;
  structure.job = job_from_output(chosen, at.frame);
  take_charge_multiplicity(structure);
  const std::string cut = g16::log::compressed_stream_warning(data, path);
  if (!cut.empty()) structure.warnings.push_back(cut);
  return structure;
}

}  // namespace

std::string normalize_element(std::string text) { return vorm::element_of_label(text); }

bool is_ghost_or_dummy(const std::string& element) { return vorm::is_ghost_or_dummy(element); }

namespace {
Structure read_structure_checked(const std::string& path, std::optional<int> frame,
                                 std::optional<int> job);
}  // namespace

Structure read_structure(const std::string& path, std::optional<int> frame,
                         std::optional<int> job) {
  try {
    return read_structure_checked(path, frame, job);
  } catch (const std::bad_alloc&) {
    detail::fail_out_of_memory(path);
  }
}

namespace {

Structure read_structure_checked(const std::string& path, std::optional<int> frame,
                                 std::optional<int> job) {
  std::error_code error;
  if (fs::status(path, error).type() == fs::file_type::not_found) {
    throw FileError("No such file: " + path, path,
                    std::make_error_code(std::errc::no_such_file_or_directory));
  }
  {
    // What the file is, decided on its first block: a FIFO or a device is not read at all,
    // NUL bytes, binary data or one endless line end the matter there.
    detail::FileText file;
    if (!file.open(path, true)) {
      throw FileError(file.open_failure_message(path), path, file.error());
    }
    file.read_more(detail::kFirstBlock);
    const std::string reason = detail::not_text_reason(file.view(), file.at_end());
    if (!reason.empty()) throw FormatError("Not a text file: " + path + " (" + reason + ")", path);
  }
  const fs::path name(path);
  const std::string extension = detail::to_lower(name.extension().string());
  if (extension == ".gjf" || extension == ".com") return gaussian_structure(path, frame, job);
  if (extension == ".xyz" || extension == ".chg") {
    return xyz_structure(xyz::parseFile(path, xyz::ParserConfig{}), path, frame, job);
  }
  const std::string inner =
      extension == ".gz" ? detail::to_lower(name.stem().extension().string()) : extension;
  if (inner == ".log" || inner == ".out") {
    return output_structure(g16::log::parse_log_file(path), path, frame, job);
  }
  // Any other name ("job.inp", "run.txt", no extension): the text tells, its start that
  // is, and the reader of its kind reads the file. A file that cannot be read is no text of
  // any kind, which the XYZ reader reports.
  detail::FileText file;
  if (file.open(path)) file.read_more(g16::log::kGaussianOutputHeadBytes);
  const std::string_view head = file.view();
  if (is_gzip(head) || g16::log::is_gaussian_output(head)) {
    return output_structure(g16::log::parse_log_file(path), path, frame, job);
  }
  if (looks_like_gaussian_input(file)) {
    return gaussian_structure(path, frame, job);
  }
  return xyz_structure(xyz::parseFile(path, xyz::ParserConfig{}), path, frame, job);
}

}  // namespace

Structure structure_from_job(gjf::GJFData job, const std::string& name) {
  std::string word = checkpoint_geometry_word(job.control.route_section);
  if (word.empty() && gjf::GJFParser::is_restart(job.control)) {
    // A restart continues from the checkpoint file whatever atoms the job may give.
    for (const std::string& route_word : job.control.route_section) {
      if (detail::to_lower(route_word).find("restart") != std::string::npos) word = route_word;
    }
  }
  if (!word.empty()) fail_checkpoint_geometry(name, word);
  if (coordinates_in_bohr(job.control.route_section)) {
    fail("coordinates in bohr (Units=Bohr) are not supported; convert to Angstrom");
  }
  Structure structure;
  structure.source = StructureSource::kGaussianInput;
  structure.atoms = g16::gjf::to_geometry(job).atoms;
  structure.job = std::move(job);
  take_charge_multiplicity(structure);
  return structure;
}

Structure structure_from_atoms(const std::vector<g16::log::Atom>& atoms) {
  Structure structure;
  structure.atoms.reserve(atoms.size());
  detail::advise_huge_pages(structure.atoms.data(), atoms.size() * sizeof(g16::log::Atom));
  // Atom by atom: lists of labels and elements beside the atoms would double the memory.
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    structure.atoms.push_back(
        {element_of_atom_label(atoms[i].symbol, i + 1), atoms[i].x, atoms[i].y, atoms[i].z});
  }
  return structure;
}

}  // namespace vorm::scan
