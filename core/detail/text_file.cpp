#include "core/detail/text_file.hpp"

#include <fcntl.h>     // for open, fcntl
#include <sys/mman.h>  // for madvise
#include <sys/stat.h>  // for stat, fchmod
#include <unistd.h>    // for read, pread, write, fsync, close
#include <zlib.h>      // for gzdopen, gzread

#include <algorithm>  // for std::count, std::max, std::min
#include <cerrno>
#include <climits>  // for INT_MAX
#include <cstdint>  // for std::uintptr_t
#include <cstdio>   // for std::rename
#include <cstdlib>
#include <cstring>  // for std::memcpy
#include <filesystem>
#include <functional>
#include <new>  // for std::bad_alloc
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace vorm::detail {

namespace {

bool write_all(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Writes a text to a descriptor: true when every byte went out; errno tells why not.
using TextToDescriptor = std::function<bool(int fd)>;

/// The pieces of a text, written through a block of their own so that many small pieces
/// cost few system calls; the first failure stops the writing and keeps its errno.
class PieceWriter {
 public:
  explicit PieceWriter(int fd) : fd_(fd) { buffer_.reserve(kBlock); }

  void put(std::string_view piece) {
    if (failed_) return;
    if (buffer_.size() + piece.size() > kBlock) flush();
    if (piece.size() >= kBlock) {
      write(piece);
    } else {
      buffer_.append(piece);
    }
  }

  /// Writes what is held; false when some write failed (errno is then its reason).
  bool finish() {
    flush();
    if (failed_) errno = reason_;
    return !failed_;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  void flush() {
    if (!buffer_.empty()) write(buffer_);
    buffer_.clear();
  }
  void write(std::string_view text) {
    if (failed_) return;
    if (!write_all(fd_, text)) {
      failed_ = true;
      reason_ = errno;
    }
  }

  int fd_;
  std::string buffer_;
  bool failed_ = false;
  int reason_ = 0;
};

TextToDescriptor whole_text(std::string_view text) {
  return [text](int fd) { return write_all(fd, text); };
}

TextToDescriptor text_in_pieces(const TextPieces& pieces) {
  return [&pieces](int fd) {
    PieceWriter writer(fd);
    pieces([&writer](std::string_view piece) { writer.put(piece); });
    return writer.finish();
  };
}

WriteStatus write_in_place(const std::string& path, const TextToDescriptor& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return WriteStatus::kCannotCreate;
  bool ok = false;
  try {
    ok = text(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  const int reason = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = reason;
  return ok && closed ? WriteStatus::kOk : WriteStatus::kCannotWrite;
}

}  // namespace

void advise_huge_pages(void* data, std::size_t size) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (size < 2 * kHugePage) return;
  // The whole pages the buffer touches: a large block has its own mapping, which the advice
  // then covers in one piece (and the pages it shares with a neighbour can only gain).
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = first & ~(page - 1);
  const std::uintptr_t end = (first + size + page - 1) & ~(page - 1);
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void FileText::Free::operator()(char* p) const { std::free(p); }

void FileText::CloseGzip::operator()(gzFile_s* file) const { gzclose(file); }

FileText::~FileText() { close(); }

void FileText::close() {
  gzip_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileText::FileText(FileText&& other) noexcept { *this = std::move(other); }

FileText& FileText::operator=(FileText&& other) noexcept {
  if (this == &other) return *this;
  close();
  data_ = std::move(other.data_);
  capacity_ = std::exchange(other.capacity_, 0);
  begin_ = std::exchange(other.begin_, 0);
  end_ = std::exchange(other.end_, 0);
  fd_ = std::exchange(other.fd_, -1);
  gzip_ = std::move(other.gzip_);
  unread_ = std::exchange(other.unread_, 0);
  sized_ = std::exchange(other.sized_, false);
  at_end_ = std::exchange(other.at_end_, false);
  cut_short_ = std::exchange(other.cut_short_, false);
  refuse_nul_ = std::exchange(other.refuse_nul_, false);
  read_total_ = std::exchange(other.read_total_, 0);
  nul_offset_ = std::exchange(other.nul_offset_, 0);
  released_ = std::exchange(other.released_, 0);
  failure_ = std::exchange(other.failure_, Failure::kNone);
  error_ = std::exchange(other.error_, std::error_code());
  return *this;
}

bool FileText::open(const std::string& path, bool inflate_gzip) {
  *this = FileText();
  // Opened without waiting: a FIFO without a writer would block here for ever, and it is
  // refused anyway, as are devices (/dev/zero never ends) and sockets.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    fail(Failure::kCannotOpen);
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    fail(Failure::kCannotOpen);
    close();
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    close();
    fail(Failure::kIsDirectory, EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    close();
    fail(Failure::kNotRegular, EINVAL);
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  // Only a regular file has a size worth reserving.
  if (info.st_size > 0) {
    sized_ = true;
    unread_ = static_cast<std::size_t>(info.st_size);
  }
  if (!inflate_gzip) return true;
  // Plain text is read directly, which spares zlib's copy of every byte.
  unsigned char magic[2] = {0, 0};
  const ssize_t seen = ::pread(fd_, magic, sizeof(magic), 0);
  const bool gzip = seen == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  if (!gzip) return true;
  gzFile_s* const file = gzdopen(fd_, "rb");
  if (file == nullptr) {
    fail(Failure::kCannotOpen);
    close();
    return false;
  }
  fd_ = -1;  // the stream closes it
  gzip_.reset(file);
  gzbuffer(file, 256 * 1024);
  sized_ = false;  // the size on disk says nothing about the inflated text
  unread_ = 0;
  return true;
}

long FileText::read_some(char* into, std::size_t size) {
  if (gzip_) {
    const auto request = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    const int n = gzread(gzip_.get(), into, request);
    if (n > 0) return n;
    int code = Z_OK;
    gzerror(gzip_.get(), &code);
    // Z_BUF_ERROR: compressed data that stops early, read up to the cut like a file cut off,
    // but told apart: a plain file cut off cannot be told from one that ends there.
    if (code == Z_DATA_ERROR) {
      fail(Failure::kInvalidCompressedData, EILSEQ);
      return -1;
    }
    if (n < 0 || (code != Z_OK && code != Z_BUF_ERROR)) {
      fail(Failure::kCannotRead, code == Z_ERRNO ? 0 : EIO);
      return -1;
    }
    cut_short_ = code == Z_BUF_ERROR;
    return 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) break;
  }
  // A path that opens but cannot be read is no more usable than a missing one.
  fail(Failure::kCannotRead);
  return -1;
}

void FileText::fail(Failure failure, int code) {
  failure_ = failure;
  error_ = code != 0 ? std::error_code(code, std::generic_category()) : last_system_error();
}

void FileText::release_before(std::size_t offset) {
  constexpr std::size_t kLeastRelease = std::size_t{1} << 18;
  if (data_ == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(data_.get());
  // Whole pages inside the buffer only: the page that holds its start holds the allocator's
  // own bytes before it.
  const std::uintptr_t from = (base + released_ + page - 1) & ~(page - 1);
  const std::uintptr_t to = (base + std::min(begin_ + offset, end_)) & ~(page - 1);
  if (to < from + kLeastRelease) return;
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  released_ = to - base;
}

void FileText::make_room(std::size_t bytes) {
  if (capacity_ - end_ >= bytes) return;
  // A buffer that moves or grows holds what it is given again.
  released_ = 0;
  // Move the view to the front first: what was dropped is not kept.
  if (begin_ > 0) {
    std::memmove(data_.get(), data_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (capacity_ - end_ >= bytes) return;
  }
  // Growing doubles, so that a view which keeps growing is copied a bounded number of times;
  // large blocks are moved by the system rather than copied.
  const std::size_t capacity = std::max(end_ + bytes, 2 * capacity_);
  char* grown = static_cast<char*>(std::realloc(data_.get(), capacity));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(data_.release());
  data_.reset(grown);
  // Advised whole: a mapping advised in parts splits in two, and the system can then no
  // longer move it when it grows again.
  advise_huge_pages(grown, capacity);
  capacity_ = capacity;
}

bool FileText::read_more(std::size_t bytes) {
  if (at_end() || (fd_ < 0 && !gzip_)) return false;
  // A regular file gets room for what its size says is left; once that is read, one more
  // read through the small buffer finds the end without growing anything.
  make_room(sized_ ? std::min(bytes, unread_) : bytes);
  // Past the room made (a regular file that grew, or a pipe) bytes come through a small
  // buffer, so that finding the end of a file that filled its buffer allocates nothing.
  char chunk[1 << 16];
  std::size_t added = 0;
  while (added < bytes) {
    const bool direct = end_ < capacity_;
    const long n =
        direct ? read_some(data_.get() + end_, capacity_ - end_) : read_some(chunk, sizeof(chunk));
    if (n < 0) break;
    if (n == 0) {
      at_end_ = true;
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    if (!direct) {
      make_room(got);
      std::memcpy(data_.get() + end_, chunk, got);
    }
    if (refuse_nul_) {
      const void* nul = std::memchr(data_.get() + end_, '\0', got);
      if (nul != nullptr) {
        nul_offset_ = read_total_ + static_cast<std::size_t>(static_cast<const char*>(nul) -
                                                             (data_.get() + end_));
        end_ += got;
        read_total_ += got;
        fail(Failure::kNulByte, EILSEQ);
        break;
      }
    }
    read_total_ += got;
    end_ += got;
    added += got;
    unread_ = unread_ > got ? unread_ - got : 0;
  }
  if (at_end()) close();
  return added > 0;
}

void FileText::read_all() {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  while (read_more(unread_ > 0 ? unread_ : kChunk)) {
  }
}

std::string FileText::open_failure_message(const std::string& path) const {
  return (failure_ == Failure::kNotRegular ? "Not a regular file: " : "Cannot open file: ") + path;
}

std::string not_text_reason(std::string_view block, bool whole_file) {
  // Text holds no control byte but tab, LF and CR, and no DEL: one pass the compiler runs
  // many bytes at a time tells so, and only a block that holds another one (a form feed
  // now and then, or no text at all) is read byte by byte below.
  // (Written with & rather than &&, over a plain pointer, so that the compiler does.)
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  unsigned char other = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const unsigned char c = bytes[i];
    other |= static_cast<unsigned char>(((c < 0x20) & (c != '\t') & (c != '\n') & (c != '\r')) |
                                        (c == 0x7f));
  }
  if (other == 0) {
    if (!whole_file && block.size() >= kFirstBlock && block.find('\n') == std::string_view::npos) {
      return "no line end in its first megabyte";
    }
    return std::string();
  }
  std::size_t line = 1;
  std::size_t control = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    if (c == '\n') {
      ++line;
    } else if (c == 0) {
      return "a NUL byte in line " + std::to_string(line);
    } else if ((c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' && c != 0x1b) ||
               c == 0x7f) {
      // Text files hold a stray control byte now and then; binary data holds them
      // everywhere (one byte in eight of random data).
      if (++control >= 8 && control * 100 >= i + 1) {
        return "binary data in line " + std::to_string(line);
      }
    }
  }
  if (!whole_file && block.size() >= kFirstBlock && block.find('\n') == std::string_view::npos) {
    return "no line end in its first megabyte";
  }
  return std::string();
}

std::size_t line_of_offset(const std::string& path, std::size_t offset) {
  FileText file;
  if (!file.open(path, true)) return 0;
  std::size_t line = 1;
  std::size_t seen = 0;
  while (seen <= offset && file.read_more(kFirstBlock)) {
    const std::string_view text = file.view();
    const std::size_t take = std::min(text.size(), offset - seen);
    line += static_cast<std::size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(take), '\n'));
    seen += text.size();
    file.drop(text.size());
    if (take < text.size()) break;
  }
  return line;
}

void fail_out_of_memory(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  throw Error("Not enough memory to read " + path +
              (error ? std::string() : " (" + std::to_string(size) + " bytes)"));
}

bool read_text_file(const std::string& path, FileText& text) {
  if (!text.open(path)) return false;
  text.read_all();
  return !text.failed();
}

namespace {

/// The first step of a safe write: the text in a temporary file beside the target, or, for
/// a target that cannot be replaced by a rename (a device, a pipe, a folder that takes no new
/// files), nothing yet: it is written in place by the second step. errno tells why a failure
/// failed.
WriteStatus prepare_setting_errno(const std::string& path, const TextToDescriptor& text,
                                  PreparedWrite& prepared) {
  namespace fs = std::filesystem;
  prepared = PreparedWrite();
  prepared.target = path;
  if (path.empty()) {
    errno = ENOENT;
    return WriteStatus::kCannotCreate;
  }
  // A target that cannot be replaced by a rename is written where it is, now: it has no
  // temporary file that could wait, and its failure (a full device) must come before
  // anything else is printed.
  const auto in_place = [&prepared, &text](const std::string& target) {
    prepared.target = target;
    return write_in_place(target, text);
  };

  // Devices and pipes (/dev/stdout, /dev/null, a FIFO) are written where they are; the
  // links under /proc/self/fd that some of them resolve to name no file to rename over.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    return in_place(path);
  }

  // Follow symbolic links so that the file they name is replaced, not the link.
  fs::path target = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
    // /dev/stdout redirected to a file leads through /proc/self/fd: replacing that file
    // would detach it from the stream that still writes to it.
    const std::string& hop = target.native();
    if (hop.rfind("/proc/", 0) == 0 || hop.rfind("/dev/", 0) == 0) return in_place(path);
    fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }

  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return in_place(target.string());
  // A file its owner made read-only stays as it is, as it would for a plain overwrite.
  if (exists && ::access(target.c_str(), W_OK) != 0) return WriteStatus::kCannotCreate;

  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::vector<char> name;
  int fd = -1;
  // The short name serves targets whose own name leaves no room for the suffix.
  for (const std::string& pattern :
       {"." + target.filename().string() + ".tmp-XXXXXX", std::string(".vorm-tmp-XXXXXX")}) {
    const std::string tmpl = (dir / pattern).string();
    name.assign(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0 || errno != ENAMETOOLONG) break;
  }
  if (fd < 0) {
    // A folder that takes no new files may still hold a writable file: overwrite it then,
    // without the protection of the rename.
    return exists ? in_place(target.string()) : WriteStatus::kCannotCreate;
  }
  prepared.target = target.string();
  prepared.temporary = name.data();
  prepared.directory = dir.string();

  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  try {
    ok = ok && text(fd);
  } catch (...) {
    // A text that could not be made in full (its maker failed) leaves no file behind.
    ::close(fd);
    discard(prepared);
    throw;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    const int reason = errno;
    discard(prepared);
    errno = reason;
    return WriteStatus::kCannotWrite;
  }
  return WriteStatus::kOk;
}

WriteStatus commit_setting_errno(PreparedWrite& prepared) {
  if (prepared.temporary.empty()) return WriteStatus::kOk;  // written in place already
  if (std::rename(prepared.temporary.c_str(), prepared.target.c_str()) != 0) {
    const int reason = errno;
    discard(prepared);
    errno = reason;
    return WriteStatus::kCannotWrite;
  }
  // Make the rename itself durable; a folder that cannot be synced is no write failure.
  const int dirfd = ::open(prepared.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  prepared = PreparedWrite();
  return WriteStatus::kOk;
}

/// errno as a reason, or none.
void keep_reason(std::error_code* reason) {
  if (reason != nullptr) *reason = last_system_error();
}

}  // namespace

WriteStatus prepare_write(const std::string& path, std::string_view text, PreparedWrite& prepared,
                          std::error_code* reason) {
  errno = 0;
  const WriteStatus status = prepare_setting_errno(path, whole_text(text), prepared);
  if (status != WriteStatus::kOk) keep_reason(reason);
  return status;
}

WriteStatus prepare_write(const std::string& path, const TextPieces& text, PreparedWrite& prepared,
                          std::error_code* reason) {
  errno = 0;
  const WriteStatus status = prepare_setting_errno(path, text_in_pieces(text), prepared);
  if (status != WriteStatus::kOk) keep_reason(reason);
  return status;
}

WriteStatus commit_write(PreparedWrite& prepared, std::error_code* reason) {
  errno = 0;
  const WriteStatus status = commit_setting_errno(prepared);
  if (status != WriteStatus::kOk) keep_reason(reason);
  return status;
}

void discard(PreparedWrite& prepared) {
  if (!prepared.temporary.empty()) ::unlink(prepared.temporary.c_str());
  prepared = PreparedWrite();
}

WriteStatus write_text_file(const std::string& path, std::string_view text,
                            std::error_code* reason) {
  PreparedWrite prepared;
  const WriteStatus status = prepare_write(path, text, prepared, reason);
  if (status != WriteStatus::kOk) return status;
  return commit_write(prepared, reason);
}

WriteStatus write_text_file(const std::string& path, const TextPieces& text,
                            std::error_code* reason) {
  PreparedWrite prepared;
  const WriteStatus status = prepare_write(path, text, prepared, reason);
  if (status != WriteStatus::kOk) return status;
  return commit_write(prepared, reason);
}

PendingFile::PendingFile(const std::string& path, std::string_view text) {
  std::error_code reason;
  const WriteStatus status = prepare_write(path, text, prepared_, &reason);
  if (status != WriteStatus::kOk)
    throw FileError(write_failure_message(status, path), path, reason);
  path_ = path;
}

PendingFile::PendingFile(const std::string& path, const TextPieces& text) {
  std::error_code reason;
  const WriteStatus status = prepare_write(path, text, prepared_, &reason);
  if (status != WriteStatus::kOk)
    throw FileError(write_failure_message(status, path), path, reason);
  path_ = path;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : prepared_(std::exchange(other.prepared_, PreparedWrite())), path_(std::move(other.path_)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    discard(prepared_);
    prepared_ = std::exchange(other.prepared_, PreparedWrite());
    path_ = std::move(other.path_);
  }
  return *this;
}

PendingFile::~PendingFile() { discard(prepared_); }

void PendingFile::commit() {
  std::error_code reason;
  const WriteStatus status = commit_write(prepared_, &reason);
  if (status != WriteStatus::kOk)
    throw FileError(write_failure_message(status, path_), path_, reason);
}

std::string write_failure_message(WriteStatus status, const std::string& path) {
  switch (status) {
    case WriteStatus::kOk:
      return std::string();
    case WriteStatus::kCannotCreate:
      return "Cannot create file: " + path;
    case WriteStatus::kCannotWrite:
      break;
  }
  return "Cannot write file: " + path;
}

void write_text_file_or_throw(const std::string& path, std::string_view text) {
  std::error_code reason;
  const WriteStatus status = write_text_file(path, text, &reason);
  if (status != WriteStatus::kOk) {
    throw FileError(write_failure_message(status, path), path, reason);
  }
}

}  // namespace vorm::detail
