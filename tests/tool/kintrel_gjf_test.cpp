// kintrel on Gaussian input: reading .gjf/.com structures and writing --gjf-out, plus the
// usage examples run end to end on the shipped example files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "g16/gjf/gjf_data.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "scan/detail/gaussian_route.hpp"
#include "support/test_support.hpp"
#include "xyz/xyz_reader.hpp"

namespace {

namespace fs = std::filesystem;
namespace gjf = vorm::g16::gjf;
using vorm_test::entries;
using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::TempDir;
using vorm_test::writeFile;

// Three atoms: C-O far apart, H near C; enough for one or two bonds.
const char kSmallJob[] =
    "%chk=small.chk\n"
    "# hf/3-21g\n"
    "\n"
    "small job\n"
    "\n"
    "0 1\n"
    "C   0.0 0.0 0.0\n"
    "O   2.5 0.0 0.0\n"
    "H   0.0 1.5 0.0\n"
    "\n";

// C-O from 2.5 to 1.4 Angstrom, H-C from 1.5 to the radii sum 1.07.
const char kSmallBlock[] =
    "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
    "RH3C1=R(3,1)*0.529177210903\n"
    "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3C1-1.07)/0.43\n";

std::string withoutLastNewline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST(KintrelGjf, GaussianInputExtensionsInAnyCaseUseTheParser) {
  TempDir dir;
  for (const char* name : {"small.gjf", "TS.GJF", "job.Com", "job.com"}) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), kSmallJob);
    const auto r = runKintrel({dir.file(name), "1-2=1.4", "3-1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSmallBlock);
  }
  // A freeze code column tells the routes apart: as Gaussian input the oxygen sits at x 2.5,
  // read as bare XYZ lines its columns shift and it sits at (-1, 2.5, 0). A name ending in
  // neither .gjf nor .com is Gaussian input when its text opens with the route.
  const char frozen[] = "# hf/3-21g\n\nfrozen O\n\n0 1\nC 0.0 0.0 0.0\nO -1 2.5 0.0 0.0\n\n";
  const std::pair<const char*, const char*> routes[] = {
      {"frozen.GJF", "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"},
      {"frozen.gjf.bak", "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"},
      {"frozen.xyz", "RC1O2(NSteps=10,StepSize=-0.129258)=R(1,2)*0.529177210903\n"},
  };
  for (const auto& [name, block] : routes) {
    SCOPED_TRACE(name);
    writeFile(dir.file(name), frozen);
    const auto r = runKintrel({dir.file(name), "1-2=1.4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, block);
  }
}

TEST(KintrelGjf, AtomLabelsGiveTheirElementOnly) {
  TempDir dir;
  const std::string path = dir.file("labels.gjf");
  writeFile(path,
            "# oniom(b3lyp/6-31g(d):amber)\n\nlabels\n\n0 1 0 1\n"
            "c-CA--0.1185       0  0.0 0.0 0.0 H\n"
            "O(Fragment=2)         2.5 0.0 0.0\n"
            "cl                    0.0 2.0 0.0 L\n"
            "Bq                    0.0 0.0 4.0\n\n");
  const auto r = runKintrel({path, "1-2=1.4", "3-1", "--show-table"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "C1-O2       RC1O2         2.5       1.42        1.4         explicit  -0.11     "
            "bond      Angstrom  \n"
            "Cl3-C1      RCl3C1        2.0       1.78        1.78        auto      -0.022    "
            "bond      Angstrom  \n"
            "\n"
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
            "RCl3C1=R(3,1)*0.529177210903\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(RCl3C1-1.78)/0.22\n");
  // The ghost atom only fails when a bond uses it.
  const auto ghost = runKintrel({path, "1-4=1.0"});
  EXPECT_EQ(ghost.status, 1);
  EXPECT_EQ(ghost.err,
            "kintrel: Bond 1-4 uses atom 4, a ghost or dummy atom (Bq); scanned bonds join real "
            "atoms\n");
}

// Gaussian's ghost atoms are Bq and any element followed by -Bq, in any case: "He-Bq" is no
// helium a bond can join, in an input and in an XYZ file alike.
TEST(KintrelGjf, GhostsWrittenAfterTheirElementAreGhosts) {
  TempDir dir;
  writeFile(dir.file("ghost.gjf"),
            "#p b3lyp/6-31g opt\n\nghosts\n\n0 1\nC 0 0 0\nH 1.09 0 0\nHe-Bq 0 0 3\n"
            "h-bq 0 3 0\n\n");
  writeFile(dir.file("ghost.xyz"), "3\n\nC 0 0 0\nHE-BQ 0 0 2\nH 1.09 0 0\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"ghost.gjf", "1-3"}, "Bond 1-3 uses atom 3, a ghost or dummy atom (He-Bq)"},
      {{"ghost.gjf", "4-1=1.2"}, "Bond 4-1 uses atom 4, a ghost or dummy atom (H-Bq)"},
      {{"ghost.gjf", "1-2", "3-1"}, "Bond 3-1 uses atom 3, a ghost or dummy atom (He-Bq)"},
      {{"ghost.xyz", "1-2"}, "Bond 1-2 uses atom 2, a ghost or dummy atom (He-Bq)"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> full{dir.file(args[0])};
    full.insert(full.end(), args.begin() + 1, args.end());
    SCOPED_TRACE(args[1]);
    const auto r = runKintrel(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kintrel: " + message + "; scanned bonds join real atoms\n");
    EXPECT_EQ(r.out, "");
  }
  // The real atoms scan as before, the ghosts beside them.
  const auto r = runKintrel({dir.file("ghost.gjf"), "1-2"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Gaussian reads "8" as oxygen and "C12" as a carbon labelled 12; the atom numbers still
// count the lines of the molecule specification.
TEST(KintrelGjf, AtomicNumbersAndNumberedLabelsGiveTheirElement) {
  TempDir dir;
  const std::string path = dir.file("numbers.gjf");
  writeFile(path,
            "# hf/3-21g\n\nnumbers\n\n0 1\n"
            "8      0.0 0.0 0.0\n"
            "H2     0.0 0.0 0.96\n"
            "X      5.0 5.0 5.0\n"
            "C12    2.9 0.0 0.0\n\n");
  const auto r = runKintrel({path, "1-4", "2-1=1.0", "--show-table"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("\n\n")),
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "O1-C4       RO1C4         2.9       1.42        1.42        auto      -0.148    "
            "bond      Angstrom  \n"
            "H2-O1       RH2O1         0.96      0.97        1.0         explicit  0.004     "
            "bond      Angstrom  ");
  EXPECT_NE(r.out.find("RO1C4(NSteps=10,"), std::string::npos) << r.out;
  const auto dummy = runKintrel({path, "4-3"});
  EXPECT_EQ(dummy.err,
            "kintrel: Bond 4-3 uses atom 3, a ghost or dummy atom (X); scanned bonds join real "
            "atoms\n");
}

TEST(KintrelGjf, JobsKintrelCannotUseAreRefusedWithTheReason) {
  TempDir dir;
  writeFile(dir.file("empty.gjf"), "\n\n");
  writeFile(dir.file("chk.gjf"),
            "%chk=a.chk\n# hf/3-21g geom=check guess=read\n\ntitle\n\n0 1\n\n");
  // Spelled out, the parser does not know the option and stops at the missing atoms first.
  writeFile(dir.file("checkpoint.com"), "%chk=a.chk\n# hf/3-21g Geom=Checkpoint\n\nt\n\n0 1\n\n");
  writeFile(dir.file("allcheck.gjf"), "%chk=a.chk\n# hf/3-21g geom=allcheck\n\n");
  writeFile(dir.file("zmatrix.gjf"),
            "# hf/3-21g opt=z-matrix\n\nwater\n\n0 1\nO\nH 1 0.96\n"
            "H 1 0.96 2 104.5\n\n");
  writeFile(dir.file("zmatrix_commas.com"),
            "# hf/3-21g\n\nhcn\n\n0,1\nC\nN,1,AB\nH,1,AH,2,180.\n\nAB=1.15\nAH=1.07\n\n");
  writeFile(dir.file("bohr.gjf"),
            "# hf/3-21g Units=Bohr\n\nin bohr\n\n0 1\nC 0 0 0\nO 4.7 0 0\n\n");
  writeFile(dir.file("au.gjf"), "# hf/3-21g units(au,deg)\n\nt\n\n0 1\nC 0 0 0\nO 4.7 0 0\n\n");
  const std::string needs = "; kintrel needs coordinates: an XYZ file or a Gaussian output";
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("absent.gjf"), "No such file: " + dir.file("absent.gjf")},
      {dir.file("empty.gjf"), "GJF Parse Error: Empty file or invalid format"},
      {dir.file("chk.gjf"), "The job in " + dir.file("chk.gjf") +
                                " takes its geometry from the checkpoint file (geom=check)" +
                                needs},
      {dir.file("checkpoint.com"), "The job in " + dir.file("checkpoint.com") +
                                       " takes its geometry from the checkpoint file "
                                       "(Geom=Checkpoint)" +
                                       needs},
      {dir.file("allcheck.gjf"), "The job in " + dir.file("allcheck.gjf") +
                                     " takes its geometry from the checkpoint file "
                                     "(geom=allcheck)" +
                                     needs},
      // The parser's own words, as the library's readers say them.
      {dir.file("zmatrix.gjf"),
       "GJF Parse Error: Z-matrix input is not supported; give the molecule in Cartesian "
       "coordinates (first atom line: O)"},
      {dir.file("zmatrix_commas.com"),
       "GJF Parse Error: Z-matrix input is not supported; give the molecule in Cartesian "
       "coordinates (first atom line: C)"},
      {dir.file("bohr.gjf"),
       "coordinates in bohr (Units=Bohr) are not supported; convert to Angstrom"},
      {dir.file("au.gjf"),
       "coordinates in bohr (Units=Bohr) are not supported; convert to Angstrom"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    const auto r = runKintrel({path, "1-2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kintrel: " + message + "\n");
  }
}

TEST(KintrelGjf, GjfOutAddsTheRouteWordAndTheBlock) {
  TempDir dir;
  writeFile(dir.file("small.gjf"), kSmallJob);
  const auto r =
      runKintrel({"small.gjf", "1-2=1.4", "3-1", "--gjf-out", "out.gjf"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSmallBlock);
  const auto in = gjf::GJFParser::parse_file(dir.file("small.gjf"));
  const auto out = gjf::GJFParser::parse_file(dir.file("out.gjf"));
  EXPECT_EQ(out.control.route_section, (std::vector<std::string>{"#", "hf/3-21g", "opt(addgic)"}));
  EXPECT_EQ(out.control.checkpoint_file, in.control.checkpoint_file);
  EXPECT_EQ(out.title, "small job");
  ASSERT_EQ(out.geometry.atoms.size(), 3u);
  EXPECT_EQ(out.geometry.atoms[1].atom_info.element, "O");
  EXPECT_DOUBLE_EQ(out.geometry.atoms[1].x, 2.5);
  EXPECT_EQ(out.extra_inputs, (std::vector<std::string>{withoutLastNewline(kSmallBlock)}));
  // The block is the last section and the file ends with the blank line that closes it.
  const std::string text = readFile(dir.file("out.gjf"));
  EXPECT_EQ(text.substr(text.size() - 2 - std::string(kSmallBlock).size()),
            std::string("\n") + kSmallBlock + "\n");
}

TEST(KintrelGjf, GjfOutWritesTheBlockInTheChosenUnits) {
  TempDir dir;
  writeFile(dir.file("small.gjf"), kSmallJob);
  const auto r = runKintrel(
      {"small.gjf", "1-2=1.4", "3-1", "--step-units", "angstrom", "--gjf-out", "out.gjf"},
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string angstrom =
      "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)\n"
      "RH3C1=R(3,1)\n"
      "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3C1-1.07)/0.43\n";
  EXPECT_EQ(r.out, angstrom);
  const auto out = gjf::GJFParser::parse_file(dir.file("out.gjf"));
  EXPECT_EQ(out.extra_inputs, (std::vector<std::string>{withoutLastNewline(angstrom)}));
}

// The copy is an optimisation: job types that cannot stand beside opt leave its route, which
// a warning says; Freq without Opt stays, with its warning. A block printed alone leaves the
// route to the user, who hears what stands against the scan.
TEST(KintrelGjf, JobTypesThatCannotStandBesideOptLeaveTheRoute) {
  const std::string freq =
      "the route has Freq without Opt; the added opt(addgic) turns the frequency job into a "
      "relaxed scan with frequencies at its end only";
  const struct {
    const char* route;
    std::vector<std::string> warnings;
    std::vector<std::string> written;
  } cases[] = {
      {"# hf/3-21g freq", {freq}, {"#", "hf/3-21g", "freq", "opt(addgic)"}},
      {"#p sp b3lyp/6-31g(d)",
       {"sp cannot stand beside opt and leaves the route"},
       {"#p", "b3lyp/6-31g(d)", "opt(addgic)"}},
      {"#p IRC=(CalcFC,MaxPoints=10) hf/3-21g",
       {"IRC=(CalcFC,MaxPoints=10) cannot stand beside opt and leaves the route"},
       {"#p", "hf/3-21g", "opt(addgic)"}},
      {"# hf/3-21g Scan Polar stable=opt",
       {"Scan, Polar and stable=opt cannot stand beside opt and leave the route"},
       {"#", "hf/3-21g", "opt(addgic)"}},
      {"#SP hf/3-21g",
       {"SP cannot stand beside opt and leaves the route"},
       {"#", "hf/3-21g", "opt(addgic)"}},
      {"# hf/3-21g guess=(only,local) density=checkpoint bomd admp force volume ircmax",
       {"guess=only, density=checkpoint, bomd, admp, force, volume and ircmax cannot stand "
        "beside opt and leave the route"},
       {"#", "hf/3-21g", "guess=(local)", "opt(addgic)"}},
      {"# hf/3-21g sp freq",
       {"sp cannot stand beside opt and leaves the route", freq},
       {"#", "hf/3-21g", "freq", "opt(addgic)"}},
      {"# opt freq hf/3-21g", {}, {"#", "opt(addgic)", "freq", "hf/3-21g"}},
      // A route continued on a line of its own that starts with "#".
      {"#p hf/3-21g\n#SP",
       {"SP cannot stand beside opt and leaves the route"},
       {"#p", "hf/3-21g", "opt(addgic)"}},
      {"#p hf/3-21g\n#opt=tight", {}, {"#p", "hf/3-21g", "#opt=(tight,addgic)"}},
      // POpt and FOpt are optimisations: addgic goes inside, as ASE writes them.
      {"# N hf/3-21g\n# POpt(Tight, MaxCyc=100)/Integral=Ultrafine",
       {},
       {"#", "N", "hf/3-21g", "#", "POpt(Tight,", "MaxCyc=100,addgic)/Integral=Ultrafine"}},
      {"# FOpt hf/3-21g", {}, {"#", "FOpt(addgic)", "hf/3-21g"}},
      {"# hf/3-21g Opt = Tight", {}, {"#", "hf/3-21g", "Opt=(Tight,addgic)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    TempDir dir;
    std::string job = kSmallJob;
    job.replace(job.find("# hf/3-21g"), std::string("# hf/3-21g").size(), c.route);
    writeFile(dir.file("job.gjf"), job);
    const auto r = runKintrel({"job.gjf", "1-2=1.4", "--gjf-out", "out.gjf"}, dir.path().string());
    EXPECT_EQ(r.status, 0);
    std::string warnings;
    for (const auto& warning : c.warnings) warnings += "kintrel: warning: " + warning + "\n";
    EXPECT_EQ(r.err, warnings);
    EXPECT_EQ(r.out, "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n");
    EXPECT_EQ(gjf::GJFParser::parse_file(dir.file("out.gjf")).control.route_section, c.written);
  }
  // Printed alone, the block leaves the route as it is and says what stands against it.
  TempDir dir;
  std::string job = kSmallJob;
  job.replace(job.find("# hf/3-21g"), std::string("# hf/3-21g").size(), "# hf/3-21g irc scan");
  writeFile(dir.file("job.gjf"), job);
  const auto r = runKintrel({"job.gjf", "1-2=1.4"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "kintrel: warning: the route asks for IRC, a reaction path and no relaxed scan; with "
            "opt(addgic) added the job does not scan as you expect: make it an optimisation job\n"
            "kintrel: warning: the route asks for Scan, Gaussian's rigid scan of the molecule's "
            "own variables; remove it so that opt(addgic) runs the relaxed scan\n");
}

TEST(KintrelGjf, GjfOutMergesIntoTheOptKeyword) {
  TempDir dir;
  const std::string path = dir.file("opt.com");
  writeFile(path, "# opt=(calcfc,maxcycles=50) hf/3-21g\n\nopt job\n\n0 1\nC 0 0 0\nO 2.5 0 0\n\n");
  const auto r = runKintrel({path, "1-2=1.4", "--gjf-out", dir.file("scan.com")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = gjf::GJFParser::parse_file(dir.file("scan.com"));
  EXPECT_EQ(out.control.route_section,
            (std::vector<std::string>{"#", "opt=(calcfc,maxcycles=50,addgic)", "hf/3-21g"}));
  EXPECT_EQ(out.extra_inputs,
            (std::vector<std::string>{"RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903"}));
}

// A job that scans already gets no second scanned coordinate: Gaussian would run a
// two-dimensional grid. The first run's block, of O2-O3 with H1-O2 following, is replaced
// only when asked, and nothing else of the job changes.
TEST(KintrelGjf, RunningOnItsOwnOutputScansOnce) {
  TempDir dir;
  writeFile(dir.file("h2o2.gjf"),
            readFile(vorm_test::sourcePath("examples/hydrogen_peroxide.gjf")));
  const auto run = [&dir](std::vector<std::string> args) {
    return runKintrel(args, dir.path().string());
  };
  ASSERT_EQ(run({"h2o2.gjf", "2-3=1.5", "1-2=1.0", "--gjf-out", "f1.gjf"}).status, 0);
  const auto refused = run({"f1.gjf", "1-2-3-4=60", "2-3=1.5", "--gjf-out", "f2.gjf"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "kintrel: --gjf-out: the job already scans RO2O3 (line: "
            "RO2O3(NSteps=10,StepSize=0.0044)=R(2,3)*0.529177210903); a second scanned "
            "coordinate would make a two-dimensional scan; use --replace-scan to replace it\n");
  EXPECT_FALSE(fs::exists(dir.file("f2.gjf")));

  const auto replaced =
      run({"f1.gjf", "1-2-3-4=60", "2-3=1.5", "--gjf-out", "f2.gjf", "--replace-scan"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  // The same job as one scan of the original gives: the earlier block is gone whole.
  ASSERT_EQ(run({"h2o2.gjf", "1-2-3-4=60", "2-3=1.5", "--gjf-out", "direct.gjf"}).status, 0);
  EXPECT_EQ(readFile(dir.file("f2.gjf")), readFile(dir.file("direct.gjf")));
  const auto out = gjf::GJFParser::parse_file(dir.file("f2.gjf"));
  ASSERT_EQ(out.extra_inputs.size(), 1u);
  EXPECT_EQ(out.extra_inputs[0], withoutLastNewline(replaced.out));
  EXPECT_EQ(out.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/6-31g(d)", "opt(addgic)"}));
}

// The user's own lines in the section stay; a combination of theirs keeps its number and
// the block's follow it; another expression for a name the block defines is refused before
// anything is written.
TEST(KintrelGjf, TheUsersOwnSectionLinesStayOrRefuseTheRun) {
  TempDir dir;
  const std::string job =
      "# opt(addgic) hf/3-21g\n\nown lines\n\n0 1\n"
      "H 0.52720715 0.78902126 0.89191175\nO 0 0 0.728\nO 0 0 -0.728\n"
      "H 0.52720715 -0.78902126 -0.89191175\n\n";
  writeFile(dir.file("own.gjf"), job + "RH1O2=R(1,2)\nF1(Frozen)=RH1O2-R(3,4)\n\n");
  const auto r =
      runKintrel({"own.gjf", "2-3=1.5", "1-2-3=105", "--gjf-out", "out.gjf"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = gjf::GJFParser::parse_file(dir.file("out.gjf"));
  std::string renumbered = r.out;
  renumbered.replace(renumbered.find("F1(Frozen)"), 2, "F2");
  EXPECT_EQ(out.extra_inputs, std::vector<std::string>{"RH1O2=R(1,2)\nF1(Frozen)=RH1O2-R(3,4)\n" +
                                                       withoutLastNewline(renumbered)});

  writeFile(dir.file("clash.gjf"), job + "RO2O3=R(2,3)\n\n");
  const auto clash = runKintrel({"clash.gjf", "1-2-3-4=60", "2-3=1.5", "--gjf-out", "clash_out.gjf",
                                 "--snippet-out", "s.txt"},
                                dir.path().string());
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.out, "");
  EXPECT_EQ(clash.err,
            "kintrel: --gjf-out: the job already defines RO2O3 as 'RO2O3=R(2,3)', and the scan "
            "block defines it as 'RO2O3=R(2,3)*0.529177210903'; rename or remove the job's line\n");
  EXPECT_FALSE(fs::exists(dir.file("clash_out.gjf")));
  EXPECT_FALSE(fs::exists(dir.file("s.txt")));
}

// The job freezes the bond the block would scan: refused before any output, whether or not
// an earlier scan is replaced; an atom held fixed on one side is a warning.
TEST(KintrelGjf, AJobThatFreezesTheScannedCoordinateIsRefused) {
  TempDir dir;
  const std::string head =
      "# opt=modredundant hf/3-21g\n\nfrozen\n\n0 1\nC 0 0 0\nO 2.5 0 0\nH 0 1.5 0\n\n";
  writeFile(dir.file("frozen.gjf"), head + "B 1 2 F\n\n");
  for (const bool replace : {false, true}) {
    std::vector<std::string> args = {"frozen.gjf", "1-2=1.4",       "--gjf-out",
                                     "out.gjf",    "--snippet-out", "s.txt"};
    if (replace) args.push_back("--replace-scan");
    const auto r = runKintrel(args, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "kintrel: --gjf-out: the job freezes bond 1-2, which the scan moves (line: B 1 2 "
              "F)\n");
    EXPECT_FALSE(fs::exists(dir.file("out.gjf")));
    EXPECT_FALSE(fs::exists(dir.file("s.txt")));
  }
  writeFile(dir.file("half.gjf"), head + "X 1 F\n\n");
  const auto r = runKintrel({"half.gjf", "1-2=1.4", "--gjf-out", "out.gjf"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "kintrel: warning: bond 1-2 has atoms held fixed (atom 1: line: X 1 F); only atom 2 "
            "can move\n");
}

// A job that already has a coordinate-modification section keeps one, in GIC form, and one
// opt keyword asking for it.
TEST(KintrelGjf, GjfOutJoinsTheJobsCoordinateSection) {
  TempDir dir;
  writeFile(dir.file("modred.gjf"),
            "%chk=modred.chk\n# Opt=(TS,ModRedundant) b3lyp/gen\n\nfrozen dihedral\n\n0 1\n"
            "C 0.0 0.0 0.0\nO 2.5 0.0 0.0\nH 0.0 1.5 0.0\nH 0.0 0.0 1.5\n\n"
            "D 2 1 3 4 F\nB 1 3 F\n\nC O H 0\n6-31G(d)\n****\n\n");
  const auto r = runKintrel({"modred.gjf", "1-2=1.4", "--gjf-out", "out.gjf"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("out.gjf")).substr(readFile(dir.file("out.gjf")).find("\n\nD(")),
            "\n\nD(2,1,3,4) Freeze\nR(1,3) "
            "Freeze\nRC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
            "\nC O H 0\n6-31G(d)\n****\n\n");
  const auto out = gjf::GJFParser::parse_file(dir.file("out.gjf"));
  EXPECT_EQ(out.control.route_section,
            (std::vector<std::string>{"#", "Opt=(TS,addgic)", "b3lyp/gen"}));
  EXPECT_EQ(out.control.checkpoint_file, std::optional<std::string>("modred.chk"));
}

TEST(KintrelGjf, GjfOutRefusesALineItCannotRewriteBeforeAnyOutput) {
  TempDir dir;
  writeFile(dir.file("scan.gjf"),
            "# opt=modredundant hf/3-21g\n\nscan\n\n0 1\nC 0 0 0\nO 2.5 0 0\nH 0 1.5 0\n"
            "H 0 0 1.5\n\nB 1 3 F\nD 2 1 3 4 S 36 10.0\n\n");
  const auto r = runKintrel({"scan.gjf", "1-2=1.4", "--show-table", "--snippet-out", "gic.txt",
                             "--debug", "--gjf-out", "out.gjf"},
                            dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kintrel: --gjf-out: cannot rewrite this coordinate modification line in GIC form, a "
            "scan (S) would scan a second coordinate: D 2 1 3 4 S 36 10.0\n");
  for (const char* name : {"gic.txt", "scan.kintrel.debug.xyz", "out.gjf"}) {
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  }
}

TEST(KintrelGjf, GjfOutRefusesAJobWithoutRouteBeforeAnyOutput) {
  // Read as a job of link 0 lines and no route; written with opt(addgic) as its route, it
  // would be a job without "#" that neither Gaussian nor kintrel reads.
  TempDir dir;
  writeFile(dir.file("noroute.gjf"), "%mem=1GB\n\nscan\n\n0 1\nN 0 0 0\nH 1.01 0 0\n\n");
  const auto r =
      runKintrel({"noroute.gjf", "1-2=1.2", "--snippet-out", "gic.txt", "--gjf-out", "out.gjf"},
                 dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kintrel: --gjf-out: the job has no route section (the line that starts with #) to "
            "add opt(addgic) to\n");
  for (const char* name : {"gic.txt", "out.gjf"}) {
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  }
  // Without --gjf-out the job's atoms are all kintrel needs.
  EXPECT_EQ(runKintrel({"noroute.gjf", "1-2=1.2"}, dir.path().string()).status, 0);
}

// Gaussian reads the coordinate modifications right after the molecule specification (or
// after the connectivity section under geom=connectivity), before basis-set and other input.
TEST(KintrelGjf, GjfOutPlacesTheBlockWhereGaussianReadsIt) {
  struct Case {
    const char* name;
    const char* route;
    std::vector<std::string> sections;
    std::size_t expectedIndex;
  };
  const std::string basis = "C O 0\n6-31G(d)\n****";
  const std::string bonds = " 1 2 1.0\n 2";
  const Case cases[] = {
      {"gen basis", "# b3lyp/gen", {basis}, 0},
      {"gen basis and ECP", "# b3lyp/genecp", {basis, "C 0\nlanl2dz"}, 0},
      {"connectivity", "# b3lyp/6-31g(d) geom=connectivity", {bonds}, 1},
      {"connect and basis", "# b3lyp/gen geom=(connect,nocrowd)", {bonds, basis}, 1},
      {"connectivity upper case", "# B3LYP/Gen Geom=Connectivity", {bonds, basis}, 1},
      {"no sections", "# b3lyp/6-31g(d)", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string text = std::string(c.route) + "\n\ntitle\n\n0 1\nC 0 0 0\nO 2.5 0 0\n";
    for (const auto& s : c.sections) text += "\n" + s + "\n";
    text += "\n";
    writeFile(dir.file("in.gjf"), text);
    const auto r = runKintrel({dir.file("in.gjf"), "1-2=1.4", "--gjf-out", dir.file("out.gjf")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = gjf::GJFParser::parse_file(dir.file("out.gjf"));
    std::vector<std::string> expected = c.sections;
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.expectedIndex),
                    "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903");
    EXPECT_EQ(out.extra_inputs, expected) << readFile(dir.file("out.gjf"));
    EXPECT_EQ(out.control.route_section.back(), "opt(addgic)");
    // Gaussian reads the last section up to a blank line too: the file ends with one,
    // whichever section comes last, and with no more than one.
    const std::string written = readFile(dir.file("out.gjf"));
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.substr(written.size() - 2), "\n\n") << written;
    EXPECT_NE(written[written.size() - 3], '\n') << written;
  }
}

// A file of several jobs is written whole: the block goes into the job --job names (the
// first by default), whose molecule the scan starts from; a later job that reads its geometry
// from the checkpoint file now starts where the scan ends, which a warning says.
TEST(KintrelGjf, MultiJobFileIsWrittenWholeWithTheBlockInItsJob) {
  TempDir dir;
  const std::string second =
      "%chk=small.chk\n# opt hf/3-21g\n\nsecond\n\n0 1\nC 0 0 0\nO 2.0 0 0\nH 0 1.2 0\n\n";
  const std::string third =
      "%chk=small.chk\n# freq hf/3-21g geom=check guess=read\n\nfrequencies\n\n0 1\n\n";
  const std::string path = dir.file("three.gjf");
  writeFile(path, std::string(kSmallJob) + "--Link1--\n" + second + "--Link1--\n" + third);
  const gjf::GJFMultiData in = gjf::GJFParser::parse_file_multi(path);
  struct Case {
    std::vector<std::string> job;
    std::size_t scanned;  // 0-based
    const char* step;     // from the structure the block was planned on: O at 2.5 or 2.0
  };
  const Case cases[] = {
      {{}, 0, "-0.11"}, {{"--job", "1"}, 0, "-0.11"}, {{"--job", "2"}, 1, "-0.06"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scanned);
    std::vector<std::string> args = {path, "1-2=1.4", "--gjf-out", dir.file("out.gjf")};
    args.insert(args.end(), c.job.begin(), c.job.end());
    const auto r = runKintrel(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "kintrel: warning: job 3 takes its geometry from the checkpoint file (geom=check), "
              "which the scan now leaves at its last point\n");
    EXPECT_NE(r.out.find(std::string("StepSize=") + c.step + ")"), std::string::npos) << r.out;
    const gjf::GJFMultiData out = gjf::GJFParser::parse_file_multi(dir.file("out.gjf"));
    ASSERT_EQ(out.jobs.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(out.jobs[j].title, in.jobs[j].title);
      EXPECT_EQ(out.jobs[j].geometry.atoms.size(), in.jobs[j].geometry.atoms.size());
      if (j == c.scanned) {
        EXPECT_EQ(out.jobs[j].extra_inputs, std::vector<std::string>{withoutLastNewline(r.out)});
      } else {
        EXPECT_EQ(out.jobs[j].control.route_section, in.jobs[j].control.route_section);
        EXPECT_EQ(out.jobs[j].extra_inputs, in.jobs[j].extra_inputs);
      }
    }
  }
  // A job outside the file, and a job whose molecule is in the checkpoint file.
  const std::pair<std::vector<std::string>, std::string> refusals[] = {
      {{"--job", "4"}, "kintrel: --job 4 out of range: " + path + " has 3 jobs\n"},
      {{"--job", "0"}, "kintrel: --job 0 out of range: " + path + " has 3 jobs\n"},
      {{"--job", "3"},
       "kintrel: The job in " + path +
           " takes its geometry from the checkpoint file (geom=check); kintrel needs "
           "coordinates: an XYZ file or a Gaussian output\n"},
  };
  for (const auto& [job, message] : refusals) {
    std::vector<std::string> args = {path, "1-2=1.4", "--gjf-out", dir.file("refused.gjf")};
    args.insert(args.end(), job.begin(), job.end());
    const auto r = runKintrel(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message);
    EXPECT_FALSE(fs::exists(dir.file("refused.gjf")));
  }
}

// A --gjf-out that cannot be created fails before anything is printed or written.
TEST(KintrelGjf, GjfOutThatCannotBeCreatedLeavesNothing) {
  TempDir dir;
  writeFile(dir.file("small.gjf"), kSmallJob);
  const auto r = runKintrel({"small.gjf", "1-2=1.4", "3-1", "--snippet-out", "gic.txt", "--debug",
                             "--gjf-out", "no/dir/out.gjf"},
                            dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kintrel: Cannot create file: no/dir/out.gjf\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"small.gjf"});
}

// ---- the usage examples, run as written on the shipped examples ----

struct ExampleDir {
  TempDir dir;
  ExampleDir() {
    for (const char* name : {"ts.gjf", "cluster.xyz", "hydrogen_peroxide.gjf"}) {
      writeFile(dir.file(name), readFile(vorm_test::sourcePath(std::string("examples/") + name)));
    }
  }
  vorm_test::RunResult run(const std::vector<std::string>& args) const {
    return runKintrel(args, dir.path().string());
  }
};

/// Frame count, atom count per frame and comment lines of a debug trajectory.
std::vector<std::string> frameComments(const std::string& text, std::size_t atoms) {
  const auto all = lines(text);
  std::vector<std::string> comments;
  for (std::size_t i = 0; i + 1 < all.size(); i += atoms + 2) {
    EXPECT_EQ(all[i], std::to_string(atoms));
    comments.push_back(all[i + 1]);
  }
  EXPECT_EQ(all.size() % (atoms + 2), 0u);
  return comments;
}

TEST(KintrelExamples, ExplicitTargetWithGjfOutAndDebug) {
  ExampleDir ex;
  const auto r = ex.run(
      {"ts.gjf", "4-58=1.2", "59-20", "--steps", "19", "--gjf-out", "ts_gic.gjf", "--debug"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string block =
      "RH4O58(NSteps=19,StepSize=-0.014612)=R(4,58)*0.529177210903\n"
      "RC59C20=R(59,20)*0.529177210903\n"
      "F1(Frozen)=(RH4O58-1.2)/0.277633-(RC59C20-1.52)/0.749911\n";
  EXPECT_EQ(r.out, block);

  const auto in = gjf::GJFParser::parse_file(ex.dir.file("ts.gjf"));
  const auto out = gjf::GJFParser::parse_file(ex.dir.file("ts_gic.gjf"));
  auto route = in.control.route_section;
  route.push_back("opt(addgic)");
  EXPECT_EQ(out.control.route_section, route);
  EXPECT_EQ(out.title, in.title);
  ASSERT_EQ(out.geometry.atoms.size(), in.geometry.atoms.size());
  for (std::size_t i = 0; i < in.geometry.atoms.size(); ++i) {
    EXPECT_EQ(out.geometry.atoms[i].atom_info.element, in.geometry.atoms[i].atom_info.element);
    EXPECT_NEAR(out.geometry.atoms[i].x, in.geometry.atoms[i].x, 1e-6);
    EXPECT_NEAR(out.geometry.atoms[i].y, in.geometry.atoms[i].y, 1e-6);
    EXPECT_NEAR(out.geometry.atoms[i].z, in.geometry.atoms[i].z, 1e-6);
  }
  EXPECT_EQ(out.extra_inputs, std::vector<std::string>{withoutLastNewline(block)});

  const auto comments = frameComments(readFile(ex.dir.file("ts.kintrel.debug.xyz")), 67);
  ASSERT_EQ(comments.size(), 20u);
  EXPECT_EQ(comments.front(),
            "Kintrel debug step=0/19 RH4O58=1.477633 RC59C20=2.269911 mode=direct-gic");
  EXPECT_EQ(comments.back(), "Kintrel debug step=19/19 RH4O58=1.2 RC59C20=1.52 mode=direct-gic");
}

TEST(KintrelExamples, MixedTargetsWithDebugXyz) {
  ExampleDir ex;
  const auto r = ex.run(
      {"cluster.xyz", "2-4=1.5", "6-7", "9-1=2.1", "--steps", "10", "--debug-xyz", "path.xyz"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "RH2O4(NSteps=10,StepSize=-0.041671)=R(2,4)*0.529177210903\n"
            "RH6O7=R(6,7)*0.529177210903\n"
            "F1(Frozen)=(RH2O4-1.5)/0.41671-(RH6O7-0.97)/0.94671\n"
            "RH9O1=R(9,1)*0.529177210903\n"
            "F2(Frozen)=(RH2O4-1.5)/0.41671-(RH9O1-2.1)/-0.183289\n");
  const auto comments = frameComments(readFile(ex.dir.file("path.xyz")), 9);
  ASSERT_EQ(comments.size(), 11u);
  EXPECT_EQ(comments.front(),
            "Kintrel debug step=0/10 RH2O4=1.91671 RH6O7=1.91671 RH9O1=1.916711 mode=direct-gic");
  EXPECT_EQ(comments.back(),
            "Kintrel debug step=10/10 RH2O4=1.5 RH6O7=0.97 RH9O1=2.1 mode=direct-gic");
}

// Bond 2-3 moves atom 2, from which bond 1-2 placed atom 1: atom 1 follows, so every frame
// shows both bonds at the lengths its comment line gives.
TEST(KintrelExamples, PreviewFramesAgreeWithTheirCommentLines) {
  TempDir dir;
  const auto r = runKintrel({vorm_test::sourcePath("examples/sn2_ts.xyz"), "1-2", "2-3=3.2",
                             "--steps", "4", "--debug-xyz", dir.file("p.xyz")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = lines(readFile(dir.file("p.xyz")));
  ASSERT_EQ(all.size(), 5u * 29u);
  for (std::size_t frame = 0; frame < 5; ++frame) {
    const std::size_t top = frame * 29;
    double x[3][3];
    for (std::size_t i = 0; i < 3; ++i) {
      std::istringstream(all[top + 2 + i].substr(all[top + 2 + i].find(' '))) >> x[i][0] >>
          x[i][1] >> x[i][2];
    }
    const auto gap = [&](int a, int b) {
      return std::hypot(x[a][0] - x[b][0], x[a][1] - x[b][1], x[a][2] - x[b][2]);
    };
    double cl = 0.0;
    double br = 0.0;
    const std::string& comment = all[top + 1];
    SCOPED_TRACE(comment);
    std::istringstream(comment.substr(comment.find("RCl1C2=") + 7)) >> cl;
    std::istringstream(comment.substr(comment.find("RC2Br3=") + 7)) >> br;
    EXPECT_NEAR(gap(0, 1), cl, 1e-6);
    EXPECT_NEAR(gap(1, 2), br, 1e-6);
  }
  EXPECT_EQ(all[4 * 29 + 1], "Kintrel debug step=4/4 RCl1C2=1.78 RC2Br3=3.2 mode=direct-gic");
}

// The torsion scan of docs/kintrel.md: the dihedral through the cis arrangement to -60 degrees, the
// O-O bond from 1.456 to 1.48 Angstrom. The dihedral steps -172.5 / 10 degrees and enters
// the frozen combination in radians: -60 deg is -1.0471976 rad, added; 172.5 deg is
// 3.0106930 rad. The bond, in Angstrom, changes by 0.024.
TEST(KintrelExamples, TorsionScanOfHydrogenPeroxide) {
  ExampleDir ex;
  const auto r = ex.run({"hydrogen_peroxide.gjf", "1-2-3-4=-60", "2-3=1.48", "--show-table",
                         "--gjf-out", "hooh_scan.gjf", "--debug-xyz", "hooh_scan.xyz"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string block =
      "DH1O2O3H4(NSteps=10,StepSize=-17.25)=D(1,2,3,4)\n"
      "RO2O3=R(2,3)*0.529177210903\n"
      "F1(Frozen)=(DH1O2O3H4+1.047198)/3.010693-(RO2O3-1.48)/-0.024\n";
  EXPECT_EQ(r.out,
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H1-O2-O3-H4 DH1O2O3H4     112.5     -           -60.0       explicit  -17.25    "
            "dihedral  degrees (step), radians (frozen) \n"
            "O2-O3       RO2O3         1.456     1.32        1.48        explicit  0.0024    "
            "bond      Angstrom  \n"
            "\n" +
                block);
  const auto out = gjf::GJFParser::parse_file(ex.dir.file("hooh_scan.gjf"));
  EXPECT_EQ(out.control.route_section,
            (std::vector<std::string>{"#p", "b3lyp/6-31g(d)", "opt(addgic)"}));
  EXPECT_EQ(out.extra_inputs, std::vector<std::string>{withoutLastNewline(block)});
  const auto comments = frameComments(readFile(ex.dir.file("hooh_scan.xyz")), 4);
  ASSERT_EQ(comments.size(), 11u);
  EXPECT_EQ(comments[0], "Kintrel debug step=0/10 DH1O2O3H4=112.5 RO2O3=1.456 mode=direct-gic");
  EXPECT_EQ(comments[6], "Kintrel debug step=6/10 DH1O2O3H4=9.0 RO2O3=1.4704 mode=direct-gic");
  EXPECT_EQ(comments[10], "Kintrel debug step=10/10 DH1O2O3H4=-60.0 RO2O3=1.48 mode=direct-gic");
}

TEST(KintrelExamples, AutomaticTargetsWithTable) {
  ExampleDir ex;
  const auto r = ex.run({"ts.gjf", "4-58", "59-20", "--steps", "10", "--show-table"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "# Kintrel bond table (primary index: 1)\n"
            "bond        var           current   equilibrium target      source    step      "
            "kind      units     \n"
            "H4-O58      RH4O58        1.477633  0.97        0.97        auto      -0.050763 "
            "bond      Angstrom  \n"
            "C59-C20     RC59C20       2.269911  1.52        1.52        auto      -0.074991 "
            "bond      Angstrom  \n"
            "\n"
            "RH4O58(NSteps=10,StepSize=-0.050763)=R(4,58)*0.529177210903\n"
            "RC59C20=R(59,20)*0.529177210903\n"
            "F1(Frozen)=(RH4O58-0.97)/0.507633-(RC59C20-1.52)/0.749911\n");
}

TEST(KintrelExamples, FourAtomExampleGivesTheWorkedBlock) {
  const auto r = runKintrel({vorm_test::sourcePath("examples/four_atoms.xyz"), "1-2=1.4", "3-4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "RC1O2(NSteps=10,StepSize=-0.11)=R(1,2)*0.529177210903\n"
            "RH3N4=R(3,4)*0.529177210903\n"
            "F1(Frozen)=(RC1O2-1.4)/1.1-(RH3N4-1.02)/2.478571\n");
}

TEST(KintrelExamples, EveryShippedStructureLoads) {
  for (const char* name :
       {"four_atoms.xyz", "sn2_ts.xyz", "cluster.xyz", "ts.gjf", "hydrogen_peroxide.gjf"}) {
    SCOPED_TRACE(name);
    const auto r = runKintrel({vorm_test::sourcePath(std::string("examples/") + name), "1-2=1.4"});
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// Real inputs of other people, each with a bond between its two closest heavy atoms: the
// tool either fails with one line before writing anything, or writes a copy that keeps
// everything of the job and adds the block.

/// Whether a label names hydrogen, a ghost or a dummy atom (letters before any digit,
/// "-" or "(", compared without case).
bool isLightOrGhost(const std::string& label) {
  std::string letters;
  for (char c : label) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return letters == "h" || letters == "bq" || letters == "x" || letters == "tv" || label == "1";
}

/// "a-b" for the closest pair of heavy atoms (any atoms when there are too few), "1-2"
/// when there is nothing to choose from.
template <class Atoms, class Label>
std::string closestPair(const Atoms& atoms, Label label) {
  double best = -1.0;
  std::string spec = "1-2";
  for (const bool heavyOnly : {true, false}) {
    for (std::size_t i = 0; i < atoms.size() && i < 3000; ++i) {
      for (std::size_t j = i + 1; j < atoms.size() && j < 3000; ++j) {
        if (heavyOnly && (isLightOrGhost(label(atoms[i])) || isLightOrGhost(label(atoms[j])))) {
          continue;
        }
        const double d =
            std::hypot(atoms[i].x - atoms[j].x, atoms[i].y - atoms[j].y, atoms[i].z - atoms[j].z);
        if (d > 0.3 && (best < 0 || d < best)) {
          best = d;
          spec = std::to_string(i + 1) + "-" + std::to_string(j + 1);
        }
      }
    }
    if (best >= 0) break;
  }
  return spec;
}

void expectOneLineFailureWithoutOutput(const vorm_test::RunResult& r, const TempDir& dir) {
  EXPECT_EQ(r.err.rfind("kintrel: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir.path() / "out.gjf"));
}

/// The control lines of a job text that start with "%", trimmed, in order: its link 0 lines
/// as written.
std::vector<std::string> linkZeroLinesOf(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : lines(vorm_test::withLfLineEnds(text))) {
    const std::string trimmed = gjf::GJFParser::trim(line);
    if (trimmed.empty() && !found.empty()) break;
    if (!trimmed.empty() && trimmed[0] == '#') break;
    if (!trimmed.empty() && trimmed[0] == '%') found.push_back(trimmed);
  }
  return found;
}

/// The first job of a text, as the parser reads it.
std::string firstJobOf(const std::string& text) {
  const auto pieces = gjf::GJFParser::split_by_link1(text);
  return pieces.empty() ? std::string() : pieces.front();
}

TEST(KintrelCorpus, GjfOutOnEveryCorpusFile) {
  const std::string corpus = vorm_test::corpusDir("gjf");
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int written = 0;
  int refused = 0;
  std::ostringstream refusals;
  for (const fs::path& file : files) {
    const std::string path = file.string();
    SCOPED_TRACE(path);
    std::optional<gjf::GJFData> in;
    try {
      in = gjf::GJFParser::parse_file(path);
    } catch (const gjf::GJFParseException&) {
    }
    const std::string spec =
        in ? closestPair(in->geometry.atoms,
                         [](const gjf::AtomCoord& a) { return a.atom_info.element; })
           : "1-2";
    TempDir dir;
    const auto r = runKintrel({path, spec, "--gjf-out", "out.gjf"}, dir.path().string());
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    if (r.status == 1) {
      ++refused;
      refusals << "[ refused  ] " << file.filename().string() << ": " << r.err;
      expectOneLineFailureWithoutOutput(r, dir);
      continue;
    }
    ++written;
    ASSERT_TRUE(in.has_value());
    const std::string text = readFile(dir.file("out.gjf"));
    // One line-end convention, and the blank line Gaussian reads the last section up to.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // Every link 0 line in its place and spelling: Gaussian deletes the files named before
    // %NoSave.
    EXPECT_EQ(linkZeroLinesOf(text), linkZeroLinesOf(firstJobOf(readFile(path))));

    const auto out = gjf::GJFParser::parse_string(text);
    const auto& a = in->control;
    const auto& b = out.control;
    EXPECT_EQ(b.link0_order, a.link0_order);
    EXPECT_EQ(b.checkpoint_file, a.checkpoint_file);
    EXPECT_EQ(b.oldchk_file, a.oldchk_file);
    EXPECT_EQ(b.rwf_file, a.rwf_file);
    EXPECT_EQ(b.mem, a.mem);
    EXPECT_EQ(b.nproc, a.nproc);
    EXPECT_EQ(b.cpu, a.cpu);
    EXPECT_EQ(b.other_link0_lines, a.other_link0_lines);
    // Every route word stays, but for the opt or geom word that took addgic and the job
    // types that cannot stand beside opt.
    std::vector<std::string> kept = a.route_section;
    (void)vorm::scan::remove_non_optimisation_job_types(kept);
    std::string route;
    for (const auto& word : b.route_section) route += word + " ";
    for (char& c : route) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(route.find("addgic") != std::string::npos ||
                route.find("readallgic") != std::string::npos)
        << route;
    for (const auto& word : kept) {
      std::string lower = word;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("opt") != std::string::npos || lower.find("geom") != std::string::npos ||
          lower.find("redundant") != std::string::npos ||
          lower.find("modred") != std::string::npos) {
        continue;
      }
      EXPECT_NE(std::find(b.route_section.begin(), b.route_section.end(), word),
                b.route_section.end())
          << word;
    }
    EXPECT_EQ(out.title, vorm_test::withLfLineEnds(in->title));
    EXPECT_EQ(out.geometry.charge, in->geometry.charge);
    EXPECT_EQ(out.geometry.spin, in->geometry.spin);
    EXPECT_EQ(out.geometry.oniom_charge_spin, in->geometry.oniom_charge_spin);
    ASSERT_EQ(out.geometry.atoms.size(), in->geometry.atoms.size());
    for (std::size_t i = 0; i < in->geometry.atoms.size(); ++i) {
      const auto& x = in->geometry.atoms[i];
      const auto& y = out.geometry.atoms[i];
      EXPECT_EQ(y.atom_info.element, x.atom_info.element) << i;
      EXPECT_EQ(y.atom_info.atom_type, x.atom_info.atom_type) << i;
      EXPECT_EQ(y.atom_info.params, x.atom_info.params) << i;
      EXPECT_EQ(y.freeze, x.freeze) << i;
      EXPECT_EQ(y.oniom_layer, x.oniom_layer) << i;
      EXPECT_EQ(y.oniom_link, x.oniom_link) << i;
      EXPECT_NEAR(y.x, x.x, 1e-6) << i;
      EXPECT_NEAR(y.y, x.y, 1e-6) << i;
      EXPECT_NEAR(y.z, x.z, 1e-6) << i;
    }
    // The block is a new section or joined the job's coordinate section; the others stay,
    // in order, as they were (connectivity included).
    ASSERT_GE(out.extra_inputs.size(), in->extra_inputs.size());
    ASSERT_LE(out.extra_inputs.size(), in->extra_inputs.size() + 1);
    std::size_t k = 0;
    std::size_t changed = 0;
    for (const auto& section : out.extra_inputs) {
      if (k < in->extra_inputs.size() &&
          section == vorm_test::withLfLineEnds(in->extra_inputs[k])) {
        ++k;
      } else {
        ++changed;
        EXPECT_NE(section.find("(NSteps=10,StepSize="), std::string::npos) << section;
        if (out.extra_inputs.size() == in->extra_inputs.size()) ++k;
      }
    }
    EXPECT_EQ(changed, 1u);
  }
  std::cout << refusals.str() << "[ corpus   ] " << files.size() << " inputs: " << written
            << " written with the block, " << refused << " refused with one line\n";
  RecordProperty("written", written);
  RecordProperty("refused", refused);
}

TEST(KintrelCorpus, EveryXyzCorpusFileGivesABlockOrOneLine) {
  const std::string corpus = vorm_test::corpusDir("xyz");
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  int accepted = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const auto parsed = vorm::xyz::parseFile(path);
    std::string spec = "1-2";
    if (parsed.is_valid() && !parsed.frames.empty()) {
      spec = closestPair(parsed.frames.front().geometry.getAtoms(),
                         [](const vorm::g16::log::Atom& a) { return a.symbol; });
    }
    TempDir dir;
    const auto r = runKintrel({path, spec, "--debug-xyz", "p.xyz"}, dir.path().string());
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    if (r.status == 0) {
      ++accepted;
      EXPECT_NE(r.out.find("(NSteps=10,StepSize="), std::string::npos) << r.out;
    } else {
      expectOneLineFailureWithoutOutput(r, dir);
      EXPECT_FALSE(fs::exists(dir.path() / "p.xyz"));
    }
  }
  RecordProperty("accepted", accepted);
}

}  // namespace

// A job as ASE writes it: a nuclear-property list with blanks, opt options a blank splits,
// IOp options after blanks, and two blank lines before a basis set, which Gaussian does not
// read then. The copy keeps all of it: one opt keyword with addgic, the list as written, the
// text after the end behind its two blank lines, and a warning that says where it is.
TEST(KintrelGjf, KeepsAnAseStyleJobWhole) {
  TempDir dir;
  writeFile(dir.file("ase.com"),
            "#P b3lyp/gen ! ASE formatted method and basis\nOpt(Tight MaxCyc=100)\n"
            "IOP(2/9=2000, 3/33=1)\n\nGaussian input prepared by ASE\n\n0 1\n"
            "H(Spin=1, ZEff=-1.0, Iso=2.014)        0.0000000000        0.0000000000        "
            "0.0000000000\nH                 0.0000000000        0.0000000000        "
            "0.9600000000\nO                 0.9300000000        0.0000000000       "
            "-0.2400000000\n\n\nH 0\nSTO-3G\n****\n\n\n");
  const auto r = runKintrel({"ase.com", "1-2=1.0", "--gjf-out", "out.gjf"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "kintrel: warning: line 13 of ase.com comes after two blank lines, which end the "
            "job: Gaussian does not read it\n");
  const std::string written = readFile(dir.file("out.gjf"));
  EXPECT_EQ(written.substr(0, written.find('\n')),
            "#P b3lyp/gen Opt(Tight MaxCyc=100,addgic) IOP(2/9=2000, 3/33=1) ");
  EXPECT_NE(written.find("\nH(Spin=1, ZEff=-1.0, Iso=2.014)  "), std::string::npos) << written;
  EXPECT_THAT(written, ::testing::EndsWith("=R(1,2)*0.529177210903\n\n\nH 0\nSTO-3G\n****\n\n"));
  const gjf::GJFData back = gjf::GJFParser::parse_file(dir.file("out.gjf"));
  EXPECT_EQ(back.geometry.atoms[0].atom_info.params.at("Iso"), "2.014");
  EXPECT_EQ(back.text_after_end, "H 0\nSTO-3G\n****\n");
}
