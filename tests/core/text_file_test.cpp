// Whole files in and out. Reading takes every byte of a file, however it grows or whatever
// it is; writing never leaves a truncated or half-old file behind: the text goes to a
// temporary file beside the target and replaces it only when complete, failures keep their
// messages, permission bits and symbolic links survive, streams reached through /dev and
// /proc are written where they are, and no temporary file is left over. The writer is seen
// directly, through the editors and the C interface, and through kintrel's output files.
#include "core/detail/text_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "g16/gjf/gjf_editor.hpp"
#include "g16/gjf/gjf_editor_c.h"
#include "g16/gjf/gjf_parser.hpp"
#include "support/test_support.hpp"

namespace gjf = vorm::g16::gjf;
namespace fs = std::filesystem;
using vorm::detail::FileText;
using vorm::detail::read_text_file;
using vorm::detail::write_text_file;
using vorm::detail::WriteStatus;
using vorm_test::entries;
using vorm_test::readFile;
using vorm_test::runKintrel;
using vorm_test::RunResult;
using vorm_test::TempDir;
using vorm_test::writeFile;

namespace {

// ---------------------------------------------------------------------------------------
// Reading

TEST(TextFileRead, ReadsEveryByteOfAFile) {
  TempDir dir;
  const std::string path = dir.file("text");
  std::string bytes(200000, 'x');
  bytes[7] = '\0';
  bytes.back() = '\n';
  for (const std::string& content : {std::string(), std::string("a"), bytes}) {
    SCOPED_TRACE(content.size());
    writeFile(path, content);
    FileText text;
    ASSERT_TRUE(read_text_file(path, text));
    EXPECT_EQ(text.view(), content);
  }
}

TEST(TextFileRead, RefusesWhatIsNoRegularFileWithoutWaiting) {
  // A FIFO nobody writes to would block open() for ever; a device may never end (/dev/zero);
  // a pipe that holds text is still no file whose size or first block can be looked at.
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::array<int, 2> fds{};
  ASSERT_EQ(pipe(fds.data()), 0);
  ASSERT_EQ(write(fds[1], "H 0 0 0\n", 8), 8);
  const std::string pipe_path = "/proc/self/fd/" + std::to_string(fds[0]);
  for (const std::string& path :
       {fifo, std::string("/dev/zero"), std::string("/dev/null"), pipe_path}) {
    SCOPED_TRACE(path);
    for (const bool inflate : {false, true}) {
      FileText text;
      EXPECT_FALSE(text.open(path, inflate));
      EXPECT_EQ(text.failure(), FileText::Failure::kNotRegular);
      EXPECT_EQ(text.open_failure_message(path), "Not a regular file: " + path);
      EXPECT_FALSE(read_text_file(path, text));
    }
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(TextFileRead, ReadsBlockByBlockDroppingWhatWasRead) {
  // A reader that walks the file once keeps a window of a few blocks: what it dropped is
  // gone, what it keeps stays in place while more is read behind it.
  TempDir dir;
  const std::string path = dir.file("blocks");
  std::string content;
  for (int i = 0; content.size() < 300000; ++i) content += std::to_string(i) + '\n';
  writeFile(path, content);
  FileText text;
  ASSERT_TRUE(text.open(path));
  std::string seen;
  std::size_t kept = 0;
  while (text.read_more(4096)) {
    ASSERT_EQ(text.view().substr(0, kept), content.substr(seen.size(), kept));
    const std::size_t drop = text.view().size() / 2;
    seen += std::string(text.view().substr(0, drop));
    text.drop(drop);
    kept = text.view().size();
  }
  EXPECT_TRUE(text.at_end());
  EXPECT_FALSE(text.failed());
  seen += std::string(text.view());
  EXPECT_EQ(seen, content);

  // The rest in one go after a first block.
  ASSERT_TRUE(text.open(path));
  ASSERT_TRUE(text.read_more(1000));
  text.read_all();
  EXPECT_EQ(text.view(), content);
}

TEST(TextFileRead, FailsForMissingPathsAndFolders) {
  TempDir dir;
  FileText text;
  EXPECT_FALSE(read_text_file(dir.file("missing"), text));
  EXPECT_EQ(text.failure(), FileText::Failure::kCannotOpen);
  EXPECT_FALSE(read_text_file(dir.path().string(), text));
  EXPECT_EQ(text.failure(), FileText::Failure::kIsDirectory);
  EXPECT_FALSE(read_text_file("", text));
  EXPECT_EQ(text.failure(), FileText::Failure::kCannotOpen);
  // Opening succeeds, reading fails (address 0 of the process is not mapped).
  EXPECT_FALSE(read_text_file("/proc/self/mem", text));
  EXPECT_EQ(text.failure(), FileText::Failure::kCannotRead);
}

/// Every byte `path` gives when opened with `inflate_gzip`, read a small block at a time.
std::string readInBlocks(const std::string& path, bool inflate_gzip, FileText& text) {
  std::string bytes;
  if (!text.open(path, inflate_gzip)) return bytes;
  while (text.read_more(1000)) {
    bytes += std::string(text.view());
    text.drop(text.view().size());
  }
  return bytes;
}

TEST(TextFileRead, InflatesGzipFilesWhenAsked) {
  const std::string plain_path = vorm_test::sourcePath("tests/fixtures/g16_log/water_opt.log");
  const std::string gzip_path = plain_path + ".gz";  // the same text, gzip-compressed
  const std::string plain = readFile(plain_path);
  const std::string gzip = readFile(gzip_path);
  FileText text;
  EXPECT_EQ(readInBlocks(gzip_path, true, text), plain);
  EXPECT_FALSE(text.failed());
  EXPECT_EQ(readInBlocks(gzip_path, false, text), gzip);
  EXPECT_EQ(readInBlocks(plain_path, true, text), plain);
  EXPECT_FALSE(text.failed());

  // Compressed data cut short is a file cut short: what inflates comes, with no failure.
  TempDir dir;
  writeFile(dir.file("cut.gz"), gzip.substr(0, gzip.size() / 2));
  const std::string part = readInBlocks(dir.file("cut.gz"), true, text);
  EXPECT_FALSE(text.failed());
  EXPECT_GT(part.size(), 0u);
  EXPECT_LT(part.size(), plain.size());
  EXPECT_EQ(part, plain.substr(0, part.size()));

  // A check sum that does not match its data.
  std::string corrupt = gzip;
  corrupt[corrupt.size() - 8] = static_cast<char>(corrupt[corrupt.size() - 8] ^ 0x55);
  writeFile(dir.file("corrupt.gz"), corrupt);
  (void)readInBlocks(dir.file("corrupt.gz"), true, text);
  EXPECT_EQ(text.failure(), FileText::Failure::kInvalidCompressedData);

  // Files too short to tell.
  for (const std::string& content : {std::string(), std::string("\x1f")}) {
    writeFile(dir.file("short"), content);
    EXPECT_EQ(readInBlocks(dir.file("short"), true, text), content);
  }
}

TEST(TextFileRead, TellsCompressedDataCutShortAndHowMuchItGave) {
  const std::string plain_path = vorm_test::sourcePath("tests/fixtures/g16_log/water_opt.log");
  const std::string plain = readFile(plain_path);
  const std::string gzip = readFile(plain_path + ".gz");
  TempDir dir;
  // A cut anywhere in the compressed stream, even in the check sum and length that close
  // it, leaves it unfinished; only the whole file and text that is no gzip data are not cut.
  const struct {
    const char* name;
    std::string content;
    bool inflate;
    bool cut;
    bool all_text;  // the whole of water_opt.log came out
  } cases[] = {
      {"whole", gzip, true, false, true},
      {"header", gzip.substr(0, 12), true, true, false},
      {"60 percent", gzip.substr(0, gzip.size() * 6 / 10), true, true, false},
      // The text is all there, but its length and check sum are not: it cannot be trusted.
      {"trailer", gzip.substr(0, gzip.size() - 4), true, true, true},
      {"plain, cut", plain.substr(0, plain.size() / 2), true, false, false},
      {"gzip not inflated, cut", gzip.substr(0, gzip.size() / 2), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("file"), c.content);
    FileText text;
    const std::string bytes = readInBlocks(dir.file("file"), c.inflate, text);
    EXPECT_FALSE(text.failed());
    EXPECT_EQ(text.cut_short(), c.cut);
    EXPECT_EQ(text.bytes_read(), bytes.size());
    if (c.inflate) {
      EXPECT_EQ(bytes == plain, c.all_text);
    }
  }
  // Opened again, the same reader starts over: a cut and the count belong to one file.
  FileText reused;
  writeFile(dir.file("cut"), gzip.substr(0, gzip.size() / 2));
  (void)readInBlocks(dir.file("cut"), true, reused);
  ASSERT_TRUE(reused.cut_short());
  writeFile(dir.file("whole"), gzip);
  EXPECT_EQ(readInBlocks(dir.file("whole"), true, reused), plain);
  EXPECT_FALSE(reused.cut_short());
  EXPECT_EQ(reused.bytes_read(), plain.size());
}

TEST(TextFileRead, TellsWhatIsNoText) {
  const std::string long_line(vorm::detail::kFirstBlock, 'x');
  const struct {
    const char* name;
    std::string block;
    bool whole_file;
    std::string reason;
  } cases[] = {
      {"text", "#p hf\n\ntitle\n", true, ""},
      {"tabs and CRLF", "C\t0 0 0\r\nH\t0 0 1\r\n", true, ""},
      // Form feeds, vertical tabs and escapes turn up in text now and then.
      {"a few other control bytes", "page 1\f\nstyle \x1b[1m\vx\n" + std::string(200, 'y'), true,
       ""},
      {"a NUL byte", "line 1\nline 2\nli" + std::string(1, '\0') + "ne 3\n", true,
       "a NUL byte in line 3"},
      {"binary data", "text\n" + std::string(64, '\x01'), true, "binary data in line 2"},
      {"DEL bytes", "ab\n\ncd" + std::string(64, '\x7f'), true, "binary data in line 3"},
      {"no line end in a first block", long_line, false, "no line end in its first megabyte"},
      {"no line end in a whole file", long_line, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vorm::detail::not_text_reason(c.block, c.whole_file), c.reason);
  }
}

TEST(TextFileRead, TextHandedBackReadsAsZeroAndTheRestStays) {
  // A reader of a file held whole hands back what it has passed; the bytes after the last
  // whole page it handed back are untouched, and so is the view's size.
  TempDir dir;
  std::string bytes(std::size_t{3} << 20, 'a');
  for (std::size_t i = 0; i < bytes.size(); i += 61) bytes[i] = '\n';
  writeFile(dir.file("big"), bytes);
  FileText text;
  ASSERT_TRUE(read_text_file(dir.file("big"), text));
  const std::size_t offset = std::size_t{2} << 20;
  text.release_before(100);  // too little to be worth it: nothing changes
  EXPECT_EQ(text.view(), bytes);
  text.release_before(offset);
  const std::string_view view = text.view();
  ASSERT_EQ(view.size(), bytes.size());
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t page_start =
      static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(view.data()) % page);
  const std::size_t first_kept = offset - (page_start + offset) % page;
  EXPECT_EQ(view.substr(first_kept), std::string_view(bytes).substr(first_kept));
  EXPECT_EQ(view.substr(page, offset - 2 * page), std::string(offset - 2 * page, '\0'));
}

// ---------------------------------------------------------------------------------------
// Writing, directly

TEST(TextFileWrite, WritesATextMadeInPieces) {
  TempDir dir;
  const std::string path = dir.file("out.txt");
  const std::vector<std::string> pieces = {
      "", "a", std::string(70000, 'b'), "c\n", std::string(65535, 'd'), std::string(3, 'e')};
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  const vorm::detail::TextPieces text = [&pieces](const auto& write) {
    for (const std::string& piece : pieces) write(piece);
  };
  ASSERT_EQ(write_text_file(path, text), WriteStatus::kOk);
  EXPECT_EQ(readFile(path), whole);
  // In place, as a device is written.
  std::array<int, 2> fds{};
  ASSERT_EQ(pipe(fds.data()), 0);
  std::string read_back;
  std::thread reader([&read_back, fd = fds[0]] {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) read_back.append(buffer, buffer + n);
    close(fd);
  });
  const WriteStatus piped = write_text_file("/proc/self/fd/" + std::to_string(fds[1]), text);
  close(fds[1]);
  reader.join();
  EXPECT_EQ(piped, WriteStatus::kOk);
  EXPECT_EQ(read_back, whole);
}

TEST(TextFileWrite, ATextThatFailsToBeMadeLeavesNoFile) {
  // The maker of the pieces (an editor short of memory) fails half way: the exception is
  // the caller's, and neither a new file nor a temporary one is left; an old file stays.
  TempDir dir;
  const std::string path = dir.file("out.txt");
  const vorm::detail::TextPieces failing = [](const auto& write) {
    write(std::string(100000, 'x'));
    throw std::runtime_error("made no further");
  };
  EXPECT_THROW(write_text_file(path, failing), std::runtime_error);
  EXPECT_TRUE(entries(dir.path()).empty());
  writeFile(path, "old\n");
  EXPECT_THROW(vorm::detail::PendingFile(path, failing), std::runtime_error);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(readFile(path), "old\n");
}

TEST(TextFileWrite, WritesIntoAPipeNamedThroughProcSelfFd) {
  std::array<int, 2> fds{};
  ASSERT_EQ(pipe(fds.data()), 0);
  const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
  EXPECT_EQ(write_text_file(path, "R1=R(1,2)\n"), WriteStatus::kOk);
  close(fds[1]);
  std::array<char, 64> buf{};
  const ssize_t n = read(fds[0], buf.data(), buf.size());
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), "R1=R(1,2)\n");
}

TEST(TextFileWrite, WritesThroughProcLinkToARegularFileInPlace) {
  // A stream redirected to a file keeps its file: the text lands in the same inode.
  TempDir dir;
  const std::string file = dir.file("out.txt");
  writeFile(file, "old");
  FILE* stream = fopen(file.c_str(), "r");
  ASSERT_NE(stream, nullptr);
  const std::string path = "/proc/self/fd/" + std::to_string(fileno(stream));
  EXPECT_EQ(write_text_file(path, "new text\n"), WriteStatus::kOk);
  std::array<char, 64> buf{};
  const std::size_t n = fread(buf.data(), 1, buf.size(), stream);
  fclose(stream);
  EXPECT_EQ(std::string(buf.data(), n), "new text\n");
}

TEST(TextFileWrite, KeepsALinkToADevice) {
  TempDir dir;
  const std::string link = dir.file("sink");
  fs::create_symlink("/dev/null", link);
  EXPECT_EQ(write_text_file(link, "discarded\n"), WriteStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

TEST(TextFileWrite, WritesAFileWhoseNameLeavesNoRoomForATemporarySuffix) {
  TempDir dir;
  const std::string file = dir.file(std::string(250, 'j') + ".gjf");
  ASSERT_EQ(write_text_file(file, "first\n"), WriteStatus::kOk);
  ASSERT_EQ(write_text_file(file, "second\n"), WriteStatus::kOk);
  EXPECT_EQ(readFile(file), "second\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST(TextFileWrite, LeavesAReadOnlyFileAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  TempDir dir;
  const std::string file = dir.file("frozen.gjf");
  writeFile(file, "keep\n");
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(write_text_file(file, "lost\n"), WriteStatus::kCannotCreate);
  EXPECT_EQ(readFile(file), "keep\n");
}

// ---------------------------------------------------------------------------------------
// Writing through the Gaussian input editors and the C interface

const char kJob[] =
    "%chk=water.chk\n#p hf/sto-3g opt\n\nwater\n\n0 1\n"
    "O 0.0 0.0 0.1173\nH 0.0 0.7572 -0.4692\nH 0.0 -0.7572 -0.4692\n\n";

/// One way of saving: returns "" on success, the failure's what() text otherwise.
struct Saver {
  const char* name;
  std::function<std::string(const std::string& path)> save;
};

std::string saveSingle(const std::string& path) {
  try {
    gjf::GJFEditor(gjf::GJFParser::parse_string(kJob)).save_to_file(path);
  } catch (const gjf::GJFParseException& e) {
    return e.what();
  }
  return "";
}

std::string saveMulti(const std::string& path) {
  try {
    gjf::GJFMultiEditor(
        gjf::GJFParser::parse_string_multi(std::string(kJob) + "--Link1--\n" + kJob))
        .save_to_file(path);
  } catch (const gjf::GJFParseException& e) {
    return e.what();
  }
  return "";
}

std::string saveThroughC(const std::string& path) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kJob);
  if (editor == nullptr) return "create failed";
  const int status = gjf_editor_save_to_file(editor, path.c_str());
  gjf_editor_destroy(editor);
  return status == 0 ? "" : gjf_editor_get_last_error();
}

const std::vector<Saver>& savers() {
  static const std::vector<Saver> all = {
      {"GJFEditor", saveSingle}, {"GJFMultiEditor", saveMulti}, {"C interface", saveThroughC}};
  return all;
}

fs::perms permsOf(const std::string& path) { return fs::status(path).permissions(); }

/// Caps the size of files this process writes, so that writing a regular file fails the way
/// a full disk makes it fail; SIGXFSZ is ignored so that the write reports EFBIG instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
  bool ok_ = false;
};

TEST(GJFSafeWrite, WritesANewFileWithTheUmaskBits) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    TempDir dir;
    const std::string path = dir.file("out.gjf");
    ASSERT_EQ(saver.save(path), "");
    EXPECT_EQ(readFile(path).rfind("%chk=water.chk\n#p hf/sto-3g opt \n\nwater\n\n0 1\n", 0), 0u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(permsOf(path)), 0666 & ~mask);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.gjf"});
  }
}

TEST(GJFSafeWrite, KeepsThePermissionBitsOfAnExistingFile) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    TempDir dir;
    const std::string path = dir.file("job.gjf");
    for (const fs::perms bits :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
      writeFile(path, "old text\n");
      fs::permissions(path, bits);
      ASSERT_EQ(saver.save(path), "");
      EXPECT_EQ(permsOf(path), bits);
      EXPECT_NE(readFile(path).find("water"), std::string::npos);
    }
  }
}

TEST(GJFSafeWrite, ReplacesTheFileASymbolicLinkNames) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory(dir.path() / "links");
    const std::string real = dir.file("real/job.gjf");
    writeFile(real, "old text\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // A relative link to another folder, and a link to that link.
    fs::create_symlink("../real/job.gjf", dir.path() / "links/job.gjf");
    fs::create_symlink("job.gjf", dir.path() / "links/again.gjf");
    for (const char* link : {"links/job.gjf", "links/again.gjf"}) {
      SCOPED_TRACE(link);
      writeFile(real, "old text\n");
      ASSERT_EQ(saver.save(dir.file(link)), "");
      EXPECT_TRUE(fs::is_symlink(dir.file(link)));
      EXPECT_NE(readFile(real).find("water"), std::string::npos);
      EXPECT_EQ(permsOf(real), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(entries(dir.path() / "real"), std::vector<std::string>{"job.gjf"});
    EXPECT_EQ(entries(dir.path() / "links"), (std::vector<std::string>{"again.gjf", "job.gjf"}));
  }
}

TEST(GJFSafeWrite, CreatesTheMissingFileADanglingLinkNames) {
  TempDir dir;
  fs::create_symlink("target.gjf", dir.path() / "link.gjf");
  ASSERT_EQ(saveSingle(dir.file("link.gjf")), "");
  EXPECT_TRUE(fs::is_symlink(dir.file("link.gjf")));
  EXPECT_NE(readFile(dir.file("target.gjf")).find("water"), std::string::npos);
}

TEST(GJFSafeWrite, FullDeviceReportsCannotWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    EXPECT_EQ(saver.save("/dev/full"), "GJF Parse Error: Cannot write file: /dev/full");
  }
}

TEST(GJFSafeWrite, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    TempDir dir;
    const std::string path = dir.file("job.gjf");
    writeFile(path, "old text\n");
    std::string failure;
    {
      FileSizeLimit limit(64);
      ASSERT_TRUE(limit.ok());
      failure = saver.save(path);
    }
    EXPECT_EQ(failure, "GJF Parse Error: Cannot write file: " + path);
    EXPECT_EQ(readFile(path), "old text\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"job.gjf"});
  }
}

TEST(GJFSafeWrite, UncreatableTargetsReportCannotCreate) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    for (const std::string& path : {dir.file("missing/job.gjf"), dir.file("folder"),
                                    std::string("/proc/no-such-dir/job.gjf")}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(saver.save(path), "GJF Parse Error: Cannot create file: " + path);
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"folder"});
  }
}

TEST(GJFSafeWrite, ReadOnlyFolderReportsCannotCreate) {
  TempDir dir;
  const std::string path = dir.file("job.gjf");
  writeFile(path, "old text\n");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (access(dir.path().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with privileges that write into read-only folders (root); "
                    "the missing-folder and folder-as-target tests cover creation failures";
  }
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    EXPECT_EQ(saver.save(path), "GJF Parse Error: Cannot create file: " + path);
    EXPECT_EQ(readFile(path), "old text\n");
  }
}

// A file written in two steps: nothing is in place before commit, and a file dropped before
// it leaves no temporary file behind; an old file stays as it was until the commit.
TEST(TextFileWrite, PendingFileIsInPlaceOnlyOnceCommitted) {
  TempDir dir;
  const std::string path = dir.file("out.txt");
  writeFile(path, "old\n");
  {
    vorm::detail::PendingFile dropped(path, "dropped\n");
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(entries(dir.path()).size(), 2u);  // the target and its temporary
  }
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(readFile(path), "old\n");
  vorm::detail::PendingFile kept(path, "new\n");
  vorm::detail::PendingFile moved = std::move(kept);
  EXPECT_EQ(readFile(path), "old\n");
  moved.commit();
  EXPECT_EQ(readFile(path), "new\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
  EXPECT_THROW(vorm::detail::PendingFile(dir.file("no/dir/x.txt"), "x"), vorm::FileError);
  EXPECT_THROW(vorm::detail::PendingFile(dir.path().string(), "x"), vorm::FileError);
}

// ---------------------------------------------------------------------------------------
// Writing through kintrel's output files: the snippet, the debug trajectory and --gjf-out.
// Each is written beside its target before anything is printed and put in place after, so
// a failure prints one line, nothing on standard output, and leaves every old file as it was.

/// A chain of carbon atoms 1.5 Angstrom apart: big enough that its --gjf-out copy does not
/// fit in a few hundred bytes while the block on standard output does.
std::string chainJob() {
  std::string text = "%chk=chain.chk\n#p hf/3-21g opt\n\nchain\n\n0 1\n";
  for (int i = 0; i < 40; ++i) text += "C 0.0 0.0 " + std::to_string(1.5 * i) + "\n";
  return text + "\n";
}

/// Runs kintrel with files limited to `blocks` of the shell's ulimit unit (512 or 1024
/// bytes): writing beyond that fails as on a full disk (SIGXFSZ ignored, EFBIG reported).
RunResult runKintrelWithFileLimit(int blocks, const std::vector<std::string>& args) {
  std::vector<std::string> shellArgs = {
      "-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"",
      KINTREL_PATH};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return vorm_test::runProgram("/bin/sh", shellArgs);
}

// An output that names the input, however spelled, would replace the job it was made from:
// refused before anything is read or written.
TEST(KintrelSafeWrite, AnOutputThatNamesTheInputIsRefused) {
  TempDir dir;
  const std::string path = dir.file("chain.gjf");
  const std::string original = chainJob();
  writeFile(path, original);
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("chain.gjf", dir.path() / "link.gjf");
  for (const std::string& spelling : {path, std::string("chain.gjf"), std::string("./chain.gjf"),
                                      std::string("sub/../chain.gjf"), std::string("link.gjf")}) {
    for (const char* option : {"--gjf-out", "--snippet-out", "--debug-xyz"}) {
      SCOPED_TRACE(spelling + " " + option);
      const RunResult r = runKintrel({path, "1-2=1.4", option, spelling}, dir.path().string());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err,
                std::string("kintrel: ") + option + " names the input file: " + spelling + "\n");
      EXPECT_EQ(readFile(path), original);
    }
  }
  // Two outputs with one path, and --debug's own name for the trajectory.
  const RunResult both = runKintrel(
      {path, "1-2=1.4", "--snippet-out", "x.txt", "--debug-xyz", "./x.txt"}, dir.path().string());
  EXPECT_EQ(both.err, "kintrel: --snippet-out and --debug-xyz name the same file: ./x.txt\n");
  const RunResult debug = runKintrel(
      {path, "1-2=1.4", "--gjf-out", "chain.kintrel.debug.xyz", "--debug"}, dir.path().string());
  EXPECT_EQ(debug.err,
            "kintrel: --debug and --gjf-out name the same file: chain.kintrel.debug.xyz\n");
  // An empty path asks for no file, as it always has.
  EXPECT_EQ(runKintrel({path, "1-2=1.4", "--gjf-out", "", "--snippet-out", ""}).status, 0);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"chain.gjf", "link.gjf", "sub"}));
}

TEST(KintrelSafeWrite, FullDiskLeavesEveryOldOutput) {
  TempDir dir;
  const std::string input = dir.file("chain.gjf");
  writeFile(input, chainJob());
  for (const char* option : {"--snippet-out", "--debug-xyz", "--gjf-out"}) {
    SCOPED_TRACE(option);
    const std::string out = dir.file("old.out");
    writeFile(out, "old output\n");
    const RunResult r = runKintrelWithFileLimit(1, {input, "1-2=1.4", "3-4", option, out});
    if (std::string(option) == "--snippet-out") {
      // The block is small enough to fit; nothing fails.
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kintrel: Cannot write file: " + out + "\n");
    EXPECT_EQ(readFile(out), "old output\n");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"chain.gjf", "old.out"}));
  }
}

TEST(KintrelSafeWrite, FailuresNameTheFile) {
  TempDir dir;
  const std::string input = dir.file("chain.gjf");
  writeFile(input, chainJob());
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string option;
    std::string path;
    std::string message;
  };
  std::vector<Case> cases = {
      {"--snippet-out", dir.file("missing/gic.txt"), "Cannot create file: "},
      {"--debug-xyz", dir.file("missing/debug.xyz"), "Cannot create file: "},
      {"--gjf-out", dir.file("missing/out.gjf"), "Cannot create file: "},
      {"--snippet-out", dir.file("folder"), "Cannot create file: "},
      {"--gjf-out", dir.file("folder"), "Cannot create file: "},
  };
  if (fs::exists("/dev/full")) {
    for (const char* option : {"--snippet-out", "--debug-xyz", "--gjf-out"}) {
      cases.push_back({option, "/dev/full", "Cannot write file: "});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.path);
    const RunResult r = runKintrel({input, "1-2=1.4", c.option, c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kintrel: " + c.message + c.path + "\n");
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"chain.gjf", "folder"}));
}

TEST(KintrelSafeWrite, OutputsThroughLinksKeepLinksAndPermissionBits) {
  TempDir dir;
  const std::string input = dir.file("chain.gjf");
  writeFile(input, chainJob());
  fs::create_directory(dir.path() / "results");
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const char* name : {"gic.txt", "debug.xyz", "out.gjf"}) {
    writeFile(dir.file(std::string("results/") + name), "old\n");
    fs::permissions(dir.file(std::string("results/") + name), bits);
    fs::create_symlink(std::string("results/") + name, dir.path() / name);
  }
  const RunResult r =
      runKintrel({input, "1-2=1.4", "--snippet-out", dir.file("gic.txt"), "--debug-xyz",
                  dir.file("debug.xyz"), "--gjf-out", dir.file("out.gjf")},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("results/gic.txt")), r.out);
  EXPECT_EQ(readFile(dir.file("results/debug.xyz")).rfind("40\n", 0), 0u);
  EXPECT_EQ(gjf::GJFParser::parse_file(dir.file("results/out.gjf")).control.route_section.back(),
            "opt(addgic)");
  for (const char* name : {"gic.txt", "debug.xyz", "out.gjf"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_symlink(dir.path() / name));
    EXPECT_EQ(fs::status(dir.file(std::string("results/") + name)).permissions(), bits);
  }
  EXPECT_EQ(entries(dir.path() / "results"),
            (std::vector<std::string>{"debug.xyz", "gic.txt", "out.gjf"}));
}

}  // namespace
