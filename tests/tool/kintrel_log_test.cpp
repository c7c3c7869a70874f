// kintrel started from a Gaussian output or from one frame of a trajectory: the real binary,
// its block, the job --gjf-out rebuilds from the output, and its messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace gjf = vorm::g16::gjf;
using vorm_test::runKintrel;
using vorm_test::sourcePath;
using vorm_test::TempDir;

const std::string kWaterOpt = sourcePath("tests/fixtures/g16_log/water_opt.log");
const std::string kRelaxed = sourcePath("tests/fixtures/g16_log/water_scan_relaxed.log");
const std::string kUnrelaxed = sourcePath("tests/fixtures/g16_log/h2o2_scan_unrelaxed.log");
const std::string kOniom = sourcePath("tests/fixtures/g16_log/methanol_oniom.log");
const std::string kTrajectory = sourcePath("tests/fixtures/tool/hcn_opt_trajectory.xyz");

}  // namespace

TEST(KintrelFromOutput, StartsFromTheLastGeometryOrTheOneAsked) {
  struct Case {
    std::vector<std::string> frame;
    const char* block;
  };
  // O-H of the optimised geometry: hypot(0.759342, 0.122031 + 0.488126) = 0.974111, a tenth
  // of the way to 1.0 is 0.0025889 Angstrom; the first geometry's O-H is
  // hypot(0.763239, 0.119262 + 0.477047) = 0.968565, a tenth of its way 0.0031435.
  const Case cases[] = {
      {{}, "RO1H2(NSteps=10,StepSize=0.002589)=R(1,2)*0.529177210903\n"},
      {{"--frame", "-1"}, "RO1H2(NSteps=10,StepSize=0.002589)=R(1,2)*0.529177210903\n"},
      {{"--frame", "3"}, "RO1H2(NSteps=10,StepSize=0.002589)=R(1,2)*0.529177210903\n"},
      {{"--frame", "1"}, "RO1H2(NSteps=10,StepSize=0.003143)=R(1,2)*0.529177210903\n"},
      {{"--frame", "-3"}, "RO1H2(NSteps=10,StepSize=0.003143)=R(1,2)*0.529177210903\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame.empty() ? "default" : c.frame[1]);
    std::vector<std::string> args = {kWaterOpt, "1-2=1.0"};
    args.insert(args.end(), c.frame.begin(), c.frame.end());
    const auto run = runKintrel(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.block);
    EXPECT_EQ(run.err, "");
  }
}

TEST(KintrelFromOutput, WarnsThatACompressedOutputWasCutShort) {
  // Its last geometry is the last one before the cut, not the one the job ended with; the
  // block is written all the same.
  TempDir dir;
  const std::string gz = vorm_test::readFile(kWaterOpt + ".gz");
  vorm_test::writeFile(dir.file("cut.log.gz"), gz.substr(0, gz.size() * 6 / 10));
  // The same bytes under a name that does not say what they are.
  vorm_test::writeFile(dir.file("cut.data"), gz.substr(0, gz.size() * 6 / 10));
  vorm_test::writeFile(dir.file("whole.log.gz"), gz);
  const struct {
    const char* name;
    const char* err;
  } cases[] = {
      {"cut.log.gz",
       "kintrel: warning: cut.log.gz is a gzip file cut short: only its first 4223 bytes of "
       "text could be read\n"},
      {"cut.data",
       "kintrel: warning: cut.data is a gzip file cut short: only its first 4223 bytes of text "
       "could be read\n"},
      {"whole.log.gz", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runKintrel({c.name, "1-2=1.0"}, dir.path().string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out.rfind("RO1H2(NSteps=10,", 0), 0u) << run.out;
  }
}

TEST(KintrelFromOutput, GjfOutRebuildsTheJobAroundTheChosenGeometry) {
  TempDir dir;
  const auto run = runKintrel({kWaterOpt, "1-2=1.0", "--frame", "1", "--gjf-out", "restart.gjf"},
                              dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto job = gjf::GJFParser::parse_file(dir.file("restart.gjf"));
  // The new job writes a checkpoint of its own and reads the finished job's orbitals.
  EXPECT_EQ(job.control.checkpoint_file, "restart.chk");
  EXPECT_EQ(job.control.oldchk_file, "water_opt.chk");
  EXPECT_EQ(job.control.mem, "1GB");
  EXPECT_EQ(job.control.nproc, 4);
  EXPECT_EQ(job.control.route_section,
            (std::vector<std::string>{"#p", "opt=(calcfc,maxcycles=50,addgic)", "b3lyp/6-31g(d)",
                                      "empiricaldispersion=gd3bj", "scrf=(smd,solvent=water)",
                                      "guess=read"}));
  EXPECT_EQ(job.title, "water optimisation");
  EXPECT_EQ(job.geometry.charge, 0);
  EXPECT_EQ(job.geometry.spin, 1);
  ASSERT_EQ(job.geometry.atoms.size(), 3u);
  const double first[3][3] = {
      {0.0, 0.0, 0.119262}, {0.0, 0.763239, -0.477047}, {0.0, -0.763239, -0.477047}};
  const char* const elements[] = {"O", "H", "H"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(job.geometry.atoms[i].atom_info.element, elements[i]);
    EXPECT_DOUBLE_EQ(job.geometry.atoms[i].x, first[i][0]);
    EXPECT_DOUBLE_EQ(job.geometry.atoms[i].y, first[i][1]);
    EXPECT_DOUBLE_EQ(job.geometry.atoms[i].z, first[i][2]);
  }
  ASSERT_EQ(job.extra_inputs.size(), 1u);
  EXPECT_EQ(job.extra_inputs[0], "RO1H2(NSteps=10,StepSize=0.003143)=R(1,2)*0.529177210903");
}

TEST(KintrelFromOutput, ScanOutputsGetTheirRouteReadiedForTheBlock) {
  TempDir dir;
  // The relaxed scan's ModRedundant becomes addgic where it stands.
  const auto relaxed =
      runKintrel({kRelaxed, "1-3=1.1", "--gjf-out", "again.gjf"}, dir.path().string());
  ASSERT_EQ(relaxed.status, 0) << relaxed.err;
  // Its S line is not carried into the new job, as a template's is not.
  EXPECT_EQ(relaxed.err,
            "kintrel: warning: the output's coordinate modifications "
            "(opt=(modredundant,maxcycles=3)) are left out of the new job\n");
  const auto job = gjf::GJFParser::parse_file(dir.file("again.gjf"));
  EXPECT_EQ(job.control.route_section, (std::vector<std::string>{"#p", "opt=(addgic,maxcycles=3)",
                                                                 "hf/sto-3g", "guess=read"}));
  EXPECT_EQ(job.title, "water O-H scan");
  // The unrelaxed scan's Scan keyword leaves the route of the job written, with a warning;
  // without --gjf-out its route is nobody's concern.
  const auto plain = runKintrel({kUnrelaxed, "1-2=1.5"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  const auto written =
      runKintrel({kUnrelaxed, "1-2=1.5", "--gjf-out", "u.gjf"}, dir.path().string());
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.err, "kintrel: warning: scan cannot stand beside opt and leaves the route\n");
  EXPECT_EQ(gjf::GJFParser::parse_file(dir.file("u.gjf")).control.route_section[1], "hf/sto-3g");
}

// A route given on lines that each start with "#" is echoed as one line with them: each "#"
// opens a line, and the word after it is a keyword as any other.
TEST(KintrelFromOutput, ARouteOfSeveralHashLinesIsReadWordByWord) {
  TempDir dir;
  const std::string output = vorm_test::readFile(kWaterOpt);
  const std::string route =
      " #p opt=(calcfc,maxcycles=50) b3lyp/6-31g(d) empiricaldispersion=gd3bj sc\n"
      " rf=(smd,solvent=water)\n";
  ASSERT_NE(output.find(route), std::string::npos);
  const struct {
    const char* echoed;
    const char* warning;
    std::vector<std::string> written;
  } cases[] = {
      // Gaussian ran this one as a single point.
      {" #p gfinput iop(6/7=3) #HF/6-31G* pop=full density nosym #SP\n",
       "kintrel: warning: SP cannot stand beside opt and leaves the route\n",
       {"#p", "gfinput", "iop(6/7=3)", "#HF/6-31G*", "pop=full", "density", "nosym", "guess=read",
        "opt(addgic)"}},
      {" #p HF/6-31G* #opt=tight\n", "", {"#p", "HF/6-31G*", "#opt=(tight,addgic)", "guess=read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.echoed);
    std::string text = output;
    text.replace(text.find(route), route.size(), c.echoed);
    vorm_test::writeFile(dir.file("lines.log"), text);
    const auto run =
        runKintrel({"lines.log", "1-2=1.0", "--gjf-out", "o.gjf"}, dir.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.warning);
    EXPECT_EQ(gjf::GJFParser::parse_file(dir.file("o.gjf")).control.route_section, c.written);
  }
}

// An output does not echo the input sections its route reads (basis sets, point charges, the
// connectivity, ...): without the job's input the copy would be written without them.
TEST(KintrelFromOutput, SectionsTheOutputDoesNotGiveComeFromTheTemplate) {
  TempDir dir;
  const std::string output = vorm_test::readFile(kWaterOpt);
  const std::string route = " #p opt=(calcfc,maxcycles=50) b3lyp/6-31g(d)";
  ASSERT_NE(output.find(route), std::string::npos);
  std::string gen = output;
  gen.replace(gen.find(route), route.size(), " #p opt=(calcfc,maxcycles=50) b3lyp/Gen pseudo=read");
  vorm_test::writeFile(dir.file("gen.log"), gen);
  const auto refused =
      runKintrel({"gen.log", "1-2=1.0", "--gjf-out", "o.gjf"}, dir.path().string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "kintrel: The route reads input sections that its output does not give (Gen, "
            "pseudo=read); give the job's input with --template\n");
  EXPECT_FALSE(fs::exists(dir.file("o.gjf")));

  // The job's input gives link 0 lines, route, sections and labels; the output the geometry.
  vorm_test::writeFile(dir.file("input.gjf"),
                       "%chk=water_opt.chk\n#p opt=modredundant b3lyp/Gen pseudo=read\n\nwater\n\n"
                       "0 1\nO(Iso=18) 0 0 0\nH 0 0.8 -0.5\nH 0 -0.8 -0.5\n\nB 1 2 F\n\n"
                       "O H 0\ndef2SVP\n****\n\nO 0\nLANL2DZ\n\n");
  const auto run = runKintrel(
      {"gen.log", "1-2=1.0", "--gjf-out", "o.gjf", "--template", "input.gjf"}, dir.path().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "kintrel: warning: the template's coordinate modifications (1 line) are left out of "
            "the new job\n");
  const auto job = gjf::GJFParser::parse_file(dir.file("o.gjf"));
  EXPECT_EQ(job.control.checkpoint_file, "o.chk");
  EXPECT_EQ(job.control.oldchk_file, "water_opt.chk");
  EXPECT_EQ(job.control.route_section, (std::vector<std::string>{"#p", "opt(addgic)", "b3lyp/Gen",
                                                                 "pseudo=read", "guess=read"}));
  EXPECT_EQ(job.title, "water optimisation");
  ASSERT_EQ(job.geometry.atoms.size(), 3u);
  EXPECT_EQ(job.geometry.atoms[0].atom_info.params.at("Iso"), "18");
  EXPECT_DOUBLE_EQ(job.geometry.atoms[0].z, 0.122031);  // the output's last geometry
  // The template's coordinate modifications go; the block takes their place before the basis.
  ASSERT_EQ(job.extra_inputs.size(), 3u);
  EXPECT_EQ(job.extra_inputs[0], "RO1H2(NSteps=10,StepSize=0.002589)=R(1,2)*0.529177210903");
  EXPECT_EQ(job.extra_inputs[1], "O H 0\ndef2SVP\n****");
  EXPECT_EQ(job.extra_inputs[2], "O 0\nLANL2DZ");

  // ONIOM layers come from the template too.
  vorm_test::writeFile(dir.file("oniom.gjf"),
                       "#p oniom(b3lyp/6-31g(d):pm6) opt\n\nmethanol\n\n0 1 0 1 0 1\n"
                       "C 0.0 0.0 0.0 H\nO 0.0 0.0 1.4 H\nH 1.0 0.0 0.0 L\nH 0.0 1.0 0.0 L\n"
                       "H 0.0 -1.0 0.0 L\nH 0.0 0.0 2.4 L\n\n");
  const auto oniom = runKintrel(
      {kOniom, "1-2=1.3", "--gjf-out", "m.gjf", "--template", "oniom.gjf"}, dir.path().string());
  ASSERT_EQ(oniom.status, 0) << oniom.err;
  const auto layered = gjf::GJFParser::parse_file(dir.file("m.gjf"));
  ASSERT_EQ(layered.geometry.atoms.size(), 6u);
  EXPECT_EQ(layered.geometry.atoms[0].oniom_layer, "H");
  EXPECT_EQ(layered.geometry.atoms[5].oniom_layer, "L");
  EXPECT_DOUBLE_EQ(layered.geometry.atoms[1].y, -0.756);
  // A template of another molecule is refused.
  const auto other = runKintrel(
      {kOniom, "1-2=1.3", "--gjf-out", "x.gjf", "--template", "input.gjf"}, dir.path().string());
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, "kintrel: The template has 3 atoms, the output 6\n");
  EXPECT_FALSE(fs::exists(dir.file("x.gjf")));
}

TEST(KintrelFromOutput, TakesTheAskedFrameOfATrajectory) {
  const auto run = runKintrel({kTrajectory, "2-1=1.0", "--frame", "2", "--show-table"});
  ASSERT_EQ(run.status, 0) << run.err;
  // C-H of frame 2 is 1.12 Angstrom; the first frame's would be 1.2.
  EXPECT_THAT(run.out, ::testing::HasSubstr("C2-H1       RC2H1         1.12      "));
  const auto first = runKintrel({kTrajectory, "2-1=1.0", "--show-table"});
  EXPECT_THAT(first.out, ::testing::HasSubstr("C2-H1       RC2H1         1.2       "));
}

TEST(KintrelFromOutput, RefusesWhatItCannotDoWithOneLine) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{kWaterOpt, "1-2", "--frame", "x"}, "Invalid value for --frame: 'x' (expected an integer)"},
      {{kWaterOpt, "1-2", "--frame", "2.5"},
       "Invalid value for --frame: '2.5' (expected an integer)"},
      {{kWaterOpt, "1-2", "--frame"}, "Missing value for option --frame"},
      {{kWaterOpt, "1-2", "--frame", "4"},
       "--frame 4 out of range: " + kWaterOpt + " has 3 geometries"},
      {{kTrajectory, "1-2", "--frame", "0"},
       "--frame 0 out of range: " + kTrajectory + " has 3 frames"},
      {{kOniom, "1-2", "--gjf-out", "o.gjf"},
       "The job has 3 charge and multiplicity pairs (ONIOM layers or fragments), which its "
       "output does not give per atom; give the job's input with --template"},
      {{kTrajectory, "1-2", "--gjf-out", "o.gjf"},
       "--gjf-out requires GJF/COM input or a Gaussian output"},
      {{kWaterOpt, "1-2", "--template", "t.gjf"},
       "--template is used only with --gjf-out from a Gaussian output"},
      {{kTrajectory, "1-2", "--gjf-out", "o.gjf", "--template", "t.gjf"},
       "--gjf-out requires GJF/COM input or a Gaussian output"},
      // The finished job's checkpoint file is never the new job's.
      {{kWaterOpt, "1-2", "--gjf-out", "o.gjf", "--template", "missing.gjf"},
       "GJF Parse Error: Cannot open file: missing.gjf"},
      {{kWaterOpt, "1-2", "--gjf-out", "sub/water_opt.gjf"},
       "The new job's checkpoint file water_opt.chk is the finished job's "
       "(%chk=water_opt.chk); give the new job another name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto run = runKintrel(c.args, dir.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kintrel: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir.file("o.gjf")));
  }
}
