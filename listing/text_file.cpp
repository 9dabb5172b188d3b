/*
 * Reads listings line by line and writes text files whole or not at all. ListingFileReader fills a
 * 64 KiB buffer and cuts lines out of it, capping each at FileLineLimit. Its view form hands out
 * views into the buffer and falls back to a copied line only when a line crosses the buffer's end.
 * TextFileWriter must be opened first: it gathers CR LF lines into large writes to a temporary
 * file, which Commit syncs and renames over the target and Abandon or the destructor removes.
 * ReadSourceLines reads a whole file first and only then splits it at CR, LF or CR LF.
 */
#include "listing/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/line_layout.h"
#include "platform/replace_file.h"

namespace {
// 65536 bytes, used both for the reader's buffer and for each read in ReadSourceLines.
constexpr std::size_t ReadChunk = 1 << 16;
}

ListingFileReader::~ListingFileReader() { Close(); }

// Resets every field, so one reader can open file after file. A folder is refused with EISDIR
// before fopen is tried.
bool ListingFileReader::Open(const std::string& path) {
  Close();
  pos_ = end_ = 0;
  error_ = false;
  errorNumber_ = 0;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    errorNumber_ = errno;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    errorNumber_ = EISDIR;
    return false;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    errorNumber_ = errno;
    return false;
  }
  buffer_.resize(ReadChunk);
  return true;
}

void ListingFileReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ListingFileReader::Failed() const { return error_; }

// Always refills from the buffer's start. errno is cleared first, so a nonzero value after a
// failed read belongs to that read.
bool ListingFileReader::Fill() {
  if (file_ == nullptr) return false;
  pos_ = 0;
  errno = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (end_ == 0 && std::ferror(file_)) {
    error_ = true;
    errorNumber_ = errno != 0 ? errno : EIO;
  }
  return end_ > 0;
}

bool ListingFileReader::ReadLine(std::string& line) {
  line.clear();
  // Keeps one character past the limit, enough to tell whether a CR ends the kept part.
  constexpr std::size_t KeepAtMost = FileLineLimit + 1;
  std::size_t rawLength = 0;
  char last = '\0';
  bool lineFeed = false;
  // A line that runs past the buffer's end goes on in the next fill. At end of file Fill returns
  // false and the loop ends with lineFeed false.
  while (pos_ < end_ || Fill()) {
    const char* start = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : end_ - pos_;
    if (length > 0) {
      // Bytes past KeepAtMost are counted in rawLength but not stored.
      if (line.size() < KeepAtMost) line.append(start, std::min(length, KeepAtMost - line.size()));
      rawLength += length;
      // When a line feed opens a new fill, length is 0 and `last` keeps the previous fill's final
      // byte, so a CR split from its LF by the buffer edge is still dropped.
      last = start[length - 1];
    }
    pos_ += length;
    if (lf != nullptr) {
      ++pos_;
      lineFeed = true;
      break;
    }
  }
  // Only a CR right before the line feed belongs to the line end.
  const std::size_t textLength = rawLength - (lineFeed && last == '\r' ? 1 : 0);
  // Example: "AB\r\n" has rawLength 3 and last CR, giving textLength 2 and the line "AB".
  line.resize(std::min(textLength, FileLineLimit));
  return lineFeed;
}

// When the whole line lies in the buffer, the view points into it and nothing is copied. Otherwise
// the string form continues from pos_ into spill_, and the view is valid only until the next read.
bool ListingFileReader::ReadLine(std::string_view& line) {
  if (pos_ < end_) {
    const char* start = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(lf - start);
      pos_ += length + 1;
      // Only a CR right before the line feed belongs to the line end.
      if (length > 0 && start[length - 1] == '\r') --length;
      line = std::string_view(start, std::min(length, FileLineLimit));
      return true;
    }
  }
  const bool lineFeedEnded = ReadLine(spill_);
  line = spill_;
  return lineFeedEnded;
}

// An empty path and a folder both count as no file.
bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

TextFileWriter::~TextFileWriter() { Abandon(); }

// Only the first error number is kept, and 0 becomes EIO so that ErrorNumber is nonzero after any
// failure.
void TextFileWriter::Failed(int error) {
  if (!error_) errorNumber_ = error != 0 ? error : EIO;
  error_ = true;
}

bool TextFileWriter::Open(const std::string& target) {
  // Any earlier temporary file is removed first.
  Abandon();
  target_ = target;
  error_ = false;
  errorNumber_ = 0;
  const int fd = CreateTempBeside(target, temp_);
  if (fd < 0) {
    Failed(errno);
    return false;
  }
  // The replacement takes the old file's permissions.
  if (const int error = TakePermissionsOf(fd, target)) Failed(error);
  // If fdopen fails it did not take the descriptor, so the descriptor is closed here and the
  // temporary file removed.
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    Failed(errno);
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

void TextFileWriter::WriteLine(std::string_view text) {
  if (file_ == nullptr) {
    Failed(EBADF);
    return;
  }
  // Sources and listings run to megabytes of short lines: gather them and write large pieces.
  pending_.append(text);
  pending_.append("\r\n");
  // Lines are written once the gathered text reaches 65536 bytes.
  if (pending_.size() >= WriteChunk) WritePending();
}

void TextFileWriter::WritePending() {
  // A short write records errno. The gathered text is dropped either way.
  if (!pending_.empty() && std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) Failed(errno);
  pending_.clear();
}

bool TextFileWriter::Commit() {
  // A writer that was never opened, or is already committed or abandoned, commits nothing.
  if (file_ == nullptr) return false;
  // The data must be on disk before the rename makes it the target, or a crash could leave
  // a listing that is complete by name but empty in content.
  WritePending();
  if (!error_ && (std::fflush(file_) != 0 || std::ferror(file_))) Failed(errno);
  if (!error_) {
    if (const int error = SyncToDisk(::fileno(file_))) Failed(error);
  }
  // Closing runs even after an error, so the stream is always released.
  if (std::fclose(file_) != 0) Failed(errno);
  file_ = nullptr;
  if (!error_) {
    if (const int error = ReplaceByRename(temp_, target_)) Failed(error);
  }
  const bool ok = !error_;
  // On any failure the temporary file is removed and the target keeps its old content.
  if (!ok) ::unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

void TextFileWriter::Abandon() {
  pending_.clear();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool ReadSourceLines(const std::string& path, TStringList& lines, int* error) {
  int ignored = 0;
  // Callers that pass no error pointer write into a local that is then ignored.
  int& failure = error != nullptr ? *error : ignored;
  failure = 0;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    failure = errno;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    failure = EISDIR;
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    failure = errno;
    return false;
  }
  std::string content;
  std::vector<char> chunk(ReadChunk);
  std::size_t got;
  errno = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) content.append(chunk.data(), got);
  const bool failed = std::ferror(file) != 0;
  if (failed) failure = errno != 0 ? errno : EIO;
  std::fclose(file);
  if (failed) return false;
  // The list is cleared only after the whole file was read, so a failed read leaves it as it was.
  lines.Clear();
  const std::size_t n = content.size();
  // Room for all lines at once: a list that grows by doubling holds two copies for a moment.
  const auto breaks = std::count_if(content.begin(), content.end(), [](char c) { return c == '\r' || c == '\n'; });
  lines.Reserve(static_cast<std::size_t>(breaks) + 1, n);
  std::size_t start = 0;
  // Example: "A\r\nB\rC\n" gives A, B and C. "A\n\nB" gives A, an empty line and B. A final line
  // break adds no empty line, because the loop stops when start reaches n.
  while (start < n) {
    std::size_t end = start;
    while (end < n && content[end] != '\r' && content[end] != '\n') ++end;
    lines.Add(std::string_view(content).substr(start, end - start));
    if (end < n && content[end] == '\r' && end + 1 < n && content[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return true;
}
