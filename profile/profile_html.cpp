/*
 * Builds one self-contained HTML page for a profile. page_of draws an SVG plot only when some
 * point has a usable energy: the grid map for a grid profile, otherwise the line plot. page_data
 * writes the columns, points, grid path, bond radii and the path's XYZ text as one JSON object.
 * fill_page puts these, with the bundled style and scripts, into the template's {{name}} slots
 * under a Content-Security-Policy made from the assets' hashes. The two build_html overloads
 * differ only in where the XYZ text and the element set come from. html_frame wraps a finished
 * page for embedding.
 */
#include "profile/profile_html.hpp"

#include <cmath>  // for std::isfinite
#include <cstddef>
#include <limits>
#include <set>
#include <string_view>

#include "core/detail/number_text.hpp"
#include "profile/detail/html_assets.hpp"
#include "profile/detail/markup.hpp"
#include "profile/grid_svg.hpp"
#include "profile/profile_svg.hpp"
#include "profile/profile_table.hpp"
#include "profile/profile_xyz.hpp"
#include "scan/coordinates.hpp"

namespace vorm::profile {

namespace {

using scan::CoordinateKind;

// Passed to append_json_number wherever a value is missing, so that it comes out as null.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

/// A number in JSON, null for one that is no finite number.
void append_json_number(std::string& out, double value) {
  // JSON has no NaN or infinity, so any such value is written as null.
  if (std::isfinite(value)) {
    vorm::detail::append_shortest(out, value);
  } else {
    out += "null";
  }
}

/// The name the saved path suggests: the file's name without ".gz" and its extension.
std::string path_name(const std::string& name) {
  std::string stem = name;
  const auto ends_with = [&stem](std::string_view end) {
    // The strict ">" keeps a name that is only ".gz" unstripped.
    return stem.size() > end.size() && stem.compare(stem.size() - end.size(), end.size(), end) == 0;
  };
  // For "scan.log.gz", the ".gz" goes first and then ".log", giving "scan.xyz"; a leading dot, as
  // in ".hidden", is not taken for an extension.
  if (ends_with(".gz")) stem.erase(stem.size() - 3);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.erase(dot);
  // Only an empty name gets here, since neither erase can empty a non-empty stem.
  if (stem.empty()) stem = "path";
  return stem + ".xyz";
}

/// Whether any point has an energy to plot.
bool any_energy(const Profile& profile) {
  for (const Point& point : profile.points) {
    if (usable_energy(point.energy)) return true;
  }
  return false;
}

/// The page's data block (profile/html/README.md describes it).
std::string page_data(const Profile& profile, std::optional<std::size_t> tsGuess,
                      const GridPath* path, const std::string& xyz,
                      const std::set<std::string>& elements) {
  const bool grid = profile.grid.has_value();
  std::string out;
  out.reserve(xyz.size() + 512 + profile.points.size() * 160);
  out += "{\"title\":";
  detail::append_json_string(out, profile.name);
  out += ",\"warnings\":[";
  // The array holds the single warning when there is one, and is empty otherwise.
  if (!profile.warning.empty()) detail::append_json_string(out, profile.warning);
  out += "],\"columns\":[";
  for (std::size_t c = 0; c < profile.columns.size(); ++c) {
    const Column& column = profile.columns[c];
    const scan::ScanSpec& spec = column.spec;
    out += c == 0 ? "{\"name\":" : ",{\"name\":";
    detail::append_json_string(out, column.name);
    out += ",\"axis\":";
    detail::append_json_string(out, axis_name(column));
    out += ",\"kind\":\"";
    out += scan::kind_name(spec.kind);
    out += "\",\"atoms\":[";
    vorm::detail::append_int(out, spec.atom_a);
    out += ',';
    vorm::detail::append_int(out, spec.atom_b);
    // A bond length lists two atoms, a dihedral four, and any other kind three.
    if (spec.kind != CoordinateKind::kBondLength) {
      out += ',';
      vorm::detail::append_int(out, spec.atom_c);
    }
    if (spec.kind == CoordinateKind::kDihedral) {
      out += ',';
      vorm::detail::append_int(out, spec.atom_d);
    }
    out += "]}";
  }
  out += "],\"points\":[";
  std::size_t frames = 0;
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    const Point& point = profile.points[i];
    const bool usable = usable_energy(point.energy);
    // The ",\n" separator puts each point on its own line of the data block.
    out += i == 0 ? "{\"number\":" : ",\n{\"number\":";
    vorm::detail::append_int(out, point.number);
    out += ",\"values\":[";
    // Collects the same values as table text, rounded to three decimals, for the "text" object
    // written after the numbers.
    std::string texts;
    // Bounded by both sizes, so a point with fewer values than columns gives a shorter array
    // rather than reading past its values.
    for (std::size_t c = 0; c < point.values.size() && c < profile.columns.size(); ++c) {
      if (c > 0) {
        out += ',';
        texts += ',';
      }
      const Column& column = profile.columns[c];
      // The number keeps six decimals for the plot; the text keeps three, as the table shows them.
      append_json_number(out, shown_value(column, point.values[c], 6));
      detail::append_json_string(texts, fixed(shown_value(column, point.values[c], 3), 3));
    }
    out += "],\"energy\":";
    // An unusable energy makes the energy and the relative energy null and both texts "-".
    append_json_number(out, usable ? point.energy : kNoNumber);
    out += ",\"relative\":";
    append_json_number(out,
                       usable && i < profile.relative.size() ? profile.relative[i] : kNoNumber);
    out += ",\"converged\":";
    detail::append_json_string(out, converged_text(point));
    // The path holds the points that have a geometry, in order.
    out += ",\"frame\":";
    // Counts only the points that have a geometry, so this indexes frames of the saved path, not
    // point.frame. For example, if the second of four points has no frame, the frames written are
    // 0, null, 1, 2.
    if (point.frame) {
      vorm::detail::append_int(out, static_cast<long long>(frames++));
    } else {
      out += "null";
    }
    out += ",\"text\":{\"values\":[" + texts + "],\"energy\":";
    detail::append_json_string(out, usable ? fixed(point.energy, 8) : "-");
    out += ",\"relative\":";
    detail::append_json_string(
        out, usable && i < profile.relative.size() ? fixed(profile.relative[i], 2) : "-");
    out += '}';
    // The "cell" key appears only for a grid profile, and is null for a point outside the grid.
    if (grid) {
      out += ",\"cell\":";
      if (point.cell) {
        out += '[';
        vorm::detail::append_int(out, static_cast<long long>(point.cell->i));
        out += ',';
        vorm::detail::append_int(out, static_cast<long long>(point.cell->j));
        out += ']';
      } else {
        out += "null";
      }
    }
    out += '}';
  }
  out += "],\"ts_guess\":";
  // A guess past the last point is written as null rather than as an index.
  if (tsGuess && *tsGuess < profile.points.size()) {
    vorm::detail::append_int(out, static_cast<long long>(*tsGuess));
  } else {
    out += "null";
  }
  out += ",\"grid\":";
  if (grid) {
    out += "{\"shape\":[";
    vorm::detail::append_int(out, static_cast<long long>(profile.grid->rows()));
    out += ',';
    vorm::detail::append_int(out, static_cast<long long>(profile.grid->columns()));
    out += "],\"path\":[";
    // Without a path, a grid gets an empty path and a null saddle.
    if (path) {
      for (std::size_t k = 0; k < path->points.size(); ++k) {
        if (k > 0) out += ',';
        vorm::detail::append_int(out, static_cast<long long>(path->points[k]));
      }
    }
    out += "],\"saddle\":";
    if (path) {
      vorm::detail::append_int(out, static_cast<long long>(path->saddle));
    } else {
      out += "null";
    }
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"bonds\":{\"factor\":";
  append_json_number(out, scan::kBondFactor);
  out += ",\"radii\":{";
  // Only elements found in the radii table are written; the "first" flag places the commas, since
  // skipped elements would break an index test.
  const auto& radii = scan::covalent_radii();
  bool first = true;
  for (const std::string& element : elements) {
    const auto found = radii.find(element);
    if (found == radii.end()) continue;
    if (!first) out += ',';
    first = false;
    detail::append_json_string(out, element);
    out += ':';
    append_json_number(out, found->second);
  }
  out += "}},\"path_name\":";
  detail::append_json_string(out, path_name(profile.name));
  out += ",\"path_xyz\":";
  detail::append_json_string(out, xyz);
  out += "}";
  return out;
}

/// The page from its template: each {{name}} in it replaced by its part.
std::string fill_page(const Profile& profile, const std::string& data, const std::string& svg) {
  const detail::PageAssets& assets = detail::page_assets();
  // Scripts and styles run only when their hashes match those of the bundled assets, so nothing
  // inline or loaded from elsewhere is allowed.
  std::string csp = "default-src 'none'; script-src '";
  csp += assets.viewer_hash;
  csp += "' '";
  csp += assets.script_hash;
  csp += "'; style-src '";
  csp += assets.style_hash;
  // The script draws molecules on canvases and sets colours through the style properties
  // of elements, which style-src does not govern; the saved path is a blob the page makes.
  csp += "'; img-src data: blob:; base-uri 'none'; form-action 'none'";
  // The library's plot is a document of its own; inside the page it starts at <svg.
  std::string_view plot = svg;
  // Drops everything before "<svg", such as the XML declaration; a plot without "<svg", including
  // the empty plot of a profile with no energy, becomes empty.
  const std::size_t start = plot.find("<svg");
  plot = start == std::string_view::npos ? std::string_view() : plot.substr(start);

  std::string title;
  detail::append_markup(title, profile.name);
  std::string page;
  page.reserve(assets.page.size() + assets.style.size() + assets.script.size() +
               assets.viewer.size() + data.size() + svg.size() + 2 * title.size());
  const std::string_view text = assets.page;
  std::size_t at = 0;
  // Copies the text before each "{{", then the part for the name inside the braces; an unknown
  // name is replaced by nothing.
  while (at < text.size()) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open);
    // An unclosed "{{" ends the scan, and the rest of the template is copied as it stands.
    if (close == std::string_view::npos) break;
    page += text.substr(at, open - at);
    const std::string_view name = text.substr(open + 2, close - open - 2);
    if (name == "csp") {
      page += csp;
    } else if (name == "title") {
      page += title;
    } else if (name == "style") {
      page += assets.style;
    } else if (name == "plot") {
      page += plot;
    } else if (name == "viewer_name") {
      detail::append_markup(page, assets.viewer_name);
    } else if (name == "data") {
      page += data;
    } else if (name == "viewer") {
      page += assets.viewer;
    } else if (name == "script") {
      page += assets.script;
    }
    at = close + 2;
  }
  // Appends what follows the last placeholder, or the whole template when it has none.
  page += text.substr(at);
  return page;
}

std::string page_of(const Profile& profile, std::optional<std::size_t> tsGuess,
                    const GridPath* path, const std::string& xyz,
                    const std::set<std::string>& elements) {
  // Without a single energy there is nothing to plot: the page is the molecule and the table.
  std::string plot;
  if (any_energy(profile)) {
    // A grid profile gets the map with its path; any other profile gets the line plot with the
    // transition-state guess.
    plot = profile.grid ? build_grid_svg(profile, path) : build_svg(profile, tsGuess);
  }
  return fill_page(profile, page_data(profile, tsGuess, path, xyz, elements), plot);
}

}  // namespace

std::string html_frame(const std::string& page) {
  std::string frame =
      "<iframe sandbox=\"allow-scripts allow-downloads\" "
      "style=\"width: 100%; height: 900px; border: 0\" srcdoc=\"";
  // The reserve leaves an eighth of the page as room for the entities that escaping adds.
  frame.reserve(page.size() + page.size() / 8 + 256);
  for (const char c : page) {
    switch (c) {
      // Escaping "&" and '"' keeps the page intact inside the double-quoted srcdoc attribute.
      case '&':
        frame += "&amp;";
        break;
      case '"':
        frame += "&quot;";
        break;
      // Not needed inside a quoted attribute, but a notebook's sanitiser may look for tags.
      case '<':
        frame += "&lt;";
        break;
      case '>':
        frame += "&gt;";
        break;
      default:
        frame += c;
    }
  }
  frame += "\"></iframe>";
  return frame;
}

std::string build_html(const g16::log::LogJob& job, const Profile& profile,
                       std::optional<std::size_t> tsGuess, const GridPath* path) {
  // The set removes duplicate symbols, so each element's radius is written once.
  const std::set<std::string> elements(job.elements.begin(), job.elements.end());
  return page_of(profile, tsGuess, path, build_xyz(job, profile), elements);
}

std::string build_html(const std::vector<Frame>& frames, const Profile& profile,
                       std::optional<std::size_t> tsGuess, const GridPath* path) {
  std::set<std::string> elements;
  for (const Point& point : profile.points) {
    if (!point.frame) continue;
    // at() throws std::out_of_range when a point's frame index is not in frames.
    for (const Atom& atom : frames.at(*point.frame).geometry.atoms) elements.insert(atom.symbol);
  }
  return page_of(profile, tsGuess, path, build_xyz(frames, profile), elements);
}

}  // namespace vorm::profile
