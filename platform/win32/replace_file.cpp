#include "platform/replace_file.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The same names as on Linux. A writer's lock is its open handle: Windows refuses to remove
// a file or folder that some process holds open without sharing its deletion.
constexpr const char* TempMark = ".velkar-tmp-";
constexpr std::size_t TempLetters = 6;
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TempPathFor(const std::string& target) {
  static std::mt19937 random{std::random_device{}()};
  std::string path = target + TempMark;
  for (std::size_t i = 0; i < TempLetters; ++i) path += Letters[random() % (sizeof Letters - 1)];
  return path;
}

bool IsTempLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string FolderOf(const std::string& target) {
  const std::size_t slash = target.find_last_of("\\/:");
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// A folder handle that shares reading and writing but not deletion.
HANDLE OpenFolder(const std::string& path, DWORD share) {
  return ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

void RemoveFolderAndFiles(const std::string& folder) {
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace

int CreateTempBeside(const std::string& target, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = TempPathFor(target);
    const int fd = ::_open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      temp = path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A kept version is a copy here: the handle that locks a file would stop it being renamed
// back, and not every Windows file system has hard links.
int LinkTempBeside(const std::string&, std::string&) {
  errno = ENOSYS;
  return -1;
}

int CreateTempFolderBeside(const std::string& target, std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = TempPathFor(target);
    if (::_mkdir(path.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    const HANDLE handle = OpenFolder(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const int fd = handle == INVALID_HANDLE_VALUE ? -1 : ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0) {
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
      ::_rmdir(path.c_str());
      errno = EACCES;
      return -1;
    }
    folder = path;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

void RemoveLeftoverTemps(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = target.substr(folder.size()) + TempMark;
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((target + TempMark + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::pair<std::string, bool>> leftovers;
  do {
    const std::string name = found.cFileName;
    if (name.size() != prefix.size() + TempLetters || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool letters = true;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) letters = letters && IsTempLetter(name[i]);
    if (!letters || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    leftovers.emplace_back(folder + name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  for (const auto& [path, isFolder] : leftovers) {
    if (!isFolder) {
      ::DeleteFileA(path.c_str());  // refused while its writer holds it open
      continue;
    }
    // A folder that opens unshared is held by no writer; no new writer takes its name.
    const HANDLE held = OpenFolder(path, 0);
    if (held == INVALID_HANDLE_VALUE) continue;
    ::CloseHandle(held);
    RemoveFolderAndFiles(path);
  }
}
