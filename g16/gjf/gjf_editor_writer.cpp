// Gaussian input text of one job: link 0 lines, route line, title, charge and multiplicity,
// atom lines in fixed columns and the extra input sections.
#include <array>
#include <charconv>  // for std::to_chars
#include <cstddef>
#include <cstring>  // for std::memcpy, std::memset
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text_file.hpp"
#include "g16/gjf/detail/gjf_parser_sections.hpp"
#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_multi_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"

namespace vorm::g16::gjf {

namespace {

constexpr std::size_t kLabelWidth = 40;
constexpr std::size_t kFreezeWidth = 2;
constexpr std::size_t kCoordinateWidth = 12;
constexpr std::size_t kLayerWidth = 2;

/// Written between the jobs of a file.
constexpr std::string_view kJobSeparator = "--Link1--\n";
/// The block a written job is handed on in, with room for the line that crosses its end.
constexpr std::size_t kBlockReserve = (std::size_t{1} << 16) + 4096;

void pad_to(std::string& out, std::size_t field_start, std::size_t width) {
  const std::size_t written = out.size() - field_start;
  if (written < width) out.append(width - written, ' ');
}

/// Appends the atom label to `out`: element, "-" MM type, "-" partial charge, then
/// "(key=value,...)".
void build_atom_info_string(const AtomCoord& atom, std::string& out) {
  const AtomInfo& info = atom.atom_info;
  const std::size_t start = out.size();
  out += info.element;
  if (info.atom_type.has_value()) {
    out += '-';
    out += *info.atom_type;
    // "O-" reads back without a type; "O--" keeps the empty one.
    if (info.atom_type->empty() && !info.partial_charge.has_value()) out += '-';
  }
  if (info.partial_charge.has_value()) {
    out += '-';
    detail::append_fixed6(out, *info.partial_charge);
  }
  // The list as it was written ("(Iso=2, Spin=1)", its order and blanks) while it still
  // reads as the parameters; built from them once they have changed.
  const std::string_view written = info.params.written();
  if (!info.params.empty() && !written.empty()) {
    AtomInfo read;
    sections::parse_atom_label(written, read);
    if (read.params == info.params) {
      out += written;
      return;
    }
  }
  if (!info.params.empty()) {
    out += '(';
    bool first = true;
    for (const auto& [key, value] : info.params) {
      if (!first) out += ',';
      first = false;
      out += key;
      out += '=';
      out += value;
    }
    out += ')';
  }
  // An atom without any label still needs a first word, or its coordinates would be read as
  // the label; "-" reads back as an empty element.
  if (out.size() == start) out += '-';
}

/// One atom line: label (40), blank, freeze (2), blank, x y z (12 each), blank, layer (2),
/// then the link atom words after one blank. A coordinate that fills its 12 columns gets one
/// blank of its own, so that it never runs into the next coordinate.
void append_atom_line_slowly(std::string& out, const AtomCoord& atom, const std::string* link) {
  std::size_t start = out.size();
  build_atom_info_string(atom, out);
  pad_to(out, start, kLabelWidth);
  out += ' ';

  start = out.size();
  if (atom.freeze.has_value()) detail::append_int(out, *atom.freeze);
  pad_to(out, start, kFreezeWidth);
  out += ' ';

  const double coordinates[3] = {atom.x, atom.y, atom.z};
  for (int i = 0; i < 3; ++i) {
    start = out.size();
    detail::append_fixed6(out, coordinates[i]);
    if (i < 2 && out.size() - start >= kCoordinateWidth) {
      out += ' ';
    } else {
      pad_to(out, start, kCoordinateWidth);
    }
  }
  out += ' ';

  start = out.size();
  if (atom.oniom_layer.has_value()) out += *atom.oniom_layer;
  pad_to(out, start, kLayerWidth);
  if (link != nullptr && !link->empty()) {
    out += ' ';
    out += *link;
  }
  out += '\n';
}

/// The columns of an ordinary atom line, as append_atom_line_slowly places them: a label of
/// at most 40 characters without parameters, a freeze code of at most 2, coordinates (and a
/// charge) that take the fast path of append_fixed6 (coordinates of at most 11 characters), a
/// layer of at most 2 characters, no link atom.
constexpr std::size_t kFreezeColumn = kLabelWidth + 1;
constexpr std::size_t kFirstCoordinateColumn = kFreezeColumn + kFreezeWidth + 1;
constexpr std::size_t kLayerColumn = kFirstCoordinateColumn + 3 * kCoordinateWidth + 1;
constexpr std::size_t kLineLength = kLayerColumn + kLayerWidth + 1;

/// One atom line, as append_atom_line_slowly writes it. Almost every line is ordinary: its
/// fields are written into a line of blanks where their columns are, instead of padding
/// each field as it is appended.
void append_atom_line(std::string& out, const AtomCoord& atom, const std::string* link) {
  const AtomInfo& info = atom.atom_info;
  const bool short_layer = !atom.oniom_layer.has_value() || atom.oniom_layer->size() <= kLayerWidth;
  const bool no_link = link == nullptr || link->empty();
  const bool short_freeze = !atom.freeze.has_value() || (*atom.freeze >= -9 && *atom.freeze <= 99);
  if (!info.params.empty() || !short_layer || !no_link || !short_freeze) {
    append_atom_line_slowly(out, atom, link);
    return;
  }
  char line[kLineLength];
  std::memset(line, ' ', sizeof line);
  // The label as build_atom_info_string writes it: element, "-" type, "-" charge.
  char label[kLabelWidth + detail::kFixed6FastRoom];
  std::size_t label_length = 0;
  const auto add = [&label, &label_length](std::string_view piece) {
    if (label_length + piece.size() > kLabelWidth) return false;
    std::memcpy(label + label_length, piece.data(), piece.size());
    label_length += piece.size();
    return true;
  };
  bool fits = add(info.element);
  if (fits && info.atom_type.has_value()) {
    fits = add("-") && add(*info.atom_type);
    if (fits && info.atom_type->empty() && !info.partial_charge.has_value()) fits = add("-");
  }
  if (fits && info.partial_charge.has_value()) {
    char number[detail::kFixed6FastRoom];
    char* const number_end = number + sizeof number;
    const char* const begin = detail::format_fixed6_fast(*info.partial_charge, number_end);
    fits = begin != nullptr && add("-") &&
           add(std::string_view(begin, static_cast<std::size_t>(number_end - begin)));
  }
  if (!fits) {
    append_atom_line_slowly(out, atom, link);
    return;
  }
  if (label_length == 0) add("-");
  std::memcpy(line, label, label_length);
  if (atom.freeze.has_value()) {
    char digits[4];
    const auto written = std::to_chars(digits, digits + sizeof digits, *atom.freeze);
    std::memcpy(line + kFreezeColumn, digits, static_cast<std::size_t>(written.ptr - digits));
  }
  const double coordinates[3] = {atom.x, atom.y, atom.z};
  for (std::size_t i = 0; i < 3; ++i) {
    char number[detail::kFixed6FastRoom];
    char* const number_end = number + sizeof number;
    std::string_view text;
    std::string exact;
    if (const char* const begin = detail::format_fixed6_fast(coordinates[i], number_end)) {
      text = std::string_view(begin, static_cast<std::size_t>(number_end - begin));
    } else {
      // A value near a tie (one in fifty) takes the exact path, and only that number does.
      detail::append_fixed6(exact, coordinates[i]);
      text = exact;
    }
    // A number that fills its columns needs the blank after it that the slow path gives.
    if (text.size() >= kCoordinateWidth) {
      append_atom_line_slowly(out, atom, link);
      return;
    }
    std::memcpy(line + kFirstCoordinateColumn + i * kCoordinateWidth, text.data(), text.size());
  }
  if (atom.oniom_layer.has_value()) {
    std::memcpy(line + kLayerColumn, atom.oniom_layer->data(), atom.oniom_layer->size());
  }
  line[kLineLength - 1] = '\n';
  out.append(line, kLineLength);
}

using sections::Link0Field;

constexpr std::size_t kLink0Fields = 6;

std::size_t field_slot(Link0Field field) { return static_cast<std::size_t>(field); }

/// The text of a string field, or null for the processor count.
const std::optional<std::string>* text_field(const ControlSection& control, Link0Field field) {
  switch (field) {
    case Link0Field::kOldChk:
      return &control.oldchk_file;
    case Link0Field::kCheckpoint:
      return &control.checkpoint_file;
    case Link0Field::kRwf:
      return &control.rwf_file;
    case Link0Field::kMem:
      return &control.mem;
    case Link0Field::kCpu:
      return &control.cpu;
    case Link0Field::kNProc:
      break;
  }
  return nullptr;
}

bool has_field(const ControlSection& control, Link0Field field) {
  const std::optional<std::string>* text = text_field(control, field);
  return text != nullptr ? text->has_value() : control.nproc.has_value();
}

/// `keyword` (with its "=") and the field's value. A count that reads as the one in `read`,
/// the line as read, keeps that line's spelling of the number ("%nproc= 4").
std::string field_line(const ControlSection& control, Link0Field field, std::string_view keyword,
                       std::string_view read) {
  std::string line(keyword);
  if (const std::optional<std::string>* text = text_field(control, field)) {
    line += **text;
    return line;
  }
  int count = 0;
  std::size_t used = 0;
  if (detail::parse_int_prefix(read.substr(keyword.size()), count, used) &&
      count == *control.nproc) {
    return std::string(read);
  }
  detail::append_int(line, *control.nproc);
  return line;
}

/// Calls `emit(line)` for each link 0 line of the job, in the order written: the lines read,
/// in their order and spelling with the values the fields hold now, then the fields that no
/// line read names (in the order of Link0Field, lower case), then other lines added since.
template <class Emit>
void for_each_link0_line(const ControlSection& control, Emit&& emit) {
  const std::vector<std::string>& order = control.link0_order;
  const std::vector<std::string>& others = control.other_link0_lines;
  // What each line read stands for now: the next of the other lines (they keep the order in
  // which they were read), a field that is still set, or nothing (it was removed).
  constexpr std::size_t kOther = kLink0Fields;
  constexpr std::size_t kGone = kLink0Fields + 1;
  std::vector<std::size_t> role(order.size(), kGone);
  std::vector<std::size_t> keyword_length(order.size(), 0);
  std::array<std::size_t, kLink0Fields> last_line{};
  last_line.fill(order.size());
  std::size_t matched_others = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (matched_others < others.size() && others[matched_others] == order[i]) {
      role[i] = kOther;
      ++matched_others;
      continue;
    }
    const auto field = sections::link0_field(order[i], keyword_length[i]);
    if (field && has_field(control, *field)) {
      role[i] = field_slot(*field);
      last_line[role[i]] = i;
    }
  }

  std::array<bool, kLink0Fields> written{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string_view read = order[i];
    if (role[i] == kGone) continue;
    // Other lines, and a line that a later one for the same field overrides, stay as read.
    if (role[i] == kOther || i != last_line[role[i]]) {
      if (role[i] != kOther) written[role[i]] = true;
      emit(read);
      continue;
    }
    written[role[i]] = true;
    const std::string line = field_line(control, static_cast<Link0Field>(role[i]),
                                        read.substr(0, keyword_length[i]), read);
    emit(std::string_view(line));
  }

  static constexpr std::string_view kKeywords[kLink0Fields] = {
      "%oldchk=", "%chk=", "%rwf=", "%mem=", "%nproc=", "%cpu="};
  for (std::size_t slot = 0; slot < kLink0Fields; ++slot) {
    const auto field = static_cast<Link0Field>(slot);
    if (written[slot] || !has_field(control, field)) continue;
    const std::string line = field_line(control, field, kKeywords[slot], kKeywords[slot]);
    emit(std::string_view(line));
  }
  for (std::size_t j = matched_others; j < others.size(); ++j) emit(std::string_view(others[j]));
}

/// The text of a job as it is written, into one string or in blocks handed to a sink.
/// Gaussian reads the molecule specification and every section after it up to a blank line,
/// and a job read from a file with CRLF line ends keeps them in its title and sections: every
/// carriage return that stands before a line end (or at the end of the text) is dropped, so
/// that every line ends in LF alone, as the lines the writer makes itself do; a carriage
/// return inside a line is text and stays.
class JobText {
 public:
  /// Writes into `out`; with a sink, hands `out` to it whenever it holds a block.
  JobText(std::string& out, const TextSink* sink) : out_(out), sink_(sink) {}

  void put(std::string_view text) {
    while (!text.empty()) {
      const std::size_t cr = text.find('\r');
      if (cr != 0) {
        append(text.substr(0, cr));
        if (cr == std::string_view::npos) break;
      }
      std::size_t run_end = cr;
      while (run_end < text.size() && text[run_end] == '\r') ++run_end;
      pending_cr_ += run_end - cr;
      text.remove_prefix(run_end);
    }
    flush_block();
  }
  void put(char c) { put(std::string_view(&c, 1)); }

  /// An atom line, written by append_atom_line straight into the text: the usual line holds
  /// no carriage return and goes as it is.
  void put_atom_line(const AtomCoord& atom, const std::string* link) {
    const std::size_t start = out_.size();
    append_atom_line(out_, atom, link);
    const std::string_view line(out_.data() + start, out_.size() - start);
    if (pending_cr_ > 0 || line.find('\r') != std::string_view::npos) {
      const std::string kept(line);
      out_.resize(start);
      put(kept);
      return;
    }
    tail_[0] = line.size() >= 2 ? line[line.size() - 2] : tail_[1];
    tail_[1] = line.back();
    flush_block();
  }

  /// Whether the text so far ends in a blank line ("\n\n").
  bool ends_with_blank_line() const {
    return pending_cr_ == 0 && tail_[0] == '\n' && tail_[1] == '\n';
  }

  /// The end of the job's text, which is a line end for the carriage returns before it.
  void end() {
    pending_cr_ = 0;
    if (sink_ != nullptr && !out_.empty()) {
      (*sink_)(out_);
      out_.clear();
    }
  }

  std::string& buffer() { return out_; }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  /// Appends text that holds no carriage return.
  void append(std::string_view text) {
    if (text.empty()) return;
    if (pending_cr_ > 0) {
      // Carriage returns before a line end go; any other keep their place.
      if (text.front() != '\n') out_.append(pending_cr_, '\r');
      pending_cr_ = 0;
    }
    // A long text (a section of a hundred thousand bonds) goes on in blocks of its own
    // rather than whole into one.
    while (sink_ != nullptr && out_.size() + text.size() > kBlock) {
      const std::size_t room = kBlock > out_.size() ? kBlock - out_.size() : 0;
      out_.append(text.substr(0, room));
      remember_tail();
      text.remove_prefix(room);
      (*sink_)(out_);
      out_.clear();
    }
    out_.append(text);
    remember_tail();
  }
  /// The last two characters written; the block may have just been handed on, and what
  /// stood before it is in the tail then.
  void remember_tail() {
    if (out_.empty()) return;
    tail_[0] = out_.size() >= 2 ? out_[out_.size() - 2] : tail_[1];
    tail_[1] = out_.back();
  }
  void flush_block() {
    if (sink_ == nullptr || out_.size() < kBlock) return;
    (*sink_)(out_);
    out_.clear();
  }

  std::string& out_;
  const TextSink* sink_;
  std::size_t pending_cr_ = 0;
  char tail_[2] = {'\0', '\0'};
};

/// A section's text without the line ends it may carry at its end. The writer puts the one
/// blank line that ends a section itself; a section that brought its own would end the input
/// there, and Gaussian would never read the sections after it.
std::string_view section_body(std::string_view section) {
  while (!section.empty() && (section.back() == '\n' || section.back() == '\r')) {
    section.remove_suffix(1);
  }
  return section;
}

/// The end of a job as it is written: the text after its end, behind the two blank lines that
/// end it, and a blank line at the end. Gaussian reads the molecule specification and every
/// section after it up to a blank line; a job whose last line is an atom line ends in the
/// middle of its molecule.
void finish(JobText& text, const std::string& after_end) {
  if (!after_end.empty()) {
    // Behind the two blank lines that end the job, as it was read.
    if (!text.ends_with_blank_line()) text.put('\n');
    text.put('\n');
    text.put(after_end);
    if (after_end.back() != '\n') text.put('\n');
  }
  if (!text.ends_with_blank_line()) text.put('\n');
  text.end();
}

/// Upper bound of the text size, so that the output grows in one allocation.
std::size_t estimate_size(const GJFData& data) {
  std::size_t size = 256 + data.title.size();
  for (const std::string& line : data.control.other_link0_lines) size += line.size() + 1;
  for (const std::string& line : data.control.link0_order) size += line.size() + 1;
  for (const std::string& word : data.control.route_section) size += word.size() + 1;
  for (const std::string& section : data.extra_inputs) size += section.size() + 2;
  size += data.text_after_end.size() + 2;
  for (const auto* value : {&data.control.oldchk_file, &data.control.checkpoint_file,
                            &data.control.rwf_file, &data.control.mem, &data.control.cpu}) {
    if (value->has_value()) size += (*value)->size();
  }
  size += data.geometry.oniom_charge_spin.size() * 12;
  size += data.geometry.atoms.size() * 96;
  return size;
}

/// Writes the job: link 0 lines, route, title, charge and multiplicity, atoms, sections.
void write_job(const GJFData& data, JobText& out) {
  const ControlSection& control = data.control;
  const bool geom_check = GJFParser::is_geom_check(control);
  const bool geom_allchk = GJFParser::is_geom_allchk(control);

  for_each_link0_line(control, [&out](std::string_view line) {
    out.put(line);
    out.put('\n');
  });

  if (!control.route_section.empty()) {
    for (const std::string& word : control.route_section) {
      out.put(word);
      out.put(' ');
    }
    out.put('\n');
  }
  out.put('\n');

  // A restart read with nothing after the route is written so again.
  const GeomSection& molecule = data.geometry;
  const bool restart = GJFParser::is_restart(control);
  const bool nothing_given = data.title.empty() && molecule.atoms.empty() && molecule.charge == 0 &&
                             molecule.spin == 0 && molecule.oniom_charge_spin.empty();
  if (geom_allchk || (restart && nothing_given)) {
    // The title and the molecule come from the checkpoint file; the sections follow at once.
    for (const std::string& section : data.extra_inputs) {
      out.put(section_body(section));
      out.put("\n\n");
    }
    finish(out, data.text_after_end);
    return;
  }

  // A job read without a title section is written without one: an empty title line would
  // make two blank lines in a row, which end the input for the parser and for Gaussian.
  if (!data.title.empty()) {
    out.put(data.title);
    out.put("\n\n");
  }

  const GeomSection& geometry = data.geometry;
  if (restart && geometry.atoms.empty() && geometry.charge == 0 && geometry.spin == 0 &&
      geometry.oniom_charge_spin.empty()) {
    // A title and no charge line: all else from the checkpoint file.
    finish(out, data.text_after_end);
    return;
  }
  std::string charge_line;
  detail::append_int(charge_line, geometry.charge);
  charge_line += ' ';
  detail::append_int(charge_line, geometry.spin);
  for (int value : geometry.oniom_charge_spin) {
    charge_line += ' ';
    detail::append_int(charge_line, value);
  }
  charge_line += '\n';
  out.put(charge_line);

  if (!geom_check) {
    // The link atoms are few and in atom order: walked beside the atoms.
    auto link = geometry.oniom_links.begin();
    for (std::size_t i = 0; i < geometry.atoms.size(); ++i) {
      while (link != geometry.oniom_links.end() && link->first < i) ++link;
      const bool linked = link != geometry.oniom_links.end() && link->first == i;
      out.put_atom_line(geometry.atoms[i], linked ? &link->second : nullptr);
    }
  }

  for (const std::string& section : data.extra_inputs) {
    out.put('\n');
    out.put(section_body(section));
    out.put('\n');
  }
  finish(out, data.text_after_end);
}

/// Replaces the file at `path` with `text`; a failure is a GJFFileError carrying the
/// writer's message ("Cannot create file: " or "Cannot write file: " and the path).
void save_gaussian_input(const std::string& path, const detail::TextPieces& text) {
  std::error_code reason;
  const detail::WriteStatus status = detail::write_text_file(path, text, &reason);
  if (status != detail::WriteStatus::kOk) {
    throw GJFFileError(detail::write_failure_message(status, path), path, reason);
  }
}

}  // namespace

std::string GJFEditor::to_gjf_string() const {
  std::string out;
  out.reserve(estimate_size(data_));
  JobText text(out, nullptr);
  write_job(data_, text);
  return out;
}

void GJFEditor::write_gjf(const TextSink& write) const {
  std::string block;
  block.reserve(kBlockReserve);
  JobText text(block, &write);
  write_job(data_, text);
}

std::string GJFMultiEditor::to_gjf_string() const {
  std::size_t size = 0;
  for (const GJFEditor& editor : editors_) size += estimate_size(editor.get_data());
  std::string out;
  out.reserve(size + editors_.size() * kJobSeparator.size());
  for (std::size_t i = 0; i < editors_.size(); ++i) {
    if (i > 0) out += kJobSeparator;
    JobText text(out, nullptr);
    write_job(editors_[i].get_data(), text);
  }
  return out;
}

void GJFMultiEditor::write_gjf(const TextSink& write) const {
  std::string block;
  block.reserve(kBlockReserve);
  for (std::size_t i = 0; i < editors_.size(); ++i) {
    if (i > 0) write(kJobSeparator);
    JobText text(block, &write);
    write_job(editors_[i].get_data(), text);
  }
}

std::vector<std::string> GJFEditor::get_link0_lines() const {
  std::vector<std::string> lines;
  for_each_link0_line(data_.control, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void GJFEditor::save_to_file(const std::string& path) const {
  save_gaussian_input(path, [this](const TextSink& write) { write_gjf(write); });
}

void GJFMultiEditor::save_to_file(const std::string& path) const {
  save_gaussian_input(path, [this](const TextSink& write) { write_gjf(write); });
}

}  // namespace vorm::g16::gjf
