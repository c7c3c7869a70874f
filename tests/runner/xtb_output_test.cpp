// What xtb's output says about a run: its error blocks, their most specific cause, and which
// optimisations converged. The excerpts are xtb 6.5.1's, as it printed them.
#include "runner/detail/xtb_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace runner = vorm::runner;

const std::string kRule(72, '#');

TEST(XtbOutput, ReadsErrorBlocksAndTheirInnermostCause) {
  // A fatal error (exit status 1): the input line quoted after the causes.
  const std::string fatal = " * started run on 2026/12/13 at 11:18:17.303\n" + kRule +
                            "\n[ERROR] Program stopped due to fatal error\n"
                            "-2- reading geometry input 'ghost.xyz' failed\n"
                            "-1- Error: Cannot map symbol to atomic number\n"
                            " --> ghost.xyz:7:1-2\n  |\n7 | Bq    3.0 0.0 0.0\n"
                            "  | ^^ unknown element\n  |\n" +
                            kRule + "\n";
  // A mistake of the input (exit status 0): xtb drops the constraint and goes on.
  const std::string input = "constraining FC (au)   :  0.0500\n" + kRule +
                            "\n[ERROR] Please study the warnings concerning your input carefully\n"
                            "-3- userdata_rdblock: handler could not process input\n"
                            "-2- userdata_scan: Constraint '1' is not defined\n"
                            "-1- userdata_constr: Atomic index is out of bounds for distance "
                            "constraint\n" +
                            kRule + "\n\n  G F N 2 - x T B\n";
  // A failed optimisation xtb recovered from, at the end of a finished run.
  const std::string recovered = kRule +
                                "\n[WARNING] Runtime exception occurred\n"
                                "-6- xtb_geoopt: Trying to recover from failed geometry "
                                "optimization\n"
                                "-1- scf: Self consistent charge iterator did not converge\n" +
                                kRule + "\n";

  const auto blocks = runner::xtb_blocks(fatal + input + recovered);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].heading, "[ERROR] Program stopped due to fatal error");
  EXPECT_EQ(blocks[0].lines.size(), 7u);
  EXPECT_EQ(runner::xtb_cause(blocks[0]), "Error: Cannot map symbol to atomic number");
  EXPECT_FALSE(runner::is_recovered(blocks[0]));
  EXPECT_EQ(runner::xtb_cause(blocks[1]),
            "userdata_constr: Atomic index is out of bounds for distance constraint");
  EXPECT_FALSE(runner::is_recovered(blocks[1]));
  EXPECT_EQ(runner::xtb_cause(blocks[2]), "scf: Self consistent charge iterator did not converge");
  EXPECT_TRUE(runner::is_recovered(blocks[2]));
  EXPECT_TRUE(runner::is_failed_optimisation(blocks[2]));
  EXPECT_FALSE(runner::is_failed_optimisation(blocks[0]));
  EXPECT_FALSE(runner::is_new_topology_note(blocks[2]));

  // GFN-FF's note in a fresh directory, under the same heading: nothing failed.
  const auto note = runner::xtb_blocks(kRule +
                                       "\n[WARNING] Runtime exception occurred\n"
                                       "-1- gfnff_setup: Could not read topology file.\n" +
                                       kRule + "\n");
  ASSERT_EQ(note.size(), 1u);
  EXPECT_TRUE(runner::is_recovered(note[0]));
  EXPECT_FALSE(runner::is_failed_optimisation(note[0]));
  EXPECT_TRUE(runner::is_new_topology_note(note[0]));

  // Without a "-1-" line the last numbered one, without any the heading.
  EXPECT_EQ(runner::xtb_cause({"[ERROR] x", {"-3- outer", "-2- inner", "plain"}}), "inner");
  EXPECT_EQ(runner::xtb_cause({"[ERROR] Program stopped", {}}), "Program stopped");
  // Rows of other lengths and "#" lines are no block; a block cut off at the end still is.
  EXPECT_TRUE(runner::xtb_blocks("####\n# comment\n" + std::string(71, '#') + "\n").empty());
  EXPECT_EQ(runner::xtb_blocks(kRule + "\n[ERROR] cut\n-1- here").size(), 1u);
}

TEST(XtbOutput, TellsWhichOptimisationsConverged) {
  // A verbose run: the optimisation before the scan, then one per point; the second point's
  // SCF broke down and printed neither line.
  const std::string output =
      "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 3 ITERATIONS ***\n final structure:\n"
      "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 1 ITERATIONS ***\n final structure:\n"
      " ... step lines ...\n final structure:\n"
      "   *** FAILED TO CONVERGE GEOMETRY OPTIMIZATION IN 1 ITERATIONS ***\n final structure:\n"
      "   *** GEOMETRY OPTIMIZATION CONVERGED AFTER 9 ITERATIONS ***\n final structure:\n";
  EXPECT_EQ(runner::xtb_optimisations(output), (std::vector<bool>{true, true, false, false, true}));
  EXPECT_TRUE(runner::xtb_optimisations("normal output\n").empty());
}

TEST(XtbOutput, CountsWholeFramesAndFindsTheLastLine) {
  const std::string frame = "2\n energy: -1.1 xtb: 6.5.1 (unknown)\nH 0 0 0\nH 0 0 0.7\n";
  EXPECT_EQ(runner::whole_frames("", 2), 0u);
  EXPECT_EQ(runner::whole_frames(frame, 2), 1u);
  EXPECT_EQ(runner::whole_frames(frame + frame + "2\n energy:", 2), 2u);
  EXPECT_EQ(runner::last_line("one\n  two  \n\n \n"), "two");
  EXPECT_EQ(runner::last_line(""), "");
}

TEST(XtbOutput, ReadsEachFrameOfTheTrajectoryOnItsOwn) {
  const std::string frame =
      "2\n energy: -1.1 gnorm: 0.0004 xtb: 6.6.1 (8d0f1dd)\nH 0 0 0\nH 0 0 0.7\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> damage;  // of each frame read
    std::vector<std::size_t> lines;   // of each frame read
  };
  const Case cases[] = {
      {"whole", frame + frame, {"", ""}, {1, 5}},
      {"no energy",
       "2\n energy: none\nH 0 0 0\nH 0 0 0.7\n" + frame,
       {"has no energy", ""},
       {1, 5}},
      {"another count",
       "3\n energy: -1.1\nH 0 0 0\nH 0 0 0.7\nH 0 0 1.4\n" + frame,
       {"has 3 atoms, the structure 2", ""},
       {1, 6}},
      {"an atom line cut",
       "2\n energy: -1.1\nH 0 0 0\nH 0 0\n" + frame,
       {"has its atom line 2 cut", ""},
       {1, 5}},
      {"a number that is none",
       "2\n energy: -1.1\nH 0 0 0\nH 0 0 nan\n" + frame,
       {"has its atom line 2 cut", ""},
       {1, 5}},
      // An atom line lost: the next frame's count line is no atom line, and is read as one.
      {"an atom line lost",
       "2\n energy: -1.1\nH 0 0 0\n" + frame,
       {"has its atom line 2 cut", ""},
       {1, 4}},
      {"lines between frames", frame + "garbage\n\n" + frame, {"", ""}, {1, 7}},
      {"cut short", frame + "2\n energy: -1.1\nH 0 0 0\n", {"", "is cut short"}, {1, 5}},
      {"nothing", "no frames here\n", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<runner::XtbFrame> frames = runner::xtb_trajectory(c.text, 2);
    std::vector<std::string> damage;
    std::vector<std::size_t> lines;
    for (const auto& f : frames) {
      damage.push_back(f.damage);
      lines.push_back(f.line);
      EXPECT_EQ(f.atoms.size(), f.damage.empty() ? 2u : 0u);
    }
    EXPECT_EQ(damage, c.damage);
    EXPECT_EQ(lines, c.lines);
    if (!frames.empty() && frames.back().damage.empty()) {
      EXPECT_EQ(frames.back().energy, -1.1);
      EXPECT_EQ(frames.back().atoms[1].symbol, "H");
      EXPECT_EQ(frames.back().atoms[1].z, 0.7);
    }
  }
}

}  // namespace
