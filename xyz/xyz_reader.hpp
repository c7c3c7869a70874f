// Reading XYZ text: standard single- and multi-frame files, bare atom lists, the
// point-charge layout, and the charge, multiplicity and optimisation values that
// comment lines carry.
#ifndef VORM_XYZ_XYZ_READER_HPP
#define VORM_XYZ_XYZ_READER_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "g16/log/geometry.hpp"
#include "vorm_export.h"

namespace vorm::xyz {

/// Optimisation values of a comment line. The convergence values hold -1.0 when absent;
/// only `hasData` tells whether anything (the energy included) was read.
struct OptimizationInfo {
  double maxForce = -1.0;
  double rmsForce = -1.0;
  double maxDisplacement = -1.0;
  double rmsDisplacement = -1.0;
  double energy = 0.0;
  bool hasData = false;
};

/// One frame: its atoms, its trimmed comment line and the metadata read from it.
struct XyzFrame {
  g16::log::Geometry geometry;
  std::string comment;
  OptimizationInfo optInfo;
  int charge = 0;
  int multiplicity = 1;
  bool hasChargeMultiplicity = false;
};

/// 1-based columns of an atom line holding the element and the three coordinates.
struct ParserConfig {
  int elementColumn = 1;
  int xColumn = 2;
  int yColumn = 3;
  int zColumn = 4;
};

/// Outcome of a read. Bad input never throws: it leaves `valid` false with a message.
struct ParseResult {
  std::vector<XyzFrame> frames;
  bool valid = false;
  std::string errorMessage;
  ParserConfig config;
  /// What was read past without being taken, one line each: lines of cell vectors after the
  /// atoms of frames ("line 5: 'VEC1 0.0 2.715 2.715' and 2 more cell vector lines after the
  /// atoms of frames are skipped").
  std::vector<std::string> warnings;

  bool is_valid() const { return valid; }
};

/// Charge and multiplicity found in a comment line.
struct ChargeMultiplicityInfo {
  int charge = 0;
  int multiplicity = 1;
  bool hasCharge = false;
  bool hasMultiplicity = false;
  bool found = false;
};

/// Reads a whole file and parses it as `parseString` does.
/// Failure: "Failed to open file: " + path, with the default config kept.
VORM_EXPORT ParseResult parseFile(const std::string& path, const ParserConfig& config = {});

/// Reads a file as parseFile does, but a file that cannot be opened or read to its end
/// throws vorm::FileError ("Cannot open file: PATH", "Cannot read file: PATH", "Not a regular
/// file: PATH" for a FIFO or a device) with the system's reason, for callers that tell a
/// missing file from a bad one (Python's read_xyz raises FileNotFoundError for it). Text that
/// is no XYZ still gives an invalid result.
VORM_EXPORT ParseResult parseFileOrThrow(const std::string& path, const ParserConfig& config = {});

/// Parses text in memory: point-charge text when `isChgFormat` says so, XYZ text otherwise.
VORM_EXPORT ParseResult parseString(std::string_view content, const ParserConfig& config = {});

/// Parses XYZ text: standard frames when the first non-blank line is an integer, otherwise
/// one frame of every atom line ("Simplified XYZ format"). Columns after the coordinates are
/// ignored. Between standard frames, blank lines and lines of cell vectors that other
/// programs write after a frame's atoms (ASE's "VEC1 0.0 2.715 2.715", VEC1 to VEC3, and
/// Gaussian's "Tv ...") are skipped, the latter reported once in `warnings`; any other line
/// there refuses the text (no frames), since what follows it could not be told apart.
/// Failures: "Empty content", "Failed to parse any valid frames", "Line 4, after frame 1, is
/// no atom count that starts a next frame: 'TEXT'" (a line that is no count line where a later
/// one follows; text after the last frame ends the frames quietly).
VORM_EXPORT ParseResult parseMultiXyz(std::string_view content, const ParserConfig& config = {});

/// For a caller that names the file: the failure of `result` when it says what is wrong with
/// the file's text, "Not a text file: PATH (...)" as the reader gives it and "Line 4, after
/// frame 1, ..." as "Not an XYZ file: PATH (line 4, after frame 1, ...)"; empty for a valid
/// result and for the failures that say nothing of where ("Failed to parse any valid frames").
VORM_EXPORT std::string fileFailureMessage(const ParseResult& result, const std::string& path);

/// Reads the frame whose count line is `lines[startIndex]`; nothing when there is no
/// count line there (not an integer, not above 0, or beyond the int range).
VORM_EXPORT std::optional<XyzFrame> parseXyzFrame(const std::vector<std::string>& lines,
                                                  std::size_t startIndex,
                                                  const ParserConfig& config = {});

/// The number in `text` when strtod (with "D"/"d" read as "E"/"e") consumes all of it
/// without a range error; nothing otherwise.
VORM_EXPORT std::optional<double> parseScientificNumber(std::string_view text);

/// True when the line has enough tokens and its three coordinate tokens are numbers.
VORM_EXPORT bool isValidCoordinateLine(std::string_view line, const ParserConfig& config = {});

/// True for text starting with a count line (1 to 100000), a comment line and at least
/// the first atom lines (up to five are checked) in the default columns.
VORM_EXPORT bool isStandardXyzFormat(std::string_view content);

/// True when at least three of the first ten lines are coordinate lines.
VORM_EXPORT bool isSimplifiedXyzFormat(std::string_view content);

/// True when at least three of the first ten non-blank, non-"#" lines read as
/// element, x, y, z and a numeric charge, and the text does not start (after blank lines)
/// with a whole standard frame: a count line, a comment line and as many atom lines, in the
/// default columns, as the count says. Extended XYZ, whose atom lines carry more columns, is
/// such a text.
VORM_EXPORT bool isChgFormat(std::string_view content);

/// Reads point-charge text into one frame ("CHG Format (Element X Y Z Charge)"); the
/// charges are not kept. Failures: "Empty content", "No valid atoms found in CHG format".
VORM_EXPORT ParseResult parseChg(std::string_view content);

/// Energy and convergence values (E, MaxF, RMSF, MaxD, RMSD) of a comment line; without an
/// "E=" the energy of other programs' trajectories: ASE's extended XYZ "energy=-76.4" and
/// xtb's " energy: -76.4 xtb: 6.5.1" (the lower-case word standing alone, then "=" or ":").
VORM_EXPORT OptimizationInfo parseOptimizationInfo(std::string_view comment);

/// Charge and multiplicity of a comment line: two leading integers and/or
/// charge=/q= and spin=/mult=/multiplicity= tokens; the multiplicity is never below 1.
VORM_EXPORT ChargeMultiplicityInfo parseChargeMultiplicity(std::string_view comment);

}  // namespace vorm::xyz

#endif  // VORM_XYZ_XYZ_READER_HPP
