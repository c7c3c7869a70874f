// The output reader on every real Gaussian output of the shared corpus, against what cclib
// reads from them: the figures of CCLIB_FIGURES.tsv, and the last geometry that cclib gives
// when Debian's python3-cclib is there. Skipped when the corpus is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "g16/log/log_reader.hpp"
#include "support/test_support.hpp"

namespace lg = vorm::g16::log;
namespace fs = std::filesystem;

namespace {

// cclib 1.6.2 converts Hartree to eV with this factor (its utils.convertor), so dividing by it
// gives back the printed Hartree value; the CODATA 2018 factor 27.211386245988 would leave an
// error of up to 4.4e-8 of the energy, 3e-5 Hartree for these molecules.
constexpr double kEvPerHartree = 27.21138505;

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

/// The corpus outputs: every file but the figures and the notes about them.
std::vector<fs::path> corpusOutputs(const std::string& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "CCLIB_FIGURES.tsv" && name != "SOURCE.md") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// What the tests compare, taken over all jobs of a file as cclib does.
struct Read {
  std::size_t atoms = 0;
  std::size_t geometries = 0;
  double last_scf = std::nan("");
  bool optimisation_done = false;
  const lg::LogFrame* last = nullptr;
};

/// `data` must outlive the result, which points at its last frame.
Read summarise(const lg::LogData& data) {
  Read r;
  for (const auto& job : data.jobs) {
    if (job.frames.empty()) continue;
    r.atoms = job.elements.size();
    r.geometries += job.frames.size();
    r.last = &job.frames.back();
    for (const auto& f : job.frames) {
      if (!std::isnan(f.scf_energy)) r.last_scf = f.scf_energy;
      r.optimisation_done = r.optimisation_done || f.optimization_completed;
    }
  }
  return r;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

TEST(LogCorpus, MatchesTheFiguresCclibReads) {
  const std::string dir = vorm_test::corpusDir("g16_log");
  if (dir.empty()) GTEST_SKIP() << "no corpus at " << VORM_SHARED_DIR;
  std::ifstream tsv(dir + "/CCLIB_FIGURES.tsv");
  ASSERT_TRUE(tsv) << "CCLIB_FIGURES.tsv missing";
  std::string line;
  std::getline(tsv, line);
  ASSERT_EQ(line.rfind("file\tnatom\tgeometries\tscf_energies\tlast_scf_energy_eV", 0), 0u);
  std::map<std::string, std::vector<std::string>> figures;
  while (std::getline(tsv, line)) {
    if (!line.empty()) figures[splitTabs(line)[0]] = splitTabs(line);
  }

  std::size_t checked = 0;
  for (const auto& path : corpusOutputs(dir)) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(figures.count(name), 1u) << "no figures for this file";
    const auto& f = figures[name];
    const Read r = summarise(lg::parse_log_file(path.string()));
    // cclib counts every printed geometry but the copy printed after an optimisation
    // finished, which the reader does not count either.
    EXPECT_EQ(r.atoms, std::stoul(f[1]));
    EXPECT_EQ(r.geometries, std::stoul(f[2]));
    EXPECT_NEAR(r.last_scf, std::stod(f[4]) / kEvPerHartree, 1e-6);
    EXPECT_EQ(r.optimisation_done, f.size() > 6 && f[6] == "True");
    ++checked;
  }
  EXPECT_EQ(checked, figures.size());
}

TEST(LogCorpus, LastGeometryHasCclibsInteratomicDistances) {
  const std::string dir = vorm_test::corpusDir("g16_log");
  if (dir.empty()) GTEST_SKIP() << "no corpus at " << VORM_SHARED_DIR;
  const std::string python = "/usr/bin/python3";
  if (vorm_test::runProgram(python, {"-c", "import cclib"}).status != 0) {
    GTEST_SKIP() << "cclib is not installed for " << python << " (Debian package python3-cclib)";
  }
  const auto files = corpusOutputs(dir);
  std::vector<std::string> args = {vorm_test::sourcePath("tests/g16/log/cclib_last_geometry.py")};
  for (const auto& path : files) args.push_back(path.string());
  const auto run = vorm_test::runProgram(python, args);
  ASSERT_EQ(run.status, 0) << run.err;

  std::stringstream out(run.out);
  std::string line;
  std::size_t checked = 0;
  while (std::getline(out, line)) {
    const auto f = splitTabs(line);
    SCOPED_TRACE(f[0]);
    const std::size_t atoms = std::stoul(f[1]);
    ASSERT_EQ(f.size(), 4 + 3 * atoms);
    std::vector<std::array<double, 3>> reference(atoms);
    for (std::size_t i = 0; i < atoms; ++i) {
      for (std::size_t k = 0; k < 3; ++k) reference[i][k] = std::stod(f[4 + 3 * i + k]);
    }
    const auto data = lg::parse_log_file(dir + "/" + f[0]);
    const Read r = summarise(data);
    ASSERT_NE(r.last, nullptr);
    ASSERT_EQ(r.last->positions.size(), atoms);
    EXPECT_EQ(r.geometries, std::stoul(f[2]));
    EXPECT_NEAR(r.last_scf, std::stod(f[3]) / kEvPerHartree, 1e-6);
    // cclib takes the standard orientation, the reader the input orientation: the same
    // molecule turned, so the distances agree up to the printed digits.
    double worst = 0;
    for (std::size_t i = 0; i < atoms; ++i) {
      for (std::size_t j = i + 1; j < atoms; ++j) {
        const double ours = distance(r.last->positions[i], r.last->positions[j]);
        worst = std::max(worst, std::fabs(ours - distance(reference[i], reference[j])));
      }
    }
    EXPECT_LE(worst, 1e-5);
    ++checked;
  }
  EXPECT_EQ(checked, files.size());
}

// The energy at each level the reader knows, on the corpus files that have it (the table of
// docs/library.md): the value Gaussian prints for the level, never one printed on the way.
TEST(LogCorpus, GivesTheEnergyOfTheJobsLevel) {
  const std::string dir = vorm_test::corpusDir("g16_log");
  if (dir.empty()) GTEST_SKIP() << "no corpus at " << VORM_SHARED_DIR;
  struct Case {
    const char* file;
    double energy;
  };
  const Case cases[] = {
      {"basicGaussian09__water_mp2.log", -75.002282127785},  // EUMP2
      {"basicGaussian16__water_mp2.log", -75.002282127454},
      {"basicGaussian09__water_mp3.log", -75.012800931},  // EUMP3
      {"basicGaussian16__water_mp3.log", -75.012800931},
      {"basicGaussian09__water_mp4sdq.log", -75.016013656},  // UMP4(SDQ)
      {"basicGaussian16__water_mp4sdq.log", -75.016013656},
      {"basicGaussian16__water_mp4.log", -75.016068053},  // UMP4(SDTQ)
      {"basicGaussian09__water_mp5.log", -75.017172935},  // MP5
      {"basicGaussian16__water_mp5.log", -75.017172934},
      {"basicGaussian09__water_ccd.log", -75.017378004},  // the last E(CORR)
      {"basicGaussian16__water_ccd.log", -75.017378003},
      {"basicGaussian09__water_ccsd.log", -75.01768364},
      {"basicGaussian16__water_ccsd.log", -75.017683639},
      {"basicGaussian09__water_ccsdt.log", -75.017760423},  // CCSD(T)
      {"basicGaussian16__water_ccsdt.log", -75.017760422},
      {"basicGaussian16__water_cis.log", -74.5903204949},   // E(CIS/TDA) of the root
      {"basicGaussian09__water_cisd.log", -74.6308293247},  // its E(CIS(D)), not E(CIS)
      {"basicGaussian16__water_cisd.log", -74.6308293204},
      {"basicGaussian09__CO_TD_delta.log", -113.005398874},  // E(TD-HF/TD-DFT)
      {"basicGaussian16__CO_TD_delta.log", -113.005398103},
      {"basicGaussian16__dvb_td.out", -382.112205281},
      {"basicGaussian16__dvb_eomccsd.log", -380.388940686},  // E(EOM-CCSD)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto data = lg::parse_log_file(dir + "/" + c.file);
    const Read r = summarise(data);
    ASSERT_NE(r.last, nullptr);
    EXPECT_EQ(r.last->energy, c.energy);
  }
}
