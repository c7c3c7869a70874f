// The warnings of a run: twenty shown, the rest counted on one line, across every list the
// run prints (kintrel-preview prints those about the request before xtb runs, then its own).
#include "tool/warning_lines.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> warnings;
  for (int i = from; i <= to; ++i) warnings.push_back("w" + std::to_string(i));
  return warnings;
}

std::string shown(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) lines += "p: warning: w" + std::to_string(i) + "\n";
  return lines;
}

TEST(WarningLines, ShowTwentyThenCountTheRest) {
  struct Case {
    int count;
    std::string err;
  };
  const Case cases[] = {
      {0, ""},
      {1, shown(1, 1)},
      {20, shown(1, 20)},
      {21, shown(1, 20) + "p: warning: ... and 1 more warning\n"},
      {57, shown(1, 20) + "p: warning: ... and 37 more warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::ostringstream err;
    kintrel::print_warnings("p", numbered(1, c.count), err);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(WarningLines, CountAcrossTheListsOfARunOnce) {
  std::ostringstream err;
  kintrel::WarningLines lines("p", err);
  lines.print(numbered(1, 15));
  EXPECT_EQ(err.str(), shown(1, 15));
  lines.print(numbered(16, 30));
  lines.print(numbered(31, 32));
  lines.finish();
  EXPECT_EQ(err.str(), shown(1, 20) + "p: warning: ... and 12 more warnings\n");
  lines.finish();  // nothing left to count
  EXPECT_EQ(err.str(), shown(1, 20) + "p: warning: ... and 12 more warnings\n");
}

}  // namespace
