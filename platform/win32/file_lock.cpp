#include "platform/file_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

constexpr const char* LockSuffix = ".velkar-lock";

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

ListingLock::ListingLock(const std::string& listingPath) : lockPath_(listingPath + LockSuffix) {}

// The system drops the lock when the handle closes, also when the holder is killed. Another
// run may have the file open by then; it stays, and the next run takes it over.
ListingLock::~ListingLock() {
  if (fd_ < 0) return;
  ::_close(fd_);
  ::DeleteFileA(lockPath_.c_str());
}

ListingLock::Outcome ListingLock::TryLock() { return Acquire(false); }

ListingLock::Outcome ListingLock::Lock() { return Acquire(true); }

ListingLock::Outcome ListingLock::Acquire(bool wait) {
  if (fd_ >= 0) return Outcome::Locked;
  const int fd = ::_open(lockPath_.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, 0666);
  if (fd < 0) return Outcome::Unavailable;
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!::LockFileEx(HandleOf(fd), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    const bool busy = ::GetLastError() == ERROR_LOCK_VIOLATION;
    ::_close(fd);
    return busy ? Outcome::Busy : Outcome::Unavailable;
  }
  fd_ = fd;
  return Outcome::Locked;
}
