// The route questions of GJFParser: classifying a route's keywords, and the geom options
// that change how a job is read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/text.hpp"
#include "g16/gjf/detail/job_types.hpp"
#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "g16/gjf/keyword_parser.hpp"
#include "g16/gjf/keyword_yaml.hpp"

namespace vorm::g16::gjf {

namespace {

std::string join_words(const std::vector<std::string>& words) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) line += ' ';
    line += words[i];
  }
  return line;
}

/// Whether an option name or value (lower case) is `option`. Gaussian's own words for the
/// two checkpoint options are Checkpoint and AllCheckpoint, which it reads shortened (Check,
/// AllCheck); allchk is the short form the library has always read.
bool names_option(const std::string& text, const std::string& option) {
  if (option == "check") return detail::abbreviates(text, "checkpoint", 5);
  if (option == "allchk") return text == "allchk" || detail::abbreviates(text, "allcheckpoint", 6);
  return text == option;
}

/// Whether a keyword of the route for which `is_keyword` holds (given its lower-case name)
/// carries `option` (trimmed, lower case) as an option name or value.
template <class IsKeyword>
bool control_has_option(const ControlSection& control, IsKeyword&& is_keyword,
                        const std::string& option) {
  if (control.route_section.empty()) return false;
  // The answer never depends on categories, so the route is split without classification.
  G16KeywordParser parser;
  parser.parse(join_words(control.route_section));
  for (const auto& keyword : parser.keywords) {
    if (!is_keyword(detail::to_lower(detail::trim(keyword.name)))) continue;
    for (const auto& [key, value] : keyword.variables) {
      if (names_option(detail::to_lower(key), option) ||
          names_option(detail::to_lower(value), option)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

ParsedKeywords GJFParser::parse_keywords(const std::vector<std::string>& route_words,
                                         const std::string& yaml_path) {
  return parse_keywords_from_line(join_words(route_words), yaml_path);
}

ParsedKeywords GJFParser::parse_keywords_from_line(const std::string& route_line,
                                                   const std::string& yaml_path) {
  G16KeywordParser parser;
  // Searched and read on every call, so an edited classification file takes effect at once.
  const std::string path = yaml_path.empty() ? resolve_keyword_yaml_path("") : yaml_path;
  if (!path.empty()) parser.load_config(path);  // a missing file leaves everything "other"
  parser.parse(route_line);
  return parser.get_parsed_keywords();
}

bool GJFParser::has_geom_option(const ControlSection& control, const std::string& option) {
  return control_has_option(
      control, [](const std::string& name) { return name == "geom"; },
      detail::to_lower(detail::trim(option)));
}

bool GJFParser::is_restart(const ControlSection& control) {
  // Opt, Freq, IRC and Scan restart from the checkpoint file their job wrote.
  return control_has_option(
      control,
      [](const std::string& name) {
        return is_optimisation_keyword(name) || detail::abbreviates(name, "frequency", 4) ||
               name == "irc" || name == "scan";
      },
      "restart");
}

bool GJFParser::is_geom_check(const ControlSection& control) {
  return has_geom_option(control, "check");
}

bool GJFParser::is_geom_allchk(const ControlSection& control) {
  return has_geom_option(control, "allchk");
}

}  // namespace vorm::g16::gjf
