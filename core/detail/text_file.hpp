// Whole files of text in and out: one read into memory, and output that never leaves a
// truncated or half-old file behind; and the large buffers that reading fills. Internal to
// the library and the tool; not installed.
#ifndef VORM_CORE_DETAIL_TEXT_FILE_HPP
#define VORM_CORE_DETAIL_TEXT_FILE_HPP

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

struct gzFile_s;  // zlib's stream, through which FileText reads gzip-compressed files

namespace vorm::detail {

/// Asks the system to back a large buffer, not yet written, with huge pages where it can: a
/// file or a frame of tens of megabytes would otherwise take a page fault every 4 KiB, which
/// costs more than reading it. Buffers under 4 MiB are left alone; the advice never fails.
void advise_huge_pages(void* data, std::size_t size);

/// The bytes of a file, read into memory a block at a time or all at once. The text held
/// is a window onto the file: reading appends to it, and a reader that walks the file once
/// drops what it has passed, so a file of any size is read in a window of a few blocks.
/// The memory is not cleared before the file fills it.
class FileText {
 public:
  /// Why open() or reading failed.
  enum class Failure {
    kNone,
    kCannotOpen,
    kIsDirectory,
    kCannotRead,
    kInvalidCompressedData,  ///< gzip data that does not inflate (data cut short is no failure)
    kNotRegular,             ///< a FIFO, a device or a socket: no file to read text from
    kNulByte,                ///< a NUL byte, where refuse_nul_bytes() asked for that
  };

  FileText() = default;
  ~FileText();
  FileText(FileText&& other) noexcept;
  FileText& operator=(FileText&& other) noexcept;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  /// Opens the file; false when the path does not open, is a directory or is no regular
  /// file (failure() tells which). A FIFO is refused without waiting for a writer. With
  /// `inflate_gzip` a gzip-compressed file (told by its first two bytes) is read inflated, and
  /// compressed data that stops early ends the file there (cut_short()); any other file comes
  /// as it is.
  bool open(const std::string& path, bool inflate_gzip = false);
  /// The bytes held: from the first byte not dropped to the last byte read.
  std::string_view view() const { return std::string_view(data_.get() + begin_, end_ - begin_); }
  /// Reads at least `bytes` more unless the file ends first. False when nothing more came:
  /// the end of the file, or a read error (then failed()).
  bool read_more(std::size_t bytes);
  /// Reads the rest of the file; a regular file's rest comes in one allocation.
  void read_all();
  /// Forgets the first `count` bytes of the view.
  void drop(std::size_t count) { begin_ += count; }
  /// Gives the memory of the whole pages before byte `offset` of the view back to the system,
  /// for a reader of a file held whole that will not look at those bytes again: the text it
  /// has passed and what it has read from it are then not both held. The bytes there read as
  /// zero from then on. Less than a few hundred kilobytes at a time is not worth a call to
  /// the system and waits for the next one.
  void release_before(std::size_t offset);
  /// Every byte of the file has been read (or reading failed).
  bool at_end() const { return at_end_ || failed(); }
  bool failed() const { return failure_ != Failure::kNone; }
  Failure failure() const { return failure_; }
  /// The system's reason for the failure (errno); empty when it gave none.
  std::error_code error() const { return error_; }
  /// The file is gzip data whose compressed stream stops before its end: reading ended at
  /// the cut, which no failure reports, so that the text before it can be used; a reader
  /// says so with bytes_read().
  bool cut_short() const { return cut_short_; }
  /// Every byte the file has given so far (inflated ones for gzip data), dropped or not.
  std::size_t bytes_read() const { return read_total_; }
  /// Why open() failed, as the readers say it: "Not a regular file: PATH" or "Cannot open
  /// file: PATH".
  std::string open_failure_message(const std::string& path) const;
  /// From now on a NUL byte read ends the file as a failure (kNulByte): text readers refuse
  /// such files, and this finds the byte without a pass of their own.
  void refuse_nul_bytes() { refuse_nul_ = true; }
  /// The offset in the file of the NUL byte that failed it.
  std::size_t nul_offset() const { return nul_offset_; }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  struct CloseGzip {
    void operator()(gzFile_s* file) const;
  };
  void make_room(std::size_t bytes);
  /// One read of at most `size` bytes into `into`: the count, 0 at the end, -1 on failure.
  long read_some(char* into, std::size_t size);
  void close();
  /// Records a failure with the reason errno gives now (or `code` when not 0).
  void fail(Failure failure, int code = 0);

  std::unique_ptr<char, Free> data_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  int fd_ = -1;
  std::unique_ptr<gzFile_s, CloseGzip> gzip_;  ///< owns the descriptor when set
  std::size_t unread_ = 0;  ///< bytes of a regular file not read yet, as its size says
  bool sized_ = false;      ///< a regular file whose size is known
  bool at_end_ = false;
  bool cut_short_ = false;
  bool refuse_nul_ = false;
  std::size_t read_total_ = 0;  ///< bytes read from the file (inflated) so far
  std::size_t nul_offset_ = 0;
  std::size_t released_ = 0;  ///< bytes of the buffer from its start given back so far
  Failure failure_ = Failure::kNone;
  std::error_code error_;
};

/// How much of a file is looked at to decide whether it holds text: the first block.
inline constexpr std::size_t kFirstBlock = std::size_t{1} << 20;

/// Why the first block of a file shows that it holds no text a reader takes, as the words
/// in "Not a text file: PATH (...)": "a NUL byte in line N", "binary data in line N", or "no
/// line end in its first megabyte" (when the block is not the whole file). Empty when it
/// may be text. Text of other scripts (UTF-8) and form feeds are text.
std::string not_text_reason(std::string_view block, bool whole_file);

/// The line (1-based) that byte `offset` of the file at `path` stands in, counted by reading
/// the file again up to there (for messages about a failure; 0 when it cannot be read).
std::size_t line_of_offset(const std::string& path, std::size_t offset);

/// "Not enough memory to read PATH (N bytes)", for an allocation that failed while reading.
[[noreturn]] void fail_out_of_memory(const std::string& path);

/// Reads every byte of the file at `path` into `text`. False when the path does not open or
/// its bytes cannot be read (a directory, an I/O error); each reader turns that into its own
/// message.
bool read_text_file(const std::string& path, FileText& text);

enum class WriteStatus {
  kOk,
  kCannotCreate,  ///< the file (or its temporary sibling) could not be opened
  kCannotWrite,   ///< writing, flushing, closing or renaming failed
};

/// A text made in pieces: called with a function that takes each piece in turn, it hands
/// over the whole text, so that a file of tens of megabytes is written without ever being
/// whole in memory. An exception from it leaves no file behind.
using TextPieces = std::function<void(const std::function<void(std::string_view)>& write)>;

/// Replaces the file at `path` with `text`. A regular file (new or existing) is written to
/// a temporary file in the same directory and renamed over the target once everything
/// reached the disk; an existing file keeps its permission bits, and a symbolic link keeps
/// pointing at the file it names, which is the one replaced. Anything that is not a
/// regular file (a device such as /dev/stdout) is written in place.
WriteStatus write_text_file(const std::string& path, std::string_view text,
                            std::error_code* reason = nullptr);
/// The same for a text made in pieces.
WriteStatus write_text_file(const std::string& path, const TextPieces& text,
                            std::error_code* reason = nullptr);

/// A write in two steps (prepare_write, commit_write), so that a program can prepare every
/// file it writes before it prints anything and put them all in place after.
struct PreparedWrite {
  std::string target;     ///< the file replaced (a symbolic link followed)
  std::string temporary;  ///< the text, in a file beside the target; empty once committed
  std::string directory;  ///< the target's folder, synced after the rename
};

/// The first step of write_text_file: the text written and synced to a temporary file beside
/// the target. A target that is no regular file (a device, a pipe) is written in place at
/// once: nothing waits for it. Failures as write_text_file's.
WriteStatus prepare_write(const std::string& path, std::string_view text, PreparedWrite& prepared,
                          std::error_code* reason = nullptr);
WriteStatus prepare_write(const std::string& path, const TextPieces& text, PreparedWrite& prepared,
                          std::error_code* reason = nullptr);

/// The second step: the temporary file renamed over the target. A failed rename removes the
/// temporary file.
WriteStatus commit_write(PreparedWrite& prepared, std::error_code* reason = nullptr);

/// Removes the temporary file of a write not committed.
void discard(PreparedWrite& prepared);

/// A file prepared now and put in place by commit(); destroyed before, it leaves nothing
/// behind. Failures throw vorm::FileError with write_failure_message.
class PendingFile {
 public:
  PendingFile(const std::string& path, std::string_view text);
  PendingFile(const std::string& path, const TextPieces& text);
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  void commit();

 private:
  PreparedWrite prepared_;
  std::string path_;
};

/// The message of a failed write: "Cannot create file: " or "Cannot write file: " followed
/// by the path; empty for kOk.
std::string write_failure_message(WriteStatus status, const std::string& path);

/// write_text_file, its failure thrown as vorm::FileError with write_failure_message.
void write_text_file_or_throw(const std::string& path, std::string_view text);

}  // namespace vorm::detail

#endif  // VORM_CORE_DETAIL_TEXT_FILE_HPP
