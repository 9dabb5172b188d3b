#include "platform/replace_file.h"

#include <io.h>

#include <cerrno>

#include <windows.h>

#include "platform/win32/windows_error.h"

// A Windows file has no permission bits a replacement must keep; a read-only target refuses
// the rename.
int TakePermissionsOf(int, const std::string&) { return 0; }

// Never asked: a file here has no second name (LinkTempBeside), so a kept version is a copy.
bool IsFileOf(int, const std::string&) { return false; }

int SyncToDisk(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }

// The C library's rename refuses a target that exists.
int ReplaceByRename(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return ErrnoFromWindowsError(::GetLastError());
}
