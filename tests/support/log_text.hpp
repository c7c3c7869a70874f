// Short Gaussian outputs built in the tests, in the layout Gaussian prints, and edits of them.
#ifndef VORM_TESTS_SUPPORT_LOG_TEXT_HPP
#define VORM_TESTS_SUPPORT_LOG_TEXT_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vorm_test {

/// The first line of every run.
inline const char* const kLogStart = " Entering Gaussian System, Link 0=g16\n";
inline const char* const kLogDashes =
    " ---------------------------------------------------------------------\n";

/// An orientation block in Gaussian's layout with the given atom rows.
inline std::string orientation(const std::string& heading, const std::vector<std::string>& rows,
                               bool with_type_column = true) {
  std::string text = "                          " + heading + "\n" + kLogDashes;
  text += with_type_column ? " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
                             " Number     Number       Type             X           Y           Z\n"
                           : " Center     Atomic              Coordinates (Angstroms)\n"
                             " Number     Number             X           Y           Z\n";
  text += kLogDashes;
  for (const auto& row : rows) text += row + "\n";
  return text + kLogDashes;
}

/// The heading of the initial parameter table of an optimisation, to its first row.
inline const char* const kParametersHeading =
    "                           ----------------------------\n"
    "                           !    Initial Parameters    !\n"
    "                           ! (Angstroms and Degrees)  !\n"
    " --------------------------                            --------------------------\n"
    " ! Name  Definition              Value          Derivative Info.                !\n"
    " --------------------------------------------------------------------------------\n";

/// The rows of water in an orientation block.
inline const std::vector<std::string> kWaterRows = {
    "      1          8           0        0.000000    0.000000    0.119262",
    "      2          1           0        0.000000    0.763239   -0.477047",
    "      3          1           0        0.000000   -0.763239   -0.477047"};

/// `text` with every `from` replaced by `to`; `from` must occur.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  for (; at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

/// `text` up to (not including) line `line`, counted from 1.
inline std::string firstLines(const std::string& text, std::size_t line) {
  std::size_t at = 0;
  for (std::size_t n = 1; n < line; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

}  // namespace vorm_test

#endif  // VORM_TESTS_SUPPORT_LOG_TEXT_HPP
