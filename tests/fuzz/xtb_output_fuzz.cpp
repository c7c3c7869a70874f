// The preview's readers of what xtb leaves: its standard output (error blocks, their causes,
// which optimisations converged, the last line) and its scan trajectory (whole frames so far,
// the frames read one by one, and read as XYZ). The input is the output, then, after a line
// "====", the trajectory. None of them throws or reads past its text; what they give is
// consistent with the text: a frame that reads has its atoms and a finite energy, one that
// does not has none and says why, and frames are in line order.
#include <cmath>  // for std::isfinite
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/detail/xtb_output.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "xyz/xyz_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n====\n");
  const std::string_view output = input.substr(0, split);
  const std::string_view trajectory =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 6);

  for (const vorm::runner::XtbBlock& block : vorm::runner::xtb_blocks(output)) {
    (void)vorm::runner::is_recovered(block);
    (void)vorm::runner::is_failed_optimisation(block);
    (void)vorm::runner::is_new_topology_note(block);
    const std::string cause = vorm::runner::xtb_cause(block);
    if (cause.find('\n') != std::string::npos) vorm_fuzz::finding("a cause of two lines", cause);
  }
  (void)vorm::runner::xtb_optimisations(output);
  const std::string last = vorm::runner::last_line(output);
  if (last.find('\n') != std::string::npos) vorm_fuzz::finding("a last line of two lines");
  if (output.find(last) == std::string_view::npos) {
    vorm_fuzz::finding("a last line that is not in the output", last);
  }

  std::size_t lines = 0;
  for (const char c : trajectory) lines += c == '\n';
  for (const std::size_t atoms : {std::size_t{1}, std::size_t{3}, std::size_t{20}}) {
    if (vorm::runner::whole_frames(trajectory, atoms) * (atoms + 2) > lines) {
      vorm_fuzz::finding("more whole frames than the lines hold");
    }
  }
  for (const std::size_t atoms : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    std::size_t previous = 0;
    for (const vorm::runner::XtbFrame& frame : vorm::runner::xtb_trajectory(trajectory, atoms)) {
      if (frame.line <= previous || frame.line > lines + 1) {
        vorm_fuzz::finding("a frame out of its text's lines");
      }
      previous = frame.line;
      if (frame.damage.empty() ? frame.atoms.size() != atoms || !std::isfinite(frame.energy)
                               : !frame.atoms.empty()) {
        vorm_fuzz::finding("a frame that reads without its atoms, or one with them that does not");
      }
    }
  }
  const vorm::xyz::ParseResult frames = vorm::xyz::parseString(trajectory);
  if (!frames.is_valid() && frames.errorMessage.empty()) {
    vorm_fuzz::finding("a failed trajectory read without a message");
  }
  return 0;
}
