/*
 * Builds Gaussian input jobs that run a relaxed scan through opt(addgic), and rebuilds finished
 * jobs from an output so that they can run anew. add_gic_block is the core step: it cleans the
 * route, checks the block against the job's coordinate-modification section and freeze codes, and
 * places the block where coordinate_section_index says Gaussian reads it. add_gic_block_to_jobs
 * and add_gic_scan wrap it for multi-job inputs and for planned scans. job_from_output and
 * ready_output_job prepare a job from an output, taking atom labels, sections and route from an
 * optional template and moving the old checkpoint to %oldchk. Refusals are RequestErrors, and
 * warnings go to caller-owned vectors only when a pointer is given.
 */
#include "scan/gic_job.hpp"

#include <algorithm>  // for std::all_of, std::any_of, std::count_if
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "g16/gjf/detail/job_types.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "scan/gic_section.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"

namespace vorm::scan {

namespace {

namespace gjf = g16::gjf;

/// The file a %chk line names: Gaussian adds ".chk" to a name without an extension, and
/// "./name" is "name".
std::string checkpoint_path(std::string name) {
  while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
  // Only the part after the last slash is searched for a dot, so a dot in a directory name does
  // not count: "./run.d/a" becomes "run.d/a.chk", while "./b.chk" becomes "b.chk".
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot == std::string::npos) name += ".chk";
  return name;
}

}  // namespace

// Either spelling of the geometry option counts as connectivity.
std::size_t coordinate_section_index(const gjf::GJFData& job) {
  const bool connectivity = gjf::GJFParser::has_geom_option(job.control, "connectivity") ||
                            gjf::GJFParser::has_geom_option(job.control, "connect");
  if (!connectivity) return 0;
  // With connectivity but no extra sections yet, 0 is returned, so an inserted block becomes the
  // first section.
  return job.extra_inputs.empty() ? 0 : 1;
}

std::vector<std::string> relaxed_scan_problems(const std::vector<std::string>& route) {
  // Flags accumulate over the whole route, so keyword order does not matter, and the problems
  // always come out in the fixed order IRC, Scan, Freq.
  bool irc = false;
  bool scan = false;
  bool freq = false;
  bool opt = false;
  for (const auto& keyword : route_keywords(route)) {
    const std::string& name = keyword.name;
    irc = irc || name == "irc" || name == "ircmax";
    scan = scan || name == "scan";
    freq = freq || name == "freq" || name == "frequency";
    // Any optimisation keyword sets opt, so a route with both Freq and Opt gives no Freq problem.
    opt = opt || gjf::is_optimisation_keyword(name);
  }
  std::vector<std::string> problems;
  if (irc) {
    problems.push_back(
        "the route asks for IRC, a reaction path and no relaxed scan; with opt(addgic) added "
        "the job does not scan as you expect: make it an optimisation job");
  }
  if (scan) {
    problems.push_back(
        "the route asks for Scan, Gaussian's rigid scan of the molecule's own variables; "
        "remove it so that opt(addgic) runs the relaxed scan");
  }
  if (freq && !opt) {
    problems.push_back(
        "the route has Freq without Opt; the added opt(addgic) turns the frequency job into "
        "a relaxed scan with frequencies at its end only");
  }
  return problems;
}

gjf::GJFData job_from_output(const g16::log::LogJob& job, std::size_t frame) {
  gjf::GJFData data;
  // The link 0 lines and the route are parsed together as one control section, just as an input's
  // would be.
  std::vector<std::string> control = job.link0;
  control.push_back(job.route);
  data.control = gjf::GJFParser::parse_control_section(control);
  data.control.raw_lines.clear();  // the lines read came from the output, not from an input
  data.control.route_section = route_for_own_coordinates(data.control.route_section);
  data.title = job.title;
  const auto& pairs = job.charge_multiplicity;
  // The first printed pair is the whole system's; without any pair the spin is set to 1 and the
  // charge keeps its default.
  if (!pairs.empty()) {
    data.geometry.charge = pairs.front().charge;
    data.geometry.spin = pairs.front().multiplicity;
  } else {
    data.geometry.spin = 1;
  }
  // Further pairs are stored flat as charge, multiplicity: three printed pairs give four values,
  // which ready_output_job counts back as 4/2+1 = 3.
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    data.geometry.oniom_charge_spin.push_back(pairs[i].charge);
    data.geometry.oniom_charge_spin.push_back(pairs[i].multiplicity);
  }
  const g16::log::Geometry geometry = g16::log::to_geometry(job, frame);
  data.geometry.atoms.reserve(geometry.getAtomCount());
  for (const auto& atom : geometry.getAtoms()) {
    gjf::AtomCoord coord;
    coord.atom_info.element = atom.symbol;
    coord.x = atom.x;
    coord.y = atom.y;
    coord.z = atom.z;
    data.geometry.atoms.push_back(std::move(coord));
  }
  return data;
}

// Joins the names with commas and a final "and": {"SP","IRC","Freq"} gives "SP, IRC and Freq
// cannot stand beside opt and leave the route", while one name takes "leaves".
std::string removed_job_types_warning(const std::vector<std::string>& removed) {
  if (removed.empty()) return std::string();
  std::string list;
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (i > 0) list += i + 1 == removed.size() ? " and " : ", ";
    list += removed[i];
  }
  return list + (removed.size() == 1 ? " cannot stand beside opt and leaves the route"
                                     : " cannot stand beside opt and leave the route");
}

void ready_output_job(gjf::GJFData& job, const std::string& checkpoint,
                      const gjf::GJFData* template_job, std::vector<std::string>* warnings) {
  // Names the argument in every RequestError here, and is also the word the messages ask for.
  constexpr char kTemplate[] = "template_job";
  if (template_job) {
    const std::size_t count = job.geometry.atoms.size();
    const std::size_t given = template_job->geometry.atoms.size();
    // A template with no atoms is allowed and keeps the output's atom lines; only a nonzero,
    // different count is refused.
    if (given != 0 && given != count) {
      throw RequestError("The template has " + std::to_string(given) +
                             (given == 1 ? " atom" : " atoms") + ", the output " +
                             std::to_string(count),
                         kTemplate);
    }
    // Works on a copy so that the caller's template stays as given.
    gjf::GJFData from_template = *template_job;
    // The section that held the finished job's coordinate modifications is no part of the
    // new job, which brings its own or none.
    if (has_coordinate_section(from_template.control.route_section)) {
      const std::size_t index = coordinate_section_index(from_template);
      // The route may ask for a section that the template lacks; then only the route is cleaned
      // below.
      if (index < from_template.extra_inputs.size()) {
        const std::vector<SectionLine> section = read_section(from_template.extra_inputs[index]);
        // Blank lines are not counted, so a section of blanks alone gives no warning.
        const auto lines = std::count_if(section.begin(), section.end(), [](const auto& line) {
          return line.kind != SectionLineKind::kBlank;
        });
        if (lines > 0 && warnings != nullptr) {
          warnings->push_back("the template's coordinate modifications (" + std::to_string(lines) +
                              (lines == 1 ? " line" : " lines") + ") are left out of the new job");
        }
        from_template.extra_inputs.erase(from_template.extra_inputs.begin() +
                                         static_cast<std::ptrdiff_t>(index));
      }
      // Without its section the route must not ask for one: the next section would be read
      // in its place.
      from_template.control.route_section =
          route_without_coordinate_section(from_template.control.route_section);
    }
    // The cached keyword parse and raw lines are dropped because the route is rewritten next.
    from_template.control.parsed_keywords.reset();
    from_template.control.raw_lines.clear();
    from_template.control.route_section =
        route_for_own_coordinates(from_template.control.route_section);
    // The template's atom lines keep their labels, layers and freeze codes.
    if (given != 0) {
      // Here given equals count, so every template atom gets the output's coordinates by position.
      for (std::size_t i = 0; i < count; ++i) {
        from_template.geometry.atoms[i].x = job.geometry.atoms[i].x;
        from_template.geometry.atoms[i].y = job.geometry.atoms[i].y;
        from_template.geometry.atoms[i].z = job.geometry.atoms[i].z;
      }
      job.geometry.atoms = std::move(from_template.geometry.atoms);
    }
    job.control = std::move(from_template.control);
    job.extra_inputs = std::move(from_template.extra_inputs);
    job.connectivity = std::move(from_template.connectivity);
    job.connectivity_section_index = from_template.connectivity_section_index;
  } else {
    // Each extra pair adds two values, so size/2 + 1 is the total number of pairs, the first one
    // included.
    if (!job.geometry.oniom_charge_spin.empty()) {
      throw RequestError("The job has " +
                             std::to_string(job.geometry.oniom_charge_spin.size() / 2 + 1) +
                             " charge and multiplicity pairs (ONIOM layers or fragments), which "
                             "its output does not give per atom; give the job's input with " +
                             kTemplate,
                         kTemplate);
    }
    const std::vector<std::string> sections = section_reading_words(job.control.route_section);
    if (!sections.empty()) {
      std::string list;
      // Builds a comma list of the words, for example "Gen, Pseudo=Read".
      for (const auto& word : sections) list += (list.empty() ? "" : ", ") + word;
      throw RequestError("The route reads input sections that its output does not give (" + list +
                             "); give the job's input with " + kTemplate,
                         kTemplate);
    }
    // The finished job's coordinate modifications (its scan) are in no output as an input
    // section; the new job brings its own or none, as from a template.
    const std::string section = coordinate_section_word(job.control.route_section);
    if (!section.empty() && warnings != nullptr) {
      warnings->push_back("the output's coordinate modifications (" + section +
                          ") are left out of the new job");
    }
  }
  // Runs on both paths, after the route has taken its final form from the template or the output.
  const std::string removed =
      removed_job_types_warning(remove_non_optimisation_job_types(job.control.route_section));
  if (!removed.empty() && warnings != nullptr) warnings->push_back(removed);
  gjf::ControlSection& control = job.control;
  if (control.checkpoint_file) {
    const std::string old = *control.checkpoint_file;
    // Compares normalised names, so "old" and "./old.chk" count as the same file.
    if (checkpoint_path(old) == checkpoint_path(checkpoint)) {
      throw RequestError("The new job's checkpoint file " + checkpoint +
                         " is the finished job's (%chk=" + old +
                         "); give the new job another name");
    }
    control.checkpoint_file = checkpoint;
    // The new job writes its own checkpoint and reads the finished one; guess=read then starts it
    // from the old wavefunction.
    control.oldchk_file = old;
    const std::vector<RouteKeyword> keywords = route_keywords(control.route_section);
    const bool has_guess = std::any_of(keywords.begin(), keywords.end(),
                                       [](const auto& keyword) { return keyword.name == "guess"; });
    // Any Guess keyword, whatever its options, keeps the route's own choice.
    if (!has_guess) control.route_section.push_back("guess=read");
  }
}

gjf::GJFEditor add_gic_block(gjf::GJFData job, const std::string& block, bool replace_scan,
                             std::vector<std::string>* warnings) {
  // opt(addgic) alone would become a route without its "#", a job neither Gaussian nor the
  // parser reads.
  if (job.control.route_section.empty()) {
    throw RequestError(
        "the job has no route section (the line that starts with #) to add "
        "opt(addgic) to");
  }
  // Route warnings are held back until no contradiction is refused, so a throw leaves the caller's
  // warnings untouched.
  std::vector<std::string> route_warnings;
  const std::string removed =
      removed_job_types_warning(remove_non_optimisation_job_types(job.control.route_section));
  if (!removed.empty()) route_warnings.push_back(removed);
  for (auto& problem : relaxed_scan_problems(job.control.route_section)) {
    route_warnings.push_back(std::move(problem));
  }
  const std::size_t index = coordinate_section_index(job);
  // Counts as existing only when the route asks for the section and it is really there; otherwise
  // the block is inserted.
  const bool existing =
      has_coordinate_section(job.control.route_section) && index < job.extra_inputs.size();
  const std::vector<std::string> lines =
      existing ? section_in_gic_form(job.extra_inputs[index]) : std::vector<std::string>();
  // One entry per atom, in atom order, holding each atom's freeze code (or none) for
  // section_contradictions.
  std::vector<std::optional<int>> freeze_codes;
  freeze_codes.reserve(job.geometry.atoms.size());
  for (const auto& atom : job.geometry.atoms) freeze_codes.push_back(atom.freeze);
  const auto contradictions = section_contradictions(
      existing ? read_section(job.extra_inputs[index]) : std::vector<SectionLine>(), freeze_codes,
      block);
  for (const Contradiction& contradiction : contradictions) {
    // The first refused contradiction throws; the others become warnings below.
    if (contradiction.refused) throw RequestError(contradiction.message);
  }
  if (warnings != nullptr) {
    for (auto& warning : route_warnings) warnings->push_back(std::move(warning));
    for (const Contradiction& contradiction : contradictions) {
      warnings->push_back(contradiction.message);
    }
  }
  std::string section = add_block_to_section(lines, block, replace_scan);
  section += '\n';
  prepare_route_for_gic(job.control.route_section);

  // Example: index 0, no existing section and two extra sections gives 0 >= 2, false, so the block
  // is not last; index 1 with one extra section gives 1 >= 1, true, and it is appended at the end.
  const bool blockIsLast = index + (existing ? 1 : 0) >= job.extra_inputs.size();
  // Sections are stored without their last line end and the writer puts one blank line
  // between them; a block that kept its own line end would leave two blank lines before
  // the next section, which ends the input there. As the last section it keeps the line
  // end, so the file closes with the blank line that ends the block.
  if (!blockIsLast && !section.empty() && section.back() == '\n') section.pop_back();
  gjf::GJFEditor editor(std::move(job));
  if (existing) {
    editor.get_data().extra_inputs[index] = std::move(section);
  } else {
    editor.insert_extra_input(index, section);
  }
  // Gaussian reads the last section up to a blank line as well. When the block is not the
  // last section, the one that is gets the line end that gives the file that blank line.
  std::string& last = editor.get_data().extra_inputs.back();
  if (!last.empty() && last.back() != '\n') last += '\n';
  return editor;
}

gjf::GJFMultiEditor add_gic_block_to_jobs(std::vector<gjf::GJFData> jobs, std::size_t index,
                                          const std::string& block, bool replace_scan,
                                          std::vector<std::string>* warnings) {
  // jobs.at throws std::out_of_range for an index past the jobs; the moved-from slot is filled
  // again from the editor's data.
  gjf::GJFEditor scanned = add_gic_block(std::move(jobs.at(index)), block, replace_scan, warnings);
  jobs[index] = scanned.get_data();
  // Only later jobs are checked, since only they run after the scan has left its last point in the
  // checkpoint.
  for (std::size_t later = index + 1; later < jobs.size(); ++later) {
    const gjf::ControlSection& control = jobs[later].control;
    std::string word = checkpoint_geometry_word(control.route_section);
    // A restart counts as reading the checkpoint even without a geometry word in the route.
    if (word.empty() && gjf::GJFParser::is_restart(control)) word = "a restart";
    if (word.empty() || warnings == nullptr) continue;
    // Jobs are numbered from 1 in the warning, so later + 1.
    warnings->push_back("job " + std::to_string(later + 1) +
                        " takes its geometry from the checkpoint file (" + word +
                        "), which the scan now leaves at its last point");
  }
  gjf::GJFMultiData multi;
  multi.jobs = std::move(jobs);
  return gjf::GJFMultiEditor(std::move(multi));
}

GicScan add_gic_scan(gjf::GJFEditor& editor, const std::vector<ScanSpec>& specs, int steps,
                     int primary, GicForm form, bool replace_scan) {
  check_scan_request(specs.size(), steps, primary);
  // Reads the atoms and checks them under the file name "memory", before any scan is planned.
  Structure structure = structure_from_job(editor.get_data(), "memory");
  GicScan scan = make_gic_scan(std::move(structure.atoms), specs, steps, primary, form);
  // The editor is assigned only after every step has succeeded, so a throw leaves it unchanged;
  // the block's warnings follow the scan's own in scan.warnings.
  editor = add_gic_block(std::move(*structure.job), scan.block, replace_scan, &scan.warnings);
  return scan;
}

}  // namespace vorm::scan
