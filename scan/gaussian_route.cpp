#include "scan/detail/gaussian_route.hpp"

#include <algorithm>  // for std::find, std::min
#include <cstddef>    // for std::ptrdiff_t
#include <optional>
#include <utility>

#include "core/detail/text.hpp"
#include "g16/gjf/detail/job_types.hpp"

namespace vorm::scan {

namespace {

using detail::to_lower;
using g16::gjf::is_optimisation_keyword;

/// Where the keyword text of a route word starts: after the "#" that opens the route, or a line
/// of a route continued on lines that each start with "#" (an output echoes them joined: "#p
/// opt #SP"), with a print level ("#p"); else at 0. npos for a word that is a "#" and a print
/// level and nothing more.
std::size_t keyword_start(const std::string& word) {
  if (word.empty() || word[0] != '#') return 0;
  const std::string rest = to_lower(word.substr(1));
  if (rest.empty() || rest == "p" || rest == "n" || rest == "t") return std::string::npos;
  return 1;
}

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == '=';
}

/// Whether the keyword carries an option for which `matches` holds.
template <class Match>
bool has_option(const std::vector<std::string>& words, const RouteKeyword& keyword,
                Match&& matches) {
  for (const auto& option : keyword.options) {
    if (matches(to_lower(option_text(words, option)))) return true;
  }
  return false;
}

bool is_gic_section_option(const std::string& option) {
  return detail::abbreviates(option, "modredundant", 6) ||
         detail::abbreviates(option, "addredundant", 6) || option == "addgic" ||
         option == "readallgic";
}

bool is_add_gic(const std::string& option) { return option == "addgic" || option == "readallgic"; }

/// The option texts of a keyword as written, values included: "opt=(maxcycles=3,tight)"
/// gives "maxcycles=3" and "tight"; "opt=ts" gives "ts"; "opt" nothing.
std::vector<std::string> option_texts(const std::string& keyword) {
  std::vector<std::string> options;
  std::size_t i = keyword.find_first_of("=([");
  if (i == std::string::npos) return options;
  if (keyword[i] == '=') {
    ++i;
    if (i >= keyword.size() || (keyword[i] != '(' && keyword[i] != '[')) {
      if (i < keyword.size()) options.push_back(keyword.substr(i));
      return options;
    }
  }
  int depth = 0;
  std::string current;
  for (++i; i < keyword.size(); ++i) {
    const char c = keyword[i];
    if ((c == ')' || c == ']') && depth == 0) break;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      if (!current.empty()) options.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) options.push_back(current);
  return options;
}

/// The option's name: its text before any "=", lower case.
std::string option_name(const std::string& option) {
  return to_lower(option.substr(0, option.find('=')));
}

/// Options of opt that a transition-state search started from a scan point cannot keep: it
/// has no coordinate-modification section, computes its own Hessian and looks for a saddle
/// point from scratch.
bool conflicts_with_ts_search(const std::string& option) {
  const std::string name = option_name(option);
  return is_gic_section_option(name) || name == "gic" ||
         detail::abbreviates(name, "readoptimize", 6) ||
         detail::abbreviates(name, "readfreeze", 6) || name == "ts" || name == "saddle" ||
         name == "qst2" || name == "qst3" || name == "conical" || name == "path" ||
         name == "calcfc" || name == "readfc" || name == "calcall" || name == "rcfc" ||
         name == "readcartesianfc" || name == "calchffc" || name == "eigentest" ||
         name == "noeigentest" || name == "restart";
}

/// geom options that read the molecule from the checkpoint file (Step=N reads one geometry
/// of an optimisation stored there).
bool takes_geometry_from_checkpoint(const std::string& name) {
  return detail::abbreviates(name, "checkpoint", 5) ||
         detail::abbreviates(name, "allcheckpoint", 6) || name == "allchk" || name == "step";
}

/// geom options that a transition-state search with its own coordinates cannot keep.
bool conflicts_with_coordinates(const std::string& option) {
  const std::string name = option_name(option);
  return is_gic_section_option(name) || takes_geometry_from_checkpoint(name);
}

/// One keyword as written: the route's "#" (and print level) in front of it split off, its
/// words joined, its name as written. The "#" of a later line of the route is no part of the
/// keyword and goes with it; only the route's first keeps its place.
struct KeywordText {
  std::string prefix;
  std::string text;
  std::string name;
};

KeywordText keyword_text(const std::vector<std::string>& words, const RouteKeyword& keyword) {
  const std::string& first = words[keyword.first_word];
  const std::size_t start = keyword_start(first);
  KeywordText out;
  if (keyword.first_word == 0) out.prefix = first.substr(0, start);
  out.text = first.substr(start);
  for (std::size_t w = keyword.first_word + 1; w <= keyword.last_word; ++w) out.text += words[w];
  out.name = out.text.substr(0, out.text.find_first_of("=(["));
  return out;
}

void append_words(std::vector<std::string>& route, const std::vector<std::string>& words,
                  const RouteKeyword& keyword) {
  for (std::size_t w = keyword.first_word; w <= keyword.last_word; ++w) route.push_back(words[w]);
}

/// The keyword with only the options `keep` accepts: its words unchanged when all stay,
/// rebuilt as "name=(a,b)" when some go, nothing (but the route's "#") when none stays.
template <class Keep>
void append_keeping(std::vector<std::string>& route, const std::vector<std::string>& words,
                    const RouteKeyword& keyword, const KeywordText& text, Keep&& keep) {
  const auto options = option_texts(text.text);
  std::vector<std::string> kept;
  for (const auto& option : options) {
    if (keep(option)) kept.push_back(option);
  }
  if (kept.size() == options.size()) {
    append_words(route, words, keyword);
  } else if (kept.empty()) {
    if (!text.prefix.empty()) route.push_back(text.prefix);
  } else {
    std::string rebuilt = text.prefix + text.name + "=(";
    for (std::size_t i = 0; i < kept.size(); ++i) rebuilt += (i ? "," : "") + kept[i];
    route.push_back(rebuilt + ")");
  }
}

/// Joins the words of `keyword` that blanks around an "=" split ("Opt" "=" "Tight" into
/// "Opt=Tight"); the words after it move up.
void join_split_equals(std::vector<std::string>& words, const RouteKeyword& keyword) {
  std::size_t w = keyword.first_word;
  std::size_t last = keyword.last_word;
  while (w < last) {
    const std::string& next = words[w + 1];
    if ((!words[w].empty() && words[w].back() == '=') || (!next.empty() && next[0] == '=')) {
      words[w] += next;
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(w) + 1);
      --last;
    } else {
      ++w;
    }
  }
}

/// The route with each keyword replaced by what `rewrite` appends for it (nothing removes
/// it); words that belong to no keyword, such as "#p", stay where they are.
template <class Rewrite>
std::vector<std::string> rewrite_route(const std::vector<std::string>& words, Rewrite&& rewrite) {
  std::vector<std::string> route;
  std::size_t next = 0;  // the first word not yet copied
  for (const auto& keyword : route_keywords(words)) {
    while (next < keyword.first_word) route.push_back(words[next++]);
    next = keyword.last_word + 1;
    rewrite(route, keyword, keyword_text(words, keyword));
  }
  while (next < words.size()) route.push_back(words[next++]);
  return route;
}

}  // namespace

std::vector<RouteKeyword> route_keywords(const std::vector<std::string>& words) {
  std::vector<RouteKeyword> keywords;
  std::size_t w = 0;
  while (w < words.size()) {
    const std::size_t start = keyword_start(words[w]);
    if (start == std::string::npos) {
      ++w;
      continue;
    }
    RouteKeyword keyword;
    keyword.first_word = w;
    const std::string& first = words[w];
    std::size_t i = start;
    while (i < first.size() && first[i] != '=' && first[i] != '(' && first[i] != '[') ++i;
    keyword.name = to_lower(first.substr(start, i - start));
    // Walk the rest: an option name follows the "=" after the keyword, an opening
    // parenthesis or a comma at depth 1; a name after "=" inside parentheses is a value.
    int depth = 0;
    bool expectName = false;
    bool afterKeyword = true;
    for (;;) {
      const std::string& word = words[w];
      while (i < word.size()) {
        const char c = word[i];
        if (c == '(' || c == '[') {
          ++depth;
          expectName = depth == 1;
          afterKeyword = false;
          ++i;
        } else if (c == ')' || c == ']') {
          if (depth > 0) --depth;
          expectName = false;
          ++i;
        } else if (c == ',') {
          expectName = depth == 1;
          ++i;
        } else if (c == '=') {
          expectName = afterKeyword && depth == 0;
          afterKeyword = false;
          ++i;
        } else {
          std::size_t end = i;
          while (end < word.size() && !is_delimiter(word[end])) ++end;
          if (expectName) keyword.options.push_back({w, i, end - i});
          expectName = false;
          i = end;
        }
      }
      if (w + 1 >= words.size()) break;
      // Blanks around the "=" after a keyword ("Opt = Tight", as ASE writes it) split no
      // keyword either.
      const std::string& next = words[w + 1];
      if (depth == 0 && (word.empty() || word.back() != '=') && (next.empty() || next[0] != '=')) {
        break;
      }
      ++w;
      i = 0;
      expectName = expectName || depth == 1;
    }
    keyword.last_word = w;
    keyword.closed = depth == 0;
    keywords.push_back(std::move(keyword));
    ++w;
  }
  return keywords;
}

std::string option_text(const std::vector<std::string>& words, const RouteOption& option) {
  return words[option.word].substr(option.begin, option.length);
}

std::string checkpoint_geometry_word(const std::vector<std::string>& words) {
  for (const auto& keyword : route_keywords(words)) {
    if (keyword.name != "geom") continue;
    const bool fromCheckpoint = has_option(words, keyword, [](const std::string& o) {
      return detail::abbreviates(o, "checkpoint", 5) ||
             detail::abbreviates(o, "allcheckpoint", 6) || o == "allchk";
    });
    if (!fromCheckpoint) continue;
    std::string text = words[keyword.first_word];
    for (std::size_t w = keyword.first_word + 1; w <= keyword.last_word; ++w) {
      text += " " + words[w];
    }
    return text;
  }
  return std::string();
}

bool coordinates_in_bohr(const std::vector<std::string>& words) {
  for (const auto& keyword : route_keywords(words)) {
    if (keyword.name == "units" &&
        has_option(words, keyword, [](const std::string& o) { return o == "bohr" || o == "au"; })) {
      return true;
    }
  }
  return false;
}

std::string coordinate_section_word(const std::vector<std::string>& words) {
  for (const auto& keyword : route_keywords(words)) {
    if ((is_optimisation_keyword(keyword.name) || keyword.name == "geom") &&
        has_option(words, keyword, is_gic_section_option)) {
      std::string text = words[keyword.first_word].substr(keyword_start(words[keyword.first_word]));
      for (std::size_t w = keyword.first_word + 1; w <= keyword.last_word; ++w) {
        text += " " + words[w];
      }
      return text;
    }
  }
  return std::string();
}

bool has_coordinate_section(const std::vector<std::string>& words) {
  return !coordinate_section_word(words).empty();
}

void prepare_route_for_gic(std::vector<std::string>& words) {
  // "Opt = Tight" becomes one word, "Opt=Tight", before addgic joins its options.
  for (const auto& keyword : route_keywords(words)) {
    if (!is_optimisation_keyword(keyword.name)) continue;
    join_split_equals(words, keyword);
    break;
  }
  // Gaussian reads the section in the old format or in GIC form, never both; the section
  // is rewritten in GIC form, so the keyword must ask for GICs. Replaced from the back, the
  // positions of earlier options in the same word stay valid.
  bool geomCarriesGic = false;
  auto keywords = route_keywords(words);
  for (const auto& keyword : keywords) {
    if (!is_optimisation_keyword(keyword.name) && keyword.name != "geom") continue;
    for (auto it = keyword.options.rbegin(); it != keyword.options.rend(); ++it) {
      const std::string option = to_lower(option_text(words, *it));
      if (detail::abbreviates(option, "modredundant", 6) ||
          detail::abbreviates(option, "addredundant", 6)) {
        words[it->word].replace(it->begin, it->length, "addgic");
      }
    }
  }
  keywords = route_keywords(words);
  std::optional<RouteKeyword> opt;
  for (const auto& keyword : keywords) {
    if (keyword.name == "geom" && has_option(words, keyword, is_add_gic)) geomCarriesGic = true;
    if (is_optimisation_keyword(keyword.name) && !opt) opt = keyword;
  }
  if (!opt) {
    words.push_back(geomCarriesGic ? "opt" : "opt(addgic)");
    return;
  }
  if (geomCarriesGic || has_option(words, *opt, is_add_gic)) return;
  if (!opt->closed) {
    words.push_back("opt(addgic)");
    return;
  }
  if (opt->last_word != opt->first_word) {
    // "Opt(Tight MaxCyc=100)": a blank split the options; the last word closes them.
    std::string& last = words[opt->last_word];
    last.insert(last.find_last_of(")]"), ",addgic");
    return;
  }
  std::string& word = words[opt->first_word];
  const std::size_t nameEnd = word.find_first_of("=([");
  if (nameEnd == std::string::npos) {
    word += "(addgic)";
  } else if (word[nameEnd] == '=' && word.find_first_of("([", nameEnd) != nameEnd + 1) {
    // Opt=TS: one option without parentheses.
    const std::string options = word.substr(nameEnd + 1);
    word = word.substr(0, nameEnd + 1) + "(" + options + (options.empty() ? "" : ",") + "addgic)";
  } else {
    const std::size_t close = word.find_last_of(")]");
    word.insert(close, opt->options.empty() ? "addgic" : ",addgic");
  }
}

std::vector<std::string> ts_search_route(const std::vector<std::string>& words) {
  bool optDone = false;
  bool freq = false;
  auto route = rewrite_route(words, [&](std::vector<std::string>& out, const RouteKeyword& keyword,
                                        const KeywordText& text) {
    if (is_optimisation_keyword(keyword.name)) {
      // Gaussian takes one opt keyword; the first decides and a second one goes.
      if (optDone) {
        if (!text.prefix.empty()) out.push_back(text.prefix);
        return;
      }
      optDone = true;
      std::string opt = text.prefix + text.name + "=(ts,calcfc,noeigentest";
      for (const auto& option : option_texts(text.text)) {
        if (!conflicts_with_ts_search(option)) opt += "," + option;
      }
      out.push_back(opt + ")");
    } else if (keyword.name == "scan") {
      if (!text.prefix.empty()) out.push_back(text.prefix);
    } else if (keyword.name == "geom") {
      append_keeping(out, words, keyword, text,
                     [](const std::string& option) { return !conflicts_with_coordinates(option); });
    } else {
      if (detail::abbreviates(keyword.name, "frequency", 4)) freq = true;
      append_words(out, words, keyword);
    }
  });
  if (!optDone) route.push_back("opt=(ts,calcfc,noeigentest)");
  if (!freq) route.push_back("freq");
  return route;
}

std::vector<std::string> route_for_own_coordinates(const std::vector<std::string>& words) {
  return rewrite_route(words, [&](std::vector<std::string>& out, const RouteKeyword& keyword,
                                  const KeywordText& text) {
    if (keyword.name == "geom") {
      append_keeping(out, words, keyword, text, [](const std::string& option) {
        return !takes_geometry_from_checkpoint(option_name(option));
      });
    } else if (keyword.name == "units") {
      append_keeping(out, words, keyword, text, [](const std::string& option) {
        const std::string name = option_name(option);
        return name != "bohr" && name != "au";
      });
    } else {
      append_words(out, words, keyword);
    }
  });
}

std::string basis_from_input_word(const std::vector<std::string>& words) {
  for (const auto& word : words) {
    const std::string text = to_lower(word);
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t end = std::min(text.find_first_of("#/:()[],=", i), text.size());
      const std::string token = text.substr(i, end - i);
      if (token == "gen" || token == "genecp" || token == "extrabasis" ||
          token == "extradensitybasis") {
        return word;
      }
      i = end + 1;
    }
  }
  for (const auto& keyword : route_keywords(words)) {
    if (keyword.name == "pseudo" && has_option(words, keyword, [](const std::string& o) {
          return o == "read" || o == "cards";
        })) {
      return words[keyword.first_word];
    }
  }
  return std::string();
}

bool reads_guess_from_checkpoint(const std::vector<std::string>& words) {
  for (const auto& keyword : route_keywords(words)) {
    if (keyword.name == "guess" &&
        has_option(words, keyword, [](const std::string& o) { return o == "read"; })) {
      return true;
    }
  }
  return false;
}

namespace {

/// Keywords that read a section whatever options they carry (Charge=Check takes the charges
/// from the checkpoint file instead).
bool reads_section_as_keyword(const std::string& name) {
  return name == "charge" || name == "massage" || name == "extrabasis" ||
         name == "extradensitybasis";
}

/// Options that make their keyword read a section.
bool reads_section_as_option(const std::string& keyword, const std::string& option) {
  const auto is = [&option](const char* word, std::size_t shortest) {
    return detail::abbreviates(option, word, shortest);
  };
  if (keyword == "pseudo") return option == "read" || option == "cards";
  if (keyword == "scrf") return option == "read";
  if (keyword == "geom") return is("connectivity", 7) || is("modconnectivity", 7);
  if (keyword == "guess") return option == "cards" || option == "alter";
  if (is_optimisation_keyword(keyword)) return is("readfreeze", 6) || is("readoptimize", 6);
  if (keyword == "freq" || detail::abbreviates(keyword, "frequency", 4)) {
    return is("readisotopes", 6) || is("readanharmonic", 9) || is("selectnormalmodes", 7) ||
           is("selectanharmonicmodes", 7) || is("readfcht", 8);
  }
  if (keyword == "pop" || keyword == "population") {
    return is("readradii", 6) || is("readatradii", 7) || option == "nboread" ||
           option == "nbo6read" || option == "nbo7read";
  }
  if (keyword == "field") return option == "read";
  if (keyword == "nmr") return is("readatoms", 6);
  if (keyword == "output") return option == "wfn" || option == "wfx";
  return false;
}

bool is_non_optimisation_job_type(const std::string& name) {
  return name == "sp" || name == "scan" || name == "irc" || name == "ircmax" || name == "bomd" ||
         name == "admp" || name == "force" || name == "stable" || name == "volume" ||
         name == "polar";
}

void add_once(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

std::vector<std::string> section_reading_words(const std::vector<std::string>& words) {
  std::vector<std::string> found;
  // Gen and GenECP stand in a method/basis word ("B3LYP/Gen"), ExtraBasis may too.
  for (const auto& word : words) {
    std::size_t i = 0;
    while (i < word.size()) {
      const std::size_t end = std::min(word.find_first_of("#/:()[],=", i), word.size());
      const std::string token = to_lower(word.substr(i, end - i));
      if (token == "gen" || token == "genecp" || token == "extrabasis" ||
          token == "extradensitybasis") {
        add_once(found, word.substr(i, end - i));
      }
      i = end + 1;
    }
  }
  for (const auto& keyword : route_keywords(words)) {
    const KeywordText text = keyword_text(words, keyword);
    if (reads_section_as_keyword(keyword.name)) {
      const bool fromCheckpoint = has_option(words, keyword, [](const std::string& o) {
        return detail::abbreviates(o, "checkpoint", 5);
      });
      if (!fromCheckpoint && keyword.name != "extrabasis" && keyword.name != "extradensitybasis") {
        add_once(found, text.text);
      }
      continue;
    }
    for (const auto& option : keyword.options) {
      const std::string written = option_text(words, option);
      if (reads_section_as_option(keyword.name, to_lower(written))) {
        add_once(found, text.name + "=" + written);
      }
    }
  }
  return found;
}

std::vector<std::string> route_without_coordinate_section(const std::vector<std::string>& words) {
  return rewrite_route(words, [&](std::vector<std::string>& out, const RouteKeyword& keyword,
                                  const KeywordText& text) {
    if (!is_optimisation_keyword(keyword.name) && keyword.name != "geom") {
      append_words(out, words, keyword);
      return;
    }
    const std::size_t before = out.size();
    append_keeping(out, words, keyword, text, [](const std::string& option) {
      return !is_gic_section_option(option_name(option));
    });
    // An optimisation without options is still one.
    const bool emptied = out.size() == before || out.back() == text.prefix;
    if (is_optimisation_keyword(keyword.name) && emptied) {
      if (out.size() > before) out.pop_back();
      out.push_back(text.prefix + text.name);
    }
  });
}

std::vector<std::string> remove_non_optimisation_job_types(std::vector<std::string>& words) {
  std::vector<std::string> removed;
  words = rewrite_route(words, [&](std::vector<std::string>& out, const RouteKeyword& keyword,
                                   const KeywordText& text) {
    if (is_non_optimisation_job_type(keyword.name)) {
      removed.push_back(text.text);
      if (!text.prefix.empty()) out.push_back(text.prefix);
      return;
    }
    const bool guess = keyword.name == "guess";
    const bool density = keyword.name == "density";
    if (!guess && !density) {
      append_words(out, words, keyword);
      return;
    }
    append_keeping(out, words, keyword, text, [&](const std::string& option) {
      const std::string name = option_name(option);
      const bool job_type = guess ? name == "only" : detail::abbreviates(name, "checkpoint", 5);
      if (job_type) removed.push_back(text.name + "=" + option);
      return !job_type;
    });
  });
  return removed;
}

}  // namespace vorm::scan
