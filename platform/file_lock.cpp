#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>

namespace {

constexpr const char* LockSuffix = ".velkar-lock";

// A listing name near the length limit leaves no room for the suffix; such a listing gets a
// short lock name of its own in the same folder, derived from its name.
std::string LockPathFor(const std::string& listing) {
  const std::size_t slash = listing.rfind('/');
  const std::string name = slash == std::string::npos ? listing : listing.substr(slash + 1);
  if (name.size() + std::char_traits<char>::length(LockSuffix) <= NAME_MAX) return listing + LockSuffix;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(name));
  return listing.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".velkar-lock-" + hash;
}

}  // namespace

ListingLock::ListingLock(const std::string& listingPath) : lockPath_(LockPathFor(listingPath)) {}

ListingLock::~ListingLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no other run can lock this file after we let go and
  // then find it gone; a run that finds the file replaced tries again (Acquire).
  ::unlink(lockPath_.c_str());
  ::close(fd_);
}

ListingLock::Outcome ListingLock::TryLock() { return Acquire(false); }

ListingLock::Outcome ListingLock::Lock() { return Acquire(true); }

ListingLock::Outcome ListingLock::Acquire(bool wait) {
  if (fd_ >= 0) return Outcome::Locked;
  while (true) {
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Outcome::Unavailable;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      return busy ? Outcome::Busy : Outcome::Unavailable;
    }
    // The holder before us may have removed the file between our open and our lock: then
    // the lock we hold guards nothing, and the file under the name is the one to lock.
    struct stat held;
    struct stat named;
    const bool heldKnown = ::fstat(fd, &held) == 0;
    const bool nameFound = ::stat(lockPath_.c_str(), &named) == 0;
    if (!heldKnown || (!nameFound && errno != ENOENT)) {
      ::close(fd);
      return Outcome::Unavailable;
    }
    if (nameFound && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return Outcome::Locked;
    }
    ::close(fd);
  }
}
