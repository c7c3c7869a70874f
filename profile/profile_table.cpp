/*
 * Turns a Profile into two texts, an aligned plain table and a CSV, both from the same fields: the
 * point number, a grid cell counted from 1, one value per coordinate column, the energy, the
 * relative energy and converged_text. The table first builds every row as strings so that each
 * column's width can be measured, then pads; the CSV writes its fields as it goes. Both read
 * profile.relative by the point's index, so it must hold an entry for every point.
 */
#include "profile/profile_table.hpp"

#include <algorithm>  // for std::max
#include <cmath>      // for std::isnan
#include <cstddef>
#include <utility>
#include <vector>

#include "core/detail/number_text.hpp"

namespace vorm::profile {

namespace {

/// The shortest text that reads back as the same double.
std::string shortest(double value) {
  std::string text;
  detail::append_shortest(text, value);
  return text;
}

void append_right(std::string& line, const std::string& text, std::size_t width) {
  // Text as wide as the column or wider is appended unpadded, so a long value is never cut.
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

/// One CSV field: quoted only when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote is doubled inside the quoted field, so a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

/// A coordinate's value with `decimals` digits; `missing` for a point that has none.
std::string value_text(const Column& column, double value, int decimals, const char* missing) {
  return std::isnan(value) ? std::string(missing)
                           : fixed(shown_value(column, value, decimals), decimals);
}

}  // namespace

std::string converged_text(const Point& point) {
  // A trajectory step or a point of unknown convergence reads "-" whatever its converged flag
  // holds.
  if (point.trajectory_step || point.convergence_unknown) return "-";
  return point.converged ? "yes" : "no";
}

std::string format_table(const Profile& profile) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> heading = {"point"};
  if (profile.grid) heading.insert(heading.end(), {"i", "j"});
  for (const Column& column : profile.columns) heading.push_back(column.name);
  heading.insert(heading.end(), {"energy_hartree", "relative_kcal_mol", "converged"});
  rows.push_back(std::move(heading));
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    const Point& point = profile.points[i];
    std::vector<std::string> row = {std::to_string(point.number)};
    if (profile.grid) {
      // The cell's i and j count from 0 and are printed from 1; a grid point without a cell shows
      // "-" in both.
      row.push_back(point.cell ? std::to_string(point.cell->i + 1) : "-");
      row.push_back(point.cell ? std::to_string(point.cell->j + 1) : "-");
    }
    // The value's position picks its column, so a point may not hold more values than the profile
    // has columns.
    for (std::size_t c = 0; c < point.values.size(); ++c) {
      row.push_back(value_text(profile.columns[c], point.values[c], 3, "-"));
    }
    const bool usable = usable_energy(point.energy);
    row.push_back(usable ? fixed(point.energy, 8) : "-");
    // The relative energy is read from profile.relative by the same index as the point.
    row.push_back(usable ? fixed(profile.relative[i], 2) : "-");
    row.push_back(converged_text(point));
    rows.push_back(std::move(row));
  }
  // The heading row has a field for every column, so it sets how many widths there are.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    // Numbers right-aligned under their headings; the yes/no column last, unpadded.
    for (std::size_t c = 0; c + 1 < row.size(); ++c) {
      if (c > 0) line += "  ";
      append_right(line, row[c], widths[c]);
    }
    line += "  " + row.back();
    table += line + "\n";
  }
  return table;
}

std::string format_csv(const Profile& profile) {
  std::string csv = profile.grid ? "point,i,j" : "point";
  for (const Column& column : profile.columns) csv += "," + csv_field(column.name);
  csv += ",energy_hartree,relative_kcal_mol,converged\n";
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    const Point& point = profile.points[i];
    csv += std::to_string(point.number);
    if (profile.grid) {
      // A grid point without a cell leaves both the i and the j field empty.
      csv += point.cell
                 ? "," + std::to_string(point.cell->i + 1) + "," + std::to_string(point.cell->j + 1)
                 : std::string(",,");
    }
    for (std::size_t c = 0; c < point.values.size(); ++c) {
      csv += "," + value_text(profile.columns[c], point.values[c], 6, "");
    }
    // Only the relative energy is blanked for an unusable energy; the energy itself is written in
    // shortest form whatever it holds.
    const std::string relative =
        usable_energy(point.energy) ? fixed(profile.relative[i], 6) : std::string();
    csv += "," + shortest(point.energy) + "," + relative + "," + converged_text(point) + "\n";
  }
  return csv;
}

}  // namespace vorm::profile
