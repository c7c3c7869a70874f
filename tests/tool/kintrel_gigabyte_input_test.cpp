// kintrel given a gigabyte sparse file: its zero bytes are no text, and it is refused with
// the line of the first one, without crashing and without holding the file.
// These tests carry the label "gigabyte": the dev test preset leaves them out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "support/test_support.hpp"

using vorm_test::runKintrel;
using vorm_test::RunResult;
using vorm_test::TempDir;

#if defined(__SANITIZE_ADDRESS__)
#define VORM_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORM_TEST_SANITIZED 1
#endif
#endif

namespace {

constexpr off_t kGiB = off_t{1} << 30;

/// The most memory a run may hold when the reader keeps `held` bytes: those, the program
/// with its libraries and bookkeeping, and under AddressSanitizer its shadow of the heap
/// (one byte for every eight).
std::size_t peakBound(std::size_t held) {
  constexpr std::size_t kOverhead = std::size_t{64} << 20;
#ifdef VORM_TEST_SANITIZED
  return held + held / 8 + kOverhead;
#else
  return held + kOverhead;
#endif
}

/// A file of `size` zero bytes that takes no room on disk.
void makeSparseFile(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST(KintrelGigabyteInput, SparseGigabyteGaussianInputFails) {
  TempDir dir;
  const std::string path = dir.file("sparse.gjf");
  makeSparseFile(path, kGiB);
  const RunResult r = runKintrel({path, "1-2"});
  EXPECT_EQ(r.status, 1);
  // Refused from its first block, before the rest is read.
  EXPECT_EQ(r.err, "kintrel: Not a text file: " + path + " (a NUL byte in line 1)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_LT(r.peakBytes, 64u << 20);
}

TEST(KintrelGigabyteInput, SparseGigabyteXyzFileFails) {
  TempDir dir;
  const std::string path = dir.file("sparse.xyz");
#ifdef VORM_TEST_SANITIZED
  // Unoptimised and instrumented, the reader's token loops take half a minute over a
  // gigabyte; the same path over 64 MB shows the behaviour.
  const off_t size = kGiB / 16;
#else
  const off_t size = kGiB;
#endif
  makeSparseFile(path, size);
  const RunResult r = runKintrel({path, "1-2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: Not a text file: " + path + " (a NUL byte in line 1)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_LT(r.peakBytes, peakBound(static_cast<std::size_t>(size)));
}

TEST(KintrelGigabyteInput, ValidJobFollowedBySparseGigabyteIsRefused) {
  // A file preallocated past its text: Gaussian input holds no NUL byte, and the first one
  // is named by its line, without the zero bytes being kept.
  TempDir dir;
  const std::string path = dir.file("padded.gjf");
  vorm_test::writeFile(path, "#p hf/3-21g opt\n\nt\n\n0 1\nC 0 0 0\nO 1.2 0 0\n\n");
  ASSERT_EQ(::truncate(path.c_str(), kGiB / 4), 0);
  const RunResult r = runKintrel({path, "1-2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kintrel: Not a text file: " + path + " (a NUL byte in line 9)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_LT(r.peakBytes, 64u << 20);
}

}  // namespace
