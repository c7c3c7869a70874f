// kintrel-profile on an arbitrary file, as the program runs it: the text is a file (in
// memory, no disk) read as a Gaussian output or an XYZ trajectory, whichever it is, with a
// set of options the input's last byte picks. Whatever the text, the run ends with a table,
// or fails with one line and nothing on standard output; the files it writes for --svg,
// --xyz, --csv, --html and --ts-guess exist only after a successful run. Whatever text the file
// puts on the page, the page is UTF-8 and its own three scripts are the only ones that end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.hpp"
#include "tool/options.hpp"
#include "tool/profile_cli.hpp"

namespace {

namespace fs = std::filesystem;

/// The options of one run; the files they name live in `folder`.
std::vector<std::string> options(std::uint8_t pick, const std::string& folder) {
  switch (pick % 8) {
    case 0:
      return {};
    case 1:
      return {"1-2", "--relative", "min"};
    case 2:
      return {"2-1-3", "--job", "2"};
    case 3:
      return {"1-2-3-4", "--csv", folder + "/p.csv", "--xyz", folder + "/p.xyz"};
    case 4:
      return {"--svg", folder + "/p.svg", "--html", folder + "/p.html"};
    case 5:
      return {"1-2", "3-1", "--ts-guess", folder + "/ts.gjf"};
    // A grid's path between two points, its map, its geometries and its page; its saddle's TS
    // guess.
    case 6:
      return {"--from", "1",
              "--to",   "6",
              "--svg",  folder + "/p.svg",
              "--xyz",  folder + "/p.xyz",
              "--html", folder + "/p.html"};
    default:
      return {"--to", "3", "--ts-guess", folder + "/ts.gjf", "--csv", folder + "/p.csv"};
  }
}

/// Whether `text` is well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
bool is_utf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    if (length == 0 || at + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    at += length;
  }
  return true;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string& folder() {
  static const std::string path = [] {
    std::string pattern = (fs::temp_directory_path() / "vorm-fuzz-profile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) vorm_fuzz::finding("no scratch folder");
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A memory file is a regular file, as the program insists, without a disk write per run.
  const int fd = memfd_create("profile-input", MFD_CLOEXEC);
  if (fd < 0) vorm_fuzz::finding("memfd_create failed");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) vorm_fuzz::finding("write to the memory file failed");
    done += static_cast<std::size_t>(n);
  }
  std::vector<std::string> args = {"/proc/self/fd/" + std::to_string(fd)};
  for (std::string& option : options(size > 0 ? data[size - 1] : 0, folder())) {
    args.push_back(std::move(option));
  }
  std::ostringstream out;
  std::ostringstream err;
  bool failed = false;
  try {
    if (kintrel::profile::run_profile(args, out, err) != 0) {
      vorm_fuzz::finding("a run with arguments that returned a failure");
    }
  } catch (const std::exception& e) {
    // As the program's main says it.
    failed = true;
    const std::string message = kintrel::error_line(e);
    if (message.empty() || message.find('\n') != std::string::npos) {
      vorm_fuzz::finding("a failure that is not one line", message);
    }
  }
  close(fd);

  if (!failed && fs::exists(folder() + "/p.html")) {
    std::ifstream file(folder() + "/p.html", std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (!is_utf8(page)) vorm_fuzz::finding("a page that is no UTF-8");
    if (count(page, "</script") != 3 || count(page, "<!--") != 0) {
      vorm_fuzz::finding("a page whose text from the file ends a script or opens a comment");
    }
  }
  if (failed) {
    if (!out.str().empty()) vorm_fuzz::finding("a failed run printed a table", out.str());
    for (const auto& entry : fs::directory_iterator(folder())) {
      vorm_fuzz::finding("a failed run left a file", entry.path().string());
    }
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove(entry.path(), ignored);
  return 0;
}
