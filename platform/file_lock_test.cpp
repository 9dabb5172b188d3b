#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform_test_support.h"

namespace {

namespace fs = std::filesystem;
using Outcome = ListingLock::Outcome;

TEST(ListingLockTest, OneHolderPerListingAndNoFileLeftBehind) {
  TestTempDir dir;
  const std::string listing = dir.File("PROG.LST");
  {
    ListingLock first(listing);
    ASSERT_EQ(first.TryLock(), Outcome::Locked);
    EXPECT_EQ(first.LockPath(), listing + ".velkar-lock");
    ListingLock second(listing);
    EXPECT_EQ(second.TryLock(), Outcome::Busy);
    // Another listing in the same folder is not held up.
    ListingLock other(dir.File("OTHER.LST"));
    EXPECT_EQ(other.TryLock(), Outcome::Locked);
  }
  EXPECT_TRUE(dir.Names().empty());
  ListingLock again(listing);
  EXPECT_EQ(again.TryLock(), Outcome::Locked);
}

// A run killed while holding the lock leaves its lock file; the system has released the
// lock itself, so the next run takes the file over and removes it when done.
TEST(ListingLockTest, ALeftOverLockFileIsTakenOver) {
  TestTempDir dir;
  const std::string listing = dir.File("PROG.LST");
  dir.Write("PROG.LST.velkar-lock", "");
  {
    ListingLock lock(listing);
    EXPECT_EQ(lock.TryLock(), Outcome::Locked);
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(ListingLockTest, ANameTooLongForTheSuffixGetsAShortLockName) {
  TestTempDir dir;
  const std::string listing = dir.File(std::string(250, 'p') + ".LST");
  ListingLock lock(listing);
  EXPECT_EQ(lock.TryLock(), Outcome::Locked);
  EXPECT_EQ(fs::path(lock.LockPath()).parent_path(), fs::path(dir.Path()));
  EXPECT_EQ(fs::path(lock.LockPath()).filename().string().rfind(".velkar-lock-", 0), 0u);
}

TEST(ListingLockTest, AFolderThatCannotHoldTheLockIsNoLock) {
  ListingLock lock("/nonexistent-folder/PROG.LST");
  EXPECT_EQ(lock.TryLock(), Outcome::Unavailable);
  EXPECT_EQ(lock.Lock(), Outcome::Unavailable);
}

}  // namespace
