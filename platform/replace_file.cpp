#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr const char* TempMark = ".velkar-tmp-";
constexpr std::size_t TempLetters = 6;  // mkstemp's XXXXXX

struct TempName {
  std::string folder;  // with its trailing '/', empty for the current folder
  std::string prefix;  // the name up to the six letters
};

// A target name near the length limit leaves no room for the mark; its temporary files
// then carry the mark alone, in the same folder.
TempName TempNameFor(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  TempName name;
  name.folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name.prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + TempMark;
  if (name.prefix.size() + TempLetters > NAME_MAX) name.prefix = TempMark;
  return name;
}

std::vector<char> Template(const TempName& name) {
  const std::string pattern = name.folder + name.prefix + std::string(TempLetters, 'X');
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  return text;
}

// mkostemp's choice of letters, for a name that link() makes rather than mkostemp.
std::string TempLettersFrom(std::random_device& random) {
  constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters;
  for (std::size_t i = 0; i < TempLetters; ++i) letters += Letters[random() % (sizeof Letters - 1)];
  return letters;
}

bool IsTempLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool IsTempOf(const TempName& name, const char* entry) {
  const std::string text = entry;
  if (text.size() != name.prefix.size() + TempLetters || text.compare(0, name.prefix.size(), name.prefix) != 0)
    return false;
  for (std::size_t i = name.prefix.size(); i < text.size(); ++i)
    if (!IsTempLetter(text[i])) return false;
  return true;
}

// Opens and locks what was just made at `path` for its writer; where it cannot be opened, it
// is removed again (`remove`) and -1 given with errno as the open left it.
int OpenLocked(const std::string& path, int flags, int (*remove)(const char*)) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    remove(path.c_str());
    errno = error;
    return -1;
  }
  // Made just now: the lock cannot be held by anyone else.
  ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// Empties a temporary folder of ours and removes it. It may hold folders of its own (a run's
// work for each assembly, and the assembler's temporary folders in them); a link inside is
// removed, never followed.
void EmptyFolderAt(int fd) {
  const int listFd = ::dup(fd);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(fd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    EmptyFolderAt(inner);
    ::close(inner);
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(dir);
}

void RemoveTempFolder(int fd, const std::string& path) {
  EmptyFolderAt(fd);
  ::rmdir(path.c_str());
}


}  // namespace

int CreateTempBeside(const std::string& target, std::string& temp) {
  std::vector<char> name = Template(TempNameFor(target));
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // A new file: the lock cannot be held by anyone else. Where the file system has no locks,
  // no run ever removes the file as left over, which is the safe side.
  ::flock(fd, LOCK_EX | LOCK_NB);
  temp = name.data();
  return fd;
}

int LinkTempBeside(const std::string& target, std::string& temp) {
  struct stat info;
  if (::lstat(target.c_str(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const TempName name = TempNameFor(target);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = name.folder + name.prefix + TempLettersFrom(random);
    if (::link(target.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // The lock is on the file, whichever of its names is opened: the target's other name is
    // locked with it, which no one else asks of a program's source or listing.
    const int fd = OpenLocked(path, O_RDONLY | O_NOFOLLOW, ::unlink);
    if (fd >= 0) temp = path;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int CreateTempFolderBeside(const std::string& target, std::string& folder) {
  std::vector<char> name = Template(TempNameFor(target));
  if (::mkdtemp(name.data()) == nullptr) return -1;
  const int fd = OpenLocked(name.data(), O_RDONLY | O_DIRECTORY, ::rmdir);
  if (fd >= 0) folder = name.data();
  return fd;
}

void RemoveLeftoverTemps(const std::string& target) {
  const TempName name = TempNameFor(target);
  DIR* dir = ::opendir(name.folder.empty() ? "." : name.folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir))
    if (IsTempOf(name, entry->d_name)) found.push_back(name.folder + entry->d_name);
  ::closedir(dir);
  for (const std::string& path : found) {
    // Only ever a plain file or a folder: opening anything else (a device, say) may do more
    // than open it.
    struct stat named;
    if (::lstat(path.c_str(), &named) != 0 || !(S_ISREG(named.st_mode) || S_ISDIR(named.st_mode))) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    // A writer holds its temporary file locked as long as it lives: a lock we can take
    // belongs to no one.
    if (::fstat(fd, &info) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (S_ISREG(info.st_mode)) ::unlink(path.c_str());
      else if (S_ISDIR(info.st_mode)) RemoveTempFolder(fd, path);
    }
    ::close(fd);
  }
}
