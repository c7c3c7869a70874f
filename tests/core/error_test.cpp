// The error family as callers meet it: each reader's failures are vorm::Errors of the right
// kind, with the messages they always had, the path and the system's reason of a file that
// could not be used, and the file and line of a text that is not what it should be.
#include "core/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_parser.hpp"
#include "g16/log/log_reader.hpp"
#include "scan/gic_scan.hpp"
#include "scan/request_error.hpp"
#include "scan/structure.hpp"
#include "support/test_support.hpp"

namespace {

namespace gjf = vorm::g16::gjf;
namespace g16log = vorm::g16::log;
namespace scan = vorm::scan;

/// What `call` throws, caught as vorm::Error; fails the test when it throws nothing else.
template <class Expected>
void expectError(const std::function<void()>& call, const std::string& message,
                 const std::function<void(const Expected&)>& check = {}) {
  try {
    call();
    ADD_FAILURE() << "no error for: " << message;
  } catch (const vorm::Error& e) {
    EXPECT_EQ(std::string(e.what()), message);
    const auto* expected = dynamic_cast<const Expected*>(&e);
    ASSERT_NE(expected, nullptr) << "not of the expected kind: " << e.what();
    if (check) check(*expected);
  }
}

TEST(ErrorFamily, FilesThatCannotBeUsedAreFileErrorsOfTheirReader) {
  vorm_test::TempDir dir;
  const std::string missing = dir.file("missing.gjf");
  const auto enoent = [&missing](const vorm::FileError& e) {
    EXPECT_EQ(e.path(), missing);
    EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
  };
  expectError<vorm::FileError>([&] { (void)gjf::GJFParser::parse_file(missing); },
                               "GJF Parse Error: Cannot open file: " + missing, enoent);
  // Still the Gaussian input library's own exception, as its callers catch it.
  EXPECT_THROW((void)gjf::GJFParser::parse_file(missing), gjf::GJFParseException);
  expectError<vorm::FileError>([&] { (void)g16log::parse_log_file(missing); },
                               "Cannot open file: " + missing, enoent);
  EXPECT_THROW((void)g16log::parse_log_file(missing), g16log::LogParseException);
  expectError<vorm::FileError>([&] { (void)scan::read_structure(missing); },
                               "No such file: " + missing, enoent);
  expectError<vorm::FileError>(
      [&] { (void)g16log::parse_log_file(dir.path().string()); },
      "Is a directory: " + dir.path().string(),
      [](const vorm::FileError& e) { EXPECT_EQ(e.reason(), std::errc::is_a_directory); });
  const std::string nowhere = dir.file("no/such/folder/job.gjf");
  gjf::GJFEditor job(gjf::GJFParser::parse_string("# hf\n\nt\n\n0 1\nH 0 0 0\n\n"));
  expectError<vorm::FileError>([&] { job.save_to_file(nowhere); },
                               "GJF Parse Error: Cannot create file: " + nowhere,
                               [&nowhere](const vorm::FileError& e) {
                                 EXPECT_EQ(e.path(), nowhere);
                                 EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
                               });
}

TEST(ErrorFamily, TextsThatAreNotWhatTheyShouldBeAreFormatErrors) {
  vorm_test::TempDir dir;
  const std::string text = dir.file("notes.log");
  vorm_test::writeFile(text, "just some notes\n");
  expectError<vorm::FormatError>([&] { (void)g16log::parse_log_file(text); },
                                 "Not Gaussian output: " + text,
                                 [&text](const vorm::FormatError& e) {
                                   EXPECT_EQ(e.file(), text);
                                   EXPECT_EQ(e.line(), 0u);
                                 });
  // A text given as a string names no file.
  expectError<vorm::FormatError>([] { (void)g16log::parse_log_string("just some notes\n"); },
                                 "Not Gaussian output",
                                 [](const vorm::FormatError& e) {
                                   EXPECT_EQ(e.file(), "");
                                   EXPECT_EQ(e.line(), 0u);
                                 });
  const std::string numbers = dir.file("numbers.xyz");
  vorm_test::writeFile(numbers, "1.5\n2.5\n");
  expectError<vorm::FormatError>([&] { (void)scan::read_structure(numbers); },
                                 "Not an XYZ file: " + numbers + " (line 1: '1.5')",
                                 [&](const vorm::FormatError& e) {
                                   EXPECT_EQ(e.file(), numbers);
                                   EXPECT_EQ(e.line(), 1u);
                                 });
}

// Requests that make no sense name the argument at fault, without any program's flag.
TEST(ErrorFamily, ScanRequestsNameTheirArgument) {
  struct Case {
    std::function<void()> call;
    const char* message;
    const char* argument;
  };
  const std::vector<vorm::Atom> atoms = {{"C", 0, 0, 0}, {"O", 2.5, 0, 0}};
  const Case cases[] = {
      {[] { scan::check_scan_request(1, 0, 0); }, "steps must be > 0", "steps"},
      {[] { scan::check_scan_request(1, 5, 1); }, "primary out of range", "primary"},
      {[] { (void)scan::parse_gic_form("si"); },
       "Invalid value for gic_form: 'si' (expected converted, bohr or angstrom)", "gic_form"},
      {[] { (void)scan::parse_step_units("si"); },
       "Invalid value for step_units: 'si' (expected angstrom or bohr)", "step_units"},
      {[&atoms] { (void)scan::make_gic_scan(atoms, scan::parse_scan_specs({"1-2=2.5"}), 10, 0); },
       "Primary bond (atoms 1-2) already at target length 2.5", ""},
      {[] { (void)scan::parse_scan_spec("1-1"); },
       "Invalid scan spec: 1-1 (atoms must be positive and different)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    expectError<scan::RequestError>(c.call, c.message, [&c](const scan::RequestError& e) {
      EXPECT_EQ(e.argument(), c.argument);
    });
  }
}

}  // namespace
