#include "platform/start_version.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/replace_file.h"

namespace {

namespace fs = std::filesystem;

fs::file_type TypeOf(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type();
}

bool Exists(const std::string& path) { return TypeOf(path) != fs::file_type::not_found; }

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// The whole content of `path`; the errno value of the failure, or 0.
int ReadWhole(const std::string& path, std::string& bytes) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return ErrnoOr(EIO);
  bytes.clear();
  std::vector<char> chunk(1 << 16);
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) bytes.append(chunk.data(), got);
  const int error = std::ferror(file) ? ErrnoOr(EIO) : 0;
  std::fclose(file);
  return error;
}

// Whether the two files hold the same bytes; a file that cannot be read holds none alike.
bool SameBytes(const std::string& a, const std::string& b) {
  std::FILE* first = std::fopen(a.c_str(), "rb");
  std::FILE* second = std::fopen(b.c_str(), "rb");
  bool same = first != nullptr && second != nullptr;
  std::vector<char> one(1 << 16);
  std::vector<char> other(one.size());
  while (same) {
    const std::size_t got = std::fread(one.data(), 1, one.size(), first);
    same = std::fread(other.data(), 1, other.size(), second) == got && !std::ferror(first) && !std::ferror(second) &&
           std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(got), other.begin());
    if (got < one.size()) break;
  }
  if (first != nullptr) std::fclose(first);
  if (second != nullptr) std::fclose(second);
  return same;
}

// A second name for `target` (`secondName` set), else a copy of it: the temporary file's open
// descriptor and name, or -1 with the errno value of the copy's failure in `error`.
int SecondNameOrCopy(const std::string& target, std::string& temp, bool& secondName, int& error) {
  const int fd = LinkTempBeside(target, temp);
  secondName = fd >= 0;
  if (secondName) return fd;
  std::string bytes;
  if ((error = ReadWhole(target, bytes)) != 0) return -1;
  const int copy = WriteTempBeside(target, bytes, temp);
  error = copy < 0 ? errno : 0;
  return copy;
}

}  // namespace

StartVersion::~StartVersion() { Drop(); }

void StartVersion::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void StartVersion::Drop() {
  // Closed first: Windows removes no file that is open.
  Release();
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
  kept_ = Kept::Nothing;
}

int StartVersion::Keep(const std::string& target) {
  Drop();
  target_ = target;
  const fs::file_type type = TypeOf(target);
  if (type == fs::file_type::not_found) {
    kept_ = Kept::Absent;
    return 0;
  }
  std::error_code ignored;
  if (fs::is_directory(target, ignored)) return 0;
  bool secondName = false;
  int error = 0;
  if ((fd_ = SecondNameOrCopy(target, temp_, secondName, error)) < 0) return error;
  kept_ = secondName ? Kept::SecondName : Kept::Copy;
  return 0;
}

bool StartVersion::Replaced() const {
  switch (kept_) {
    case Kept::Nothing:
      return false;
    case Kept::Absent:
      return Exists(target_);
    case Kept::SecondName:
      return !IsFileOf(fd_, target_);
    case Kept::Copy:
      return !SameBytes(temp_, target_);
  }
  return false;
}

int StartVersion::KeepCurrentAs(const std::string& name, bool& kept) {
  kept = false;
  const fs::file_type type = TypeOf(target_);
  if (!Replaced() || type == fs::file_type::not_found || type == fs::file_type::directory) return 0;
  if (kept_ != Kept::Absent && SameBytes(temp_, target_)) return 0;
  std::string temp;
  bool secondName = false;
  int error = 0;
  const int fd = SecondNameOrCopy(target_, temp, secondName, error);
  if (fd >= 0) {
    ::close(fd);
    error = ReplaceByRename(temp, name);
    if (error != 0) std::remove(temp.c_str());
  } else {
    // No room for a copy: the file itself goes under the name, and its place stays empty only
    // until the start version is put back.
    error = ReplaceByRename(target_, name);
  }
  kept = error == 0;
  return error;
}

int StartVersion::PutBack() {
  if (!Replaced()) return 0;
  if (kept_ == Kept::Absent) {
    if (TypeOf(target_) == fs::file_type::directory) return EISDIR;
    return std::remove(target_.c_str()) == 0 ? 0 : ErrnoOr(EIO);
  }
  // Closed first: Windows renames no file that is open. No other run touches the kept version
  // meanwhile: the caller holds the listing.
  Release();
  const int error = ReplaceByRename(temp_, target_);
  if (error == 0) temp_.clear();
  return error;
}
