#include "tool/warning_lines.hpp"

namespace kintrel {

void WarningLines::print(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    if (shown_ < kShownWarnings) {
      err_ << program_ << ": warning: " << warning << "\n";
      ++shown_;
    } else {
      ++hidden_;
    }
  }
}

void WarningLines::finish() {
  if (hidden_ > 0) {
    err_ << program_ << ": warning: ... and " << hidden_
         << (hidden_ == 1 ? " more warning\n" : " more warnings\n");
    hidden_ = 0;
  }
  err_.flush();
}

void print_warnings(const std::string& program, const std::vector<std::string>& warnings,
                    std::ostream& err) {
  WarningLines lines(program, err);
  lines.print(warnings);
  lines.finish();
}

}  // namespace kintrel
