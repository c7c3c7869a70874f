// Values of comment lines: optimisation values after their keys, and charge and multiplicity.
#include "xyz/detail/xyz_reader_metadata.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "xyz/xyz_reader.hpp"

namespace vorm::xyz {

namespace {

// "KEY\s*=\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)", searched for the leftmost match,
// matched by hand with the same result as the ECMAScript pattern; \s is the C locale's six
// white-space characters.

std::size_t count_digits(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && detail::is_digit(text[pos + n])) ++n;
  return n;
}

// The length of the number the pattern captures at `pos`, or 0 when it captures none.
// Greedy backtracking makes the mantissa "digits.digits" when a digit follows the
// point, else the digits before it (at least one); the exponent joins only when it
// has at least one digit.
std::size_t match_number(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t int_digits = count_digits(text, i);
  i += int_digits;
  if (i < text.size() && text[i] == '.' && count_digits(text, i + 1) > 0) {
    i += 1 + count_digits(text, i + 1);
  } else if (int_digits == 0) {
    return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exp_digits = count_digits(text, j);
    if (exp_digits > 0) i = j + exp_digits;
  }
  return i - pos;
}

// The text captured by the leftmost match of "KEY\s*=\s*(number)", if any.
std::optional<std::string_view> find_key_value(std::string_view text, std::string_view key) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(key, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && detail::is_space(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && detail::is_space(text[i])) ++i;
      const std::size_t length = match_number(text, i);
      if (length > 0) return text.substr(i, length);
    }
    from = at + 1;
  }
}

// The number after the word "energy" and a "=" or ":" (blanks around them allowed), the
// word standing alone on its left ("free_energy=" is another value): ASE's extended XYZ
// writes "energy=-76.4", xtb's trajectories " energy: -76.4 xtb: 6.5.1". The leftmost
// such word counts.
std::optional<std::string_view> find_energy_word(std::string_view text) {
  static constexpr std::string_view kWord = "energy";
  for (std::size_t at = text.find(kWord); at != std::string_view::npos;
       at = text.find(kWord, at + 1)) {
    if (at > 0 &&
        (detail::is_alpha(text[at - 1]) || detail::is_digit(text[at - 1]) || text[at - 1] == '_')) {
      continue;
    }
    std::size_t i = at + kWord.size();
    while (i < text.size() && detail::is_space(text[i])) ++i;
    if (i >= text.size() || (text[i] != '=' && text[i] != ':')) continue;
    ++i;
    while (i < text.size() && detail::is_space(text[i])) ++i;
    const std::size_t length = match_number(text, i);
    if (length > 0) return text.substr(i, length);
  }
  return std::nullopt;
}

}  // namespace

OptimizationInfo parseOptimizationInfo(std::string_view comment) {
  OptimizationInfo info;
  struct Key {
    std::string_view name;
    double OptimizationInfo::*field;
  };
  // "E" has no word boundary on purpose: "MaxE=2" gives an energy of 2.
  static constexpr Key kKeys[] = {
      {"MaxF", &OptimizationInfo::maxForce},
      {"RMSF", &OptimizationInfo::rmsForce},
      {"MaxD", &OptimizationInfo::maxDisplacement},
      {"RMSD", &OptimizationInfo::rmsDisplacement},
      {"E", &OptimizationInfo::energy},
  };
  bool energyKey = false;
  for (const Key& key : kKeys) {
    // Only the first occurrence counts, even when its number is out of range.
    const auto text = find_key_value(comment, key.name);
    if (!text) continue;
    if (key.field == &OptimizationInfo::energy) energyKey = true;
    if (const auto value = parseScientificNumber(*text)) {
      info.*key.field = *value;
      info.hasData = true;
    }
  }
  // Other programs' trajectories name the energy in words; "E=" wins where both stand.
  if (!energyKey) {
    if (const auto text = find_energy_word(comment)) {
      if (const auto value = parseScientificNumber(*text)) {
        info.energy = *value;
        info.hasData = true;
      }
    }
  }
  return info;
}

ChargeMultiplicityInfo parseChargeMultiplicity(std::string_view comment) {
  ChargeMultiplicityInfo info;
  const std::string_view text = detail::trim(comment);
  if (text.empty()) return info;

  detail::WordCursor cursor(text);
  std::string_view first;
  std::string_view second;
  const bool has_first = cursor.next(first);
  const bool has_second = has_first && cursor.next(second);
  std::optional<int> lead_charge;
  std::optional<int> lead_mult;
  if (has_second) {
    lead_charge = detail::parse_plain_int(first);
    lead_mult = detail::parse_plain_int(second);
  }

  detail::WordCursor keys(text);
  if (lead_charge && lead_mult) {
    info.charge = *lead_charge;
    info.multiplicity = std::max(*lead_mult, 1);
    info.hasCharge = info.hasMultiplicity = info.found = true;
    std::string_view skipped;
    keys.next(skipped);
    keys.next(skipped);
  }

  std::string_view token;
  std::string lower_key;
  while (keys.next(token)) {
    const std::size_t eq = token.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == token.size()) continue;
    const std::string_view key = token.substr(0, eq);
    const std::string_view value = token.substr(eq + 1);
    if (key.size() > 12) continue;  // longer than any key: cannot match
    lower_key.assign(key);
    for (char& c : lower_key) c = detail::to_lower(c);
    if (lower_key == "charge" || lower_key == "q") {
      if (const auto v = detail::parse_plain_int(value)) {
        info.charge = *v;
        info.hasCharge = info.found = true;
        continue;
      }
    }
    if (lower_key == "spin" || lower_key == "mult" || lower_key == "multiplicity") {
      if (const auto v = detail::parse_plain_int(value)) {
        info.multiplicity = std::max(*v, 1);
        info.hasMultiplicity = info.found = true;
      }
    }
  }
  return info;
}

void read_comment_line(XyzFrame& frame, std::string_view comment_line) {
  frame.comment = std::string(detail::trim(comment_line));
  frame.optInfo = parseOptimizationInfo(frame.comment);
  const ChargeMultiplicityInfo cm = parseChargeMultiplicity(frame.comment);
  frame.charge = cm.charge;
  frame.multiplicity = cm.multiplicity;
  frame.hasChargeMultiplicity = cm.found;
}

}  // namespace vorm::xyz
