// The three programs given what is no structure or output file: a FIFO nobody writes to, a
// device that never ends, gigabytes of zero bytes (sparse, or inflated from a small gzip
// file), binary data and one endless line. Each is refused from its first block at most, in
// one line, with little memory and at once. These tests carry the label "gigabyte".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.hpp"

using vorm_test::runProgram;
using vorm_test::RunResult;
using vorm_test::TempDir;

namespace {

constexpr off_t kGiB = off_t{1} << 30;
/// What refusing any input may cost: the program itself and one block of the file.
constexpr std::size_t kRefusalBound = std::size_t{64} << 20;

void makeSparseFile(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

/// A gzip file of a few megabytes that inflates to `size` zero bytes.
void makeGzipBomb(const std::string& path, std::size_t size) {
  gzFile file = gzopen(path.c_str(), "wb1");
  ASSERT_NE(file, nullptr);
  const std::string zeros(std::size_t{1} << 20, '\0');
  for (std::size_t done = 0; done < size; done += zeros.size()) {
    ASSERT_EQ(gzwrite(file, zeros.data(), static_cast<unsigned>(zeros.size())),
              static_cast<int>(zeros.size()));
  }
  ASSERT_EQ(gzclose(file), Z_OK);
}

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> after;  ///< the arguments after the file
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {"kintrel", KINTREL_PATH, {"1-2"}},
      {"kintrel-profile", KINTREL_PROFILE_PATH, {}},
      {"kintrel-preview", KINTREL_PREVIEW_PATH, {"1-2"}},
  };
  return all;
}

TEST(HostileFiles, RefusedFromTheirFirstBlockByEveryProgram) {
  TempDir dir;
  const std::string fifo = dir.file("fifo.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* name : {"sparse", "sparse.xyz", "sparse.gjf", "sparse.log"}) {
    makeSparseFile(dir.file(name), 2 * kGiB);
  }
  makeGzipBomb(dir.file("bomb.log.gz"), static_cast<std::size_t>(kGiB));
  vorm_test::writeFile(dir.file("one_line.xyz"), std::string(3 << 20, 'x') + "\n");
  std::string binary = "2\nwater\n";
  for (int i = 0; binary.size() < 4096; ++i) binary += static_cast<char>(1 + i % 8);
  vorm_test::writeFile(dir.file("binary.gjf"), binary);
  // A NUL byte past the first megabyte, after a frame that reads: the file still is no text.
  std::string lateNul = "2\nE=-1.0\nC 0 0 0\nO 1.2 0 0\n";
  int lines = 4;
  for (; lateNul.size() < (std::size_t{2} << 20); ++lines) lateNul += std::string(99, '#') + "\n";
  vorm_test::writeFile(dir.file("late_nul.xyz"), lateNul + '\0');

  const auto notText = [&dir](const char* name, const std::string& reason) {
    return std::pair<std::string, std::string>(
        dir.file(name), "Not a text file: " + dir.file(name) + " (" + reason + ")");
  };
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "Not a regular file: " + fifo},
      {"/dev/zero", "Not a regular file: /dev/zero"},
      notText("sparse", "a NUL byte in line 1"),
      notText("sparse.xyz", "a NUL byte in line 1"),
      notText("sparse.gjf", "a NUL byte in line 1"),
      notText("sparse.log", "a NUL byte in line 1"),
      notText("bomb.log.gz", "a NUL byte in line 1"),
      notText("one_line.xyz", "no line end in its first megabyte"),
      notText("binary.gjf", "binary data in line 3"),
      notText("late_nul.xyz", "a NUL byte in line " + std::to_string(lines + 1)),
  };
  for (const Program& program : programs()) {
    for (const auto& [path, message] : cases) {
      SCOPED_TRACE(std::string(program.name) + " " + path);
      std::vector<std::string> args = {path};
      args.insert(args.end(), program.after.begin(), program.after.end());
      const RunResult r = runProgram(program.path, args, dir.path().string());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string(program.name) + ": " + message + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_LT(r.peakBytes, kRefusalBound);
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(HostileFiles, AnAllocationThatFailsNamesTheFileAndItsSize) {
  // A structure file is held whole; when the memory for it is not there, the user learns
  // which file and how large it is, not the name of an exception. (Sanitizers reserve more
  // address space than any limit here leaves, so they skip this.)
  TempDir dir;
  const std::string path = dir.file("large.gjf");
  std::string text = "#p hf/3-21g opt\n\nt\n\n0 1\n";
  const std::string line = "C 0.000000 0.000000 0.000000\n";
  while (text.size() < (std::size_t{64} << 20)) text += line;
  vorm_test::writeFile(path, text);
  const RunResult r = runProgram("/usr/bin/prlimit",
                                 {"--as=" + std::to_string(40 << 20), KINTREL_PATH, path, "1-2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: Not enough memory to read " + path + " (" +
                       std::to_string(text.size()) + " bytes)\n");
  EXPECT_EQ(r.out, "");
}
#endif

}  // namespace
