#include "core/model.hpp"

#include <algorithm>  // for std::all_of, std::find_if
#include <cstddef>
#include <utility>

#include "core/detail/elements.hpp"
#include "core/detail/number_text.hpp"
#include "core/detail/text.hpp"
#include "core/error.hpp"

namespace vorm {

namespace {

constexpr std::string_view kGhostSuffix = "-Bq";

/// Every symbol is a capital and at most one small letter: a table of 26 rows of 27 (no
/// second letter, a to z) answers in one look, which the XYZ reader asks of every atom.
class ElementTable {
 public:
  ElementTable() {
    for (const char* known : detail::kElementSymbols) {
      const std::string_view symbol(known);
      known_[slot(symbol)] = true;
    }
  }
  bool contains(std::string_view symbol) const {
    if (symbol.empty() || symbol.size() > 2 || symbol[0] < 'A' || symbol[0] > 'Z') return false;
    if (symbol.size() == 2 && (symbol[1] < 'a' || symbol[1] > 'z')) return false;
    return known_[slot(symbol)];
  }

 private:
  static std::size_t slot(std::string_view symbol) {
    const std::size_t second =
        symbol.size() == 2 ? static_cast<std::size_t>(symbol[1] - 'a') + 1 : 0;
    return static_cast<std::size_t>(symbol[0] - 'A') * 27 + second;
  }
  bool known_[26 * 27] = {};
};

bool is_element(std::string_view symbol) {
  static const ElementTable table;
  return table.contains(symbol);
}

/// "He" of "He-Bq" (the suffix in any case); empty for any other symbol.
std::string_view ghost_element(std::string_view symbol) {
  if (symbol.size() <= kGhostSuffix.size()) return {};
  const std::size_t at = symbol.size() - kGhostSuffix.size();
  return detail::equals_ignoring_case(symbol.substr(at), kGhostSuffix) ? symbol.substr(0, at)
                                                                       : std::string_view{};
}

/// The element and nothing else, case mapped: "cl" gives "Cl".
std::string mapped_case(std::string_view text) {
  std::string out = detail::to_lower(text);
  if (!out.empty()) out[0] = detail::to_upper(out[0]);
  return out;
}

/// Atom names of PDB and CHARMM files are written in capitals, an element letter of organic
/// chemistry first and up to three letters, digits or primes after it ("CA", "OT1", "HT2",
/// "C5'").
bool looks_like_atom_name(std::string_view label) {
  label = detail::trim(label);
  if (label.size() < 2 || label.size() > 4) return false;
  if (std::string_view("CHNOSP").find(label[0]) == std::string_view::npos) return false;
  return std::all_of(label.begin() + 1, label.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || detail::is_digit(c) || c == '\'' || c == '*';
  });
}

}  // namespace

Geometry::Geometry(std::vector<Atom> atomList) : atoms(std::move(atomList)) {}

std::string element_of_label(std::string_view label) {
  const std::string_view text = detail::trim(label);
  if (text.empty()) return std::string(text);
  const std::string_view ghost = ghost_element(text);
  if (!ghost.empty()) return element_of_label(ghost) + std::string(kGhostSuffix);
  const auto is_digit = [](char c) { return detail::is_digit(c); };
  const auto digits = std::find_if(text.begin(), text.end(), is_digit);
  const bool numbered_at_end = std::all_of(digits, text.end(), is_digit);
  // Gaussian takes an atomic number for its element ("8" is oxygen)...
  if (digits == text.begin() && numbered_at_end) {
    const auto z = detail::parse_plain_int(text);
    const char* symbol = z ? detail::element_symbol_of_number(*z) : nullptr;
    return symbol != nullptr ? std::string(symbol) : std::string(text);
  }
  // ...and reads "C12" or "O1" as the element with a number to tell the atoms apart.
  if (digits != text.end() && numbered_at_end &&
      std::all_of(text.begin(), digits, [](char c) { return detail::is_alpha(c); })) {
    return mapped_case(text.substr(0, static_cast<std::size_t>(digits - text.begin())));
  }
  return mapped_case(text);
}

bool names_element(std::string_view symbol) {
  if (is_element(symbol) || symbol == "Bq" || symbol == "X" || symbol == "Tv") return true;
  const std::string_view ghost = ghost_element(symbol);
  return !ghost.empty() && is_element(ghost);
}

bool is_ghost_or_dummy(std::string_view symbol) {
  return detail::equals_ignoring_case(symbol, "Bq") || detail::equals_ignoring_case(symbol, "X") ||
         detail::equals_ignoring_case(symbol, "Tv") || !ghost_element(symbol).empty();
}

std::string element_of_atom_label(std::string_view label, std::size_t number) {
  std::string element = element_of_label(label);
  if (names_element(element)) return element;
  std::string message = "Atom " + std::to_string(number) + " has the label '" +
                        detail::excerpt(detail::trim(label), 64) + "', which names no element";
  if (looks_like_atom_name(label)) {
    message += "; the labels look like atom names (PDB, CHARMM), not elements";
  }
  throw FormatError(message);
}

std::vector<std::string> elements_of_labels(const std::vector<std::string>& labels) {
  std::vector<std::string> elements;
  elements.reserve(labels.size());
  for (const std::string& label : labels) {
    elements.push_back(element_of_atom_label(label, elements.size() + 1));
  }
  return elements;
}

}  // namespace vorm
