// kintrel given 100,000 coordinates on its command line (about as many as Linux passes to a
// program): a chain of carbon atoms 1.6 A apart, written here, scanned along every bond. The
// block comes as for a few, the preview is refused rather than built, and a job written with
// the scan is scanned again with --replace-scan.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace {

using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::TempDir;
using vorm_test::writeFile;

constexpr int kBonds = 100000;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The chain's atom lines, one per atom.
std::string atom_lines() {
  std::string lines;
  for (int i = 0; i <= kBonds; ++i) lines += "C " + std::to_string(1.6 * i) + " 0 0\n";
  return lines;
}

/// The arguments after the structure: "1-2", "2-3", ...
std::vector<std::string> with_bonds(std::vector<std::string> args) {
  for (int i = 1; i <= kBonds; ++i) args.push_back(std::to_string(i) + "-" + std::to_string(i + 1));
  return args;
}

TEST(KintrelManyCoordinates, AHundredThousandBondsGiveOneBlock) {
  TempDir dir;
  writeFile(dir.file("chain.xyz"), std::to_string(kBonds + 1) + "\nchain\n" + atom_lines());
  const auto r =
      runKintrel(with_bonds({"chain.xyz", "--snippet-out", "gic.txt"}), dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(count(r.out, "\n"), 2u * kBonds - 1);
  EXPECT_EQ(r.out.rfind("RC1C2(NSteps=10,StepSize=-0.008)=R(1,2)*0.529177210903\n", 0), 0u);
  EXPECT_EQ(count(r.out, "\nF99999(Frozen)=(RC1C2-1.52)/0.08-(RC100000C100001-1.52)/0.08\n"), 1u);
  EXPECT_EQ(readFile(dir.file("gic.txt")), r.out);

  const auto preview = runKintrel(with_bonds({"chain.xyz", "--debug"}), dir.path().string());
  EXPECT_EQ(preview.status, 1);
  EXPECT_EQ(preview.out, "");
  EXPECT_EQ(preview.err,
            "kintrel: The preview trajectory would move or look at atoms more than 10000000 times "
            "a frame, "
            "the limit: each coordinate moves every atom hanging on its first atom; use fewer "
            "coordinates or no preview\n");
  EXPECT_EQ(vorm_test::entries(dir.path()).size(), 2u);  // chain.xyz and gic.txt
}

TEST(KintrelManyCoordinates, AJobScanningThemIsScannedAgain) {
  TempDir dir;
  writeFile(dir.file("chain.gjf"), "# opt hf/sto-3g\n\nchain\n\n0 1\n" + atom_lines() + "\n");
  const auto first =
      runKintrel(with_bonds({"chain.gjf", "--gjf-out", "first.gjf"}), dir.path().string());
  ASSERT_EQ(first.status, 0) << first.err;
  // The last bond scanned instead: the earlier scan's lines all go.
  const auto last = runKintrel(with_bonds({"first.gjf", "--primary", std::to_string(kBonds),
                                           "--gjf-out", "last.gjf", "--replace-scan"}),
                               dir.path().string());
  ASSERT_EQ(last.status, 0) << last.err;
  const std::string job = readFile(dir.file("last.gjf"));
  EXPECT_EQ(job.rfind("# opt(addgic) hf/sto-3g", 0), 0u) << job.substr(0, 80);
  const std::size_t block = job.find("\n\nRC100000C100001(NSteps=10,");
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(job.substr(block + 2), last.out + "\n");
  EXPECT_EQ(count(job, "(Frozen)"), kBonds - 1u);
}

}  // namespace
