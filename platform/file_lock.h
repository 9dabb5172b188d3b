#pragma once
// Keeps two runs on one listing from overlapping (two builds at once, or make -j with a rule
// listed twice): an advisory lock on a small file beside the listing, which the system
// releases when its holder ends, however it ends (kill -9 included). The listing itself
// cannot carry the lock: the run replaces it by renaming a new file over it.
#include <string>

class ListingLock {
 public:
  enum class Outcome { Locked, Busy, Unavailable };

  explicit ListingLock(const std::string& listingPath);
  ListingLock(const ListingLock&) = delete;
  ListingLock& operator=(const ListingLock&) = delete;
  ~ListingLock();

  // Busy when another run holds the lock; Unavailable when the lock file cannot be made
  // (a folder that does not exist or cannot be written), in which case the run's own steps
  // meet the same problem and say so.
  Outcome TryLock();
  // Waits for the lock as long as it takes.
  Outcome Lock();
  const std::string& LockPath() const { return lockPath_; }

 private:
  Outcome Acquire(bool wait);
  std::string lockPath_;
  int fd_ = -1;
};
